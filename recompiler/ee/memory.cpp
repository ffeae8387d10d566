// Loads and stores: the address is computed in EAX; aligned accesses to RAM
// go straight to its host memory, the others call the memory map's routine;
// the left/right forms run through the interpreter.
#include "recompiler/ee/compile.h"

#include "core/memory.h"
#include "core/r5900/int_ops.h"
#include "recompiler/ee/rec_ee.h"

// The memory map's accessors as plain cdecl functions for emitted calls.
extern "C" {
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

// RAM's 32 MiB segments by address >> 25: itself and its mirrors at
// 0x20000000, 0x30000000, 0x80000000 and 0xA0000000. There the memory
// routines only read and write the bytes at (address & RAM mask) and
// forget the slots of the words written.
u8 ramSegments[128];

void address()
{
    x86MovRegMem(EAX, recLo(REC_RS));
    if (REC_IMM) x86AddRegImm(EAX, REC_SIMM);
}

// The short road for an aligned access of `size` bytes to RAM: ECX = its
// host address, EAX still the guest address. The ways off it, to the
// memory routine's call, are pending in recJumpPatch.
void ramRoad(u32 size)
{
    x86MovRegReg(ECX, EAX);
    x86ShrRegImm(ECX, 25);
    x86CmpBase8Imm(ECX, (u32)(uintptr_t)ramSegments, 0);
    recJumpPatch[0] = x86JeRel8(0);
    if (size > 1) {
        x86TestRegImm(EAX, size - 1);
        recJumpPatch[1] = x86JneRel8(0);
    }
    x86MovRegReg(ECX, EAX);
    x86AndRegImm(ECX, EE_RAM_SIZE - 1);
    x86AddRegMem(ECX, &eeMemRam);
}

// What the RAM store routine does after the store: a word whose slot is
// not 0 is translated code, whose blocks are forgotten out of line (most
// stores find 0 and go on); when that takes the running block, it ends
// there. (Blocks run only while the recompiler is the CPU.)
void forgetWords(u32 words)
{
    x86AndRegImm(EAX, (EE_RAM_SIZE - 1) & ~3u);
    for (u32 i = 0; i < words; i++) {
        x86CmpBaseImm(EAX, (u32)(uintptr_t)recBlockLut[0] + 4 * i, 0);
        recDropCodeLater(x86JccRel32(0x5), 4 * words); // JNE
    }
}

// Leaves the short road's end: the routine's call follows, its own MMX
// flush only on its way, so the flag stays for the code after the join.
u8 *slowRoad()
{
    u8 *done = x86JmpRel8(0);
    recPatchPending();
    u8 inUse = recMmxInUse;
    recFlushMmx();
    recMmxInUse = inUse;
    return done;
}

enum class Extend { Sign8, Zero8, Sign16, Zero16, Sign32, Zero32 };

constexpr u32 sizeOf(Extend e)
{
    return e == Extend::Sign8 || e == Extend::Zero8 ? 1 : e == Extend::Sign16 || e == Extend::Zero16 ? 2 : 4;
}

void storeLoaded(u32 rt, Extend extend)
{
    if (extend == Extend::Sign8 || extend == Extend::Sign16 || extend == Extend::Sign32) {
        x86Cdq();
        x86MovMemReg(recLo(rt), EAX);
        x86MovMemReg(recHi(rt), EDX);
    } else {
        x86MovMemReg(recLo(rt), EAX);
        x86MovMemImm(recHi(rt), 0);
    }
}

template <u32 (*read)(u32), Extend extend> void load()
{
    u32 rt = REC_RT;
    address();
    ramRoad(sizeOf(extend));
    if (rt) {
        switch (extend) {
        case Extend::Sign8: x86MovsxRegBase8(EAX, ECX, 0); break;
        case Extend::Zero8: x86MovzxRegBase8(EAX, ECX, 0); break;
        case Extend::Sign16: x86MovsxRegBase16(EAX, ECX, 0); break;
        case Extend::Zero16: x86MovzxRegBase16(EAX, ECX, 0); break;
        default: x86MovRegBase(EAX, ECX, 0); break;
        }
        storeLoaded(rt, extend);
    }
    u8 *done = slowRoad();
    x86PushReg(EAX);
    x86CallAbs((const void *)read);
    if (rt) {
        switch (extend) {
        case Extend::Sign8: x86MovsxRegReg8(EAX, EAX); break;
        case Extend::Zero8: x86MovzxRegReg8(EAX, EAX); break;
        case Extend::Sign16: x86MovsxRegReg16(EAX, EAX); break;
        case Extend::Zero16: x86MovzxRegReg16(EAX, EAX); break;
        default: break;
        }
        storeLoaded(rt, extend);
    }
    x86AddRegImm(ESP, 4);
    x86PatchRel8(done);
}

void recLD()
{
    u32 rt = REC_RT;
    address();
    ramRoad(8);
    if (rt) {
        x86MovRegBase(EDX, ECX, 0);
        x86MovMemReg(recLo(rt), EDX);
        x86MovRegBase(EDX, ECX, 4);
        x86MovMemReg(recHi(rt), EDX);
    }
    u8 *done = slowRoad();
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemRead64);
    if (rt) {
        x86MovMemReg(recLo(rt), EAX);
        x86MovMemReg(recHi(rt), EDX);
    }
    x86AddRegImm(ESP, 4);
    x86PatchRel8(done);
}

