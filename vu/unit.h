// What every operation handler is built on: the unit it runs for, the
// fields of its instruction word, lane and integer-register helpers.
//
// Each operation is written once as a template over a unit context: VU0 and
// VU1 in micro mode read the word from their own `code`, VU0 in macro mode
// from the EE's. A context gives its state, data-memory mask, micro tables
// and VIF registers; handlers take no arguments, so each context's
// instantiation is a plain table entry.
#ifndef VORNA_VU_UNIT_H
#define VORNA_VU_UNIT_H

#include <cstring>

#include "core/r5900/r5900.h"
#include "core/vif/vif.h"
#include "vu/vu.h"

struct Vu0Micro {
    enum : u32 { index = 0, memMask = VU0_MEM_SIZE - 1 };
    static VuState &state() { return vu0State; }
    static VuRegisters &regs() { return vu0State.regs; }
    static u32 code() { return vu0State.regs.code; }
    static const VuMicroOpTables &ops() { return vu0MicroOps; }
    static u32 itop() { return vif0Regs.itop; }
};

struct Vu1Micro {
    enum : u32 { index = 1, memMask = VU1_MEM_SIZE - 1 };
    static VuState &state() { return vu1State; }
    static VuRegisters &regs() { return vu1State.regs; }
    static u32 code() { return vu1State.regs.code; }
    static const VuMicroOpTables &ops() { return vu1MicroOps; }
    static u32 itop() { return vif1Regs.itop; }
};

// COP2: VU0's registers, the EE's instruction word.
struct Vu0Macro : Vu0Micro {
    static u32 code() { return eeRegs.code; }
};

// Fields.
static inline u32 vuFt(u32 code) { return (code >> 16) & 0x1F; }
static inline u32 vuFs(u32 code) { return (code >> 11) & 0x1F; }
static inline u32 vuFd(u32 code) { return (code >> 6) & 0x1F; }
static inline u32 vuFsf(u32 code) { return (code >> 21) & 3; }
static inline u32 vuFtf(u32 code) { return (code >> 23) & 3; }
// Lane x is bit 24 of the word, w bit 21.
static inline bool vuLaneOn(u32 code, int lane) { return (code >> (24 - lane)) & 1; }

// Raw bits of a float register lane.
static inline u32 vuBits(const float &f)
{
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}
static inline void vuSetBits(float &f, u32 u) { memcpy(&f, &u, 4); }
static inline float vuFloat(u32 u)
{
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// A 16-bit integer register write: only the slot's low halfword changes,
// and VI0 never does.
static inline void vuSetVi16(VuRegisters &r, u32 n, u32 value)
{
    if (n) r.vi[n] = (r.vi[n] & 0xFFFF0000u) | (value & 0xFFFF);
}

// A float truncated toward zero to 64 bits, low word kept; NaNs, infinities
// and magnitudes from 2^63 up give 0, so the conversion is always defined.
static inline u32 vuTruncLow32(double v)
{
    if (!(v < 9223372036854775808.0 && v > -9223372036854775808.0)) return 0;
    return (u32)(s64)v;
}

#endif
