# COP2 (VU0 macro mode) edge cases: each case leaves words in vu_results,
# which the host test compares against its table. Two VU0 micro programs
# are copied into micro memory through the EE's VU0 window and started with
# VCALLMS and VCALLMSR.
#include "guest_asm.h"
#include "vu_micro.h"

#define VU0_MICRO 0x11000000

        # vf = the quadword at constant slot n
        .macro  loadvf vf, n
        lqc2    \vf, (\n * 16)($s1)
        .endm
        .macro  putvf vf, slot
        sqc2    \vf, (\slot * 4)($s0)
        .endm
        .macro  putgpr reg, slot
        sw      \reg, (\slot * 4)($s0)
        .endm
        .macro  putvi vi, slot
        cfc2    $t0, \vi
        sw      $t0, (\slot * 4)($s0)
        .endm
        .macro  setvi vi, value
        li      $t0, \value
        ctc2    $t0, \vi
        .endm

        ee_main_begin
        la      $s0, vu_results
        la      $s1, vu_constants

        # The micro programs, doubleword by doubleword.
        la      $t1, vu0_programs
        li      $t2, VU0_MICRO + 0x40
        li      $t3, (vu0_programs_end - vu0_programs) / 8
1:      ld      $t0, 0($t1)
        sd      $t0, 0($t2)
        addiu   $t1, 8
        addiu   $t3, -1
        bnez    $t3, 1b
        addiu   $t2, 8

        # QMTC2 to VF0 writes nothing; QMFC2 to r0 neither.
        loadvf  $vf1, 0
        qmfc2   $t0, $vf1
        qmtc2   $t0, $vf0
        putvf   $vf0, 0                      # slots 0-3
        qmfc2   $zero, $vf1
        sq      $zero, (4 * 4)($s0)          # slots 4-7

        # CFC2: the 32-bit slot sign-extended to 64 bits.
        setvi   $vi1, 0x8000
        cfc2    $t1, $vi1
        sd      $t1, (8 * 4)($s0)            # slots 8-9
        li      $t0, 0x80000001
        ctc2    $t0, $vi21
        cfc2    $t1, $vi21
        sd      $t1, (10 * 4)($s0)           # slots 10-11

        # MUL 65536 * 65536: O in MAC and status.
        setvi   $vi16, 0
        loadvf  $vf2, 1                      # (65536, 1, -3e9 / 2, 0)
        vmul.x  $vf3, $vf2, $vf2
        putvi   $vi17, 12
        putvi   $vi16, 13

        # ADDx to VF0 clears MAC's flags; ADD to VF0 leaves them.
        setvi   $vi17, 0xFFFF
        vaddx.xyzw $vf0, $vf2, $vf2x
        putvi   $vi17, 14
        setvi   $vi17, 0xFFFF
        vadd.xyzw $vf0, $vf2, $vf2
        putvi   $vi17, 15

        # DIV 1/0 sets D, 0/0 sets I; Q keeps its value.
        setvi   $vi16, 0
        setvi   $vi22, 0x40E00000            # Q = 7.0
        loadvf  $vf4, 2                      # (1, 0, 4, 0)
        vdiv    $Q, $vf4x, $vf4y
        putvi   $vi16, 16
        putvi   $vi22, 17
        vdiv    $Q, $vf4y, $vf4w
        putvi   $vi16, 18
        vsqrt   $Q, $vf4z
        putvi   $vi22, 19

        # FTOI0 of 3.0e9, NaN, 1.5 and -1.9.
        loadvf  $vf5, 3
        vftoi0.xyzw $vf6, $vf5
        putvf   $vf6, 20                     # slots 20-23

        # CLIP shifts the history by 6.
        setvi   $vi18, 0xFFFFFF
        loadvf  $vf7, 4                      # (2, 0, 0, -1)
        vclipw.xyz $vf7, $vf7w
        putvi   $vi18, 24

        # VIADDI with imm5 0x1F subtracts 1.
        setvi   $vi3, 5
        viaddi  $vi2, $vi3, -1
        putvi   $vi2, 25

        # MR32 with ft = fs rotates the old values.
        loadvf  $vf8, 5                      # (1, 2, 3, 4)
        vmr32.xyzw $vf8, $vf8
        putvf   $vf8, 26                     # slots 26-29

        # MTIR: GNU as puts the VI register in bits 16-20 and the VF register
        # in bits 11-15; this unit reads the VF register from bits 16-20, its
        # lane from bits 23-24 and the VI register from bits 11-15, so the
        # words are written out: VI4 = VF5.z (1.5), VI7 = VF5.w (-1.9).
        .word   0x4A000000 | (2 << 23) | (5 << 16) | (4 << 11) | 0x3FC
        .word   0x4A000000 | (3 << 23) | (5 << 16) | (7 << 11) | 0x3FC
        putvi   $vi4, 30
        putvi   $vi7, 31

        # LQC2 from an address ending in 8 reads the two doublewords there.
        addiu   $t1, $s1, 8
        lqc2    $vf9, 0($t1)
        putvf   $vf9, 32                     # slots 32-35

        # VCALLMS: BC2T right after it is not taken, BC2F is; then wait for
        # the stop bit.
        # VU0 ran through micro memory after the reset: clear what it left.
        setvi   $vi5, 0
        setvi   $vi6, 0
        li      $t1, 0
        vcallms 0x40
        bc2t    2f
        nop
        ori     $t1, 1
2:      bc2f    3f
        nop
        ori     $t1, 4
3:      ori     $t1, 2
4:      bc2f    4b
        nop
        putgpr  $t1, 36
        putvi   $vi5, 37
        putvi   $vi26, 38

        # VCALLMSR: CMSAR0 0x10 starts at byte 0x80.
        setvi   $vi27, 0x10
        vcallmsr $vi27
5:      bc2f    5b
        nop
        putvi   $vi6, 39
        putvi   $vi26, 40

        # CTC2 of 0 to VPU-STAT lets VU0 run on from its TPC, through the
        # empty memory to the limit.
        setvi   $vi29, 0
6:      bc2f    6b
        nop
        putvi   $vi26, 45

        # VRINIT and VRGET keep R's bits.
        loadvf  $vf10, 5
        vrinit  $R, $vf10y
        vrget.xw $vf11, $R
        putvf   $vf11, 41                    # slots 41-44
        ee_main_end

        .data
        .align  3
# Lower word first, then upper. At 0x40: VI5 = 0x77 and stop. At 0x80:
# VI6 = 0x66 and stop.
vu0_programs:
        .word   VU_IADDIU(5, 0, 0x77), VU_NOP | VU_EBIT
        .word   0, 0
        .space  0x30
        .word   VU_IADDIU(6, 0, 0x66), VU_NOP | VU_EBIT
        .word   0, 0
vu0_programs_end:

        .align  4
vu_constants:
        .word   0x3F800000, 0x40000000, 0x40400000, 0x40800000 # 0: 1, 2, 3, 4
        .word   0x47800000, 0x3F800000, 0xCEB2D05E, 0          # 1: 65536, 1, -1.5e9, 0
        .word   0x3F800000, 0, 0xC0800000, 0                   # 2: 1, 0, -4, 0
        .word   0x4F32D05E, 0x7FC00000, 0x3FC00000, 0xBFF33333 # 3: 3e9, NaN, 1.5, -1.9
        .word   0x40000000, 0, 0, 0xBF800000                   # 4: 2, 0, 0, -1
        .word   0x3F800000, 0x40000000, 0x40400000, 0x40800000 # 5: 1, 2, 3, 4

        .align  4
        .globl  vu_results
vu_results:
        .space  64 * 4
