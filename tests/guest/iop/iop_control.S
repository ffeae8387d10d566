# Control-flow and arithmetic corner cases; each case stores into results[]
# (see the test's table for the index of each case).
        .set    noreorder
        .set    noat
        .text
        .globl  main
main:
        la      $s0, results

        # 0-4: sltiu with 0xFFFF compares against 0xFFFFFFFF.
        li      $t0, 0
        sltiu   $t1, $t0, 0xFFFF
        sw      $t1, 0($s0)
        li      $t0, 1
        sltiu   $t1, $t0, 0xFFFF
        sw      $t1, 4($s0)
        li      $t0, 0x7FFFFFFF
        sltiu   $t1, $t0, 0xFFFF
        sw      $t1, 8($s0)
        li      $t0, 0xFFFFFFFE
        sltiu   $t1, $t0, 0xFFFF
        sw      $t1, 12($s0)
        li      $t0, 0xFFFFFFFF
        sltiu   $t1, $t0, 0xFFFF
        sw      $t1, 16($s0)

        # 5-6: bltzal not taken still links to the branch + 8.
        move    $s1, $ra
        li      $t0, 5
        .globl  bltzal_site
bltzal_site:
        bltzal  $t0, never
        nop
        sw      $ra, 20($s0)
        la      $t1, bltzal_site
        sw      $t1, 24($s0)
        move    $ra, $s1

        # 7-8: a taken branch with a taken branch in its delay slot: the
        # inner delay slot runs once, the inner target never, and execution
        # goes on at the outer target.
        li      $t2, 0
        li      $t3, 0
        beq     $zero, $zero, outer_target
        b       inner_target
        addiu   $t2, $t2, 1
        addiu   $t2, $t2, 0x100
inner_target:
        addiu   $t3, $t3, 1
outer_target:
        sw      $t2, 28($s0)
        sw      $t3, 32($s0)

        # 9-10: div by zero keeps LO and HI.
        li      $t0, 0x1234
        mtlo    $t0
        li      $t0, 0x5678
        mthi    $t0
        li      $t0, 100
        div     $zero, $t0, $zero
        mflo    $t1
        mfhi    $t4
        sw      $t1, 36($s0)
        sw      $t4, 40($s0)

        # 11-12: 0x80000000 / -1 runs and gives a result.
        li      $t0, 0x80000000
        li      $t1, -1
        div     $zero, $t0, $t1
        mflo    $t1
        mfhi    $t4
        sw      $t1, 44($s0)
        sw      $t4, 48($s0)

        # 13: no load delay: the instruction after a load sees its value.
        la      $t0, loaded
        li      $t1, 7
        lw      $t1, 0($t0)
        addu    $t4, $t1, $zero
        sw      $t4, 52($s0)

        # 14: jalr with rd = 0 still jumps.
        la      $t0, jalr_target
        li      $t4, 0
        jalr    $zero, $t0
        nop
        li      $t4, 0xBAD
jalr_target:
        addiu   $t4, $t4, 1
        sw      $t4, 56($s0)

        # 15-16: signed and unsigned divide with remainders.
        li      $t0, -7
        li      $t1, 2
        div     $zero, $t0, $t1
        mflo    $t4
        sw      $t4, 60($s0)
        mfhi    $t4
        sw      $t4, 64($s0)

        # 17-18: mult of negatives gives the 64-bit product.
        li      $t0, -3
        li      $t1, 0x40000000
        mult    $t0, $t1
        mflo    $t4
        sw      $t4, 68($s0)
        mfhi    $t4
        sw      $t4, 72($s0)

        # 19-20: a load into R0 still reads the device (I_CTRL toggles on
        # each 32-bit read), and R0 stays 0.
        li      $t0, 0xBF801078
        li      $t1, 1
        sw      $t1, 0($t0)
        lw      $zero, 0($t0)
        lw      $t1, 0($t0)
        sw      $t1, 76($s0)
        sw      $zero, 80($s0)
        sw      $zero, 0($t0)

        jr      $ra
        li      $v0, 0
never:
        jr      $ra
        nop

        .data
        .align  2
loaded: .word   0xCAFE
        .globl  results
results: .space 128
