# Encodings that name no instruction do nothing, as do BREAK, SYNC, CACHE,
# PREF and an HLE word without a handler. Registers are stored before and
# after; the test compares them.
#include "guest_asm.h"

        ee_main_begin
        la      $s0, before
        la      $s1, after
        li      $t0, 0x1000
        li      $t1, 0x2000
        li      $t2, 0x3000
        li      $t3, 0x4000
        .irp    r, 8, 9, 10, 11, 16, 17, 29, 31
        sw      $\r, (\r * 4)($s0)
        .endr

        # main opcodes 19, 29, 47, 48, 50-53, 56, 58, 60, 61 with every
        # other bit set
        .word   0x4FFFFFFF, 0x77FFFFFF, 0xBFFFFFFF, 0xC3FFFFFF
        .word   0xCBFFFFFF, 0xCFFFFFFF, 0xD3FFFFFF, 0xD7FFFFFF
        .word   0xE3FFFFFF, 0xEBFFFFFF, 0xF3FFFFFF, 0xF7FFFFFF
        # SPECIAL funct 1, 5, 13 (BREAK), 14, 15 (SYNC), 53, 55, 57, 61
        .word   0x03FFFFC1, 0x03FFFFC5, 0x03FFFFCD, 0x03FFFFCE
        .word   0x03FFFFCF, 0x03FFFFF5, 0x03FFFFF7, 0x03FFFFF9, 0x03FFFFFD
        # REGIMM rt 4-7, 13, 15, 20-23, 26-31
        .word   0x05E4FFFF, 0x05E7FFFF, 0x05EDFFFF, 0x05EFFFFF
        .word   0x05F4FFFF, 0x05F7FFFF, 0x05FAFFFF, 0x05FFFFFF
        # an HLE word past the trap table
        .word   0xEC00FFFF
        nop

        .irp    r, 8, 9, 10, 11, 16, 17, 29, 31
        sw      $\r, (\r * 4)($s1)
        .endr
        ee_main_end

        .data
        .align  4
        .globl  before, after
before: .space  128
after:  .space  128
