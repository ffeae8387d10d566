# Multiply and divide on both pipelines. Each case stores LO, HI (or LO1,
# HI1) and sometimes rd into `results`; the test holds the expected values.
#include "guest_asm.h"

# LO and HI (LO1 and HI1 when \pipe is 1) into results + \offset and the
# doubleword after.
        .macro  hilo offset, pipe=
        mflo\pipe $t3
        mfhi\pipe $t4
        sd      $t3, \offset($s0)
        sd      $t4, (\offset + 8)($s0)
        .endm

        ee_main_begin
        la      $s0, results
        li      $s1, 0x5A5A

# 0-2: MULT rd = 0 only changes HI and LO; MULT rd = LO
        li      $t0, -3
        li      $t1, 5
        move    $t2, $s1
        mult    $t0, $t1
        hilo    0
        mult    $t2, $t0, $t1
        sd      $t2, 16($s0)
# 3-4: MULTU of two all-ones words
        li      $t0, -1
        multu   $t0, $t0
        hilo    24
# 5-6: DIV by 0 leaves HI and LO
        li      $t5, 0x1234
        mtlo    $t5
        mthi    $s1
        li      $t0, 99
        div     $zero, $t0, $zero
        hilo    40
# 7-8: DIV truncates, remainder takes the dividend's sign
        li      $t0, -7
        li      $t1, 2
        div     $zero, $t0, $t1
        hilo    56
# 9-10: DIV of -2^31 by -1 must not fault
        li      $t0, 0x80000000
        li      $t1, -1
        div     $zero, $t0, $t1
        hilo    72
# 11-12: DIVU sign-extends its results
        li      $t0, -1
        li      $t1, 1
        divu    $zero, $t0, $t1
        hilo    88
# 13-15: MADD carries from LO into HI; rd = LO
        li      $t5, -1
        mtlo    $t5
        mthi    $zero
        li      $t0, 1
        madd    $t2, $t0, $t0
        hilo    104
        sd      $t2, 120($s0)
# 16-17: MADDU with a large unsigned product
        mtlo    $zero
        mthi    $zero
        li      $t0, -1
        maddu   $t0, $t0
        hilo    128
# 18-21: MULT1 writes LO1/HI1 and leaves LO/HI
        li      $t5, 77
        mtlo    $t5
        mthi    $t5
        li      $t0, 0x10000
        li      $t1, 0x30000
        mult1   $t2, $t0, $t1
        hilo    144, 1
        mflo    $t3
        sd      $t3, 160($s0)
        sd      $t2, 168($s0)
# 22-23: DIV1 of -2^31 by -1 and DIVU1
        li      $t0, 0x80000000
        li      $t1, -1
        div1    $zero, $t0, $t1
        mflo1   $t3
        sd      $t3, 176($s0)
        li      $t0, 100
        li      $t1, 7
        divu1   $zero, $t0, $t1
        mfhi1   $t4
        sd      $t4, 184($s0)
# 24-25: MADD1 on pipeline 1 after MTLO1/MTHI1
        li      $t5, -1
        mtlo1   $t5
        mthi1   $zero
        li      $t0, 2
        madd1   $t0, $t0
        hilo    192, 1
# 26: MULTU1 and MADDU1
        li      $t0, 0x80000000
        li      $t1, 2
        multu1  $t0, $t1
        maddu1  $t2, $t0, $t1
        mfhi1   $t4
        sd      $t4, 208($s0)

        ee_main_end

        .data
        .align  4
        .globl  results
results:
        .space  8 * 27
