// IOP root counters (the hardware registers reach them by these names).
#ifndef VORNA_IOP_IOP_COUNTERS_H
#define VORNA_IOP_IOP_COUNTERS_H

#include "platform/types.h"

struct IopCounter {
    u32 count;
    u32 mode;
    u32 target;
    u32 rate;
    u32 interrupt;
    u32 sCycle;
    u32 cycle;
    u32 sCycleT;
    u32 cycleT;
};

extern IopCounter iopCounters[8];
extern u32 iopCounterCount;
extern u32 iopCounterScheduleCycle;
extern u32 iopCounterNextDelta;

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

#endif
