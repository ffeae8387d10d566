/* Building VIF DMA chains in guest memory: tags on quadword boundaries,
 * VIFcodes and their data put word by word after them. */
#ifndef VORNA_VIF_BUILD_H
#define VORNA_VIF_BUILD_H

#include "dma_regs.h"

enum { REFE, CNT, NEXT, REF, REFS, CALL, RET, END };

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

static inline void start_vif1_chain(void) { dma_send_chain(CH_VIF1, chain); }

#endif
