// IOP root counters: six guest counters, the vertical-blank timer and the
// sound plugin's tick, updated lazily from the IOP cycle counter.
#ifndef VORNA_IOP_IOP_COUNTERS_H
#define VORNA_IOP_IOP_COUNTERS_H

#include "platform/types.h"

struct IopCounter {
    u32 count;     // value at sCycle
    u32 mode;      // guest mode bits plus the internal ones below
    u32 target;
    u32 rate;      // IOP cycles x 2 per count step
    u32 interrupt; // I_STAT bits
    u32 sCycle;    // start of the overflow period
    u32 cycle;     // its length in IOP cycles
    u32 sCycleT;   // start of the target period
    u32 cycleT;    // its length
};

enum : u32 {
    IOP_COUNTER_VSYNC = 6,   // vertical-blank timer, no registers
    IOP_COUNTER_SPU2 = 7,    // SPU2async tick, present when exported
    IOP_COUNTER_STOPPED = 1u << 0,      // counter 2 only
    IOP_COUNTER_RESET_TARGET = 1u << 3,
    IOP_COUNTER_IRQ_TARGET = 1u << 4,
    IOP_COUNTER_IRQ_OVERFLOW = 1u << 5,
    IOP_COUNTER_IRQ_REPEAT = 1u << 6,
    IOP_COUNTER_IRQ_RAISED = 1u << 10,
    IOP_COUNTER_TARGET_REACHED = 1u << 11,
    IOP_COUNTER_OVERFLOW_REACHED = 1u << 12,
    IOP_COUNTER_IN_BLANK = 1u << 16,    // counter 6
    IOP_COUNTER_TARGET_ONCE = 1u << 20, // one-shot interrupts already raised
    IOP_COUNTER_OVERFLOW_ONCE = 1u << 21,
    IOP_COUNTER_TARGET_TAKEN = 1u << 27,
};

extern IopCounter iopCounters[8];
extern u32 iopCounterCount;          // 7, or 8 with SPU2async
extern u32 iopCounterScheduleCycle;  // the next update is due when
extern u32 iopCounterNextDelta;      // cycle - scheduleCycle >= nextDelta

void iopCounterInit();
void iopCounterUpdate();
void iopCounterSchedule();
u32 iopCounterReadCount(u32 i);
void iopCounterWriteCount16(u32 i, u32 v);
void iopCounterWriteCount32(u32 i, u32 v);
void iopCounterWriteMode0(u32 v);
void iopCounterWriteMode1(u32 v);
void iopCounterWriteMode2(u32 v);
void iopCounterWriteMode3(u32 v);
void iopCounterWriteMode4(u32 v);
void iopCounterWriteMode5(u32 v);
void iopCounterWriteTarget16(u32 i, u32 v);
void iopCounterWriteTarget32(u32 i, u32 v);

// Counter 6's rate for the display and the blank phase of a frame.
void iopCounterSetDisplayPhase();
void iopCounterSetBlankPhase();
// New periods from now (restart keeps the count, reset zeroes it).
void iopCounterRestart16(u32 i);
void iopCounterRestart32(u32 i);
void iopCounterReset16(u32 i);
void iopCounterReset32(u32 i);

#endif
