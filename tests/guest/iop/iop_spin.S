/* Endless three-instruction blocks: one taken branch every 3 cycles. */
        .set    noreorder
        .text
        .globl  main
main:
        li      $t0, 0
        .globl  spin
spin:
        addiu   $t0, $t0, 1
        b       spin
        nop
