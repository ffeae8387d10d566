// Semaphores are host records: nothing here blocks, waiting calls return at
// once, and the SIF servers count them up from the host side.
#include "core/hle/hle.h"

#include <cstring>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/console.h"

HleSemaphore hleSemaphores[HLE_SEMAPHORES];

namespace {

enum { V0 = 2, A0 = 4, RA = 31 };

u32 a0() { return eeRegs.gpr[A0].UL[0]; }
void ret() { eeRegs.pc = eeRegs.gpr[RA].UL[0]; }

// The record of the id in a0, or null when it is out of range.
HleSemaphore *sema()
{
    return a0() < HLE_SEMAPHORES ? &hleSemaphores[a0()] : nullptr;
}

// The four plain calls answer with a0 itself, or -1 for a bad id.
void answer(HleSemaphore *s)
{
    eeRegs.gpr[V0].UD[0] = s ? eeRegs.gpr[A0].UD[0] : (u64)-1;
    ret();
}

} // namespace

void hleSemaphoreCountUp(u32 id)
{
    // Counts stop at their largest value rather than wrap negative.
    if (id < HLE_SEMAPHORES && hleSemaphores[id].block[0] < 0x7FFFFFFF)
        hleSemaphores[id].block[0]++;
}

void CreateSema()
{
    u32 id = 0;
    while (id < HLE_SEMAPHORES && hleSemaphores[id].used)
        id++;
    s32 block[6];
    if (id == HLE_SEMAPHORES || !eeMemCopyFrom(block, a0(), sizeof block)) {
        conPrintf("CreateSema FAILED!!! (sid=%d)\n", (s32)id);
        eeRegs.gpr[V0].SD[0] = -1;
        ret();
        return;
    }
    HleSemaphore &s = hleSemaphores[id];
    s.used = 1;
    memcpy(s.block, block, sizeof block);
    s.block[0] = block[2];
    eeRegs.gpr[V0].SD[0] = id;
    ret();
}

void DeleteSema()
{
    HleSemaphore *s = sema();
    if (s)
        s->used = 0;
    answer(s);
}

void SignalSema()
{
    HleSemaphore *s = sema();
    if (s) {
        if (s->block[3] < 0)
            conPrintf("signal from %d\n", (s32)a0());
        else
            hleSemaphoreCountUp(a0());
    }
    answer(s);
}

void iSignalSema()
{
    HleSemaphore *s = sema();
    if (s && s->block[3] >= 0)
        hleSemaphoreCountUp(a0());
    answer(s);
}

void WaitSema()
{
    HleSemaphore *s = sema();
    if (s && s->block[0] > 0)
        s->block[0]--;
    answer(s);
}

void hlePollSema()
{
    HleSemaphore *s = sema();
    if (!s || s->block[0] <= 0) {
        eeRegs.gpr[V0].SD[0] = -1;
    } else {
        s->block[0]--;
        eeRegs.gpr[V0].UD[0] = eeRegs.gpr[A0].UD[0];
    }
    ret();
}
