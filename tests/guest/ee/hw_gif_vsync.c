/* Sends one GIF packet by DMA, then counts two vertical blanks through an
 * INTC handler installed with the kernel's AddIntcHandler. */
#include "guest.h"

#define INTC_VBLANK_E 3

#define D_STAT (*(volatile u32 *)0x1000E010)
#define GIF_CHCR (*(volatile u32 *)0x1000A000)
#define GIF_MADR (*(volatile u32 *)0x1000A010)
#define GIF_QWC (*(volatile u32 *)0x1000A020)

static volatile u32 vblanks;

/* A+D packet: GIFtag (NLOOP 2, EOP, PACKED, NREG 1, REGS = A+D), then
 * PRMODECONT = 1 and SCISSOR_1 = 0x01230000045600. */
static u64 packet[6] __attribute__((aligned(16))) = {
    0x1000000000008002ull, 0x000000000000000Eull,
    0x0000000000000001ull, 0x000000000000001Aull,
    0x0123000004560000ull, 0x0000000000000040ull,
};

static int syscall4(int number, u32 a0, u32 a1, u32 a2, u32 a3)
{
    register u32 v1 __asm__("$3") = (u32)number;
    register u32 r4 __asm__("$4") = a0;
    register u32 r5 __asm__("$5") = a1;
    register u32 r6 __asm__("$6") = a2;
    register u32 r7 __asm__("$7") = a3;
    register s32 v0 __asm__("$2");
    __asm__ volatile("syscall" : "=r"(v0), "+r"(v1) : "r"(r4), "r"(r5), "r"(r6), "r"(r7) : "memory");
    return v0;
}

static int on_vblank(int cause)
{
    (void)cause;
    vblanks++;
    return 1; /* go on with the next handler */
}

int main(void)
{
    if (syscall4(16, INTC_VBLANK_E, (u32)on_vblank, 0, 0) < 0) return 1; /* AddIntcHandler */
    syscall4(20, INTC_VBLANK_E, 0, 0, 0);                                 /* _EnableIntc */

    /* Interrupts on: IE, the INTC line (IM bit 10) and EIE. */
    u32 status;
    __asm__ volatile("mfc0 %0, $12" : "=r"(status));
    status |= 0x10401;
    __asm__ volatile("mtc0 %0, $12\n\tsync.p" : : "r"(status));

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
