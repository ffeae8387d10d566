// The IOP recompiler's frame: block slots and their page map, the code
// buffer, the compile loop, the run loops and invalidation.
#include "recompiler/iop/iop_rec.h"

#include <libintl.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "frontend/console.h"
#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/iop/compile.h"
#include "recompiler/rec_buffer.h"
#include "recompiler/ee/rec_ee.h"

u8 **iopRecBlockLut;
u8 *iopRecCodeBuffer;
u8 *iopRecSavedPtr;
u32 iopRecCompilePc;
u32 iopRecBlockCount;
u32 iopRecBranchFlag;
u32 iopRecInDelaySlot;
u32 iopRecBranchTarget;

IopCpuInterface iopCpuRecompiler = {
    iopRecInit, iopRecReset, iopRecExecute, iopRecExecuteBlock, iopRecClear, iopRecShutdown,
};

namespace {

enum : u32 {
    RAM_SLOTS = 0x200000,
    ROM_SLOTS = 0x400000,
    ROM1_SLOTS = 0x40000,
    PAGE = 0x10000,
};

u8 *ramBlocks;
u8 *romBlocks;
u8 *rom1Blocks;

// Blocks executing right now (an HLE call inside one runs guest code of its
// own); the buffer is never reset under them.
u32 runDepth;
bool resetPending;
u32 blockStartPc;

void freeTables()
{
    std::free(iopRecBlockLut);
    iopRecBlockLut = nullptr;
    recUnmapCode(iopRecCodeBuffer, IOP_REC_CODE_SIZE);
    recUnmap(ramBlocks, RAM_SLOTS);
    recUnmap(romBlocks, ROM_SLOTS);
    recUnmap(rom1Blocks, ROM1_SLOTS);
}

bool allocTables()
{
    iopRecBlockLut = (u8 **)std::calloc(0x10000, sizeof(u8 *));
    iopRecCodeBuffer = recMapCode(IOP_REC_CODE_SIZE);
    ramBlocks = recMapZeroed(RAM_SLOTS);
    romBlocks = recMapZeroed(ROM_SLOTS);
    rom1Blocks = recMapZeroed(ROM1_SLOTS);
    return iopRecBlockLut && iopRecCodeBuffer && ramBlocks && romBlocks && rom1Blocks;
}

void mapPages(u32 first, u32 count, u8 *slots, u32 mask)
{
    for (u32 i = 0; i < count; i++) iopRecBlockLut[first + i] = slots + (i & mask) * PAGE;
}

// The 2 MiB of RAM show four times over the first 8 MiB of each segment;
// every mirror of a word shares its slot.
void fillPageMap()
{
    mapPages(0x0000, 0x80, ramBlocks, 0x1F);
    for (u32 i = 0; i < 0x80; i++) {
        iopRecBlockLut[0x8000 + i] = iopRecBlockLut[i];
        iopRecBlockLut[0xA000 + i] = iopRecBlockLut[i];
    }
    for (u32 base : {0x1FC0u, 0x9FC0u, 0xBFC0u}) mapPages(base, 0x40, romBlocks, 0x3F);
    for (u32 base : {0x1E00u, 0x9E00u, 0xBE00u}) mapPages(base, 0x4, rom1Blocks, 0x3);
}

inline u32 *slotOf(u32 address) { return recSlotOf(iopRecBlockLut, address); }

void resetBuffer()
{
    iopRecSavedPtr = iopRecCodeBuffer;
    resetPending = false;
}

[[noreturn]] void fatal()
{
    // The blocks on the stack are left behind for good.
    runDepth = 0;
    recFatalError();
}

void runBlock()
{
    u32 pc = iopRegs.pc;
    // An unaligned pc is left to the interpreter, which fetches the aligned
    // word as it always does.
    if (pc & 3) {
        iopIntExecuteBlock();
        return;
    }
    u32 *slot = slotOf(pc);
    if (!slot) fatal();
    if (!*slot) {
        // Under running blocks a full buffer is reset only once they have
        // returned; until then a block that might not fit is interpreted.
        if ((u32)(iopRecSavedPtr - iopRecCodeBuffer) >= IOP_REC_CODE_RESET_AT) iopRecReset();
        if ((u32)(iopRecCodeBuffer + IOP_REC_CODE_SIZE - iopRecSavedPtr) < IOP_REC_CODE_SIZE - IOP_REC_CODE_RESET_AT) {
            iopIntExecuteBlock();
            return;
        }
        iopRecCompileBlock();
    }
    runDepth++;
    ((void (*)())(uintptr_t)*slot)();
    runDepth--;
    if (runDepth == 0 && resetPending) iopRecReset();
}

} // namespace

