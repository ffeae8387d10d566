// The EE interpreter benchmarks' guest kernels under either back end: the
// integer kernel ee_bench_crc (loaded and run `rounds` times), or
// r5900_bench_fpu / r5900_bench_mmi with their round count; prints the guest
// instructions and their rate over the runs alone.
//   bench_ee_rec interp|rec crc|fpu|mmi [rounds]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/plugins.h"
#include "support/ee_guest.h"
#include "support/paths.h"

// Times one guest kernel on the back end chosen by the first argument. Each pass resets the guest,
// loads the kernel, sets its round count if it has one, and takes the cycle counter and host clock
// around eeGuestRun alone. Loading therefore stays out of the rate, and the totals add up over the
// passes.
static void noVsync() {}

int main(int argc, char **argv)
{
    const char *cpu = argc > 1 ? argv[1] : "";
    const char *which = argc > 2 ? argv[2] : "";
    const char *name = !strcmp(which, "crc")   ? "ee_bench_crc"
                       : !strcmp(which, "fpu") ? "r5900_bench_fpu"
                       : !strcmp(which, "mmi") ? "r5900_bench_mmi"
                                               : nullptr;
    bool rec = !strcmp(cpu, "rec");
    if (!name || (!rec && strcmp(cpu, "interp"))) {
        fprintf(stderr, "usage: %s interp|rec crc|fpu|mmi [rounds]\n", argv[0]);
        return 2;
    }
    if (!eeGuestUseCpu(rec ? 0 : 1)) {
        fprintf(stderr, "the recompiler cannot start\n");
        return 1;
    }
    const u32 rounds = argc > 3 ? (u32)strtoul(argv[3], nullptr, 0) : 0;
    const bool reload = !strcmp(which, "crc");
    double seconds = 0;
    u64 executed = 0;
    // For crc the rounds are passes here, each on a fresh load; fpu and mmi take one pass and loop
    // inside the guest. "crc 5" makes five passes, "fpu 5" one pass with bench_rounds set to 5.
    for (u32 round = 0; round < (reload && rounds ? rounds : 1); round++) {
        EeGuestProgram program;
        std::string error;
        if (!eeGuestReset() || !eeGuestLoad(guestProgram("ee", name), &program, &error)) {
            fprintf(stderr, "cannot load %s: %s\n", name, error.c_str());
            return 1;
        }
        if (u32 at = eeGuestSymbol(program, "bench_rounds")) eeMemWrite32(at, rounds ? rounds : 100);
        // endOfVblank calls GSvsync without a null check, so the slot must be filled before the
        // run.
        if (!gsPlugin.GSvsync) gsPlugin.GSvsync = noVsync;
        timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        const u32 start = eeRegs.cycle;
        if (!eeGuestRun(program, 0xF0000000u)) {
            fprintf(stderr, "kernel did not finish\n");
            return 1;
        }
        clock_gettime(CLOCK_MONOTONIC, &t1);
        // The unsigned 32-bit difference stays right across one wrap of the cycle counter.
        executed += eeRegs.cycle - start;
        seconds += (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9;
    }
    printf("%s %s: guest instructions %llu, %.1f M instructions/s in the runs\n", cpu, which,
           (unsigned long long)executed, executed / seconds / 1e6);
    return 0;
}
