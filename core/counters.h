// The EE timers TIM0-TIM3 and the frame clock. Counting is lazy: each record
// remembers the EE cycle it started at and derives its count on reads; the
// branch test calls eeCounterUpdate once the nearest event may be due.
#ifndef VORNA_CORE_COUNTERS_H
#define VORNA_CORE_COUNTERS_H

#include "platform/types.h"

struct EeCounter {
    u32 count;          // the count at overflowStart (16 bits used)
    u32 mode;
    u32 target;
    u32 hold;           // stored only
    u32 rate;           // EE cycles per two ticks
    u32 intcBit;        // INTC_STAT bit this timer raises
    u32 overflowPeriod; // cycles from overflowStart to the overflow
    u32 overflowStart;
    u32 targetPeriod;   // cycles from targetStart to reaching target
    u32 targetStart;
};

// Mode bits.
enum : u32 {
    EE_COUNTER_CLOCK = 3u << 0,
    EE_COUNTER_CLEAR_ON_TARGET = 1u << 6,
    EE_COUNTER_ENABLE = 1u << 7,
    EE_COUNTER_IRQ_TARGET = 1u << 8,
    EE_COUNTER_IRQ_OVERFLOW = 1u << 9,
    EE_COUNTER_TARGET_FLAG = 1u << 10,
    EE_COUNTER_OVERFLOW_FLAG = 1u << 11,
    EE_COUNTER_IN_VBLANK = 1u << 16,
    EE_COUNTER_TARGET_REACHED = 1u << 22,
};

// Records 0-3 are TIM0-TIM3, record 4 the frame clock.
constexpr int EE_FRAME_CLOCK = 4;
extern EeCounter eeCounters[5];

extern u32 eeCounterScheduleCycle;
extern u32 eeCounterNextDelta;

void eeCounterInit();
void eeCounterUpdate();
u32 eeCounterReadCount(int i);
void eeCounterWriteCount(int i, u32 value);
void eeCounterWriteMode(int i, u32 value);
void eeCounterWriteTarget(int i, u32 value);
void eeCounterWriteHold(int i, u32 value);
void eeCounterSetDisplayPhase();
void eeCounterSetVblankPhase();

#endif
