// EE timers and the frame clock, counted lazily from eeRegs.cycle. All
// arithmetic is unsigned 32-bit and wraps.
#include "core/counters.h"

#include <cstring>

#include "core/gs.h"
#include "core/hw.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "frontend/gui.h"
#include "frontend/plugins.h"
#include "iop/rpc/pad.h"

// Timer rates start valid so that a count read before the first reset
// (the debugger's code dump) has something to divide by.
EeCounter eeCounters[5] = {{0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}};
// The next update falls due once eeRegs.cycle - eeCounterScheduleCycle reaches eeCounterNextDelta.
u32 eeCounterScheduleCycle;
u32 eeCounterNextDelta;

// Rates are cycles per two ticks, so a tick can last half a cycle more than a whole number: 18743
// stands for 9371.5 cycles a line.
static u32 timerRate(u32 mode)
{
    switch (mode & EE_COUNTER_CLOCK) {
    case 0: return 2;
    case 1: return 32;
    case 2: return 512;
    default: return config.VideoMode ? 18874 : 18743; // one horizontal line
    }
}

u32 eeCounterReadCount(int i)
{
    const EeCounter &c = eeCounters[i];
    // With rate 32, 160 elapsed cycles give 160 * 2 / 32 = 10 ticks on top of the stored count.
    return ((eeRegs.cycle - c.overflowStart) * 2 / c.rate + c.count) & 0xFFFF;
}

static void eeCounterSetTargetEvent(int i)
{
    EeCounter &c = eeCounters[i];
    c.targetStart = eeRegs.cycle;
    // A target already passed wraps to a far-off period: at rate 2, target 0x10 and count 0x20
    // give 0x7FFFFFF0 cycles, so the overflow comes first.
    c.targetPeriod = (c.target - eeCounterReadCount(i)) * c.rate >> 1;
}

static void eeCounterRestart(int i)
{
    EeCounter &c = eeCounters[i];
    c.overflowStart = eeRegs.cycle;
    c.overflowPeriod = (0xFFFF - (c.count & 0xFFFF)) * c.rate >> 1;
    // Must follow the new overflowStart, because the target distance is taken from the count read
    // relative to it.
    eeCounterSetTargetEvent(i);
}

static void eeCounterClear(int i)
{
    eeCounters[i].count = 0;
    eeCounters[i].mode &= ~EE_COUNTER_TARGET_REACHED;
    eeCounterRestart(i);
}

// The periods count from each record's own start; the delta from now.
static void eeCounterSchedule()
{
    u32 next = 0xFFFFFFFF;
    for (const EeCounter &c : eeCounters) {
        if (!(c.mode & EE_COUNTER_ENABLE)) continue;
        if (c.overflowPeriod < next) next = c.overflowPeriod;
        if (c.targetPeriod < next) next = c.targetPeriod;
    }
    eeCounterScheduleCycle = eeRegs.cycle;
    eeCounterNextDelta = next;
}

void eeCounterWriteCount(int i, u32 value)
{
    eeCounters[i].count = value;
    eeCounterRestart(i);
    eeCounterSchedule();
}

void eeCounterWriteMode(int i, u32 value)
{
    // The flags (bits 10, 11 and 22) are cleared by any mode write.
    eeCounters[i].mode = value & 0x3FF;
    // Set before the restart, which computes both periods from the rate.
    eeCounters[i].rate = timerRate(value);
    eeCounterRestart(i);
    eeCounterSchedule();
}

void eeCounterWriteTarget(int i, u32 value)
{
    eeCounters[i].target = value;
    // Only the target event is redone; overflowStart stays, so the running count is undisturbed.
    eeCounterSetTargetEvent(i);
    eeCounterSchedule();
}

void eeCounterWriteHold(int i, u32 value)
{
    eeCounters[i].hold = value;
    eeCounterRestart(i);
    eeCounterSchedule();
}

