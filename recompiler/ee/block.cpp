// The EE recompiler's frame: block slots and their page map, the code
// buffer, the compile loop, the block end, the run loops, invalidation and
// the fatal-error exit.
#include "recompiler/ee/rec_ee.h"

#include <libintl.h>

#include <cstdlib>
#include <cstring>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/tables.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/gui.h"
#include "frontend/plugins.h"
#include "frontend/run_control.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/rec_buffer.h"
#include "recompiler/ee/compile.h"
#include "recompiler/x86/emit.h"

u8 **recBlockLut;
u8 *recCodeBuffer;
u8 *recCodeStart;
u8 *recSavedPtr;
u32 recCompilePc;
u32 recBlockStartPc;
u32 recBlockCount;
u32 recBranchFlag;
u8 recMmxInUse;
u32 recBranchTarget;
u64 recImmScratch;
u64 recShiftScratch;
u32 recFpuTemp;
u8 *recJumpPatch[3];
void (*recFatalHook)();

CpuInterface eeCpuRecompiler = {
    recInit, recReset, eeIntNull, recExecute, recExecuteBlock, recClear, recShutdown,
};

namespace {

enum : u32 {
    RAM_SLOTS = 0x2000000,
    ROM_SLOTS = 0x400000,
    ROM1_SLOTS = 0x40000,
};

u8 *ramBlocks;
u8 *romBlocks;
u8 *rom1Blocks;

// Blocks being executed right now (a fall-back can run guest code of its
// own, such as a kernel call that calls the guest back); the buffer is
// never reset under them.
u32 runDepth;
bool resetPending;

void freeTables()
{
    std::free(recBlockLut);
    recBlockLut = nullptr;
    recUnmapCode(recCodeBuffer, REC_CODE_SIZE);
    recUnmap(ramBlocks, RAM_SLOTS);
    recUnmap(romBlocks, ROM_SLOTS);
    recUnmap(rom1Blocks, ROM1_SLOTS);
}

bool allocTables()
{
    recBlockLut = (u8 **)std::calloc(0x10000, sizeof(u8 *));
    recCodeBuffer = recMapCode(REC_CODE_SIZE);
    ramBlocks = recMapZeroed(RAM_SLOTS);
    romBlocks = recMapZeroed(ROM_SLOTS);
    rom1Blocks = recMapZeroed(ROM1_SLOTS);
    return recBlockLut && recCodeBuffer && ramBlocks && romBlocks && rom1Blocks;
}

void mapPages(u32 first, u32 count, u8 *slots)
{
    for (u32 i = 0; i < count; i++) recBlockLut[first + i] = slots + i * EE_PAGE_SIZE;
}

void fillPageMap()
{
    mapPages(0x0000, 0x200, ramBlocks);
    mapPages(0x2000, 0x200, ramBlocks);
    mapPages(0x3000, 0x200, ramBlocks);
    mapPages(0x1FC0, 0x40, romBlocks);
    mapPages(0x1E00, 0x4, rom1Blocks);
    for (u32 i = 0; i < 0x2000; i++) {
        recBlockLut[0x8000 + i] = recBlockLut[i];
        recBlockLut[0xA000 + i] = recBlockLut[i];
    }
}

const char *detected(u32 flag) { return flag ? "" : "Not "; }

void reportCpu()
{
    cpuidDetect();
    conPrintf("x86Init: \n");
    conPrintf("\tx86ID = '%s'\n", cpuidInfo.vendor);
    conPrintf("\tx86Flags = %8.8x\n", cpuidInfo.features);
    conPrintf("\tx86EFlags = %8.8x\n", cpuidInfo.extFeatures);
    recHasSse = cpuidInfo.features & CPUID_SSE;
    recHas3dnow = cpuidInfo.extFeatures & CPUID_EXT_3DNOW;
    recHas3dnow2 = cpuidInfo.extFeatures & CPUID_EXT_3DNOW2;
    recHasMmxExt = cpuidInfo.extFeatures & CPUID_EXT_MMXEXT;
    conPrintf("\t%sDetected SSE\n", detected(recHasSse));
    conPrintf("\t%sDetected 3DNOW\n", detected(recHas3dnow));
    conPrintf("\t%sDetected 3DNOW2\n", detected(recHas3dnow2));
    conPrintf("\t%sDetected MMX2\n", detected(recHasMmxExt));
}

inline u32 *slotOf(u32 address) { return recSlotOf(recBlockLut, address); }

// The run loop's host code, written once after the branch test's stub;
// blocks start past both, so a buffer reset under the loop leaves it.
void (*runLoop)();
u8 *emitRunLoop(u8 *at);

void resetBuffer()
{
    recSavedPtr = recCodeStart;
    resetPending = false;
}

} // namespace

