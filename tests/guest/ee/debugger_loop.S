# Code for the debugger to step through: main leaves at once; the tests
# put the pc at `steps` and step, skip and run to breakpoints from there.
#include "guest_asm.h"

        ee_main_begin
        ee_main_end

        .globl  steps
        .globl  spin
        .globl  after
steps:
        addiu   $t0, $zero, 1
        addiu   $t0, $t0, 1
        addiu   $t0, $t0, 1
spin:
        addiu   $t1, $t1, 1
        bne     $t1, $t2, spin
        nop
after:
        addiu   $t0, $t0, 5
        addiu   $t0, $t0, 7
        nop
