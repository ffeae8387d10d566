// R3000A loads and stores; device reads happen even into R0.
#include "iop/r3000a/iop_int_ops.h"

#include <cstring>

#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int.h"
#include "iop/r3000a/iop_int_fields.h"

static inline u32 address() { return IOP_GPR(IOP_RS) + IOP_IMM; }

// Word accesses to a plain page (anything mapped but the hardware page)
// done here, as the accessors would do them, to save their call; the
// rest goes through the accessors.
static inline bool plainPage(u32 a) { return ((a >> 16) & 0x1FFF) != 0x1F80; }

static inline u32 loadWord(u32 a)
{
    const u8 *host = iopMemReadLut[a >> 16];
    if (!host || !plainPage(a))
        return iopMemRead32(a);
    u32 v;
    memcpy(&v, host + (a & 0xFFFC), 4);
    return v;
}

static inline void storeWord(u32 a, u32 v)
{
    u8 *host = iopMemWriteLut[a >> 16];
    if (!host || !plainPage(a)) {
        iopMemWrite32(a, v);
        return;
    }
    memcpy(host + (a & 0xFFFC), &v, 4);
    // The window on EE RAM has the EE's blocks to forget.
    if ((a >> 16) - 0x4000 < 0x200)
        iopMemForget(a & ~3u, 4);
    else
        iopCpu->clear(a & ~3u, 1);
}

void iopIntLB() { u32 v = (u32)(s32)(s8)iopMemRead8(address()); iopSetGpr(IOP_RT, v); }
void iopIntLBU() { u32 v = iopMemRead8(address()); iopSetGpr(IOP_RT, v); }
void iopIntLH() { u32 v = (u32)(s32)(s16)iopMemRead16(address()); iopSetGpr(IOP_RT, v); }
void iopIntLHU() { u32 v = iopMemRead16(address()); iopSetGpr(IOP_RT, v); }
void iopIntLW() { u32 v = loadWord(address()); iopSetGpr(IOP_RT, v); }

void iopIntSB() { iopMemWrite8(address(), (u8)IOP_GPR(IOP_RT)); }
void iopIntSH() { iopMemWrite16(address(), (u16)IOP_GPR(IOP_RT)); }
void iopIntSW() { storeWord(address(), IOP_GPR(IOP_RT)); }

// Unaligned forms, little-endian: s is the byte offset in bits.
void iopIntLWL()
{
    u32 a = address(), s = (a & 3) * 8;
    u32 w = iopMemRead32(a & ~3u);
    u32 rt = IOP_GPR(IOP_RT);
    iopSetGpr(IOP_RT, (w << (24 - s)) | (rt & (0x00FFFFFFu >> s)));
}
void iopIntLWR()
{
    u32 a = address(), s = (a & 3) * 8;
    u32 w = iopMemRead32(a & ~3u);
    u32 rt = IOP_GPR(IOP_RT);
    iopSetGpr(IOP_RT, (rt & (0xFFFFFF00u << (24 - s))) | (w >> s));
}
void iopIntSWL()
{
    u32 a = address(), s = (a & 3) * 8;
    u32 w = iopMemRead32(a & ~3u);
    iopMemWrite32(a & ~3u, (IOP_GPR(IOP_RT) >> (24 - s)) | (w & (0xFFFFFF00u << s)));
}
void iopIntSWR()
{
    u32 a = address(), s = (a & 3) * 8;
    u32 w = iopMemRead32(a & ~3u);
    iopMemWrite32(a & ~3u, (w & (0x00FFFFFFu >> (24 - s))) | (IOP_GPR(IOP_RT) << s));
}