bool recCanFetch(u32 address) { return eeMemLut[address >> 16] && recBlockLut[address >> 16]; }

// Only pages with slots are fetched from: each is a whole 64 KiB of RAM or
// ROM, so the aligned word never leaves its host block. Every word past the
// block's first is marked covered, so that a store into it finds translated
// code there.
u32 recFetch(u32 address)
{
    if (recCanFetch(address)) {
        u32 word;
        std::memcpy(&word, eeMemLut[address >> 16] + (address & 0xFFFC), 4);
        u32 *slot = slotOf(address);
        if (*slot == 0 && (address & ~3u) != (recBlockStartPc & ~3u)) *slot = REC_SLOT_COVERED;
        return word;
    }
    // The half-written block must not be found again.
    if (u32 *slot = slotOf(recBlockStartPc)) *slot = 0;
    recFatalError();
}

namespace {

// Code placed after the block's end: a store's call to forget the blocks it
// wrote into, and a block's ends after a store that dropped it.
struct LateStub {
    u8 *from;  // rel32 displacement that leads here
    u8 *back;  // where a drop returns to; null for an end
    u32 bytes; // bytes dropped
    u32 pc;    // the pc an end leaves, 0 for a drop that cannot end the block
    u32 words; // words run up to an end
    u8 mmx;    // MMX state at the jump
};
// Each instruction leaves at most three (a doubleword store's two words
// and its end).
LateStub lateStubs[3 * REC_BLOCK_SPAN];
u32 lateStubCount;
// The room one stub takes at most.
const u32 LATE_STUB_BYTES = 80;

bool inRamSlots(const void *p) { return (uintptr_t)p - (uintptr_t)ramBlocks < RAM_SLOTS; }
bool blockInRam() { return inRamSlots(recBlockLut[recBlockStartPc >> 16]); }

// The MMX state a stub's jump left, emptied as the block's own code would.
void emitMmxFlush(const LateStub &s)
{
    recMmxInUse = s.mmx;
    recFlushMmx();
}

// The cycles and Count of the words run, and the way back to the run loop.
void emitBlockEnd(u32 words)
{
    x86AddMemImm(&eeRegs.cycle, words);
    x86AddMemImm(&eeRegs.cp0[EE_CP0_COUNT], 2 * words);
    x86Ret();
}

// A block's end after a store that dropped it: pc past the store and the
// cycles of the words run.
void emitEnd(const LateStub &s)
{
    emitMmxFlush(s);
    x86MovMemImm(&eeRegs.pc, s.pc);
    emitBlockEnd(s.words);
}

void addLateStub(u8 *from, u8 *back, u32 bytes, u32 pc)
{
    lateStubs[lateStubCount++] = {from, back, bytes, pc, (recCompilePc - recBlockStartPc) >> 2, recMmxInUse};
}

void emitLateStubs()
{
    for (u32 i = 0; i < lateStubCount; i++) {
        const LateStub &s = lateStubs[i];
        x86PatchRel32(s.from);
        if (!s.back) {
            emitEnd(s);
            continue;
        }
        emitMmxFlush(s);
        // The RAM offset stays for the next word's test.
        x86PushReg(EAX);
        x86PushImm(s.bytes);
        x86PushReg(EAX);
        x86CallAbs((const void *)recClearRam);
        x86AddRegImm(ESP, 8);
        x86PopReg(EAX);
        if (s.pc) {
            // The drop took the running block with it: it ends here.
            x86CmpMemImm(slotOf(recBlockStartPc), 0);
            u8 *kept = x86JccRel32(0x5); // JNE
            emitEnd(s);
            x86PatchRel32(kept);
        }
        x86JmpAbs(s.back);
    }
    lateStubCount = 0;
}

} // namespace

