// IOP root counters. A counter keeps its count at a start cycle and the
// lengths of its overflow and target periods; the branch test runs the
// update only when the shortest period may have passed.
#include "iop/iop_counters.h"

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/cdvd.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"

IopCounter iopCounters[8];
u32 iopCounterCount = 7;
u32 iopCounterScheduleCycle;
u32 iopCounterNextDelta = 0xFFFFFFFF;

static const u32 counterInterrupts[8] = {0x10, 0x20, 0x40, 0x4000, 0x8000, 0x10000, 0x1, 0};

// Counter 6 rates (60 Hz, 50 Hz): the target period of 1 is half of them.
static const u32 displayRates[2] = {562061, 674183};
static const u32 blankRates[2] = {51542, 61824};

static inline u32 now() { return iopRegs.cycle; }

// steps x rate / 2 cycles, in 64 bits: counter 6's rates times a 16-bit
// span do not fit in 32. A period too long to count is "never".
static u32 period(u32 steps, u32 rate)
{
    u64 p = ((u64)steps * rate) >> 1;
    return p > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)p;
}

u32 iopCounterReadCount(u32 i)
{
    IopCounter &c = iopCounters[i & 7];
    return c.count + (u32)(((u64)(now() - c.sCycle) * 2) / c.rate);
}

void iopCounterSetDisplayPhase() { iopCounters[IOP_COUNTER_VSYNC].rate = displayRates[config.VideoMode != 0]; }
void iopCounterSetBlankPhase() { iopCounters[IOP_COUNTER_VSYNC].rate = blankRates[config.VideoMode != 0]; }

void iopCounterRestart16(u32 i)
{
    IopCounter &c = iopCounters[i];
    if (i == 2 && (c.mode & IOP_COUNTER_STOPPED)) {
        c.cycle = 0xFFFFFFFF;
        return;
    }
    c.sCycle = c.sCycleT = now();
    c.cycle = period(0xFFFF - (c.count & 0xFFFF), c.rate);
    c.cycleT = period(c.target - (iopCounterReadCount(i) & 0xFFFF), c.rate);
}

void iopCounterRestart32(u32 i)
{
    IopCounter &c = iopCounters[i];
    c.sCycle = c.sCycleT = now();
    c.cycle = period(0xFFFF - (c.count & 0xFFFF), c.rate);
    c.cycleT = period(c.target - iopCounterReadCount(i), c.rate);
}

// The count restarts from 0 now (also for a stopped counter, whose periods
// stay as they were).
static void zero(u32 i)
{
    IopCounter &c = iopCounters[i];
    c.count = 0;
    c.sCycle = now();
    c.mode &= ~IOP_COUNTER_TARGET_TAKEN;
}

void iopCounterReset16(u32 i)
{
    zero(i);
    iopCounterRestart16(i);
}

void iopCounterReset32(u32 i)
{
    zero(i);
    iopCounterRestart32(i);
}

// Folds the cycles counted so far into the count before a register write
// starts new periods, so that the count goes on from where it was.
static void latch(u32 i, u32 mask)
{
    IopCounter &c = iopCounters[i];
    c.count = iopCounterReadCount(i) & mask;
    c.sCycle = now();
}

// Cycles from now until a period that started at `start` ends (0 when it
// has).
static inline u32 remaining(u32 start, u32 length)
{
    u32 elapsed = now() - start;
    return elapsed >= length ? 0 : length - elapsed;
}

// The next update comes when the first period ends, counted from now: not
// a whole period later, which could delay an event by up to its length.
void iopCounterSchedule()
{
    u32 next = 0xFFFFFFFF;
    for (u32 i = 0; i < iopCounterCount; i++) {
        const IopCounter &c = iopCounters[i];
        u32 r = remaining(c.sCycle, c.cycle);
        if (r < next)
            next = r;
        // A target already taken cannot come again before a reset.
        if (!(c.mode & IOP_COUNTER_TARGET_TAKEN) && (r = remaining(c.sCycleT, c.cycleT)) < next)
            next = r;
    }
    iopCounterScheduleCycle = now();
    iopCounterNextDelta = next;
}

void iopCounterInit()
{
    for (u32 i = 0; i < 8; i++) {
        iopCounters[i] = IopCounter{};
        iopCounters[i].rate = 1;
        iopCounters[i].interrupt = counterInterrupts[i];
    }
    IopCounter &vsync = iopCounters[IOP_COUNTER_VSYNC];
    vsync.mode = 0x58;
    vsync.target = 1;
    iopCounterSetDisplayPhase();
    iopCounterCount = 7;
    if (spu2Plugin.SPU2async) {
        IopCounter &spu = iopCounters[IOP_COUNTER_SPU2];
        spu.mode = 8;
        spu.target = 1;
        spu.rate = 0xC000;
        iopCounterCount = 8;
    }
    for (u32 i = 0; i < 3; i++)
        iopCounterRestart16(i);
    for (u32 i = 3; i < 6; i++)
        iopCounterRestart32(i);
    for (u32 i = IOP_COUNTER_VSYNC; i < iopCounterCount; i++)
        iopCounterRestart16(i);
    iopCounterSchedule();
}

// Raises the counter's interrupt: every time with the repeat bit, else once
// until a mode write clears the one-shot bit.
static void raise(IopCounter &c, u32 onceBit)
{
    if (!(c.mode & IOP_COUNTER_IRQ_REPEAT)) {
        if (c.mode & onceBit)
            return;
        c.mode |= onceBit;
    }
    iopIntcRaise(c.interrupt);
    c.mode |= IOP_COUNTER_IRQ_RAISED;
}

