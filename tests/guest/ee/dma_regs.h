/* Channel and VIF registers by name, VU data memory through the EE's
 * windows, and one line per value read back. */
#ifndef VORNA_DMA_REGS_H
#define VORNA_DMA_REGS_H

#include "guest.h"

#define REG(a) (*(volatile u32 *)(a))

/* Channel n's register r (CHCR 0x00, MADR 0x10, QWC 0x20, TADR 0x30, SADR 0x80). */
#define CH_VIF0 0x10008000u
#define CH_VIF1 0x10009000u
#define CH_FROM_SPR 0x1000D000u
#define CH_TO_SPR 0x1000D400u
#define CHCR(ch) REG((ch) + 0x00)
#define MADR(ch) REG((ch) + 0x10)
#define QWC(ch) REG((ch) + 0x20)
#define TADR(ch) REG((ch) + 0x30)
#define SADR(ch) REG((ch) + 0x80)

#define CHCR_FROM_MEMORY 0x001
#define CHCR_CHAIN 0x004
#define CHCR_STR 0x100

#define D_STAT REG(0x1000E010)
#define INTC_STAT REG(0x1000F000)
#define GIF_STAT REG(0x10003020)

/* VIF1's registers (VIF0's are 0x400 lower). */
#define VIF1_REG(offset) REG(0x10003C00u + (offset))
#define VIF_STAT 0x00
#define VIF_FBRST 0x10
#define VIF_MARK 0x30
#define VIF_CYCLE 0x40
#define VIF_MODE 0x50
#define VIF_NUM 0x60
#define VIF_MASK 0x70
#define VIF_CODE 0x80
#define VIF_R(n) (0x100 + 0x10 * (n))
#define VIF_C(n) (0x140 + 0x10 * (n))

#define VU0_DATA ((volatile u32 *)0x11004000u)
#define VU1_DATA ((volatile u32 *)0x1100C000u)

#define VIF(cmd, num, imm) ((u32)(cmd) << 24 | (u32)(num) << 16 | (u32)(imm))
#define VIF_IRQ 0x80000000u
#define NOP 0x00
#define STCYCL 0x01
#define STMOD 0x05
#define MSKPATH3 0x06
#define MARK 0x07
#define STMASK 0x20
#define STROW 0x30
#define STCOL 0x31
#define UNPACK 0x60
#define UNPACK_MASKED 0x70
#define S_8 0x2
#define V2_16 0x5
#define V3_8 0xA
#define V3_32 0x8
#define V4_32 0xC

/* What the CPU stored is in memory before a channel reads it. */
static inline void dma_sync(void) { __asm__ volatile("sync" ::: "memory"); }

static inline void show(const char *name, u32 value)
{
    guest_puts(name);
    guest_putc(' ');
    guest_puthex(value);
    guest_putc('\n');
}

/* Quadword q of a unit's data memory, its four lanes on one line. */
static inline void show_qw(const char *name, volatile u32 *mem, u32 q)
{
    guest_puts(name);
    for (int lane = 0; lane < 4; lane++) {
        guest_putc(' ');
        guest_puthex(mem[q * 4 + lane]);
    }
    guest_putc('\n');
}

/* Interrupts off: the stalls and ends these programs cause are read back,
 * not taken. */
static inline void interrupts_off(void)
{
    u32 status;
    __asm__ volatile("mfc0 %0, $12" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n\tsync.p" : : "r"(status & ~0x10001u));
}

#endif
