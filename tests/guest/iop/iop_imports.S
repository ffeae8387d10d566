/* Calls through IRX-style import stubs ("jr ra; addiu $0, $0, n" after an
   import table header naming the module), for the console tracer. */
        .set    noreorder
        .text
        .globl  main
main:
        move    $s7, $ra
        li      $a1, 0x80000123
        jal     sifcmd_17
        nop
        li      $a0, 9
        li      $a2, 0x1234
        jal     intrman_4
        nop
        li      $a0, 99
        jal     intrman_4
        nop
        la      $a0, libentry
        jal     loadcore_6
        nop
        jal     sifcmd_5
        nop
        jal     far_17
        nop
        move    $ra, $s7
        jr      $ra
        li      $v0, 0

        .align  2
        .word   0x41E00000, 0, 0x0101
        .ascii  "sifcmd\0\0"
sifcmd_17:
        jr      $ra
        addiu   $0, $0, 17
sifcmd_5:
        jr      $ra
        addiu   $0, $0, 5
        .word   0
        .word   0x41E00000, 0, 0x0102
        .ascii  "intrman\0"
intrman_4:
        jr      $ra
        addiu   $0, $0, 4
        .word   0
        .word   0x41E00000, 0, 0x0101
        .ascii  "loadcore"
loadcore_6:
        jr      $ra
        addiu   $0, $0, 6
        .word   0

        /* A header just below a 64 KiB page and a stub just above it: the
           search stays in the stub's page and finds nothing. */
        .word   0x41E00000, 0, 0x0101
        .ascii  "sifcmd\0\0"
        .balign 0x10000
        .globl  far_17
far_17:
        jr      $ra
        addiu   $0, $0, 17

        .data
        .align  2
libentry:
        .word   0x41C00000, 0, 0x0101
        .ascii  "mylib\0\0\0"
