/* Building VIF DMA chains in guest memory: tags on quadword boundaries,
 * VIFcodes and their data put word by word after them. */
#ifndef VORNA_VIF_BUILD_H
#define VORNA_VIF_BUILD_H

#include "guest.h"

#define VIF0_CHCR (*(volatile u32 *)0x10008000)
#define VIF0_MADR (*(volatile u32 *)0x10008010)
#define VIF0_QWC (*(volatile u32 *)0x10008020)
#define VIF1_CHCR (*(volatile u32 *)0x10009000)
#define VIF1_MADR (*(volatile u32 *)0x10009010)
#define VIF1_QWC (*(volatile u32 *)0x10009020)
#define VIF1_TADR (*(volatile u32 *)0x10009030)
#define D_STAT (*(volatile u32 *)0x1000E010)
#define INTC_STAT (*(volatile u32 *)0x1000F000)

#define CHCR_FROM_MEMORY 0x001
#define CHCR_CHAIN 0x004
#define CHCR_STR 0x100
#define INTC_VIF1 (1 << 5)

enum { REFE, CNT, NEXT, REF, REFS, CALL, RET, END };

#define VIF(cmd, num, imm) ((u32)(cmd) << 24 | (u32)(num) << 16 | (u32)(imm))
#define VIF_IRQ 0x80000000u
#define STCYCL 0x01
#define OFFSET 0x02
#define BASE 0x03
#define ITOP 0x04
#define MARK 0x07
#define MSCAL 0x14
#define MPG 0x4A
#define DIRECT 0x50
#define UNPACK_S16 0x61
#define UNPACK_V4_32 0x6C
#define UNPACK_V4_8 0x6E
#define UNPACK_TOPS 0x8000 /* UNPACK: the destination is relative to TOPS */

#ifndef CHAIN_WORDS
#define CHAIN_WORDS 256
#endif

static u32 chain[CHAIN_WORDS] __attribute__((aligned(16)));
static int at;        /* words written into chain */
static int open = -1; /* the cnt tag whose data is being written */

static inline void put(u32 w) { chain[at++] = w; }

/* A tag on a quadword boundary. A cnt tag's data are the words put after
 * it: its count is filled in when the next tag begins. */
static inline void tag(u32 id, u32 qwc, const void *addr)
{
    while (at & 3) put(0);
    if (open >= 0) chain[open] |= (u32)(at - open - 4) / 4;
    open = id == CNT ? at : -1;
    put(qwc | id << 28);
    put((u32)addr);
    put(0);
    put(0);
}

/* NOPs up to where the next quadword would start `before` words early. */
static inline void align_to(int before)
{
    while ((at + before) & 3) put(0);
}

/* What the CPU stored is in memory before a channel reads it. */
static inline void dma_sync(void) { __asm__ volatile("sync" ::: "memory"); }

static inline void start_vif1_chain(void)
{
    dma_sync();
    VIF1_QWC = 0;
    VIF1_TADR = (u32)chain;
    VIF1_CHCR = CHCR_CHAIN | CHCR_FROM_MEMORY | CHCR_STR;
}

#endif
