# MMI kernel for the benchmark: lane arithmetic, saturation, multiply-add,
# HI/LO moves, packing and the funnel shift over a 64-quadword buffer,
# repeated bench_rounds times.
        .set    noreorder
        .set    gp=64

        .text
        .globl  main
main:
        # $a0 buffer pointer, $a1 inner count, $a2 rounds left; the lanes
        # live in $2, $3 and $8-$15, $24, $25.
        la      $a0, bench_rounds
        lw      $a2, 0($a0)
        # Seed the buffer with distinct lanes.
        la      $a0, bench_buf
        li      $a1, 64
        li      $8, 0x01234567
1:      sw      $8, 0($a0)
        sll     $9, $8, 3
        sw      $9, 4($a0)
        xor     $9, $9, $a1
        sw      $9, 8($a0)
        sw      $a1, 12($a0)
        addiu   $8, $8, 0x1357
        addiu   $a1, $a1, -1
        bnez    $a1, 1b
        addiu   $a0, $a0, 16

        li      $8, 3
        mtsab   $8, 0
        pxor    $10, $10, $10                      # running checksum
        pmthi   $10
        pmtlo   $10
2:      beqz    $a2, 9f
        nop
        la      $a0, bench_buf
        li      $a1, 63
3:      lq      $8, 0($a0)
        lq      $9, 16($a0)
        paddw   $11, $8, $9
        psubsh  $12, $8, $9
        pmaddw  $13, $11, $12
        pmulth  $14, $12, $8
        pextlw  $15, $8, $11
        ppach   $24, $15, $12
        pmaxw   $25, $11, $9
        pcgth   $2, $8, $9
        pand    $2, $2, $25
        qfsrv   $3, $24, $2
        paddsw  $10, $10, $3
        pmfhl.lw $3
        psrlw   $3, $3, 1
        pxor    $10, $10, $3
        pcpyld  $3, $13, $14
        paddw   $3, $3, $9
        sq      $3, 0($a0)
        addiu   $a1, $a1, -1
        bnez    $a1, 3b
        addiu   $a0, $a0, 16
        b       2b
        addiu   $a2, $a2, -1

9:      la      $a0, bench_result
        pcpyud  $3, $10, $10
        pxor    $3, $3, $10
        sw      $3, 0($a0)
        jr      $ra
        move    $v0, $zero

        .data
        .align  4
        .globl  bench_rounds
bench_rounds:
        .word   10
        .globl  bench_result
bench_result:
        .word   0
        .align  4
bench_buf:
        .space  64 * 16
