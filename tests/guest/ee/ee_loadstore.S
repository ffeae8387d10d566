# Loads and stores: the left/right forms at every offset, sign and zero
# extension, quadwords, the memory mirrors, read-only BIOS and the
# scratchpad's bounds.
#include "guest_asm.h"

        ee_main_begin
        la      $s0, src
        la      $s1, reg_init
        ld      $s2, 0($s1)             # 0xA7A6A5A4A3A2A1A0

        .macro  load op, count, results
        la      $t9, \results
        .set    k, 0
        .rept   \count
        move    $t0, $s2
        \op     $t0, k($s0)
        sd      $t0, (k * 8)($t9)
        .set    k, k + 1
        .endr
        .endm

        .macro  store op, count, blocks
        la      $t9, \blocks
        .set    k, 0
        .rept   \count
        \op     $s2, (k * 16 + k)($t9)
        .set    k, k + 1
        .endr
        .endm

        # The word at \address into misc + \offset.
        .macro  peek address, offset
        li      $t3, \address
        lw      $t0, 0($t3)
        sw      $t0, \offset($s3)
        .endm

        load    lwl, 4, lwl_results
        load    lwr, 4, lwr_results
        load    ldl, 8, ldl_results
        load    ldr, 8, ldr_results
        store   swl, 4, swl_blocks
        store   swr, 4, swr_blocks
        store   sdl, 8, sdl_blocks
        store   sdr, 8, sdr_blocks

        la      $s3, misc
# 0-1: LB and LBU of 0x80
        lb      $t0, 16($s0)
        sd      $t0, 0($s3)
        lbu     $t0, 16($s0)
        sd      $t0, 8($s3)
# 2: LH at an odd address reads the two bytes there
        lh      $t0, 1($s0)
        sd      $t0, 16($s3)
# 3: LHU
        lhu     $t0, 1($s0)
        sd      $t0, 24($s3)
# 4: LWU zero-extends, LW sign-extends (5)
        lwu     $t0, 12($s0)
        sd      $t0, 32($s3)
        lw      $t0, 12($s0)
        sd      $t0, 40($s3)
# 6-7: LQ from 0x1234 reads the quadword at 0x1230
        lq      $t1, 16($s1)
        sq      $t1, 0x1230($zero)
        lq      $t0, 0x1234($zero)
        sq      $t0, 48($s3)
# 8: SQ writes bits 64-127 at the aligned address + 8
        sq      $t1, 0x1248($zero)
        ld      $t0, 0x1248($zero)
        sd      $t0, 64($s3)
# 9-12: a RAM word is seen through every mirror
        li      $t2, 0x600DF00D
        li      $t3, 0x00180000
        sw      $t2, 0($t3)
        peek    0x20180000, 72
        peek    0x30180000, 76
        peek    0x80180000, 80
        peek    0xA0180000, 84
# 13-15: BIOS reads the same word in three segments; stores are dropped
        li      $t3, 0xBFC00000
        sw      $t2, 0($t3)
        li      $t3, 0x9FC00000
        sb      $t2, 0($t3)
        lw      $t0, 0($t3)
        sw      $t0, 88($s3)
        peek    0x1FC00000, 92
        peek    0xBFC00000, 96
# 16-18: scratchpad: the last word works, 0x70004000 reads 0 and drops
# writes (without reaching the start of the scratchpad)
        li      $t3, 0x70000000
        li      $t4, 0x11111111
        sw      $t4, 0($t3)
        li      $t4, 0x5C5C5C5C
        sw      $t4, 0x3FFC($t3)
        lw      $t0, 0x3FFC($t3)
        sw      $t0, 100($s3)
        sw      $t2, 0x4000($t3)
        lw      $t0, 0x4000($t3)
        sw      $t0, 104($s3)
        lw      $t0, 0($t3)
        sw      $t0, 108($s3)
# 19-20: words that run past the end of the scratchpad and of RAM stay in
# their block
        lw      $t0, 0x3FFD($t3)
        sw      $t0, 112($s3)
        li      $t3, 0x01FFFFFC
        sw      $t4, 0($t3)
        lw      $t0, 1($t3)
        sw      $t0, 116($s3)
# 21-22: IOP RAM through its two windows
        li      $t3, 0xBC000010
        sw      $t2, 0($t3)
        peek    0x1C000010, 120
        peek    0xBC200010, 124
# 23: a load into r0 changes nothing
        lw      $zero, 12($s0)
        sd      $zero, 128($s3)

        ee_main_end

        .data
        .align  4
        .globl  src, lwl_results, lwr_results, ldl_results, ldr_results
        .globl  swl_blocks, swr_blocks, sdl_blocks, sdr_blocks, misc
src:    .byte   0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7
        .byte   0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF
        .byte   0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
reg_init:
        .dword  0xA7A6A5A4A3A2A1A0, 0
        .dword  0x0706050403020100, 0x0F0E0D0C0B0A0908
        .align  4
lwl_results:    .space  8 * 4
lwr_results:    .space  8 * 4
ldl_results:    .space  8 * 8
ldr_results:    .space  8 * 8
        .macro  blocks count
        .rept   \count
        .byte   0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7
        .byte   0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF
        .endr
        .endm
swl_blocks:     blocks  4
swr_blocks:     blocks  4
sdl_blocks:     blocks  8
sdr_blocks:     blocks  8
        .align  4
misc:   .space  8 * 17
