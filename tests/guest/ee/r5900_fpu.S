# FPU edge cases: each case leaves one word in fpu_results, which the host
# test compares against its table. 0x12345678 marks "destination unchanged".
        .set    noreorder
        .set    gp=64

#define KEEP 0x12345678

        .macro  setf freg, bits
        li      $t0, \bits
        mtc1    $t0, \freg
        .endm
        .macro  putf freg, slot
        mfc1    $t0, \freg
        sw      $t0, (\slot * 4)($t8)
        .endm
        .macro  putr reg, slot
        sw      \reg, (\slot * 4)($t8)
        .endm
        # fd = op(fs) with fd preset to KEEP
        .macro  unary op, in, slot
        setf    $f1, \in
        setf    $f3, KEEP
        \op     $f3, $f1
        putf    $f3, \slot
        .endm
        .macro  binary op, a, b, slot
        setf    $f1, \a
        setf    $f2, \b
        setf    $f3, KEEP
        \op     $f3, $f1, $f2
        putf    $f3, \slot
        .endm
        # The assembler puts the SQRT.S operand in the fs field; the unit reads
        # ft. With the operand in $f0 both fields name it.
        .macro  sqrt_case in, slot
        setf    $f0, \in
        setf    $f3, KEEP
        sqrt.s  $f3, $f0
        putf    $f3, \slot
        .endm
        # Reads ACC back: fd = ACC + 0 * 0.
        .macro  putacc slot
        mtc1    $zero, $f9
        madd.s  $f3, $f9, $f9
        putf    $f3, \slot
        .endm
        .macro  putc slot
        cfc1    $t0, $31
        putr    $t0, \slot
        .endm

        .text
        .globl  main
main:
        la      $t8, fpu_results

        binary  div.s, 0x3F800000, 0x80000000, 0   # 1 / -0
        binary  div.s, 0x3F800000, 0x00000000, 1   # 1 / +0
        binary  div.s, 0x3F800000, 0x40800000, 2   # 1 / 4
        sqrt_case 0xBF800000, 3                    # sqrt(-1)
        sqrt_case 0x80000000, 4                    # sqrt(-0)
        sqrt_case 0x40800000, 5                    # sqrt(4)
        sqrt_case 0x7FC00000, 6                    # sqrt(NaN)
        binary  rsqrt.s, 0x3F800000, 0x40800000, 7 # 1 / sqrt(4)
        binary  rsqrt.s, 0x3F800000, 0x00000000, 8 # 1 / sqrt(0)

        unary   trunc.w.s, 0x4F000000, 9           # 2^31
        putf    $f1, 17                            # its source, untouched
        unary   trunc.w.s, 0xCF000000, 10          # -2^31
        unary   trunc.w.s, 0x4EB2D05E, 11          # 1.5e9
        unary   trunc.w.s, 0xC02CCCCD, 12          # -2.7
        unary   trunc.w.s, 0x7F800000, 13          # +inf
        unary   trunc.w.s, 0x7FC00000, 14          # NaN
        unary   trunc.w.s, 0xFF800000, 15          # -inf
        unary   trunc.w.s, 0x4EFFFFFF, 16          # largest below 2^31

        binary  max.s, 0x80000000, 0x00000000, 18  # max(-0, +0)
        binary  max.s, 0x00000000, 0x80000000, 19  # max(+0, -0)
        binary  min.s, 0x80000000, 0x00000000, 20
        binary  min.s, 0x00000000, 0x80000000, 21
        binary  max.s, 0x7FC00000, 0x3F800000, 22  # max(NaN, 1)
        binary  max.s, 0x40000000, 0x3F800000, 23  # max(2, 1)
        binary  min.s, 0x40000000, 0x3F800000, 24  # min(2, 1)

        # Control registers: FCR0 is read-only, FCR5 does not exist.
        cfc1    $t0, $0
        putr    $t0, 25
        li      $t0, 0xFFFF
        ctc1    $t0, $0
        cfc1    $t0, $0
        putr    $t0, 26
        li      $t1, 0xDEAD
        cfc1    $t1, $5
        putr    $t1, 27

        # C is FCR31 bit 23 and nothing else changes.
        li      $t0, 3
        ctc1    $t0, $31
        putc    28
        setf    $f1, 0x3F800000
        c.eq.s  $f1, $f1
        putc    29
        c.f.s   $f1, $f1
        putc    30
        li      $t1, 2
        li      $t2, 0
        bc1fl   1f                                 # C clear: taken, delay slot runs
        addiu   $t2, $t2, 1
        li      $t1, 9
1:      putr    $t1, 31
        putr    $t2, 32
        li      $t2, 0
        bc1tl   2f                                 # not taken: delay slot skipped
        addiu   $t2, $t2, 1
2:      putr    $t2, 33
        c.eq.s  $f1, $f1
        li      $t2, 0
        bc1f    3f                                 # not taken: delay slot runs
        addiu   $t2, $t2, 1
3:      putr    $t2, 34

        # MFC1 sign-extends into bits 0-63.
        setf    $f1, 0x80000000
        mfc1    $t0, $f1
        la      $t1, fpu_mfc1
        sd      $t0, 0($t1)

        # The product is rounded to single precision before the add:
        # (1 + 2^-12)^2 rounds to 1 + 2^-11, and ACC = -(1 + 2^-11).
        setf    $f1, 0xBF801000
        mtc1    $zero, $f2
        adda.s  $f1, $f2
        setf    $f1, 0x3F800800
        madd.s  $f3, $f1, $f1
        putf    $f3, 37

        setf    $f1, 0x3F800000                    # 1
        setf    $f2, 0x40000000                    # 2
        setf    $f4, 0x40A00000                    # 5
        adda.s  $f1, $f2                           # ACC = 3
        madd.s  $f3, $f2, $f4                      # 3 + 10
        putf    $f3, 38
        msub.s  $f3, $f2, $f4                      # 3 - 10
        putf    $f3, 39
        madda.s $f2, $f4                           # ACC = 13
        putacc  40
        msuba.s $f2, $f4                           # ACC = 3
        putacc  41
        mula.s  $f2, $f4                           # ACC = 10
        putacc  42
        suba.s  $f1, $f2                           # ACC = -1
        putacc  43

        ctc1    $zero, $31
        setf    $f1, 0x7FC00000                    # NaN
        setf    $f2, 0x3F800000
        c.lt.s  $f1, $f2
        putc    44
        c.le.s  $f2, $f2
        putc    45
        setf    $f3, 0x40000000
        c.lt.s  $f2, $f3
        putc    46
        c.eq.s  $f1, $f1
        putc    47

        unary   cvt.s.w, 0xFFFFFFFD, 48            # -3
        unary   cvt.s.w, 0x7FFFFFFF, 49
        unary   neg.s, 0x00000000, 50
        unary   abs.s, 0xFFC00001, 51

        # A signalling NaN survives LWC1, MOV.S and SWC1 bit for bit.
        la      $t1, fpu_snan
        lwc1    $f5, 0($t1)
        mov.s   $f6, $f5
        swc1    $f6, (52 * 4)($t8)

        binary  mul.s, 0x40400000, 0x3F000000, 53  # 3 * 0.5
        binary  sub.s, 0x3F800000, 0x40000000, 54  # 1 - 2
        binary  add.s, 0x3F800000, 0x40000000, 55  # 1 + 2

        jr      $ra
        move    $v0, $zero

        .data
        .align  3
        .globl  fpu_mfc1
fpu_mfc1:
        .dword  0
fpu_snan:
        .word   0x7FA00001
        .globl  fpu_results
fpu_results:
        .space  56 * 4
