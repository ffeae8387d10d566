// Before the first machine reset the timers have never been set up; reading
// their registers (as the debugger's code dump may) must still work.
#include <gtest/gtest.h>

#include "core/counters.h"
#include "core/hw.h"

namespace {

TEST(CountersBeforeReset, TimerRegistersReadWithoutFault)
{
    ASSERT_EQ(eeHwInit(), 0);
    for (u32 address : {0x10000000u, 0x10000800u, 0x10001000u, 0x10001800u})
        EXPECT_EQ(eeHwRead32(address), 0u) << std::hex << address;
    eeHwShutdown();
}

} // namespace
