# MMI edge cases: each case leaves one quadword in mmi_results, which the
# host test compares against its table.
        .set    noreorder
        .set    gp=64

        # $t9 holds the address, so every case register stays free.
        .macro  lqc reg, label
        la      $t9, \label
        lq      \reg, 0($t9)
        .endm
        .macro  put reg, slot
        sq      \reg, (\slot * 16)($t8)
        .endm
        # rd = op rs, rt with rs = $8, rt = $9, rd = $10
        .macro  case3 op, a, b, slot
        lqc     $8, \a
        lqc     $9, \b
        \op     $10, $8, $9
        put     $10, \slot
        .endm
        .macro  sethilo hi, lo
        lqc     $11, \hi
        pmthi   $11
        lqc     $11, \lo
        pmtlo   $11
        .endm
        .macro  puthilo hislot, loslot
        pmfhi   $11
        put     $11, \hislot
        pmflo   $11
        put     $11, \loslot
        .endm

        .text
        .globl  main
main:
        la      $t8, mmi_results

        # Saturation.
        case3   paddsh, sh_a, sh_b, 0
        case3   psubsw, sw_a, sw_b, 1
        case3   paddub, ub_a, ub_b, 2
        case3   psubuh, uh_a, uh_b, 3
        lqc     $9, abs_t
        pabsw   $10, $9
        put     $10, 4

        # PMFHL forms: clamped and plain.
        sethilo slw_hi, slw_lo
        pmfhl.slw $10
        put     $10, 5
        sethilo slw2_hi, slw2_lo
        pmfhl.slw $10
        put     $10, 6
        sethilo sh_hi, sh_lo
        pmfhl.sh $10
        put     $10, 7
        pmfhl.lw $10
        put     $10, 8
        pmfhl.uw $10
        put     $10, 9
        pmfhl.lh $10
        put     $10, 10

        # PMADDW: HI:LO low words accumulate across the 32-bit boundary.
        sethilo maddw_hi, maddw_lo
        case3   pmaddw, maddw_s, maddw_t, 11
        puthilo 12, 13

        # PDIVW: the lane whose divisor is 0 keeps HI/LO.
        sethilo keep_hi, keep_lo
        lqc     $8, divw_s
        lqc     $9, divw_t
        pdivw   $8, $9
        puthilo 14, 15
        # PDIVBW by 0 changes nothing; by -7 every word.
        sethilo keep_hi, keep_lo
        lqc     $8, divbw_s
        lqc     $9, zero
        pdivbw  $8, $9
        puthilo 16, 17
        lqc     $9, divbw_t
        pdivbw  $8, $9
        puthilo 18, 19

        # QFSRV by SA: bytes of rs:rt from the SA'th bit up.
        li      $t0, 1
        mtsab   $t0, 0                             # SA = 8
        case3   qfsrv, bytes_hi, bytes_lo, 20
        mtsab   $zero, 0                           # SA = 0 copies rt
        case3   qfsrv, bytes_hi, bytes_lo, 21
        li      $t0, 9
        mtsab   $t0, 0                             # SA = 72
        case3   qfsrv, bytes_hi, bytes_lo, 22

        # PLZCW: words 0 and 1 of rs; rd bits 64-127 keep their value.
        lqc     $10, bytes_hi
        lqc     $8, lzc_a
        plzcw   $10, $8
        put     $10, 23
        lqc     $8, lzc_b
        plzcw   $10, $8
        put     $10, 24

        # rd equal to a source: every source lane is read first.
        lqc     $8, w1234
        lqc     $9, w5678
        pextlw  $8, $8, $9
        put     $8, 25
        lqc     $8, w1234
        lqc     $9, w5678
        ppacw   $9, $8, $9
        put     $9, 26
        lqc     $8, w1234
        paddw   $8, $8, $8
        put     $8, 27
        lqc     $8, w1234
        pexcw   $8, $8
        put     $8, 28

        # Variable shifts: words 0 and 2, sign-extended into each doubleword.
        lqc     $8, vs_s
        lqc     $9, vs_t
        psrlvw  $10, $9, $8
        put     $10, 29

        jr      $ra
        move    $v0, $zero

        .data
        .align  4
zero:   .word   0, 0, 0, 0
sh_a:   .hword  0x8000, 0x7FFF, 0x1234, 0xFFFF, 0x0000, 0x7FFF, 0x8000, 0x0001
sh_b:   .hword  0xFFFF, 0x0001, 0x0001, 0x0001, 0x0000, 0x7FFF, 0x8000, 0xFFFF
sw_a:   .word   0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 5
sw_b:   .word   0, 1, 0xFFFFFFFF, 7
ub_a:   .byte   0xF0, 0x01, 0xFF, 0x80, 0x00, 0x7F, 0xFE, 0x10, 0, 1, 2, 3, 4, 5, 6, 7
ub_b:   .byte   0x20, 0x02, 0x01, 0x80, 0x00, 0x80, 0x01, 0xF0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xF9
uh_a:   .hword  1, 5, 0xFFFF, 0, 2, 2, 0x8000, 3
uh_b:   .hword  2, 3, 1, 0, 2, 3, 0x7FFF, 0
abs_t:  .word   0x80000000, 0xFFFFFFFF, 5, 0x80000001
slw_lo: .word   0x80000000, 0x11111111, 0xFFFFFFFE, 0x22222222
slw_hi: .word   0x00000000, 0x33333333, 0xFFFFFFFF, 0x44444444
slw2_lo: .word  0x00000000, 0, 0x7FFFFFFF, 0
slw2_hi: .word  0x80000000, 0, 0x00000000, 0
sh_lo:  .word   0x00012345, 0xFFFF8000, 0xFFFF7FFF, 0x00000010
sh_hi:  .word   0x00007FFF, 0x80000000, 0xFFFFFFFF, 0x00008000
maddw_lo: .word 0x80000000, 0, 0xFFFFFFFF, 0
maddw_hi: .word 0x00000000, 0, 0x00000000, 0
maddw_s: .word  0, 0x55555555, 1, 0x55555555
maddw_t: .word  0x12345678, 0x66666666, 1, 0x66666666
keep_lo: .word  0x11111111, 0x22222222, 0x33333333, 0x44444444
keep_hi: .word  0x55555555, 0x66666666, 0x77777777, 0x88888888
divw_s: .word   100, 0, 7, 0
divw_t: .word   0xFFFFFFF9, 0, 0, 0
divbw_s: .word  100, 0xFFFFFF9C, 0x7FFFFFFF, 0x80000000
divbw_t: .hword 0xFFF9, 0, 0, 0, 0, 0, 0, 0
bytes_lo: .byte 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F
bytes_hi: .byte 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F
lzc_a:  .word   0, 0xFFFFFFFF, 0, 0
lzc_b:  .word   0x40000000, 0x00000001, 0, 0
w1234:  .word   1, 2, 3, 4
w5678:  .word   5, 6, 7, 8
vs_s:   .word   0, 0, 4, 0
vs_t:   .word   0x80000000, 0x12345678, 0x00000010, 0x9ABCDEF0

        .align  4
        .globl  mmi_results
mmi_results:
        .space  30 * 16
