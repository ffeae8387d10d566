# With a real BIOS the host runs the console calls itself: a jump to 0xA0
# with t1 = 0x3F prints and returns to ra without the BIOS code there, and
# t1 = 0x40 runs it. A stand-in "BIOS" routine at 0xA0 answers 0x1234.
        .set    noreorder
        .text
        .globl  main
main:
        move    $s7, $ra
        la      $t0, bios_start
        la      $t1, bios_end
        li      $t2, 0xA0
1:      lw      $t3, 0($t0)
        addiu   $t0, $t0, 4
        sw      $t3, 0($t2)
        bne     $t0, $t1, 1b
        addiu   $t2, $t2, 4

        la      $s0, results
        li      $v0, 0
        la      $a0, format
        li      $a1, 7
        li      $t1, 0x3F
        jal     0xA0
        nop
        sw      $v0, 0($s0)
        li      $v0, 0
        li      $t1, 0x40
        jal     0xA0
        nop
        sw      $v0, 4($s0)
        move    $ra, $s7
        jr      $ra
        li      $v0, 0

bios_start:
        jr      $ra
        li      $v0, 0x1234
bios_end:

        .data
format: .asciz  "hooked %d\n"
        .align  2
        .globl  results
results: .word  0, 0
