# Instructions for the opcode statistics: main leaves at once; the test
# steps the block from `counted` to `counted_end` and reads the counters.
#include "guest_asm.h"

        ee_main_begin
        ee_main_end

        .globl  counted
        .globl  counted_end
counted:
        add     $t0, $t1, $t2
        add     $t0, $t1, $t2
        addu    $t0, $t1, $t2
        addiu   $t0, $t1, 1
        lwc1    $f0, 0($sp)
        pmthi   $t0
        mthi    $t0
        break
        bc0f    1f
        nop
1:
        .word   0x41140000      # bc0f with rt 0x14: counted as bc0f
        .word   0x70000002      # an empty MMI slot: not counted
counted_end:
        nop
