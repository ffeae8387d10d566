# COP2 kernel for the benchmark: a vertex transform in macro mode (a 4x4
# matrix by VMULA/VMADDA/VMADD with broadcasts), a divide for the
# perspective, VMULq, conversion to fixed point and the integer unit, over a
# 64-quadword buffer of vertices into another, repeated bench_rounds times.
        .set    noreorder
        .set    gp=64

        .text
        .globl  main
main:
        la      $a0, bench_rounds
        lw      $a2, 0($a0)
        la      $a0, bench_matrix
        lqc2    $vf4, 0($a0)
        lqc2    $vf5, 16($a0)
        lqc2    $vf6, 32($a0)
        lqc2    $vf7, 48($a0)
        # Vertices (i, i / 2, 1, 1) as floats.
        la      $a0, bench_buf
        li      $a1, 64
1:      mtc1    $a1, $f0
        cvt.s.w $f0, $f0
        mfc1    $8, $f0
        sw      $8, 0($a0)
        sw      $8, 4($a0)
        li      $8, 0x3F800000
        sw      $8, 8($a0)
        sw      $8, 12($a0)
        addiu   $a1, $a1, -1
        bnez    $a1, 1b
        addiu   $a0, $a0, 16

        vsub.xyzw $vf10, $vf0, $vf0          # running sum
2:      beqz    $a2, 9f
        nop
        la      $a0, bench_buf
        la      $a3, bench_out
        li      $a1, 64
3:      lqc2    $vf1, 0($a0)
        vmulax.xyzw $ACC, $vf4, $vf1x
        vmadday.xyzw $ACC, $vf5, $vf1y
        vmaddaz.xyzw $ACC, $vf6, $vf1z
        vmaddw.xyzw $vf2, $vf7, $vf1w
        vdiv    $Q, $vf0w, $vf2w
        vmulq.xyz $vf2, $vf2, $Q
        vftoi4.xyzw $vf3, $vf2
        vadd.xyzw $vf10, $vf10, $vf2
        viaddi  $vi1, $vi1, 1
        sqc2    $vf3, 0($a3)
        addiu   $a3, $a3, 16
        addiu   $a1, $a1, -1
        bnez    $a1, 3b
        addiu   $a0, $a0, 16
        b       2b
        addiu   $a2, $a2, -1

9:      vftoi0.xyzw $vf10, $vf10
        qmfc2   $3, $vf10
        pcpyud  $8, $3, $3
        xor     $3, $3, $8
        la      $a0, bench_result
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
bench_matrix:
        .word   0x3F800000, 0, 0, 0
        .word   0, 0x3F800000, 0, 0
        .word   0, 0, 0x3F800000, 0x3DCCCCCD
        .word   0x41200000, 0x41A00000, 0x40A00000, 0x3F800000
bench_buf:
        .space  64 * 16
bench_out:
        .space  64 * 16
