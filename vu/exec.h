// The pair step, shared by the slices and by branches that run their own
// delay slot.
#ifndef VORNA_VU_EXEC_H
#define VORNA_VU_EXEC_H

#include "vu/unit.h"

// The pair at TPC (aligned down to its pair, inside micro memory): TPC
// moves past it; E, D or T stops the unit after it; upper, then lower, each
// only when it does something. With the I bit the lower word is no
// instruction but the value I takes after the upper one has run with the
// I of before (a MULi beside its LOI computes with the old I).
template <class U> static inline void vuRunPair()
{
    VuState &s = U::state();
    VuRegisters &r = s.regs;
    const u32 at = r.vi[VU_TPC] & U::memMask & ~7u;
    u32 lower, upper;
    memcpy(&lower, s.micro + at, 4);
    memcpy(&upper, s.micro + at + 4, 4);
    r.vi[VU_TPC] = at + 8;
    if (upper & 0x58000000u) r.vi[VU_VPU_STAT] |= VU_STOPPED;
    const VuMicroOpTables &ops = U::ops();
    r.code = upper;
    // NOP (table 3, entry 11) fills most upper halves: skip it like zero.
    if (upper && (upper & 0x7FF) != 0x2FF) ops.upper[upper & 0x3F]();
    if (upper & 0x80000000u) {
        r.vi[VU_I] = lower;
        return;
    }
    r.code = lower;
    if (lower) ops.lower[lower >> 25]();
}

template <class U> static inline void vuExecPair()
{
    VuRegisters &r = U::regs();
    if (r.vi[VU_TPC] >= r.microLimit) {
        r.vi[VU_VPU_STAT] |= VU_STOPPED;
        return;
    }
    vuRunPair<U>();
}

// A taken branch: its delay-slot pair runs here (unless it lies at the
// limit, which stops the unit), then TPC = target whatever that pair did.
template <class U> static inline void vuTakeBranch(u32 target)
{
    vuExecPair<U>();
    U::regs().vi[VU_TPC] = target;
}

#endif
