/* What the vector-unit guest programs share: the EE's windows on the units'
 * memories, 64- and 128-bit accesses from C, and printing what was read. */
#ifndef VORNA_VU_GUEST_H
#define VORNA_VU_GUEST_H

#include "guest.h"
#include "vu_micro.h"

#define VU0_MICRO 0x11000000u
#define VU0_MEM 0x11004000u
#define VU1_MICRO 0x11008000u
#define VU1_MEM 0x1100C000u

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

static inline void put_words_line(const char *what, const u32 *w, int n)
{
    guest_puts(what);
    for (int i = 0; i < n; i++) {
        guest_putc(' ');
        guest_puthex(w[i]);
    }
    guest_putc('\n');
}

#endif