// With count 0 and target 1 a phase lasts half the rate, here 2697019 or 2249085 cycles. The new
// rate takes effect at the next eeCounterRestart.
void eeCounterSetDisplayPhase() { eeCounters[EE_FRAME_CLOCK].rate = config.VideoMode ? 5394038 : 4498170; }

void eeCounterSetVblankPhase() { eeCounters[EE_FRAME_CLOCK].rate = config.VideoMode ? 494649 : 412495; }

void eeCounterInit()
{
    // This zeroes the rates too, and reading a count divides by them, so each record needs its
    // rate before the restart loop.
    memset(eeCounters, 0, sizeof(eeCounters));
    for (int i = 0; i < 4; i++) {
        eeCounters[i].rate = 2;
        eeCounters[i].intcBit = INTC_TIM0 << i;
    }
    EeCounter &frame = eeCounters[EE_FRAME_CLOCK];
    // Enabled, with the clear-on-target and target interrupt bits; eeCounterUpdate handles this
    // record apart from the timers.
    frame.mode = 0x1C0;
    frame.target = 1;
    frame.intcBit = 12;
    eeCounterSetDisplayPhase();
    for (int i = 0; i < 5; i++) eeCounterRestart(i);
    eeCounterSchedule();
}

static void endOfVblank()
{
    // Called without a null check, so a GSvsync must be installed before the first blank ends.
    gsPlugin.GSvsync();
    guiPollPadKeys();
    if (config.HleBios) {
        rpcPadUpdate(1);
        rpcPadUpdate(2);
    }
    eeHwReg32(EE_HW_INTC_STAT) |= INTC_VBLANK_E;
    gsCsrVsyncPending = 1;
}

void eeCounterUpdate()
{
    u32 cycle = eeRegs.cycle;
    for (int i = 0; i < 4; i++) {
        EeCounter &c = eeCounters[i];
        if (!(c.mode & EE_COUNTER_ENABLE)) continue;
        // The unsigned difference survives a wrap of the cycle counter: from 0xFFFFFFF0 to 0x10 is
        // 0x20 cycles. The reached bit keeps a free-running timer from firing again before its
        // count is cleared.
        if (cycle - c.targetStart >= c.targetPeriod && !(c.mode & EE_COUNTER_TARGET_REACHED)) {
            // Clearing restarts the timer at the current cycle, so the overflow test below sees no
            // elapsed time.
            if (c.mode & EE_COUNTER_CLEAR_ON_TARGET) eeCounterClear(i);
            else c.mode |= EE_COUNTER_TARGET_REACHED;
            if (c.mode & EE_COUNTER_IRQ_TARGET) {
                c.mode |= EE_COUNTER_TARGET_FLAG;
                eeHwReg32(EE_HW_INTC_STAT) |= c.intcBit;
            }
        }
        if (cycle - c.overflowStart >= c.overflowPeriod) {
            if (c.mode & EE_COUNTER_IRQ_OVERFLOW) {
                c.mode |= EE_COUNTER_OVERFLOW_FLAG;
                eeHwReg32(EE_HW_INTC_STAT) |= c.intcBit;
            }
            eeCounterClear(i);
        }
    }
    EeCounter &frame = eeCounters[EE_FRAME_CLOCK];
    if (cycle - frame.targetStart >= frame.targetPeriod) {
        if (frame.mode & EE_COUNTER_IN_VBLANK) {
            frame.mode &= ~EE_COUNTER_IN_VBLANK;
            eeCounterSetDisplayPhase();
            endOfVblank();
        } else {
            frame.mode |= EE_COUNTER_IN_VBLANK;
            eeCounterSetVblankPhase();
            eeHwReg32(EE_HW_INTC_STAT) |= INTC_VBLANK_S;
        }
        // Comes after the phase change, so that the new period uses the new rate.
        eeCounterRestart(EE_FRAME_CLOCK);
    }
    eeCounterSchedule();
}
