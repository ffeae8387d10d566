/* Channel and VIF registers and VIFcodes by name, the EE's windows on the
 * vector units' memories, and one line per value read back. */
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
#define INTC_VIF1 (1u << 5)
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

/* The EE's windows: micro and data memory of VU0, then VU1. */
#define VU0_MICRO 0x11000000u
#define VU0_MEM 0x11004000u
#define VU1_MICRO 0x11008000u
#define VU1_MEM 0x1100C000u
#define VU0_DATA ((volatile u32 *)VU0_MEM)
#define VU1_DATA ((volatile u32 *)VU1_MEM)

#define VIF(cmd, num, imm) ((u32)(cmd) << 24 | (u32)(num) << 16 | (u32)(imm))
#define VIF_IRQ 0x80000000u
#define NOP 0x00
#define STCYCL 0x01
#define OFFSET 0x02
#define BASE 0x03
#define ITOP 0x04
#define STMOD 0x05
#define MSKPATH3 0x06
#define MARK 0x07
#define MSCAL 0x14
#define STMASK 0x20
#define STROW 0x30
#define STCOL 0x31
#define MPG 0x4A
#define DIRECT 0x50
#define UNPACK 0x60
#define UNPACK_MASKED 0x70
#define UNPACK_TOPS 0x8000 /* UNPACK: the destination is relative to TOPS */
/* UNPACK formats. */
#define S_8 0x2
#define S_16 0x1
#define V2_16 0x5
#define V3_8 0xA
#define V3_32 0x8
#define V4_32 0xC
#define V4_8 0xE

/* What the CPU stored is in memory before a channel reads it. */
static inline void dma_sync(void) { __asm__ volatile("sync" ::: "memory"); }

/* A normal transfer of `qwc` quadwords from memory at `block` on channel
 * `ch`; it has run when the CHCR store returns. */
static inline void dma_send(u32 ch, const void *block, u32 qwc)
{
    dma_sync();
    MADR(ch) = (u32)block;
    QWC(ch) = qwc;
    CHCR(ch) = CHCR_FROM_MEMORY | CHCR_STR;
}

/* A chain transfer from memory on channel `ch`, from the tag at `tags`. */
static inline void dma_send_chain(u32 ch, const void *tags)
{
    dma_sync();
    QWC(ch) = 0;
    TADR(ch) = (u32)tags;
    CHCR(ch) = CHCR_CHAIN | CHCR_FROM_MEMORY | CHCR_STR;
}

static inline void show(const char *name, u32 value)
{
    guest_puts(name);
    guest_putc(' ');
    guest_puthex(value);
    guest_putc('\n');
}

/* `n` words on one line after their name. */
static inline void show_words(const char *name, const volatile u32 *w, int n)
{
    guest_puts(name);
    for (int i = 0; i < n; i++) {
        guest_putc(' ');
        guest_puthex(w[i]);
    }
    guest_putc('\n');
}

/* Quadword q of a unit's data memory, its four lanes on one line. */
static inline void show_qw(const char *name, volatile u32 *mem, u32 q) { show_words(name, mem + q * 4, 4); }

/* Interrupts off: the stalls and ends these programs cause are read back,
 * not taken. */
static inline void interrupts_off(void)
{
    u32 status;
    __asm__ volatile("mfc0 %0, $12" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n\tsync.p" : : "r"(status & ~0x10001u));
}

#endif
