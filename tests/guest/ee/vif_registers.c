/* VIF1's registers as a program polls and reads them: STAT before a
 * transfer, CYCLE, MASK, ROW and COL after the codes that set them, and
 * STAT, CODE and NUM after a code's interrupt bit stalled the channel, then
 * after a stall cancel and a restart; MSKPATH3 as GIF_STAT's M3P. */
#include "dma_regs.h"

static u32 block[32] __attribute__((aligned(16)));

static void start(u32 qwc) { dma_send(CH_VIF1, block, qwc); }

int main(void)
{
    interrupts_off();
    show("stat before", VIF1_REG(VIF_STAT));

    u32 *w = block;
    *w++ = VIF(STCYCL, 0, 0x0402);
    *w++ = VIF(STMASK, 0, 0);
    *w++ = 0xA5A5A5A5;
    *w++ = VIF(STROW, 0, 0);
    *w++ = 0x3F800000;
    *w++ = 2;
    *w++ = 3;
    *w++ = 4;
    *w++ = VIF(STCOL, 0, 0);
    *w++ = 5;
    *w++ = 6;
    *w++ = 7;
    *w++ = 8;
    *w++ = VIF(STMOD, 0, 1);
    *w++ = VIF(MSKPATH3, 0, 0x8000);
    *w++ = VIF(MARK, 0, 0x5A);
    start(4);
    show("cycle", VIF1_REG(VIF_CYCLE));
    show("mask", VIF1_REG(VIF_MASK));
    show("mode", VIF1_REG(VIF_MODE));
    for (int i = 0; i < 4; i++) show("row", VIF1_REG(VIF_R(i)));
    for (int i = 0; i < 4; i++) show("col", VIF1_REG(VIF_C(i)));
    show("mark", VIF1_REG(VIF_MARK));
    show("code", VIF1_REG(VIF_CODE));
    show("stat", VIF1_REG(VIF_STAT));
    show("gif m3p", GIF_STAT & 2);

    /* A MARK with the interrupt bit stalls before it runs; the UNPACK
     * after it then waits for data the block does not hold. */
    w = block;
    *w++ = VIF(STMOD, 0, 0);
    *w++ = VIF(MSKPATH3, 0, 0);
    *w++ = VIF(MARK, 0, 0x1234) | VIF_IRQ;
    *w++ = VIF(UNPACK | V4_32, 3, 0);
    *w++ = 1;
    *w++ = 2;
    *w++ = 3;
    *w++ = 4;
    start(2);
    show("stalled: stat", VIF1_REG(VIF_STAT));
    show("stalled: code", VIF1_REG(VIF_CODE));
    show("stalled: mark", VIF1_REG(VIF_MARK));
    show("stalled: intc vif1", INTC_STAT & INTC_VIF1);
    show("stalled: qwc", QWC(CH_VIF1));
    show("gif m3p", GIF_STAT & 2);

    INTC_STAT = INTC_VIF1;
    VIF1_REG(VIF_FBRST) = 8; /* stall cancel */
    show("cancelled: stat", VIF1_REG(VIF_STAT));
    CHCR(CH_VIF1) = CHCR_FROM_MEMORY | CHCR_STR;
    show("restarted: mark", VIF1_REG(VIF_MARK));
    show("restarted: stat", VIF1_REG(VIF_STAT));
    show("restarted: num", VIF1_REG(VIF_NUM));
    show("restarted: qwc", QWC(CH_VIF1));

    VIF1_REG(VIF_MARK) = 0; /* a store to MARK clears MRK */
    show("mark stored: stat", VIF1_REG(VIF_STAT));
    return 0;
}
