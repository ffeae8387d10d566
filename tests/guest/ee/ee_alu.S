# Integer ALU, shift and SA cases. Each case leaves one doubleword in
# `results` (quadword cases two); the test holds the expected values.
#include "guest_asm.h"

        ee_main_begin
        la      $s0, results
        la      $s1, constants

# 0-1: ADDIU wraps into a sign-extended word and keeps bits 64-127
        lq      $t0, 0($s1)             # 0x7FFFFFFF | upper 0x1111222233334444
        addiu   $t0, $t0, 1
        sq      $t0, 0($s0)
# 2: ORI keeps bits 32-63
        ld      $t1, 16($s1)            # 0x123456789ABC0000
        ori     $t2, $t1, 0xFFFF
        sd      $t2, 16($s0)
# 3: ANDI clears them
        andi    $t2, $t1, 0xFFFF
        ori     $t2, $t2, 0
        ld      $t3, 24($s1)            # 0x123456789ABCDEF0
        andi    $t2, $t3, 0xFFFF
        sd      $t2, 24($s0)
# 4: XORI keeps them
        xori    $t2, $t3, 0xFFFF
        sd      $t2, 32($s0)
# 5-7: SLTIU with 0xFFFF compares against all ones
        li      $t4, -2
        sltiu   $t2, $t4, 0xFFFF
        sd      $t2, 40($s0)
        li      $t4, -1
        sltiu   $t2, $t4, 0xFFFF
        sd      $t2, 48($s0)
        sltiu   $t2, $zero, 0xFFFF
        sd      $t2, 56($s0)
# 8: SLTI on 64 bits: 0x8000000000000000 < 0
        ld      $t4, 32($s1)
        slti    $t2, $t4, 0
        sd      $t2, 64($s0)
# 9-10: SLT and SLTU of 0x100000000 against 0xFFFFFFFF00000000
        ld      $t4, 40($s1)
        ld      $t5, 48($s1)
        slt     $t2, $t4, $t5
        sd      $t2, 72($s0)
        sltu    $t2, $t4, $t5
        sd      $t2, 80($s0)
# 11: LUI gives a sign-extended word
        lui     $t2, 0x8000
        sd      $t2, 88($s0)
# 12: LUI into r0 changes nothing
        lui     $zero, 0x1234
        sd      $zero, 96($s0)
# 13: ADDU works on the low words only
        ld      $t4, 56($s1)            # 0x000000017FFFFFFF
        li      $t5, 1
        addu    $t2, $t4, $t5
        sd      $t2, 104($s0)
# 14: SUBU 0 - 1
        subu    $t2, $zero, $t5
        sd      $t2, 112($s0)
# 15: DADDU wraps
        li      $t4, -1
        daddiu  $t2, $t4, 2
        daddu   $t2, $t2, $t4
        sd      $t2, 120($s0)           # 1 + -1 = 0
# 16: DSUBU
        ld      $t4, 40($s1)
        dsubu   $t2, $zero, $t4
        sd      $t2, 128($s0)
# 17: NOR
        nor     $t2, $t3, $zero
        sd      $t2, 136($s0)
# 18-19: MOVZ sees the upper bits: 0x100000000 is not zero
        li      $t2, 7
        ld      $t4, 40($s1)
        movz    $t2, $t3, $t4
        sd      $t2, 144($s0)
        movn    $t2, $t3, $t4
        sd      $t2, 152($s0)
# 20: SRL by 0 sign-extends the word
        ld      $t4, 64($s1)            # 0x0000000080000000
        srl     $t2, $t4, 0
        sd      $t2, 160($s0)
# 21: SRA by 31
        sra     $t2, $t4, 31
        sd      $t2, 168($s0)
# 22: SLLV takes the amount mod 32
        li      $t5, 33
        li      $t6, 3
        sllv    $t2, $t6, $t5
        sd      $t2, 176($s0)
# 23: DSRA32 by 31 of a negative value
        ld      $t4, 32($s1)
        dsra32  $t2, $t4, 31
        sd      $t2, 184($s0)
# 24: DSLL32 by 0
        li      $t6, 1
        dsll32  $t2, $t6, 0
        sd      $t2, 192($s0)
# 25: DSRL32 by 4 of 0xF000000000000000
        ld      $t4, 72($s1)
        dsrl32  $t2, $t4, 4
        sd      $t2, 200($s0)
# 26: DSLLV takes the amount mod 64
        li      $t5, 65
        dsllv   $t2, $t6, $t5
        sd      $t2, 208($s0)
# 27: DSRAV by 60 of 0xF000000000000000
        li      $t5, 60
        dsrav   $t2, $t4, $t5
        sd      $t2, 216($s0)
# 28: DSRL by 8
        dsrl    $t2, $t4, 8
        sd      $t2, 224($s0)
# 29-31: SA moves
        li      $t5, 3
        mtsab   $t5, 0
        mfsa    $t2
        sd      $t2, 232($s0)
        li      $t5, 1
        mtsah   $t5, 2
        mfsa    $t2
        sd      $t2, 240($s0)
        li      $t5, 0xDEADBEEF
        mtsa    $t5
        mfsa    $t2
        sd      $t2, 248($s0)
# 32: SRAV and SRLV on the low word
        li      $t5, 4
        ld      $t4, 64($s1)
        srlv    $t2, $t4, $t5
        srav    $t7, $t4, $t5
        daddu   $t2, $t2, $t7
        sd      $t2, 256($s0)
# 33: DADDIU
        li      $t4, 0x7FFFFFFF
        daddiu  $t2, $t4, 1
        sd      $t2, 264($s0)

        ee_main_end

        .data
        .align  4
constants:
        .dword  0x000000007FFFFFFF, 0x1111222233334444   # 0, 8
        .dword  0x123456789ABC0000                       # 16
        .dword  0x123456789ABCDEF0                       # 24
        .dword  0x8000000000000000                       # 32
        .dword  0x0000000100000000                       # 40
        .dword  0xFFFFFFFF00000000                       # 48
        .dword  0x000000017FFFFFFF                       # 56
        .dword  0x0000000080000000                       # 64
        .dword  0xF000000000000000                       # 72
        .globl  results
        .align  4
results:
        .space  8 * 34
