# Routines that rewrite their own block while it runs, and a routine to be
# copied elsewhere and run there. Each block runs from the routine's entry
# to its jr.
        .set    noreorder
        .set    noat
        .set    gp=64
        .text

# SW rewrites the instruction two words past it with a0.
        .globl  rewrite_ahead
        .ent    rewrite_ahead
rewrite_ahead:
        la      $t2, 1f
        sw      $a0, 0($t2)
        nop
1:      addiu   $v0, $zero, 1
        jr      $ra
        nop
        .end    rewrite_ahead

# SW rewrites the delay slot of the jr that follows it with a0.
        .globl  rewrite_delay_slot
        .ent    rewrite_delay_slot
rewrite_delay_slot:
        la      $t2, 1f
        sw      $a0, 0($t2)
        addiu   $v0, $zero, 0
        jr      $ra
1:      addiu   $v0, $zero, 1
        .end    rewrite_delay_slot

# SQ rewrites the next four instructions with the quadword at a0; the
# results are v0 + v1 + a2 + a3, each weighted.
        .align  4
        .globl  rewrite_quad
        .ent    rewrite_quad
rewrite_quad:
        lq      $t0, 0($a0)
        la      $t2, 1f
        sq      $t0, 0($t2)
1:      addiu   $v0, $zero, 1
        addiu   $v1, $zero, 1
        addiu   $a2, $zero, 1
        addiu   $a3, $zero, 1
        sll     $v1, $v1, 8
        sll     $a2, $a2, 16
        sll     $a3, $a3, 24
        addu    $v0, $v0, $v1
        addu    $v0, $v0, $a2
        jr      $ra
        addu    $v0, $v0, $a3
        .end    rewrite_quad

# Sums a0 + (a0 - 1) + ... + 1 with a branch back; position independent,
# copied word by word to where it runs.
        .globl  sum_down
        .globl  sum_down_end
        .ent    sum_down
sum_down:
        move    $v0, $zero
1:      addu    $v0, $v0, $a0
        addiu   $a0, $a0, -1
        bgtz    $a0, 1b
        nop
        jr      $ra
        nop
sum_down_end:
        .end    sum_down
