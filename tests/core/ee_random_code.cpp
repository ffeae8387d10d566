// Random instruction words run through the interpreter: whatever a guest
// executes, the host neither crashes nor leaves its blocks (run this under
// the sanitizers to see the second).
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "support/ee_guest.h"

namespace {

u32 nextRandom(u32 &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

TEST(EeRandomCode, RunsWithoutHarmingTheHost)
{
    const u32 seeds[] = {1, 0x12345678, 0xDEADBEEF, 0x0BADF00D};
    for (u32 seed : seeds) {
        ASSERT_TRUE(eeGuestReset());
        u32 state = seed;
        // Code at 0x00100000 and at both exception vectors. The built-in
        // kernel's reserved opcode is left out: only the kernel plants it.
        auto fill = [&](u32 address, u32 words) {
            for (u32 i = 0; i < words; i++) {
                u32 w = nextRandom(state);
                if ((w >> 26) == 59) w = 0;
                std::memcpy(eeMemRam + ((address + 4 * i) & (EE_RAM_SIZE - 1)), &w, 4);
            }
        };
        fill(0x00100000, 0x4000);
        fill(0x00000180, 0x60);
        for (int r = 1; r < 32; r++) eeRegs.gpr[r].UD[0] = (u64)nextRandom(state) << 32 | nextRandom(state);
        eeRegs.pc = 0x00100000;
        for (int i = 0; i < 200000; i++) {
            eeCpu->step();
            // Code that leaves the filled areas comes back to them.
            u32 at = eeRegs.pc & 0x1FFFFFFF;
            bool inCode = (at >= 0x00100000 && at < 0x00110000) || (at >= 0x180 && at < 0x300);
            if (!inCode) eeRegs.pc = 0x00100000 + (nextRandom(state) & 0xFFFC);
        }
        SUCCEED() << "seed " << seed;
    }
}

} // namespace
