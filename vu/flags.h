// MAC and status flag rules shared by every flag-setting operation.
#ifndef VORNA_VU_FLAGS_H
#define VORNA_VU_FLAGS_H

#include "vu/unit.h"

// One lane's four MAC bits (Z, S, U, O at 0, 4, 8, 12) for a double result,
// before the lane's shift (x 3, y 2, z 1, w 0). A NaN sets none of them.
static inline u32 vuMacBits(double r)
{
    u32 m = 0;
    if (r == 0) m |= 0x1;
    if (r < 0) m |= 0x10;
    if (r < -2147483648.0) m |= 0x100;
    if (r > 2147483648.0) m |= 0x1000;
    return m;
}
static inline u32 vuMacLaneShift(int lane) { return 3 - lane; }

// Stores the low 16 bits of MAC, then folds them into status: each group
// with a bit set raises its flag and the flag's sticky copy. Nothing is
// cleared here.
static inline void vuSetMacAndStatus(VuRegisters &r, u32 mac)
{
    r.vi[VU_MAC] = (r.vi[VU_MAC] & 0xFFFF0000u) | mac;
    u32 f = 0;
    if (mac & 0x000F) f |= VU_STATUS_Z;
    if (mac & 0x00F0) f |= VU_STATUS_S;
    if (mac & 0x0F00) f |= VU_STATUS_U;
    if (mac & 0xF000) f |= VU_STATUS_O;
    r.vi[VU_STATUS] |= f | (f << 6);
}

// After DIV, SQRT and RSQRT: IS and DS follow I and D.
static inline void vuStatusSticky(VuRegisters &r)
{
    r.vi[VU_STATUS] |= (r.vi[VU_STATUS] & (VU_STATUS_I | VU_STATUS_D)) << 6;
}

#endif
