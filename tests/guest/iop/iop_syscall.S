# SYSCALL enters the exception vector at 0x80000080; the handler records
# Cause, EPC and Status and returns past the syscall with RFE, which pops
# the interrupt-enable stack.
        .set    noreorder
        .set    noat
        .text
        .globl  main
main:
        # Install the handler at the RAM vector.
        la      $t0, handler_start
        la      $t1, handler_end
        li      $t2, 0x80000080
1:      lw      $t3, 0($t0)
        addiu   $t0, $t0, 4
        sw      $t3, 0($t2)
        bne     $t0, $t1, 1b
        addiu   $t2, $t2, 4

        li      $t0, 0x00000401
        mtc0    $t0, $12
        la      $s0, results
        .globl  syscall_site
syscall_site:
        syscall
        li      $t4, 0x77          # runs after the handler returns
        sw      $t4, 12($s0)
        mfc0    $t4, $12
        sw      $t4, 16($s0)
        jr      $ra
        li      $v0, 0

handler_start:
        la      $k1, results
        mfc0    $k0, $13
        sw      $k0, 0($k1)
        mfc0    $k0, $12
        sw      $k0, 8($k1)
        mfc0    $k0, $14
        sw      $k0, 4($k1)
        addiu   $k0, $k0, 4
        jr      $k0
        rfe
handler_end:

        .data
        .align  2
        .globl  results
results: .space 32
