// The per-unit flag helpers, for callers outside the operation templates.
#include "vu/flags.h"

namespace {

// Replaces one lane's four MAC bits from a double result and hands that result back unchanged;
// status is folded from MAC in a separate step, so it follows only once that step runs.
template <class U, int LANE> double updateMac(double r)
{
    VuRegisters &regs = U::regs();
    const u32 shift = vuMacLaneShift(LANE);
    // For y the shift is 2, so 0x4444 is cleared and a result of -1.0 sets 0x40.
    regs.vi[VU_MAC] = (regs.vi[VU_MAC] & ~(0x1111u << shift)) | (vuMacBits(r) << shift);
    return r;
}

template <class U> void updateStatus()
{
    VuRegisters &regs = U::regs();
    // Passing MAC's own low half back leaves MAC as it is, so the call only folds its bits into
    // status.
    vuSetMacAndStatus(regs, regs.vi[VU_MAC] & 0xFFFF);
}

template <class U> void updateSticky() { vuStatusSticky(U::regs()); }

} // namespace

double vu0UpdateMacX(double r) { return updateMac<Vu0Micro, 0>(r); }
double vu0UpdateMacY(double r) { return updateMac<Vu0Micro, 1>(r); }
double vu0UpdateMacZ(double r) { return updateMac<Vu0Micro, 2>(r); }
double vu0UpdateMacW(double r) { return updateMac<Vu0Micro, 3>(r); }
void vu0UpdateStatus() { updateStatus<Vu0Micro>(); }
void vu0UpdateStatusSticky() { updateSticky<Vu0Micro>(); }
double vu1UpdateMacX(double r) { return updateMac<Vu1Micro, 0>(r); }
double vu1UpdateMacY(double r) { return updateMac<Vu1Micro, 1>(r); }
double vu1UpdateMacZ(double r) { return updateMac<Vu1Micro, 2>(r); }
double vu1UpdateMacW(double r) { return updateMac<Vu1Micro, 3>(r); }
void vu1UpdateStatus() { updateStatus<Vu1Micro>(); }
void vu1UpdateStatusSticky() { updateSticky<Vu1Micro>(); }