void recDropCodeLater(u8 *from, u32 bytes)
{
    bool canEnd = !recInDelaySlot && blockInRam();
    addLateStub(from, x86EmitPtr, bytes, canEnd ? recCompilePc : 0);
}

void recEndIfCodeWritten()
{
    if (recInDelaySlot || !blockInRam()) return;
    x86CmpMemImm(slotOf(recBlockStartPc), 0);
    u8 *from = x86JccRel32(0x4); // JE
    addLateStub(from, nullptr, 0, recCompilePc);
}

namespace {

// Translates the block at pc; null when the buffer has no room and cannot
// be reset because blocks are running.
u8 *compile()
{
    if ((u32)(recSavedPtr - recCodeBuffer) >= REC_CODE_RESET_AT) {
        if (runDepth == 0)
            recReset();
        else
            resetPending = true;
    }
    if ((u32)(recCodeBuffer + REC_CODE_SIZE - recSavedPtr) < 2 * REC_CODE_RESERVE) return nullptr;
    recCompileBlock();
    return (u8 *)(uintptr_t)*slotOf(eeRegs.pc);
}

// A block that is not compiled yet, or cannot be: an unaligned pc is left
// to the interpreter, which fetches the aligned word as it always does, and
// so is a block that finds the buffer full under running blocks.
void runSlowly(u32 pc)
{
    // Code where no slots are (the scratchpad, an unmapped page, the IOP's
    // RAM window) runs through the interpreter one block at a time.
    if (!slotOf(pc)) {
        eeIntExecuteBlock();
        return;
    }
    u8 *code = (pc & 3) ? nullptr : compile();
    if (!code) {
        eeIntExecuteBlock();
        return;
    }
    runDepth++;
    ((void (*)())code)();
    runDepth--;
    if (runDepth == 0 && resetPending) recReset();
}

inline void runBlock()
{
    u32 pc = eeRegs.pc;
    const u8 *slots = recBlockLut[pc >> 16];
    u32 code;
    if (__builtin_expect(slots && !(pc & 3) && (code = *(const u32 *)(slots + (pc & 0xFFFF))) > REC_SLOT_COVERED, 1)) {
        runDepth++;
        ((void (*)())(uintptr_t)code)();
        runDepth--;
        if (__builtin_expect(resetPending, 0) && runDepth == 0) recReset();
        return;
    }
    runSlowly(pc);
}

} // namespace

int recInit()
{
    if (recCodeBuffer) recShutdown();
    if (!allocTables()) {
        freeTables();
        guiMsgPrintf("%s", dgettext("vorna", "Error allocating memory"));
        return -1;
    }
    fillPageMap();
    recBuildTables();
    reportCpu();
    if (!(cpuidInfo.features & CPUID_MMX)) {
        freeTables();
        guiMsgPrintf("%s", dgettext("vorna", "Processor doesn't supports MMX, can't run recompiler without that"));
        return -1;
    }
    recMmxInUse = 0;
    runDepth = 0;
    recCodeStart = emitRunLoop(recEmitBranchTestStub(recCodeBuffer));
    resetBuffer();
    return 0;
}

void recReset()
{
    recZeroMapped(ramBlocks, RAM_SLOTS);
    recZeroMapped(romBlocks, ROM_SLOTS);
    recZeroMapped(rom1Blocks, ROM1_SLOTS);
    // Running blocks keep their bytes until they have returned.
    if (runDepth == 0)
        resetBuffer();
    else
        resetPending = true;
    recBranchFlag = 0;
    recImmScratch = 0;
    recShiftScratch = 0;
}

void recShutdown()
{
    if (recCodeBuffer) freeTables();
}

