/* A GIF chain with nested call and ret tags, a halfword store that must not
 * start it, a bus error and a tag that points at itself; the kernel's DMAC
 * handler for the GIF channel counts the ends of transfer. */
#include "hw_kernel.h"

#define DMAC_GIF 2

#define D_STAT (*(volatile u32 *)0x1000E010)
#define GIF_CHCR (*(volatile u32 *)0x1000A000)
#define GIF_CHCR16 (*(volatile u16 *)0x1000A000)
#define GIF_TADR (*(volatile u32 *)0x1000A030)
#define GIF_ASR0 (*(volatile u32 *)0x1000A040)

#define CHAIN_START 0x104 /* MOD chain, STR */

enum { REFE, CNT, NEXT, REF, REFS, CALL, RET, END };

static volatile u32 gif_ends;

static u32 chain[4 * 16] __attribute__((aligned(16)));

static int on_gif_end(int channel)
{
    (void)channel;
    gif_ends++;
    return 1;
}

/* Quadword q of the chain: a tag, or one data quadword whose first word is
 * `mark`. */
static u32 at(int q) { return (u32)&chain[q * 4]; }
static void tag(int q, u32 id, u32 qwc, u32 addr)
{
    chain[q * 4] = qwc | id << 28;
    chain[q * 4 + 1] = addr;
    chain[q * 4 + 2] = chain[q * 4 + 3] = 0;
}
static void data(int q, u32 mark)
{
    chain[q * 4] = mark;
    chain[q * 4 + 1] = chain[q * 4 + 2] = chain[q * 4 + 3] = 0;
}

static void wait_ends(u32 n)
{
    while (gif_ends < n) {
    }
}

int main(void)
{
    if (kernel_call(ADD_DMAC_HANDLER, DMAC_GIF, (u32)on_gif_end, 0, 0) < 0) return 1;
    kernel_call(ENABLE_DMAC, DMAC_GIF, 0, 0, 0);
    enable_interrupts(STATUS_DMAC_LINE);

    /* call (cnt, call (ret), ret) end: sends A1 B1 C1 B2 A2 */
    tag(0, CALL, 1, at(4));
    data(1, 0xA1);
    tag(2, END, 1, 0);
    data(3, 0xA2);
    tag(4, CNT, 1, 0);
    data(5, 0xB1);
    tag(6, CALL, 0, at(10));
    tag(7, RET, 1, 0);
    data(8, 0xB2);
    tag(10, RET, 1, 0);
    data(11, 0xC1);

    GIF_TADR = at(0);
    GIF_CHCR16 = CHAIN_START;
    if (GIF_CHCR != CHAIN_START || (D_STAT & (1 << DMAC_GIF)) || gif_ends) return 2;
    guest_puts("halfword store stored only\n");

    GIF_CHCR = CHAIN_START;
    wait_ends(1);
    if (GIF_TADR != 0 || GIF_ASR0 != 0) return 3;
    guest_puts("chain done\n");

    GIF_TADR = 0x80004000;
    GIF_CHCR = CHAIN_START;
    wait_ends(2);
    if (!(D_STAT & 0x8000)) return 4;
    D_STAT = 0x8000;
    guest_puts("bus error\n");

    tag(12, NEXT, 0, at(12));
    GIF_TADR = at(12);
    GIF_CHCR = CHAIN_START;
    wait_ends(3);
    guest_puts("loop ended\n");
    return 0;
}
