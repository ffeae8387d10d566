/* Pieces shared by the assembly guest programs; .S files go through the C
   preprocessor, so they take this with #include. */
#ifndef VORNA_GUEST_ASM_H
#define VORNA_GUEST_ASM_H

/* The start of main: every instruction and delay slot stands as written (no
   reordering, no assembler temporary) and registers are 64 bits wide. */
        .macro  ee_main_begin
        .set    noreorder
        .set    noat
        .set    gp=64
        .text
        .globl  main
        .ent    main
main:
        .endm

/* main returns 0, which crt0 keeps in vorna_exit_code. */
        .macro  ee_main_end
        jr      $ra
        move    $v0, $zero
        .end    main
        .endm

#endif