void recClear(u32 address, u32 words)
{
    for (u32 i = 0; i < words; i++) {
        u32 a = address + 4 * i;
        u32 *slot = slotOf(a);
        if (!slot || *slot == 0) continue;
        if (inRamSlots(slot))
            recClearRam((u32)((u8 *)slot - ramBlocks), 4);
        else
            *slot = 0;
    }
}

namespace {

// The blocks that start before the word at `first` and reach it: every
// word of a block is non-zero, so they start in the run of non-zero slots
// just below it (at most a block's span). The run is cleared whole.
void dropReachingInto(u32 *slots, u32 first)
{
    if (slots[first] == 0) return;
    u32 stop = first > REC_BLOCK_SPAN ? first - REC_BLOCK_SPAN : 0;
    for (u32 w = first; w > stop && slots[w - 1]; w--) slots[w - 1] = 0;
}

// The covered marks just past a cleared range belong to blocks that may
// have been dropped with it; a mark left would only cost a drop later.
void dropMarksFrom(u32 *slots, u32 first)
{
    u32 end = first + REC_BLOCK_SPAN < RAM_SLOTS / 4 ? first + REC_BLOCK_SPAN : RAM_SLOTS / 4;
    for (u32 w = first; w < end && slots[w] == REC_SLOT_COVERED; w++) slots[w] = 0;
}

} // namespace

void recClearRam(u32 ramOffset, u32 bytes)
{
    if (config.Cpu != 0 || !ramBlocks || bytes == 0 || ramOffset >= EE_RAM_SIZE) return;
    u32 end = bytes > EE_RAM_SIZE - ramOffset ? EE_RAM_SIZE : ramOffset + bytes;
    u32 first = ramOffset & ~3u;
    u32 last = (end + 3) & ~3u;
    u32 *slots = (u32 *)ramBlocks;
    dropReachingInto(slots, first / 4);
    // Whole pages inside a large range are dropped rather than written, so
    // clearing never commits slot memory that was never used.
    const u32 page = 0x1000;
    u32 inner = (first + page - 1) & ~(page - 1), innerEnd = last & ~(page - 1);
    if (innerEnd > inner && innerEnd - inner >= 16 * page) {
        std::memset(ramBlocks + first, 0, inner - first);
        recZeroMapped(ramBlocks + inner, innerEnd - inner);
        std::memset(ramBlocks + innerEnd, 0, last - innerEnd);
    } else {
        std::memset(ramBlocks + first, 0, last - first);
    }
    if (last < EE_RAM_SIZE) dropMarksFrom(slots, last / 4);
}

void recCompileBlock()
{
    if ((u32)(recSavedPtr - recCodeBuffer) >= REC_CODE_RESET_AT && runDepth == 0) recReset();
    u32 *slot = slotOf(eeRegs.pc);
    if (!slot) recFatalError();
    x86SetEmitPtr(recSavedPtr);
    *slot = (u32)(uintptr_t)x86EmitPtr;
    recCompilePc = recBlockStartPc = eeRegs.pc;
    recMmxInUse = 0;
    recBlockCount = 0;
    recBranchFlag = 0;
    lateStubCount = 0;
    u32 overflows = x86Rel8Overflows;
    const u8 *last = recCodeBuffer + REC_CODE_SIZE - REC_CODE_RESERVE;
    for (;;) {
        // The rest of the buffer must hold one more translation, the end
        // and the stubs after it.
        if (recBlockCount > 0 && x86EmitPtr + lateStubCount * LATE_STUB_BYTES > last) break;
        // A block ends where its page's slots do (the end of RAM).
        if (recBlockCount > 0 && !recCanFetch(recCompilePc)) break;
        u32 word = recFetch(recCompilePc);
        eeRegs.code = word;
        recCompilePc += 4;
        recBlockCount++;
        eeRecTables.primary[word >> 26]();
        if (recBranchFlag) break;
        if (recBlockCount >= REC_BLOCK_LIMIT) break;
    }
    if (!recBranchFlag) {
        x86MovRegImm(EAX, recCompilePc);
        x86MovMemReg(&eeRegs.pc, EAX);
    }
    recEndBlock();
    emitLateStubs();
    recSavedPtr = x86EmitPtr;
    // A jump that missed its landing point would run wrong code.
    if (x86Rel8Overflows != overflows) recFatalError();
}

