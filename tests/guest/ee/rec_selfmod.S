# Code that rewrites a routine it has already run, through each store width
# and through the uncached mirror, then runs it again: every run must see the
# new instruction. Results: the routine's v0 after each rewrite.
#include "guest_asm.h"

        ee_main_begin
        move    $s7, $ra
        la      $s0, results
        la      $s1, patched

# 0: as built
        jal     patched
        nop
        sw      $v0, 0($s0)
# 1: the whole word (SW): addiu v0, zero, 2
        lui     $t0, 0x2402
        ori     $t0, $t0, 2
        sw      $t0, 0($s1)
        jal     patched
        nop
        sw      $v0, 4($s0)
# 2: the immediate's halfword (SH at offset 0)
        li      $t0, 3
        sh      $t0, 0($s1)
        jal     patched
        nop
        sw      $v0, 8($s0)
# 3: the low byte (SB), through the uncached mirror
        li      $t1, 0xA0000000
        or      $t1, $t1, $s1
        li      $t0, 4
        sb      $t0, 0($t1)
        jal     patched
        nop
        sw      $v0, 12($s0)
# 4: a doubleword store (SD) over the routine's first two words
        ld      $t0, 0($s1)
        daddiu  $t0, $t0, 1
        sd      $t0, 0($s1)
        jal     patched
        nop
        sw      $v0, 16($s0)
# 5: a quadword store (SQ) of the routine as it is now, one more
        ld      $t2, 0($s1)
        ld      $t3, 8($s1)
        daddiu  $t2, $t2, 1
        pcpyld  $t0, $t3, $t2
        sq      $t0, 0($s1)
        jal     patched
        nop
        sw      $v0, 20($s0)

        move    $ra, $s7
        ee_main_end

        .align  4
patched:
        addiu   $v0, $zero, 1
        jr      $ra
        nop
        nop

        .data
        .align  4
        .globl  results
results:
        .space  32
