# Takes one SIF1 packet as IOP code does: waits for the DMA interrupt bit,
# starts its SIF1 channel, then turns its interrupts off and parks.
        .set    noreorder
        .text
        .globl  main
main:
        lui     $t0, 0xBF80
        li      $t1, 1
        sw      $t1, 0x1078($t0)        # I_CTRL on until the packet is taken
        li      $t1, 0x8000
        sw      $t1, 0x1570($t0)        # DPCR2: SIF1 channel enabled
wait:
        lw      $t1, 0x1070($t0)
        andi    $t1, $t1, 8
        beqz    $t1, wait
        nop
        li      $t1, 0x41000300
        sw      $t1, 0x1538($t0)        # start SIF1: the packet is taken
        la      $t2, taken
        li      $t1, 1
        sw      $t1, 0($t2)
        sw      $zero, 0x1078($t0)      # I_CTRL off
        .globl  parked
parked:
        b       parked
        nop

        .data
        .globl  taken
taken:  .word   0
