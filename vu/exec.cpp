// The two units' state, reset, start and the loops that run their micro
// programs: the branch test's slice and the run to stop.
#include "vu/exec.h"

#include "frontend/console.h"

VuState vu0State;
VuState vu1State;

namespace {

template <class U> void reset()
{
    VuState &s = U::state();
    memset(&s, 0, sizeof s);
    s.regs.vf[0][3] = 1.0f;
    s.regs.microLimit = (U::memMask + 1) - 4;
}

template <class U> void startMicro(u32 tpc)
{
    VuRegisters &r = U::regs();
    r.vi[VU_VPU_STAT] &= ~VU_STOPPED;
    if (tpc != 0xFFFFFFFFu) r.vi[VU_TPC] = tpc;
}

// Up to 16 pairs; the pair after a stopping one still runs.
template <class U> void runSlice()
{
    VuRegisters &r = U::regs();
    if (r.vi[VU_VPU_STAT] & VU_STOPPED) return;
    for (int i = 0; i < 16; i++) {
        vuExecPair<U>();
        if (r.vi[VU_VPU_STAT] & VU_STOPPED) {
            vuExecPair<U>();
            return;
        }
    }
}

// A program that never stops would hold the machine here for ever: after
// the bound the unit is marked stopped where it is and the caller goes on.
template <class U> void runToStop()
{
    VuRegisters &r = U::regs();
    for (u32 slices = 0; !(r.vi[VU_VPU_STAT] & VU_STOPPED); slices++) {
        if (slices == VU_RUN_TO_STOP_PAIRS / 16) {
            conPrintf("VU%u micro program still running after %u pairs, stopped at TPC 0x%x\n", (unsigned)U::index,
                      (unsigned)VU_RUN_TO_STOP_PAIRS, (unsigned)r.vi[VU_TPC]);
            r.vi[VU_VPU_STAT] |= VU_STOPPED;
            return;
        }
        runSlice<U>();
    }
}

// Counted in slices of 16 pairs, as the run to stop counts.
template <class U> bool runToStopWithin(u32 *pairs)
{
    VuRegisters &r = U::regs();
    while (!(r.vi[VU_VPU_STAT] & VU_STOPPED) && *pairs >= 16) {
        runSlice<U>();
        *pairs -= 16;
    }
    return r.vi[VU_VPU_STAT] & VU_STOPPED;
}

} // namespace

void vu0Reset() { reset<Vu0Micro>(); }
void vu1Reset() { reset<Vu1Micro>(); }
void vu0StartMicro(u32 tpc) { startMicro<Vu0Micro>(tpc); }
void vu1StartMicro(u32 tpc) { startMicro<Vu1Micro>(tpc); }
void vu0ExecPair() { vuExecPair<Vu0Micro>(); }
void vu1ExecPair() { vuExecPair<Vu1Micro>(); }
void vu0RunSlice() { runSlice<Vu0Micro>(); }
void vu1RunSlice() { runSlice<Vu1Micro>(); }
void vu0RunToStop() { runToStop<Vu0Micro>(); }
void vu1RunToStop() { runToStop<Vu1Micro>(); }
bool vu0RunToStopWithin(u32 *pairs) { return runToStopWithin<Vu0Micro>(pairs); }
bool vu1RunToStopWithin(u32 *pairs) { return runToStopWithin<Vu1Micro>(pairs); }
