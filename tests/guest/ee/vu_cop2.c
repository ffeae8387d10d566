/* COP2 transfers as programs use them: QMFC2.I and CFC2.I right after
 * VCALLMS read what the micro program left, with no wait of their own;
 * CTC2 into an integer register keeps 16 bits; CTC2 to CMSAR1 starts VU1,
 * whose result comes back through the VU1 data window. */
#include "vu_guest.h"

/* Counts VI1 down from 300, then VF2 = VF1 + VF1. */
static const u32 vu0_program[] = {
    VU_IADDIU(1, 0, 300), VU_NOP,
    VU_ISUBIU(1, 1, 1), VU_NOP,
    VU_IBNE(1, 0, -2), VU_NOP,
    0, VU_NOP,
    0, VU_ADD(VU_XYZW, 2, 1, 1) | VU_EBIT,
    0, VU_NOP,
};

/* VU1 at pair 0x10: data quadword 1 = quadword 0 * 2, quadword 2 = its
 * integer register 1 after IADDIU. */
static const u32 vu1_program[] = {
    VU_LQ(VU_XYZW, 1, 0, 0), VU_NOP,
    VU_IADDIU(1, 0, 0x4321), VU_ADD(VU_XYZW, 2, 1, 1),
    VU_SQ(VU_XYZW, 2, 0, 1), VU_NOP,
    VU_ISW(VU_X, 1, 0, 2), VU_NOP | VU_EBIT,
    0, VU_NOP,
};

static const u32 input[4] __attribute__((aligned(16))) = {0x3F800000, 0x40000000, 0x40400000, 0x40800000};
static u32 got[8] __attribute__((aligned(16)));

int main(void)
{
    let_units_settle();

    put_words(VU0_MICRO, vu0_program, sizeof vu0_program / 4);
    __asm__ volatile("lq $8, 0(%1)\n"
                     "qmtc2 $8, $vf1\n"
                     "qmtc2 $0, $vf2\n"
                     "vcallms 0\n"
                     "qmfc2.i $8, $vf2\n"
                     "sq $8, 0(%0)\n"
                     "cfc2.i $8, $vi1\n"
                     "sw $8, 16(%0)\n"
                     :
                     : "r"(got), "r"(input)
                     : "$8", "memory");
    show_words("qmfc2.i cfc2.i", got, 5);

    u32 in = 0x00012345, out, cmsar1;
    __asm__ volatile("ctc2 %2, $vi5\ncfc2 %0, $vi5\nctc2 %2, $vi27\ncfc2 %1, $vi27"
                     : "=&r"(out), "=&r"(cmsar1)
                     : "r"(in));
    got[0] = out;
    got[1] = cmsar1;
    show_words("vi5 cmsar0", got, 2);

    put_words(VU1_MICRO + 0x80, vu1_program, sizeof vu1_program / 4);
    for (int i = 0; i < 4; i++) W32(VU1_MEM + i * 4) = input[i];
    W32(VU1_MEM + 0x20) = 0xFFFFFFFF;
    __asm__ volatile("ctc2 %0, $vi31" : : "r"(0x10) : "memory");
    taken_branches(50);
    for (int i = 0; i < 5; i++) got[i] = W32(VU1_MEM + 0x10 + i * 4);
    show_words("vu1 by cmsar1", got, 5);
    return 0;
}
