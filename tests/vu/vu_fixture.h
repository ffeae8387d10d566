// Micro programs placed straight into a unit's micro memory, for the host
// tests of the vector units.
#ifndef VORNA_TESTS_VU_FIXTURE_H
#define VORNA_TESTS_VU_FIXTURE_H

#include <cstring>

#include "guest/lib/vu_micro.h"
#include "vu/vu.h"

// One unit and its entry points, so a test can run for both.
struct VuUnit {
    const char *name;
    VuState *state;
    u32 memSize;
    void (*reset)();
    void (*startMicro)(u32);
    void (*execPair)();
    void (*runSlice)();
    void (*runToStop)();
};

static const VuUnit vuUnits[] = {
    {"VU0", &vu0State, VU0_MEM_SIZE, vu0Reset, vu0StartMicro, vu0ExecPair, vu0RunSlice, vu0RunToStop},
    {"VU1", &vu1State, VU1_MEM_SIZE, vu1Reset, vu1StartMicro, vu1ExecPair, vu1RunSlice, vu1RunToStop},
};

static inline void vuPutPair(VuState &s, u32 at, u32 upper, u32 lower)
{
    memcpy(s.micro + at, &lower, 4);
    memcpy(s.micro + at + 4, &upper, 4);
}

static inline u32 vuFloatBits(float f)
{
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}
static inline float vuFloatOf(u32 u)
{
    float f;
    memcpy(&f, &u, 4);
    return f;
}
static inline u32 vuLaneBits(const VuRegisters &r, u32 vf, int lane) { return vuFloatBits(r.vf[vf][lane]); }

static inline bool vuIsStopped(const VuState &s) { return s.regs.vi[VU_VPU_STAT] & VU_STOPPED; }

#endif
