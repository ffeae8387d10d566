/* What a program reads back from the channels after its transfers: a
 * normal VIF0 transfer, then a chain start on the same channel whose only
 * tag is an END without data (nothing may be sent again), and the two
 * scratchpad channels in normal and chain mode. */
#include "dma_regs.h"

static u32 block[8] __attribute__((aligned(16))) = {
    VIF(UNPACK | V4_32, 1, 2), 0x11, 0x22, 0x33, 0x44, VIF(NOP, 0, 0), VIF(NOP, 0, 0), VIF(NOP, 0, 0),
};
static u32 end_tag[4] __attribute__((aligned(16))) = {7u << 28, 0, 0, 0};
static u32 ret_tag[8] __attribute__((aligned(16))) = {6u << 28 | 1, 0, 0, 0, 0xC1, 0xC2, 0xC3, 0xC4};
static u32 source[8] __attribute__((aligned(16))) = {0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3};
static u32 copy[8] __attribute__((aligned(16)));

int main(void)
{
    interrupts_off();
    volatile u32 *spr = (volatile u32 *)0x70000000u;

    dma_send(CH_VIF0, block, 2);
    show("vif0 normal: madr past the block by", MADR(CH_VIF0) - (u32)block);
    show("vif0 normal: qwc", QWC(CH_VIF0));
    show("vu0 quadword 2 x", VU0_DATA[8]);

    VU0_DATA[8] = 0;
    TADR(CH_VIF0) = (u32)end_tag;
    CHCR(CH_VIF0) = CHCR_CHAIN | CHCR_FROM_MEMORY | CHCR_STR;
    show("vif0 end chain: vu0 quadword 2 x", VU0_DATA[8]);
    show("vif0 end chain: madr past the tag by", MADR(CH_VIF0) - (u32)end_tag);
    show("vif0 end chain: qwc", QWC(CH_VIF0));
    show("vif0 end chain: tadr", TADR(CH_VIF0));

    /* Into the scratchpad's last quadword and around to its start. */
    MADR(CH_TO_SPR) = (u32)source;
    QWC(CH_TO_SPR) = 2;
    SADR(CH_TO_SPR) = 0x3FF0;
    CHCR(CH_TO_SPR) = CHCR_STR;
    show("to spr: madr past the source by", MADR(CH_TO_SPR) - (u32)source);
    show("to spr: qwc", QWC(CH_TO_SPR));
    show("to spr: sadr", SADR(CH_TO_SPR));
    show("spr 3ff0", spr[0x3FF0 / 4]);
    show("spr 0000", spr[0]);

    MADR(CH_FROM_SPR) = (u32)copy;
    QWC(CH_FROM_SPR) = 2;
    SADR(CH_FROM_SPR) = 0x3FF0;
    CHCR(CH_FROM_SPR) = CHCR_STR;
    show("from spr: madr past the copy by", MADR(CH_FROM_SPR) - (u32)copy);
    show("from spr: qwc", QWC(CH_FROM_SPR));
    show("from spr: sadr", SADR(CH_FROM_SPR));
    show("copy 0", copy[0]);
    show("copy 4", copy[4]);

    /* A chain whose ret has nothing to return to ends after its data. */
    SADR(CH_TO_SPR) = 0x100;
    TADR(CH_TO_SPR) = (u32)ret_tag;
    CHCR(CH_TO_SPR) = CHCR_CHAIN | CHCR_STR;
    show("to spr ret chain: qwc", QWC(CH_TO_SPR));
    show("to spr ret chain: sadr", SADR(CH_TO_SPR));
    show("spr 0100", spr[0x100 / 4]);
    return 0;
}
