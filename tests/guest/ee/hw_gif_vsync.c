/* Sends one GIF packet by DMA, then counts two vertical blanks through an
 * INTC handler installed with the kernel's AddIntcHandler. */
#include "hw_kernel.h"

#define INTC_VBLANK_E 3

#define D_STAT (*(volatile u32 *)0x1000E010)
#define GIF_CHCR (*(volatile u32 *)0x1000A000)
#define GIF_MADR (*(volatile u32 *)0x1000A010)
#define GIF_QWC (*(volatile u32 *)0x1000A020)

static volatile u32 vblanks;

/* A+D packet: GIFtag (NLOOP 2, EOP, PACKED, NREG 1, REGS = A+D), then
 * PRMODECONT = 1 and SCISSOR_1 = 0x0123000004560000. */
static u64 packet[6] __attribute__((aligned(16))) = {
    0x1000000000008002ull, 0x000000000000000Eull,
    0x0000000000000001ull, 0x000000000000001Aull,
    0x0123000004560000ull, 0x0000000000000040ull,
};

static int on_vblank(int cause)
{
    (void)cause;
    vblanks++;
    return 1; /* go on with the next handler */
}

int main(void)
{
    if (kernel_call(ADD_INTC_HANDLER, INTC_VBLANK_E, (u32)on_vblank, 0, 0) < 0) return 1;
    kernel_call(ENABLE_INTC, INTC_VBLANK_E, 0, 0, 0);

    enable_interrupts(STATUS_INTC_LINE);

    GIF_MADR = (u32)packet;
    GIF_QWC = 3;
    GIF_CHCR = 0x100;
    if ((GIF_CHCR & 0x100) || !(D_STAT & 4)) return 2;
    guest_puts("gif sent\n");

    while (vblanks < 2) {
    }
    guest_puts("two vblanks\n");
    return 0;
}