u32 iopRecFetch(u32 address)
{
    const u8 *page = iopMemReadLut[address >> 16];
    if (!page) {
        // The half-written block must not be found again.
        if (u32 *slot = slotOf(blockStartPc)) *slot = 0;
        fatal();
    }
    u32 word;
    std::memcpy(&word, page + (address & 0xFFFC), 4);
    return word;
}

int iopRecInit()
{
    if (iopRecCodeBuffer) iopRecShutdown();
    if (!allocTables()) {
        freeTables();
        guiMsgPrintf("%s", dgettext("vorna", "Error allocating memory"));
        return -1;
    }
    fillPageMap();
    iopRecFillBranchTables(iopRecTables);
    iopRecFillAluTables(iopRecTables);
    runDepth = 0;
    resetBuffer();
    return 0;
}

void iopRecReset()
{
    recZeroMapped(ramBlocks, RAM_SLOTS);
    recZeroMapped(romBlocks, ROM_SLOTS);
    recZeroMapped(rom1Blocks, ROM1_SLOTS);
    cpuidDetect();
    // Running blocks keep their bytes until they have returned.
    if (runDepth == 0)
        resetBuffer();
    else
        resetPending = true;
    iopRecBranchFlag = 0;
}

void iopRecShutdown()
{
    if (iopRecCodeBuffer) freeTables();
}

// Pages without slots (hardware, unmapped) have nothing to forget.
void iopRecClear(u32 address, u32 words)
{
    if (!iopRecBlockLut) return;
    for (u32 i = 0; i < words; i++)
        if (u32 *slot = slotOf(address + 4 * i)) *slot = 0;
}

void iopRecCompileBlock()
{
    if ((u32)(iopRecSavedPtr - iopRecCodeBuffer) >= IOP_REC_CODE_RESET_AT && runDepth == 0) iopRecReset();
    u32 *slot = slotOf(iopRegs.pc);
    if (!slot) fatal();
    x86SetEmitPtr(iopRecSavedPtr);
    *slot = (u32)(uintptr_t)x86EmitPtr;
    iopRecCompilePc = blockStartPc = iopRegs.pc;
    iopRecBlockCount = 0;
    iopRecBranchFlag = 0;
    iopRecInDelaySlot = 0;
    u32 overflows = x86Rel8Overflows;
    // The translators decode the word being translated from iopRegs.code.
    for (;;) {
        u32 word = iopRecFetch(iopRecCompilePc);
        iopRegs.code = word;
        iopRecBlockCount++;
        iopRecCompilePc += 4;
        iopRecTables.primary[word >> 26]();
        if (iopRecBranchFlag || iopRecBlockCount >= IOP_REC_BLOCK_LIMIT) break;
    }
    if (!iopRecBranchFlag) x86MovMemImm(&iopRegs.pc, iopRecCompilePc);
    x86AddMemImm(&iopRegs.cycle, iopRecBlockCount);
    iopRecBranchFlag = 0;
    x86Ret();
    iopRecSavedPtr = x86EmitPtr;
    // A jump that missed its landing point would run wrong code.
    if (x86Rel8Overflows != overflows) {
        *slot = 0;
        fatal();
    }
}

void iopRecExecute()
{
    runDepth = 0;
    for (;;) runBlock();
}

void iopRecExecuteBlock() { runBlock(); }
