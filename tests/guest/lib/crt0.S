# Start-up for our guest test programs (EE and IOP alike): keeps a stack
# the loader gave us (or takes the linker's), zeroes .bss, calls main and
# parks at vorna_end, the label the test harness and runner stop at.
        .set    noreorder
        .section .text.start, "ax"
        .globl  _start
        .ent    _start
_start:
        bnez    $sp, 1f
        nop
        la      $sp, __stack_top
1:      la      $gp, _gp
        la      $t0, __bss_start
        la      $t1, _end
2:      sltu    $t2, $t0, $t1
        beqz    $t2, 3f
        nop
        sw      $zero, 0($t0)
        b       2b
        addiu   $t0, $t0, 4
3:      jal     main
        nop
        la      $t0, vorna_exit_code
        sw      $v0, 0($t0)
        .globl  vorna_end
        .type   vorna_end, @function
vorna_end:
        b       vorna_end
        nop
        .end    _start

        .data
        .align  2
        .globl  vorna_exit_code
vorna_exit_code:
        .word   0xDEADBEEF
