// Loads and stores: the address is computed in EAX and the memory map's
// routine called; the left/right forms run through the interpreter.
#include "recompiler/rec_ee_compile.h"

#include "core/memory.h"
#include "core/r5900/int_ops.h"

// The memory map's accessors as plain cdecl functions for emitted calls.
extern "C" {
// Runs at translation time: each handler appends x86 code that performs one guest memory access
// when the block later executes. address() leaves the guest address in EAX, then the handler
// pushes it with any data, calls one of these wrappers and drops the arguments from the stack,
// which cdecl leaves to the caller. Loaded values come back in EAX, or EDX:EAX for 64 bits, and go
// to the guest register's memory; quadwords pass by pointer instead. recFillMemoryTables enters
// the handlers in the opcode table.
u32 recMemRead8(u32 a) { return eeMemRead8(a); }
u32 recMemRead16(u32 a) { return eeMemRead16(a); }
u32 recMemRead32(u32 a) { return eeMemRead32(a); }
u64 recMemRead64(u32 a) { return eeMemRead64(a); }
void recMemRead128(u32 a, u64 *out) { eeMemRead128(a, out); }
void recMemWrite8(u32 a, u32 v) { eeMemWrite8(a, v); }
void recMemWrite16(u32 a, u32 v) { eeMemWrite16(a, v); }
void recMemWrite32(u32 a, u32 v) { eeMemWrite32(a, v); }
void recMemWrite64(u32 a, u32 lo, u32 hi) { eeMemWrite64(a, (u64)hi << 32 | lo); }
void recMemWrite128(u32 a, const u64 *in) { eeMemWrite128(a, in); }
}

namespace {

// LQ into r0 reads here: r0 keeps its value.
alignas(16) u128 quadScratch;

// The sum wraps at 32 bits, so a negative offset works: base 0x00100000 with offset -16 adds
// 0xFFFFFFF0 and gives 0x000FFFF0. A zero offset emits no add.
void address()
{
    recFlushMmx();
    x86MovRegMem(EAX, recLo(REC_RS));
    if (REC_IMM) x86AddRegImm(EAX, REC_SIMM);
}

enum class Extend { Sign8, Zero8, Sign16, Zero16, Sign32, Zero32 };

template <u32 (*read)(u32), Extend extend> void load()
{
    u32 rt = REC_RT;
    address();
    x86PushReg(EAX);
    x86CallAbs((const void *)read);
    // The call is emitted even when the target is r0, so any effect of the read still happens;
    // only the write-back is left out.
    if (rt) {
        switch (extend) {
        case Extend::Sign8: x86MovsxRegReg8(EAX, EAX); break;
        case Extend::Zero8: x86MovzxRegReg8(EAX, EAX); break;
        case Extend::Sign16: x86MovsxRegReg16(EAX, EAX); break;
        case Extend::Zero16: x86MovzxRegReg16(EAX, EAX); break;
        default: break;
        }
        // CDQ copies bit 31 of EAX through EDX, so it must follow the widening above. Byte 0x80 as
        // Sign8 stores 0xFFFFFF80 and 0xFFFFFFFF; as Zero8 it stores 0x80 and 0.
        if (extend == Extend::Sign8 || extend == Extend::Sign16 || extend == Extend::Sign32) {
            x86Cdq();
            x86MovMemReg(recLo(rt), EAX);
            x86MovMemReg(recHi(rt), EDX);
        } else {
            x86MovMemReg(recLo(rt), EAX);
            x86MovMemImm(recHi(rt), 0);
        }
    }
    x86AddRegImm(ESP, 4);
}

void recLD()
{
    u32 rt = REC_RT;
    address();
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemRead64);
    if (rt) {
        x86MovMemReg(recLo(rt), EAX);
        x86MovMemReg(recHi(rt), EDX);
    }
    x86AddRegImm(ESP, 4);
}

template <bool isLoad> void quad()
{
    u32 rt = REC_RT;
    address();
    // Rounds down to a 16-byte boundary, so 0x1009 accesses 0x1000.
    x86AndRegImm(EAX, 0xFFFFFFF0);
    // The buffer address is fixed into the code as an immediate. It is the second parameter, so it
    // is pushed before the guest address.
    x86PushImm((u32)(uintptr_t)(isLoad && !rt ? (void *)&quadScratch : recGpr(rt)));
    x86PushReg(EAX);
    x86CallAbs(isLoad ? (const void *)recMemRead128 : (const void *)recMemWrite128);
    x86AddRegImm(ESP, 8);
}

template <void (*write)(u32, u32)> void store()
{
    address();
    // The whole low word is pushed whatever the width; narrowing is left to the write routine.
    x86PushMem(recLo(REC_RT));
    x86PushReg(EAX);
    x86CallAbs((const void *)write);
    x86AddRegImm(ESP, 8);
}

void recSD()
{
    address();
    // Pushed high word first, so that the callee finds address, low, high in parameter order.
    x86PushMem(recHi(REC_RT));
    x86PushMem(recLo(REC_RT));
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemWrite64);
    x86AddRegImm(ESP, 12);
}

} // namespace

// The index is the instruction's primary opcode. Slots not assigned here keep their earlier
// contents.
void recFillMemoryTables(EeRecTables &t)
{
    t.primary[26] = recContinuing<eeIntLDL>;
    t.primary[27] = recContinuing<eeIntLDR>;
    t.primary[30] = quad<true>;
    t.primary[31] = quad<false>;
    t.primary[32] = load<recMemRead8, Extend::Sign8>;
    t.primary[33] = load<recMemRead16, Extend::Sign16>;
    t.primary[34] = recContinuing<eeIntLWL>;
    t.primary[35] = load<recMemRead32, Extend::Sign32>;
    t.primary[36] = load<recMemRead8, Extend::Zero8>;
    t.primary[37] = load<recMemRead16, Extend::Zero16>;
    t.primary[38] = recContinuing<eeIntLWR>;
    t.primary[39] = load<recMemRead32, Extend::Zero32>;
    t.primary[40] = store<recMemWrite8>;
    t.primary[41] = store<recMemWrite16>;
    t.primary[42] = recContinuing<eeIntSWL>;
    t.primary[43] = store<recMemWrite32>;
    t.primary[44] = recContinuing<eeIntSDL>;
    t.primary[45] = recContinuing<eeIntSDR>;
    t.primary[46] = recContinuing<eeIntSWR>;
    t.primary[55] = recLD;
    t.primary[63] = recSD;
}
