# The program a remote debugger drives in the DECI2 server tests: a few
# straight steps, a call to step over, a loop to set breakpoints in, and a
# BREAK the debugger moves the pc onto.
#include "guest_asm.h"

        ee_main_begin
        .globl  start, call_site, after_call, spin, callee, break_site, data_word
start:
        addiu   $t0, $zero, 0
        addiu   $t0, $t0, 1
        addiu   $t0, $t0, 1
call_site:
        jal     callee
        addiu   $t0, $t0, 1             # delay slot
after_call:
        addiu   $t0, $t0, 100
spin:
        addiu   $t3, $t3, 1
        b       spin
        nop

callee:
        addiu   $t4, $t4, 5
        addiu   $t4, $t4, 5
        jr      $ra
        nop

break_site:
        break
        nop
        .end    main

        .data
        .align  4
data_word:
        .word   0x12345678
