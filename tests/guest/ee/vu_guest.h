/* What the vector-unit guest programs add to dma_regs.h: accesses of every
 * width from C (the o32 ABI has none of 64 or 128 bits) and waits for the
 * units. */
#ifndef VORNA_VU_GUEST_H
#define VORNA_VU_GUEST_H

#include "dma_regs.h"
#include "vu_micro.h"

#define W32(a) (*(volatile u32 *)(a))
#define W16(a) (*(volatile u16 *)(a))
#define W8(a) (*(volatile u8 *)(a))

/* Doubleword and quadword accesses: the o32 ABI splits u64 into words. */
static inline void ld_to(u32 from, u32 *to)
{
    __asm__ volatile(".set push\n.set gp=64\nld $8, 0(%0)\nsd $8, 0(%1)\n.set pop"
                     : : "r"(from), "r"(to) : "$8", "memory");
}
static inline void sd_from(u32 to, const u32 *from)
{
    __asm__ volatile(".set push\n.set gp=64\nld $8, 0(%0)\nsd $8, 0(%1)\n.set pop"
                     : : "r"(from), "r"(to) : "$8", "memory");
}
static inline void lq_to(u32 from, u32 *to)
{
    __asm__ volatile("lq $8, 0(%0)\nsq $8, 0(%1)" : : "r"(from), "r"(to) : "$8", "memory");
}
static inline void sq_from(u32 to, const u32 *from)
{
    __asm__ volatile("lq $8, 0(%0)\nsq $8, 0(%1)" : : "r"(from), "r"(to) : "$8", "memory");
}

/* Words into a window with 32-bit stores. */
static inline void put_words(u32 to, const u32 *from, u32 words)
{
    for (u32 i = 0; i < words; i++) W32(to + i * 4) = from[i];
}

static inline void taken_branches(int n)
{
    for (volatile int i = 0; i < n; i++) {
    }
}

/* After the reset both units walk their empty micro memory until they
 * stop: let them finish before a program starts one. */
static inline void let_units_settle(void) { taken_branches(200); }

/* BC2F loops while VU0's micro program runs. */
static inline void wait_vu0(void)
{
    __asm__ volatile(".set push\n.set noreorder\n1: bc2f 1b\nnop\n.set pop" ::: "memory");
}

#endif
