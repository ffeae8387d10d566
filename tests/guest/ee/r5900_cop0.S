# COP0 and TLB: each case leaves one word in cop0_results, which the host
# test compares against its table. Mapped addresses live at 0x40000000 and
# up, a range no memory region claims; their frames are in RAM at 2 MiB and
# up, read back through the unmapped kseg0 mirror.
        .set    noreorder
        .set    gp=64

        .macro  putr reg, slot
        sw      \reg, (\slot * 4)($t8)
        .endm
        # Entry at \index: PageMask, EntryHi, EntryLo0, EntryLo1, then \op.
        .macro  tlbset index, mask, hi, lo0, lo1, op=tlbwi
        li      $t0, \index
        mtc0    $t0, $0
        li      $t0, \mask
        mtc0    $t0, $5
        li      $t0, \hi
        mtc0    $t0, $10
        li      $t0, \lo0
        mtc0    $t0, $2
        li      $t0, \lo1
        mtc0    $t0, $3
        \op
        .endm
        # EntryLo for a physical frame, valid and global.
#define LO(phys) ((((phys) >> 12) << 6) | 3)
#define LO_INVALID(phys) ((((phys) >> 12) << 6) | 1)

        .macro  store va, value
        li      $t1, \va
        li      $t0, \value
        sw      $t0, 0($t1)
        .endm
        .macro  load va, slot
        li      $t1, \va
        lw      $t0, 0($t1)
        putr    $t0, \slot
        .endm

        .text
        .globl  main
main:
        la      $t8, cop0_results

        # Index 47 is the last entry; even and odd pages.
        tlbset  47, 0, 0x40000000, LO(0x200000), LO(0x201000)
        store   0x40000010, 0xAAAA0001
        store   0x40001010, 0xAAAA0002
        load    0x80200010, 0
        load    0x80201010, 1
        load    0x40000010, 2

        # Index 48 and 0xFFFFFFFF write nothing: the page stays unmapped.
        tlbset  48, 0, 0x40100000, LO(0x210000), LO(0x211000)
        tlbset  0xFFFFFFFF, 0, 0x40100000, LO(0x210000), LO(0x211000)
        store   0x40100000, 0xBBBB0001
        load    0x80210000, 3
        load    0x40100000, 4

        # Two entries map one page: the higher index wins, whatever the
        # order they were written in.
        tlbset  10, 0, 0x40200000, LO(0x230000), LO(0x231000)
        tlbset  3, 0, 0x40200000, LO(0x220000), LO(0x221000)
        store   0x40200000, 0xCCCC0001
        load    0x80230000, 5
        load    0x80220000, 6

        # V = 0 in EntryLo0: the even page misses, the odd page maps.
        tlbset  20, 0, 0x40300000, LO_INVALID(0x260000), LO(0x261000)
        store   0x40300000, 0xDDDD0001
        store   0x40301000, 0xDDDD0002
        load    0x80260000, 7
        load    0x40300000, 8
        load    0x80261000, 9

        # 16 KiB pages: bit 14 of the address selects EntryLo1.
        tlbset  21, 0x6000, 0x40400000, LO(0x240000), LO(0x250000)
        store   0x40402000, 0xEEEE0001
        store   0x40404008, 0xEEEE0002
        load    0x80242000, 10
        load    0x80250008, 11

        # TLBWR writes at Random.
        tlbset  0, 0, 0x40500000, LO(0x270000), LO(0x271000), op=nop
        li      $t0, 5
        mtc0    $t0, $1
        tlbwr
        store   0x40500004, 0xFFFF0001
        load    0x80270004, 12

        # ERET with ERL and EXL set returns to ErrorEPC and clears only ERL.
        mfc0    $s1, $12
        ori     $t0, $s1, 6
        mtc0    $t0, $12
        la      $t0, 1f
        mtc0    $t0, $30
        la      $t0, 9f
        mtc0    $t0, $14
        li      $t2, 0
        eret
        li      $t2, 0x99                          # never runs
1:      putr    $t2, 13
        mfc0    $t0, $12
        andi    $t0, $t0, 6
        putr    $t0, 14
        # Now only EXL: back to EPC, EXL cleared.
        la      $t0, 2f
        mtc0    $t0, $14
        eret
2:      mfc0    $t0, $12
        andi    $t0, $t0, 6
        putr    $t0, 15
        mtc0    $s1, $12

        # The COP0 condition is always true.
        li      $t2, 0
        bc0fl   3f                                 # never taken, delay slot skipped
        addiu   $t2, $t2, 1
3:      putr    $t2, 16
        li      $t2, 0
        bc0f    4f                                 # never taken, delay slot runs
        addiu   $t2, $t2, 1
4:      putr    $t2, 17
        li      $t2, 0
        li      $t3, 1
        bc0t    5f                                 # taken, delay slot runs
        addiu   $t2, $t2, 1
        li      $t3, 9
5:      putr    $t2, 18
        putr    $t3, 19
        li      $t3, 1
        bc0tl   6f
        addiu   $t2, $t2, 1
        li      $t3, 9
6:      putr    $t2, 20
        putr    $t3, 21

        # EI and DI touch only EIE.
        mfc0    $s1, $12
        di
        mfc0    $t0, $12
        putr    $t0, 22
        ei
        mfc0    $t0, $12
        putr    $t0, 23
        mtc0    $s1, $12
        mfc0    $t0, $15
        putr    $t0, 24

        # MFC0 sign-extends into bits 0-63.
        li      $t0, 0x80000001
        mtc0    $t0, $11
        mfc0    $t0, $11
        la      $t1, cop0_mfc0
        sd      $t0, 0($t1)

        jr      $ra
        move    $v0, $zero
9:      b       9b                                 # a wrong ERET lands here
        nop

        .data
        .align  3
        .globl  cop0_mfc0
cop0_mfc0:
        .dword  0
        .globl  cop0_results
cop0_results:
        .space  25 * 4