template <bool isLoad> void quad()
{
    u32 rt = REC_RT;
    recFlushMmx();
    address();
    x86AndRegImm(EAX, 0xFFFFFFF0);
    x86PushImm((u32)(uintptr_t)(isLoad && !rt ? (void *)&quadScratch : recGpr(rt)));
    x86PushReg(EAX);
    x86CallAbs(isLoad ? (const void *)recMemRead128 : (const void *)recMemWrite128);
    x86AddRegImm(ESP, 8);
    if (!isLoad) recEndIfCodeWritten();
}

// The interpreter's partial stores, and any store translated elsewhere.
template <void (*handler)()> void storeFallBack()
{
    recCallInterpreter(handler);
    recEndIfCodeWritten();
}

template <void (*write)(u32, u32), u32 size> void store()
{
    address();
    ramRoad(size);
    x86MovRegMem(EDX, recLo(REC_RT));
    if (size == 1)
        x86MovBaseReg8(ECX, 0, EDX);
    else if (size == 2)
        x86MovBaseReg16(ECX, 0, EDX);
    else
        x86MovBaseReg(ECX, 0, EDX);
    forgetWords(1);
    u8 *done = slowRoad();
    x86PushMem(recLo(REC_RT));
    x86PushReg(EAX);
    x86CallAbs((const void *)write);
    x86AddRegImm(ESP, 8);
    recEndIfCodeWritten();
    x86PatchRel8(done);
}

void recSD()
{
    address();
    ramRoad(8);
    x86MovRegMem(EDX, recLo(REC_RT));
    x86MovBaseReg(ECX, 0, EDX);
    x86MovRegMem(EDX, recHi(REC_RT));
    x86MovBaseReg(ECX, 4, EDX);
    forgetWords(2);
    u8 *done = slowRoad();
    x86PushMem(recHi(REC_RT));
    x86PushMem(recLo(REC_RT));
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemWrite64);
    x86AddRegImm(ESP, 12);
    recEndIfCodeWritten();
    x86PatchRel8(done);
}

} // namespace

void recFillMemoryTables(EeRecTables &t)
{
    static const u8 segments[] = {0x00, 0x10, 0x18, 0x40, 0x50};
    for (u8 segment : segments) ramSegments[segment] = 1;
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
    t.primary[40] = store<recMemWrite8, 1>;
    t.primary[41] = store<recMemWrite16, 2>;
    t.primary[42] = storeFallBack<eeIntSWL>;
    t.primary[43] = store<recMemWrite32, 4>;
    t.primary[44] = storeFallBack<eeIntSDL>;
    t.primary[45] = storeFallBack<eeIntSDR>;
    t.primary[46] = storeFallBack<eeIntSWR>;
    t.primary[55] = recLD;
    t.primary[63] = recSD;
}