typedef void (*CounterReset)(u32 i);

static void updateTarget(u32 i, CounterReset reset)
{
    IopCounter &c = iopCounters[i];
    if (now() - c.sCycleT < c.cycleT || (c.mode & IOP_COUNTER_TARGET_TAKEN))
        return;
    if (c.mode & IOP_COUNTER_RESET_TARGET)
        reset(i);
    else
        c.mode |= IOP_COUNTER_TARGET_TAKEN;
    c.mode |= IOP_COUNTER_TARGET_REACHED;
    if (c.mode & IOP_COUNTER_IRQ_TARGET)
        raise(c, IOP_COUNTER_TARGET_ONCE);
}

static void takeOverflow(u32 i, CounterReset reset)
{
    IopCounter &c = iopCounters[i];
    c.mode |= IOP_COUNTER_OVERFLOW_REACHED;
    if (c.mode & IOP_COUNTER_IRQ_OVERFLOW)
        raise(c, IOP_COUNTER_OVERFLOW_ONCE);
    reset(i);
}

static void updateVsync()
{
    IopCounter &c = iopCounters[IOP_COUNTER_VSYNC];
    if (now() - c.sCycleT < c.cycleT)
        return;
    if (c.mode & IOP_COUNTER_IN_BLANK) {
        c.mode &= ~IOP_COUNTER_IN_BLANK;
        iopCounterSetDisplayPhase();
        iopCounterRestart16(IOP_COUNTER_VSYNC);
        cdvdVsync();
        iopIntcRaise(0x800);
    } else {
        c.mode |= IOP_COUNTER_IN_BLANK;
        iopCounterSetBlankPhase();
        iopCounterRestart16(IOP_COUNTER_VSYNC);
        iopIntcRaise(0x1);
    }
}

void iopCounterUpdate()
{
    updateVsync();
    for (u32 i = 0; i < 3; i++) {
        updateTarget(i, iopCounterReset16);
        IopCounter &c = iopCounters[i];
        if (now() - c.sCycle >= c.cycle)
            takeOverflow(i, iopCounterReset16);
    }
    for (u32 i = 3; i < 6; i++) {
        updateTarget(i, iopCounterReset32);
        IopCounter &c = iopCounters[i];
        if (now() - c.sCycle < c.cycle)
            continue;
        if ((c.count & 0xFFFF0000) == 0xFFFF0000) {
            takeOverflow(i, iopCounterReset32);
            continue;
        }
        // A 32-bit count runs as 16-bit periods, each stepping its upper
        // half; the lower half starts again from 0.
        c.count = (c.count & 0xFFFF0000) + 0x10000;
        c.sCycle = now();
        c.cycle = period(0xFFFF, c.rate);
    }
    if (iopCounterCount == 8) {
        IopCounter &c = iopCounters[IOP_COUNTER_SPU2];
        if (now() - c.sCycleT >= c.cycleT) {
            if (spu2Plugin.SPU2async)
                spu2Plugin.SPU2async((now() - c.sCycleT) * 2);
            iopCounterReset16(IOP_COUNTER_SPU2);
        }
    }
    iopCounterSchedule();
}

static void writeCount(u32 i, u32 v, CounterReset restart)
{
    iopCounters[i].count = v;
    restart(i);
    iopCounterSchedule();
}

void iopCounterWriteCount16(u32 i, u32 v) { writeCount(i, v, iopCounterRestart16); }
void iopCounterWriteCount32(u32 i, u32 v) { writeCount(i, v, iopCounterRestart32); }

void iopCounterWriteTarget16(u32 i, u32 v)
{
    latch(i, 0xFFFF);
    iopCounters[i].target = v;
    iopCounterRestart16(i);
    iopCounterSchedule();
}

void iopCounterWriteTarget32(u32 i, u32 v)
{
    IopCounter &c = iopCounters[i];
    c.target = v;
    c.mode &= ~IOP_COUNTER_TARGET_TAKEN;
    c.sCycleT = now();
    c.cycleT = period(v - iopCounterReadCount(i), c.rate);
    iopCounterSchedule();
}

// Counters 0-2 keep their count across a mode write, 3-5 start from 0.
static void writeMode16(u32 i, u32 v, u32 rate)
{
    latch(i, 0xFFFF);
    iopCounters[i].mode = v;
    iopCounters[i].rate = rate;
    iopCounterRestart16(i);
    iopCounterSchedule();
}

static void writeMode32(u32 i, u32 v, u32 rate)
{
    iopCounters[i].mode = v;
    iopCounters[i].rate = rate;
    iopCounterReset32(i);
    iopCounterSchedule();
}

static const u32 prescales[4] = {1, 8, 16, 256};

void iopCounterWriteMode0(u32 v) { writeMode16(0, v, (v & 0x100) ? 3 : 1); }
void iopCounterWriteMode1(u32 v) { writeMode16(1, v, (v & 0x100) ? (config.VideoMode ? 2359 : 2342) : 1); }
void iopCounterWriteMode2(u32 v) { writeMode16(2, v, (v & 0x200) ? 8 : 1); }
void iopCounterWriteMode3(u32 v) { writeMode32(3, v, 1); }
void iopCounterWriteMode4(u32 v) { writeMode32(4, v, prescales[(v >> 13) & 3]); }
void iopCounterWriteMode5(u32 v) { writeMode32(5, v, prescales[(v >> 13) & 3]); }
