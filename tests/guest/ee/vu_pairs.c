/* VU0 micro programs as a program writes them: an LOI beside a MULi (the
 * upper half computes with the I of before, the pairs after with the new
 * one), and a JALR through a jump table of pair indexes whose targets
 * return through the link; the result goes out with ISW over words of all
 * ones. */
#include "vu_guest.h"

#define F(x) ((u32)(x))
#define ONE 0x3F800000
#define TWO 0x40000000
#define THREE 0x40400000

static const u32 loi_program[] = {
    THREE, VU_IBIT | VU_NOP,                    /* I = 3 */
    TWO, VU_IBIT | VU_MULi(VU_XYZW, 2, 1),      /* VF2 = VF1 * 3, then I = 2 */
    0, VU_MULi(VU_XYZW, 3, 1) | VU_EBIT,        /* VF3 = VF1 * 2 */
    0, VU_NOP,
};

/* VI1 picks the table entry at data quadword 0x10 + VI1; the target sets
 * VI4 and jumps back through VI3; ISW stores VI4 and the link. */
static const u32 jump_program[] = {
    VU_ILW(VU_X, 2, 1, 0x10), VU_NOP,           /* 0 */
    VU_JALR(3, 2), VU_NOP,                      /* 1 */
    0, VU_NOP,                                  /* 2: delay slot */
    VU_ISW(VU_X, 4, 1, 0x20), VU_NOP,           /* 3: the return pair */
    VU_ISW(VU_Y, 3, 1, 0x20), VU_NOP | VU_EBIT, /* 4 */
    0, VU_NOP,                                  /* 5 */
    VU_IADDIU(4, 0, 0x111), VU_NOP,             /* 6 */
    VU_JR(3), VU_NOP,                           /* 7 */
    0, VU_NOP,                                  /* 8 */
    VU_IADDIU(4, 0, 0x222), VU_NOP,             /* 9 */
    VU_JR(3), VU_NOP,                           /* 10 */
    0, VU_NOP,                                  /* 11 */
    VU_IADDIU(4, 0, 0x333), VU_NOP,             /* 12 */
    VU_JR(3), VU_NOP,                           /* 13 */
    0, VU_NOP,                                  /* 14 */
};

/* The program starts at pair 0x20 (byte 0x100): its pairs' indexes. */
#define AT 0x20
static const u32 table[3] = {AT + 9, AT + 12, AT + 6};
static const u32 vf1[4] __attribute__((aligned(16))) = {ONE, TWO, THREE, 0xBF800000};
static u32 got[8] __attribute__((aligned(16)));

static void read_vf(u32 *to, int which)
{
    if (which == 2)
        __asm__ volatile("qmfc2 $8, $vf2\nsq $8, 0(%0)" : : "r"(to) : "$8", "memory");
    else
        __asm__ volatile("qmfc2 $8, $vf3\nsq $8, 0(%0)" : : "r"(to) : "$8", "memory");
}

int main(void)
{
    let_units_settle();

    put_words(VU0_MICRO, loi_program, sizeof loi_program / 4);
    __asm__ volatile("lq $8, 0(%0)\nqmtc2 $8, $vf1\nvcallms 0" : : "r"(vf1) : "$8", "memory");
    wait_vu0();
    read_vf(got, 2);
    read_vf(got + 4, 3);
    show_words("vf1*3 vf1*2", got, 8);
    __asm__ volatile("cfc2 %0, $vi21" : "=r"(got[0]));
    show_words("i", got, 1);

    put_words(VU0_MICRO + 0x100, jump_program, sizeof jump_program / 4);
    for (u32 i = 0; i < 3; i++) {
        W32(VU0_MEM + (0x10 + i) * 16) = table[i];
        W32(VU0_MEM + (0x20 + i) * 16) = 0xFFFFFFFF;
        W32(VU0_MEM + (0x20 + i) * 16 + 4) = 0xFFFFFFFF;
    }
    for (u32 i = 0; i < 3; i++) {
        __asm__ volatile("ctc2 %0, $vi1\nvcallms 0x100" : : "r"(i) : "memory");
        wait_vu0();
        got[2 * i] = W32(VU0_MEM + (0x20 + i) * 16);
        got[2 * i + 1] = W32(VU0_MEM + (0x20 + i) * 16 + 4);
    }
    show_words("jumped link", got, 6);
    return 0;
}
