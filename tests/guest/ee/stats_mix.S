# A mix for the opcode statistics: a loop whose body runs instructions of
# every counting table (base, SPECIAL, REGIMM, MMI and its four sub-tables,
# COP0, COP1 with S and W, COP2 macro forms), with taken and untaken
# branches, likely branches, branches in jumps' delay slots and a call.
#include "guest_asm.h"

        ee_main_begin
        addiu   $sp, $sp, -32
        sd      $ra, 0($sp)
        la      $s0, mix_data
        li      $s1, 7                  # rounds
        li      $t1, 3
        li      $t2, 5
loop:
        add     $t0, $t1, $t2
        addu    $t0, $t0, $t2
        sub     $t3, $t0, $t1
        and     $t3, $t3, $t2
        or      $t3, $t3, $t1
        xor     $t4, $t3, $t0
        nor     $t4, $t4, $zero
        slt     $t5, $t1, $t2
        sltu    $t5, $t2, $t1
        sll     $t6, $t1, 3
        srl     $t6, $t6, 1
        sra     $t6, $t6, 1
        sllv    $t6, $t6, $t1
        dsll32  $t7, $t6, 2
        dsrl32  $t7, $t7, 1
        dsra    $t7, $t7, 3
        daddu   $t7, $t7, $t1
        mult    $t1, $t2
        mflo    $t8
        mfhi    $t8
        divu    $t2, $t1
        mflo    $t8
        movz    $t8, $t1, $zero
        movn    $t8, $t2, $t1
        addi    $t9, $t1, -1
        andi    $t9, $t9, 0xFF
        ori     $t9, $t9, 0x100
        xori    $t9, $t9, 0x3
        slti    $t9, $t1, 10
        sltiu   $t9, $t1, 1
        lui     $t9, 0x1234
        daddiu  $t9, $t9, 8
        # loads and stores
        sw      $t0, 0($s0)
        lw      $t0, 0($s0)
        sh      $t0, 4($s0)
        lhu     $t0, 4($s0)
        lh      $t0, 4($s0)
        sb      $t0, 6($s0)
        lbu     $t0, 6($s0)
        lb      $t0, 6($s0)
        sd      $t7, 8($s0)
        ld      $t7, 8($s0)
        sq      $t7, 16($s0)
        lq      $t7, 16($s0)
        lwl     $t0, 3($s0)
        lwr     $t0, 0($s0)
        swl     $t0, 3($s0)
        swr     $t0, 0($s0)
        ldl     $t0, 15($s0)
        ldr     $t0, 8($s0)
        sdl     $t0, 15($s0)
        sdr     $t0, 8($s0)
        lwu     $t0, 0($s0)
        # MMI and its sub-tables
        paddw   $t0, $t1, $t2
        psubb   $t0, $t1, $t2
        pextlw  $t0, $t1, $t2
        pabsw   $t0, $t1
        pceqw   $t0, $t1, $t2
        qfsrv   $t0, $t1, $t2
        pand    $t0, $t1, $t2
        pxor    $t0, $t1, $t2
        pmfhi   $t0
        pcpyld  $t0, $t1, $t2
        por     $t0, $t1, $t2
        pnor    $t0, $t1, $t2
        pcpyud  $t0, $t1, $t2
        pmthi   $t0
        madd    $t0, $t1, $t2
        mult1   $t0, $t1, $t2
        mflo1   $t0
        psllh   $t0, $t1, 2
        plzcw   $t0, $t1
        mtsa    $t1
        mfsa    $t0
        # COP1 and its S and W tables
        mtc1    $t1, $f1
        mtc1    $t2, $f2
        cvt.s.w $f1, $f1
        cvt.s.w $f2, $f2
        add.s   $f3, $f1, $f2
        mul.s   $f3, $f3, $f2
        sub.s   $f3, $f3, $f1
        div.s   $f4, $f3, $f2
        mov.s   $f5, $f4
        neg.s   $f5, $f5
        abs.s   $f5, $f5
        sqrt.s  $f6, $f5
        max.s   $f6, $f6, $f1
        min.s   $f6, $f6, $f2
        c.lt.s  $f1, $f2
        bc1t    1f
        nop
1:      c.eq.s  $f1, $f2
        bc1fl   2f
        nop
2:      trunc.w.s $f7, $f6
        mfc1    $t0, $f7
        cfc1    $t0, $31
        swc1    $f6, 0($s0)
        lwc1    $f6, 0($s0)
        # COP0
        mfc0    $t0, $12
        mtc0    $t0, $12
        bc0f    3f
        nop
3:      sync
        # COP2 macro forms
        qmtc2   $t1, $vf1
        qmtc2   $t2, $vf2
        vadd.xyzw $vf3, $vf1, $vf2
        vmulx.xyzw $vf3, $vf3, $vf2x
        vsub.xyzw $vf4, $vf3, $vf1
        vmadda.xyzw $ACC, $vf1, $vf2
        vnop
        vitof0.xyzw $vf5, $vf4
        vftoi0.xyzw $vf6, $vf5
        qmfc2   $t0, $vf6
        cfc2    $t0, $vi1
        sqc2    $vf6, 16($s0)
        lqc2    $vf7, 16($s0)
        # branches: taken, untaken, likely, linking, in a jump's delay slot
        beq     $t1, $t2, 4f
        nop
        bne     $t1, $t2, 4f
        addiu   $t3, $t3, 1
4:      blez    $t1, 5f
        nop
        bgtz    $t1, 5f
        nop
5:      bltz    $t1, 6f
        nop
        bgez    $t1, 6f
        nop
6:      beql    $t1, $t2, 7f
        addiu   $t3, $t3, 2
        bnel    $t1, $t2, 7f
        addiu   $t3, $t3, 3
7:      jal     leaf
        nop
        la      $t0, 8f
        jr      $t0
        nop
8:      addiu   $s1, $s1, -1
        bgtz    $s1, loop
        nop
        ld      $ra, 0($sp)
        addiu   $sp, $sp, 32
        ee_main_end

leaf:
        move    $t9, $ra
        bgezal  $zero, 9f
        nop
9:      jr      $t9
        nop

        .data
        .align  4
mix_data:
        .space  64
