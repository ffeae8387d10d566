# Traps and SYSCALL through a small exception handler copied to 0x80000180:
# it counts the exception, keeps Cause and EPC, and returns past the
# instruction. Each case stores the count of exceptions it raised.
#include "guest_asm.h"

        ee_main_begin
        la      $t0, handler
        la      $t1, handler_end
        li      $t2, 0x80000180
1:      lw      $t3, 0($t0)
        sw      $t3, 0($t2)
        addiu   $t0, $t0, 4
        bne     $t0, $t1, 1b
        addiu   $t2, $t2, 4

        la      $s0, results
        la      $s1, trap_count

        .macro  case slot, body:vararg
        sw      $zero, 0($s1)
        \body
        lw      $t9, 0($s1)
        sw      $t9, (\slot * 4)($s0)
        .endm

        li      $t0, -0x8001            # 0xFFFFFFFFFFFF7FFF
        li      $t1, -0x8000            # 0xFFFFFFFFFFFF8000
        li      $t2, 5
        li      $t3, -5

        case    0, tgeiu $t0, 0x8000
        case    1, tgeiu $t1, 0x8000
        case    2, tgeiu $zero, 0x8000
        case    3, tgei $t3, -5
        case    4, tlti $t3, -6
        case    5, tltiu $t2, -1
        case    6, teqi $t2, 5
        case    7, tnei $t2, 5
        case    8, tge $t3, $t2
        case    9, tgeu $t3, $t2
        case    10, tlt $t3, $t2
        case    11, tltu $t3, $t2
        case    12, teq $t2, $t2
        case    13, tne $t2, $t3
        case    14, syscall

        sw      $zero, 0($s1)
trap_site:
        teq     $zero, $zero
        lw      $t9, 0($s1)
        sw      $t9, 60($s0)

        ee_main_end

# Runs at 0x80000180 with EXL set; ERET clears it.
handler:
        lui     $k0, %hi(trap_count)
        lw      $k1, %lo(trap_count)($k0)
        addiu   $k1, $k1, 1
        sw      $k1, %lo(trap_count)($k0)
        mfc0    $k1, $13
        sw      $k1, %lo(last_cause)($k0)
        mfc0    $k1, $14
        sw      $k1, %lo(last_epc)($k0)
        addiu   $k1, $k1, 4
        mtc0    $k1, $14
        sync.p
        eret
        nop
handler_end:

        .data
        .align  4
        .globl  results, trap_count, last_cause, last_epc
results:
        .space  4 * 16
trap_count:
        .word   0
last_cause:
        .word   0
last_epc:
        .word   0
