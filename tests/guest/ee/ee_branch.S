# Jumps and branches: delay slots, likely forms, links, and a branch in a
# delay slot. Each case leaves a word in `results`.
#include "guest_asm.h"

        ee_main_begin
        move    $s7, $ra
        la      $s0, results

# 0-1: JALR r31, r31 jumps to the old r31 and links past its delay slot
        la      $ra, 1f
        .word   0x03E0F809              # jalr $ra, $ra (the assembler refuses it)
        nop
jalr_return:
        b       2f
        nop
1:      li      $t0, 1
        sw      $t0, 0($s0)
        la      $t1, jalr_return
        subu    $t1, $ra, $t1           # 0 when ra is the link value
        sw      $t1, 4($s0)
2:
# 2-3: BGEZALL not taken links and skips its delay slot
        li      $t0, -1
        li      $t2, 0
        bgezall $t0, 3f
        li      $t2, 99                 # skipped
bgezall_after:
        sw      $t2, 8($s0)
        la      $t1, bgezall_after
        subu    $t1, $ra, $t1
        sw      $t1, 12($s0)
3:
# 4: BEQL taken runs its delay slot
        li      $t2, 0
        beql    $zero, $zero, 4f
        li      $t2, 5
        li      $t2, 66                 # never reached
4:      sw      $t2, 16($s0)
# 5: BNEL not taken skips it
        li      $t2, 0
        bnel    $zero, $zero, 5f
        li      $t2, 6
5:      sw      $t2, 20($s0)
# 6: an untaken BEQ runs the next instruction as usual
        li      $t2, 0
        li      $t3, 1
        beq     $t3, $zero, 6f
        addiu   $t2, $t2, 7
6:      sw      $t2, 24($s0)
# 7: BLTZAL taken links
        li      $t5, -4
        bltzal  $t5, 7f
        li      $t2, 8
        li      $t2, 77                 # never reached
7:      sw      $t2, 28($s0)
# 8-9: branch in a delay slot: the inner branch's delay slot runs, then the
# outer branch lands on its own target
        li      $t2, 0
        li      $t4, 0
        b       8f
        b       9f
        addiu   $t2, $t2, 1             # inner delay slot
        li      $t4, 55                 # never reached
9:      b       10f
        li      $t4, 2                  # inner target
8:      li      $t4, 1                  # outer target
10:     sw      $t2, 32($s0)
        sw      $t4, 36($s0)
# 10: BGTZL / BLEZL on 64-bit values: 0x100000000 is positive
        li      $t2, 0
        li      $t3, 1
        dsll32  $t3, $t3, 0
        bgtzl   $t3, 11f
        addiu   $t2, $t2, 1
11:     blezl   $t3, 12f
        addiu   $t2, $t2, 16
12:     sw      $t2, 40($s0)
# 11: a long chain of branches, each in the previous one's delay slot
        li      $t2, 0
        .rept   20000
        beq     $zero, $zero, chain_end
        .endr
        addiu   $t2, $t2, 1
chain_end:
        li      $t5, 1
        sw      $t5, 44($s0)
# 12: J into a function and back with JR
        jal     leaf
        li      $a0, 20
        sw      $v0, 48($s0)

        move    $ra, $s7
        ee_main_end

        .ent    leaf
leaf:   jr      $ra
        addiu   $v0, $a0, 1
        .end    leaf

        .data
        .align  4
        .globl  results
results:
        .space  4 * 13
