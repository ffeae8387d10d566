/* Kernel calls and interrupt enabling shared by the hw_ guest programs. */
#ifndef VORNA_HW_KERNEL_H
#define VORNA_HW_KERNEL_H

#include "guest.h"

enum { ADD_INTC_HANDLER = 16, ADD_DMAC_HANDLER = 18, ENABLE_INTC = 20, ENABLE_DMAC = 22 };

static inline int kernel_call(int number, u32 a0, u32 a1, u32 a2, u32 a3)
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

/* Status: IE, EIE and the interrupt line bits in `lines` (IM bits 8-15). */
static inline void enable_interrupts(u32 lines)
{
    u32 status;
    __asm__ volatile("mfc0 %0, $12" : "=r"(status));
    status |= 0x10001 | lines;
    __asm__ volatile("mtc0 %0, $12\n\tsync.p" : : "r"(status));
}

#define STATUS_INTC_LINE 0x400
#define STATUS_DMAC_LINE 0x800

#endif
