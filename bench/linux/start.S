# Start-up of the host-Linux build of a guest kernel (run under a user-mode
# MIPS emulator for comparison): the kernel gives us a stack and zeroed
# .bss; main's result is the exit status.
        .set    noreorder
        .text
        .globl  __start
        .ent    __start
__start:
        jal     main
        nop
        move    $a0, $v0
        li      $v0, 4001       # exit
        syscall
        .end    __start
