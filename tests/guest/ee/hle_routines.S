# Small guest routines that the kernel tests call from the host: handlers
# that record the order they run in, a syscall gate, exception returns and
# a routine that never returns.
        .set    noreorder
        .text

        .macro  routine name
        .globl  \name
        .type   \name, @function
\name:
        .endm

# Appends t9 to call_log; returns v0 = t8.
record:
        la      $t0, call_count
        lw      $t1, 0($t0)
        la      $t2, call_log
        sll     $t3, $t1, 2
        addu    $t2, $t2, $t3
        sw      $t9, 0($t2)
        addiu   $t1, $t1, 1
        sw      $t1, 0($t0)
        jr      $ra
        move    $v0, $t8

routine handler_a
        li      $t9, 0xA
        b       record
        li      $t8, 1

routine handler_b
        li      $t9, 0xB
        b       record
        li      $t8, 1

# Mode-2 handler that returns 0: the chain goes on.
routine handler_zero
        li      $t9, 0xC
        b       record
        li      $t8, 0

# Mode-2 handler that ends the chain with a negative value.
routine handler_stop
        li      $t9, 0x5
        b       record
        li      $t8, -1

# Mode-0 handler: records the cause it was given.
routine handler_cause
        move    $t9, $a0
        b       record
        li      $t8, 1

# sys(n, a, b, c, d, e): syscall n with a0-a3 = a-d (d from t0) and
# t0 = e (from t1).
routine do_syscall
        move    $v1, $a0
        move    $a0, $a1
        move    $a1, $a2
        move    $a2, $a3
        move    $a3, $t0
        move    $t0, $t1
        syscall
        jr      $ra
        nop

routine return_seven
        jr      $ra
        li      $v0, 7

routine leave_by_eret
        eret
        nop

routine never_returns
        b       never_returns
        nop

# Opens a frame and then never returns.
routine never_returns_with_frame
        addiu   $sp, $sp, -64
1:      b       1b
        nop

# Calls syscall 5, whose table entry the test points back here.
routine nest
        addiu   $sp, $sp, -16
        sw      $ra, 0($sp)
        li      $v1, 5
        syscall
        lw      $ra, 0($sp)
        jr      $ra
        addiu   $sp, $sp, 16

# Nothing to do when run as a program.
routine main
        jr      $ra
        move    $v0, $zero

routine idle
        b       idle
        nop

        .data
        .globl  call_count
        .globl  call_log
call_count:
        .word   0
call_log:
        .space  64