void recEndBlock()
{
    recFlushMmx();
    u32 n = (recCompilePc - recBlockStartPc) >> 2;
    recBlockCount = n;
    recBranchFlag = 0;
    emitBlockEnd(n);
}

namespace {

// What the run loop stops at, read by its host code.
u32 stopPc, stopCycles, startCycle;

// The loop's way to C for a block it does not call itself: while the loop
// runs, runDepth counts it as a running block (a block it called may be
// below a nested run), so that is taken off for the way.
void runSlowlyFromLoop()
{
    runDepth--;
    if (runDepth == 0 && resetPending) recReset();
    runSlowly(eeRegs.pc);
    runDepth++;
}

// Runs until pc is stopPc or the cycles since startCycle reach stopCycles
// (0 once a stop is asked for); checked before each block:
//   top: EAX = pc; stop checks; ECX = page's slots; EAX = the slot; CALL it
//   slow: CALL runSlowlyFromLoop (no slots, unaligned, not compiled)
// The stack is kept as a C caller's call leaves it for the blocks.
u8 *emitRunLoop(u8 *at)
{
    u8 *saved = x86EmitPtr;
    x86SetEmitPtr(at);
    runLoop = (void (*)())at;
    x86AddRegImm(ESP, (u32)-12);
    u8 *top = x86EmitPtr;
    u8 *out[2], *slow[3];
    x86MovRegMem(EAX, &eeRegs.pc);
    x86CmpRegMem(EAX, &stopPc);
    out[0] = x86JccRel32(0x4); // JE
    x86MovRegMem(ECX, &eeRegs.cycle);
    x86SubRegMem(ECX, &startCycle);
    x86CmpRegMem(ECX, &stopCycles);
    out[1] = x86JccRel32(0x3); // JAE
    x86MovRegReg(ECX, EAX);
    x86ShrRegImm(ECX, 16);
    x86MovRegScaled4(ECX, ECX, (u32)(uintptr_t)recBlockLut);
    x86TestRegImm(ECX, 0xFFFFFFFF);
    slow[0] = x86JccRel32(0x4);
    x86TestRegImm(EAX, 3);
    slow[1] = x86JccRel32(0x5);
    x86AndRegImm(EAX, 0xFFFF);
    x86MovRegBaseIndex(EAX, ECX, EAX);
    x86CmpRegImm(EAX, REC_SLOT_COVERED);
    slow[2] = x86JccRel32(0x6); // JBE
    x86CallReg(EAX);
    x86JmpAbs(top);
    for (u8 *j : slow) x86PatchRel32(j);
    x86CallAbs((const void *)runSlowlyFromLoop);
    x86JmpAbs(top);
    for (u8 *j : out) x86PatchRel32(j);
    x86AddRegImm(ESP, 12);
    x86Ret();
    u8 *end = x86EmitPtr;
    x86SetEmitPtr(saved);
    return end;
}

} // namespace

void recRequestStop() { stopCycles = 0; }

void recRunUntil(u32 pc, u32 cycles)
{
    if (eeProgramEnded) return;
    stopPc = pc;
    stopCycles = cycles;
    startCycle = eeRegs.cycle;
    runDepth++;
    runLoop();
    runDepth--;
    if (runDepth == 0 && resetPending) recReset();
}

void recExecute()
{
    // The top of the run: nothing can be executing below it (a run left by
    // a long jump did not come back through runBlock).
    runDepth = 0;
    for (;;) {
        // An unaligned pc is never a stop for the loop.
        recRunUntil(1, 0x80000000u);
        if (eeProgramEnded) runBlock();
    }
}

void recExecuteBlock() { runBlock(); }

void recFatalError()
{
    runDepth = 0;
    if (recFatalHook) {
        recFatalHook();
        std::abort();
    }
    guiSystemReset();
    pluginCloseAll();
    guiMsgPrintf("%s", dgettext("vorna", "Unrecoverable error while running recompiler"));
    guiEnterMessageLoop();
    std::abort();
}
