/* DMAC handlers chained on one channel and what their return values do:
 * three that return 0 all run at every end of transfer; of four that return
 * 0x01234567, 0x76543210, 0x89ABCDEF and 0xDEADBEEF, the negative third
 * ends the chain and the fourth never runs. */
#include "dma_regs.h"
#include "hw_kernel.h"

#define DMAC_FROM_SPR 8
#define DMAC_TO_SPR 9
#define LAST (-1) /* handler position: called after those added before */

static volatile u32 log[16];
static volatile u32 logged;

static void record(u32 id)
{
    if (logged < 16) log[logged] = id;
    logged++;
}

static int zero_a(int channel) { (void)channel; record(0xA); return 0; }
static int zero_b(int channel) { (void)channel; record(0xB); return 0; }
static int zero_c(int channel) { (void)channel; record(0xC); return 0; }
static int first(int channel) { (void)channel; record(1); return 0x01234567; }
static int second(int channel) { (void)channel; record(2); return 0x76543210; }
static int third(int channel) { (void)channel; record(3); return (int)0x89ABCDEF; }
static int fourth(int channel) { (void)channel; record(4); return (int)0xDEADBEEF; }

static u32 source[4] __attribute__((aligned(16)));

/* One normal transfer of a quadword on a scratchpad channel; its end
 * raises the DMAC interrupt, which the kernel hands to the chain. */
static void transfer(u32 ch)
{
    MADR(ch) = (u32)source;
    SADR(ch) = 0;
    QWC(ch) = 1;
    CHCR(ch) = CHCR_STR;
}

static void wait_logged(u32 count)
{
    for (u32 spin = 0; logged < count && spin < 10000000; spin++) {
    }
}

static void show_log(const char *what)
{
    guest_puts(what);
    for (u32 i = 0; i < logged && i < 16; i++) {
        guest_putc(' ');
        guest_putdec((s32)log[i]);
    }
    guest_putc('\n');
}

int main(void)
{
    int (*zeros[])(int) = {zero_a, zero_b, zero_c};
    for (int i = 0; i < 3; i++)
        if (kernel_call(ADD_DMAC_HANDLER, DMAC_FROM_SPR, (u32)zeros[i], (u32)LAST, 0) < 0) return 1;
    int (*four[])(int) = {first, second, third, fourth};
    for (int i = 0; i < 4; i++)
        if (kernel_call(ADD_DMAC_HANDLER, DMAC_TO_SPR, (u32)four[i], (u32)LAST, 0) < 0) return 2;
    kernel_call(ENABLE_DMAC, DMAC_FROM_SPR, 0, 0, 0);
    kernel_call(ENABLE_DMAC, DMAC_TO_SPR, 0, 0, 0);
    enable_interrupts(STATUS_DMAC_LINE);

    transfer(CH_FROM_SPR);
    wait_logged(3);
    transfer(CH_FROM_SPR);
    wait_logged(6);
    show_log("returning 0, two ends:");

    logged = 0;
    transfer(CH_TO_SPR);
    wait_logged(3);
    transfer(CH_TO_SPR);
    wait_logged(6);
    show_log("returning 0x01234567 0x76543210 0x89abcdef 0xdeadbeef, two ends:");
    return 0;
}
