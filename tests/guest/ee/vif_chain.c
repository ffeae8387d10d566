/* A VIF1 chain built the way programs build them: UNPACKs with their data
 * inline and in a referenced block, a DIRECT packet to the GS, and a code
 * with the interrupt bit that stalls the chain until it is started again;
 * then a VIF0 transfer that loads VU0 micro and data memory. The host checks
 * the units' memories, the GS packets and the words in `vif_results`. */
#define CHAIN_WORDS (4 * 24)
#include "vif_build.h"

u32 vif_results[8];

static u32 vif0_block[4 * 4] __attribute__((aligned(16)));
static const short shorts[8] __attribute__((aligned(16))) = {-2, 3, 0x7FFF, -32768};

int main(void)
{
    /* 1: cnt: STCYCL, an UNPACK with its data inline, and an UNPACK whose
     * data is the next tag's block. */
    tag(CNT, 0, 0);
    put(VIF(STCYCL, 0, 0x0101));
    put(VIF(UNPACK | V4_32, 2, 0x10));
    for (u32 i = 0; i < 8; i++) put(0x100 + i);
    put(VIF(ITOP, 0, 0x2A));
    align_to(1);
    put(VIF(UNPACK | S_16, 4, 0x20));
    /* 2: ref to the halfwords (one quadword: 2 words of data, 2 NOPs). */
    tag(REF, 1, shorts);
    /* 3: cnt: a DIRECT packet, then a MARK that stalls, then more. */
    tag(CNT, 0, 0);
    put(0);
    put(0);
    put(0);
    put(VIF(DIRECT, 0, 2));
    put(0x00008001); /* GIF tag: NLOOP 1, EOP, PACKED, one A+D register */
    put(0x10000000);
    put(0xE);
    put(0);
    put(0x00001234); /* A+D: 0x1234 to register 0x4C */
    put(0);
    put(0x4C);
    put(0);
    put(VIF(MARK, 0, 0x5A) | VIF_IRQ);
    put(VIF(UNPACK | V4_8, 1, 0x30));
    put(0x7F80FF01);
    put(0);
    put(0);
    put(0);
    put(0);
    put(VIF(DIRECT, 0, 1));
    put(0x00008000); /* an empty EOP GIF tag */
    put(0);
    put(0);
    put(0);
    /* 4: end. */
    tag(END, 0, 0);

    start_vif1_chain();
    vif_results[0] = INTC_STAT & INTC_VIF1;
    vif_results[1] = D_STAT & 2;
    vif_results[2] = MADR(CH_VIF1) - (u32)chain; /* the quadword holding the MARK */
    guest_puts("stalled\n");

    INTC_STAT = INTC_VIF1;
    D_STAT = 2;
    CHCR(CH_VIF1) = CHCR_CHAIN | CHCR_FROM_MEMORY | CHCR_STR;
    vif_results[3] = INTC_STAT & INTC_VIF1;
    vif_results[4] = TADR(CH_VIF1);
    vif_results[5] = CHCR(CH_VIF1);
    guest_puts("resumed\n");

    /* VIF0, normal mode: one instruction pair, one quadword, MSCAL. */
    u32 *w = vif0_block;
    *w++ = VIF(MPG, 1, 2);
    *w++ = 0x8000033C; /* a pair: lower, upper */
    *w++ = 0x400002FF;
    *w++ = VIF(UNPACK | V4_32, 1, 3);
    *w++ = 1;
    *w++ = 2;
    *w++ = 3;
    *w++ = 4;
    *w++ = VIF(ITOP, 0, 9);
    *w++ = VIF(MSCAL, 0, 2);
    dma_send(CH_VIF0, vif0_block, 3);
    vif_results[6] = D_STAT & 3;
    guest_puts("vif0 done\n");
    return 0;
}
