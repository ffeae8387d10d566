# Pieces for the interpreter-frame tests, which set pc to a label and run
# one block. main only plants a jump at the exception vector.
#include "guest_asm.h"

        ee_main_begin
        la      $t0, vector
        li      $t1, 0x80000180
        lw      $t2, 0($t0)
        sw      $t2, 0($t1)
        lw      $t2, 4($t0)
        sw      $t2, 4($t1)
        ee_main_end

vector: j       after_vector
        nop

        .globl  taken_branch, taken_target
taken_branch:
        b       taken_target
        nop
        nop
taken_target:
        nop

        .globl  syscall_block, after_vector
syscall_block:
        syscall
        nop
after_vector:
        nop

        .globl  untaken_likely, likely_target
untaken_likely:
        li      $t9, 1
        beql    $zero, $t9, untaken_likely
        addiu   $t8, $t8, 100           # skipped
        addiu   $t8, $t8, 1
        b       likely_target
        nop
likely_target:
        nop

        .globl  self_loop
self_loop:
        beq     $zero, $zero, self_loop
        addiu   $t7, $t7, 1

        .globl  hle_word, hle_far_word
hle_word:
        .word   0xEC000001
        nop
hle_far_word:
        .word   0xEC0000C8              # slot 200: past the trap table
        nop
