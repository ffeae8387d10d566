// Random COP0, COP1 and MMI words on random register contents: every
// handler must cope with any operand (shift counts past the lane width,
// SA of 128 and more, INT_MIN / -1, NaNs and infinities) without a host
// fault or undefined behaviour, and r0 stays zero. Run under the sanitizers
// this is where such faults show.
#include <gtest/gtest.h>

#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "support/ee_guest.h"

namespace {

struct Rng {
    u32 state = 0x2545F491;
    u32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Values that sit on the edges of the lane and float ranges.
const u32 edges[] = {0, 1, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x8000, 0x7FFF, 0xFFFF8000, 0x7F800000,
                     0xFF800000, 0x7FC00000, 0x00800000, 0x4F000000, 0xCF000000, 0x80, 0x7F};

TEST(R5900Random, AnyOperandIsHandled)
{
    ASSERT_TRUE(eeGuestReset());
    Rng rng;
    for (int n = 0; n < 200000; n++) {
        if (n % 64 == 0) {
            for (int r = 1; r < 32; r++)
                for (int w = 0; w < 4; w++)
                    eeRegs.gpr[r].UL[w] = rng.next() & 1 ? edges[rng.next() % 16] : rng.next();
            for (int w = 0; w < 4; w++) {
                eeRegs.hi.UL[w] = rng.next() & 1 ? edges[rng.next() % 16] : rng.next();
                eeRegs.lo.UL[w] = rng.next() & 1 ? edges[rng.next() % 16] : rng.next();
            }
            for (int f = 0; f < 32; f++)
                eeFpuRegs.fpr[f].ul = rng.next() & 1 ? edges[rng.next() % 16] : rng.next();
            eeFpuRegs.acc.ul = edges[rng.next() % 16];
            eeRegs.sa = rng.next() % 3 ? rng.next() % 128 : rng.next();
        }
        // MMI, COP1 or COP0, with the branch forms left to their own tests.
        static const u32 majors[] = {28, 17, 16};
        u32 code = (majors[n % 3] << 26) | (rng.next() & 0x03FFFFFF);
        if ((code >> 26) != 28 && ((code >> 21) & 0x1F) == 8)
            code ^= 1u << 21;
        eeRegs.pc = 0x00100000;
        eeRegs.code = code;
        eeIntTables.main[code >> 26]();
        ASSERT_EQ(0u, eeRegs.gpr[0].UD[0] | eeRegs.gpr[0].UD[1]) << std::hex << code;
    }
}

} // namespace
