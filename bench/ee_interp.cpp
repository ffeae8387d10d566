// Runs the guest compute kernel ee_bench_crc (a sieve and a CRC-32, integer
// loops with loads, stores and branches) in the EE interpreter and prints
// guest instructions per host second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/r5900/r5900.h"
#include "support/ee_guest.h"
#include "support/paths.h"

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    if (rounds < 1) rounds = 1;
    if (!eeGuestReset()) {
        std::fprintf(stderr, "machine init failed\n");
        return 1;
    }
    double seconds = 0;
    u64 instructions = 0;
    for (int r = 0; r < rounds; r++) {
        EeGuestProgram program;
        std::string error;
        if (!eeGuestReset() || !eeGuestLoad(guestProgram("ee", "ee_bench_crc"), &program, &error)) {
            std::fprintf(stderr, "cannot load the kernel: %s\n", error.c_str());
            return 1;
        }
        u32 start = eeRegs.cycle;
        auto t0 = std::chrono::steady_clock::now();
        bool done = eeGuestRun(program, 0xF0000000u);
        auto t1 = std::chrono::steady_clock::now();
        if (!done) {
            std::fprintf(stderr, "the kernel did not reach its end\n");
            return 1;
        }
        instructions += eeRegs.cycle - start;
        seconds += std::chrono::duration<double>(t1 - t0).count();
    }
    std::printf("%llu guest instructions in %.3f s: %.1f million guest instructions per host second\n",
                (unsigned long long)instructions, seconds, instructions / seconds / 1e6);
    return 0;
}
