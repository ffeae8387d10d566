# LWL, LWR, SWL and SWR at each of the four byte offsets. Loads merge into
# 0xAABBCCDD; stores write 0x11223344 over a word holding 0xAABBCCDD.
        .set    noreorder
        .text
        .globl  main
main:
        la      $t0, source
        la      $t1, lwl_out
        la      $t2, lwr_out
        li      $t9, 0xAABBCCDD
        li      $t3, 0
1:      addu    $t4, $t0, $t3
        move    $t5, $t9
        lwl     $t5, 0($t4)
        move    $t6, $t9
        lwr     $t6, 0($t4)
        sw      $t5, 0($t1)
        sw      $t6, 0($t2)
        addiu   $t1, $t1, 4
        addiu   $t2, $t2, 4
        addiu   $t3, $t3, 1
        sltiu   $t7, $t3, 4
        bnez    $t7, 1b
        nop

        la      $t1, swl_out
        la      $t2, swr_out
        li      $t8, 0x11223344
        li      $t3, 0
2:      sw      $t9, 0($t1)
        sw      $t9, 0($t2)
        addu    $t4, $t1, $t3
        swl     $t8, 0($t4)
        addu    $t4, $t2, $t3
        swr     $t8, 0($t4)
        addiu   $t1, $t1, 4
        addiu   $t2, $t2, 4
        addiu   $t3, $t3, 1
        sltiu   $t7, $t3, 4
        bnez    $t7, 2b
        nop
        jr      $ra
        li      $v0, 0

        .data
        .align  2
source: .word   0x44332211, 0x88776655
        .globl  lwl_out, lwr_out, swl_out, swr_out
lwl_out: .space 16
lwr_out: .space 16
swl_out: .space 16
swr_out: .space 16
