/* Points the kernel's INTC and DMAC handler lists at nodes that are not in
 * EE RAM (past its end, straddling it, in register space, unaligned, in the
 * scratchpad) and calls the chain entries. Only nodes wholly in RAM may be
 * walked; each line says how many handlers ran. */
#include "hw_kernel.h"

struct node {
    u32 next, prev, handler, gp, argument, mode;
};

#define INTC_CHAIN 0x80001630u
#define DMAC_CHAIN 0x80001798u
#define INTC_HEAD(cause) (0x80015C58u + 12 * (cause))
#define DMAC_HEAD(channel) (0x80015D10u + 12 * (channel))

extern char _gp[];

static struct node fake[2] __attribute__((aligned(16)));
static volatile u32 calls;

static int handler(int cause)
{
    (void)cause;
    calls++;
    return 1; /* go on with the walk */
}

static void make_node(struct node *n, u32 next)
{
    n->next = next;
    n->prev = next;
    n->handler = (u32)handler;
    n->gp = (u32)_gp;
    n->argument = 0;
    n->mode = 2;
}

/* The list at `head` made to start at `first` with `count` entries, its
 * chain entry called, and the list emptied again. */
static void walk(const char *what, u32 chain, u32 index, u32 head, u32 first, u32 count)
{
    volatile u32 *h = (volatile u32 *)head;
    h[0] = first;
    h[1] = first;
    h[2] = count;
    calls = 0;
    ((void (*)(u32))chain)(index);
    h[0] = head;
    h[1] = head;
    h[2] = 0;
    guest_puts(what);
    guest_puts(" calls ");
    guest_putdec((s32)calls);
    guest_putc('\n');
}

int main(void)
{
    u32 status;
    __asm__ volatile("mfc0 %0, $12" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n\tsync.p" : : "r"(status & ~0x10001u));

    u32 node0 = (u32)&fake[0] | 0x80000000u, phys0 = node0 & 0x1FFFFFFFu;
    struct node *spr = (struct node *)0x70000100u;
    make_node(spr, 0x70000100u);

    struct {
        const char *what;
        u32 first, count;
    } cases[] = {
        {"in ram", node0, 1},
        {"past the end", 0x81FFFFFCu, 1},
        {"straddling the end", 0x81FFFFF0u, 1},
        {"register alias", phys0 | 0x12000000u, 1},
        {"unmapped alias", phys0 | 0x90000000u, 1},
        {"unaligned", node0 + 2, 1},
        {"scratchpad", 0x70000100u, 1},
        {"then past the end", node0, 2},
    };
    make_node(&fake[0], 0x81FFFFFCu);
    for (u32 i = 0; i < sizeof cases / sizeof cases[0]; i++)
        walk(cases[i].what, INTC_CHAIN, 2, INTC_HEAD(2), cases[i].first, cases[i].count);
    walk("dmac in ram", DMAC_CHAIN, 5, DMAC_HEAD(5), node0, 1);
    walk("dmac past the end", DMAC_CHAIN, 5, DMAC_HEAD(5), 0x81FFFFFCu, 1);
    walk("dmac register alias", DMAC_CHAIN, 5, DMAC_HEAD(5), phys0 | 0x12000000u, 1);
    guest_puts("done\n");
    return 0;
}
