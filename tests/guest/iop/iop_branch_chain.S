/* A long run of taken branches, each sitting in the delay slot of the one
   before it: the interpreter must come through without exhausting the host
   stack, and the program must still reach its end. */
        .set    noreorder
        .text
        .globl  main
main:
        .rept   250000
        beq     $0, $0, 1f
1:
        .endr
        nop
        jr      $ra
        li      $v0, 0
