// EE interpreter speed on float and MMI code: runs the guest kernel
// r5900_bench_fpu or r5900_bench_mmi through executeBlock and prints the
// guest instructions executed and their rate over the run alone.
//   bench_ee_fpu_mmi fpu|mmi [rounds]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/plugins.h"
#include "support/ee_guest.h"
#include "support/paths.h"

// No plugins are loaded here; the counters' vertical blank still calls the GS.
static void noVsync() {}

int main(int argc, char **argv)
{
    const char *which = argc > 1 ? argv[1] : "fpu";
    const char *name = !strcmp(which, "mmi") ? "r5900_bench_mmi" : !strcmp(which, "fpu") ? "r5900_bench_fpu" : nullptr;
    if (!name) {
        fprintf(stderr, "usage: %s fpu|mmi [rounds]\n", argv[0]);
        return 2;
    }
    const u32 rounds = argc > 2 ? (u32)strtoul(argv[2], nullptr, 0) : 100;

    EeGuestProgram program;
    std::string error;
    if (!eeGuestReset() || !eeGuestLoad(guestProgram("ee", name), &program, &error)) {
        fprintf(stderr, "cannot load %s: %s\n", name, error.c_str());
        return 1;
    }
    eeMemWrite32(eeGuestSymbol(program, "bench_rounds"), rounds);
    if (!gsPlugin.GSvsync)
        gsPlugin.GSvsync = noVsync;

    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const u32 start = eeRegs.cycle;
    if (!eeGuestRun(program, 0xF0000000u)) {
        fprintf(stderr, "kernel did not finish\n");
        return 1;
    }
    const u32 executed = eeRegs.cycle - start;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const double seconds = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9;
    printf("%s: rounds %u, guest instructions %u, result %08x, %.1f M instructions/s in the run\n", which, rounds,
           executed, eeMemRead32(eeGuestSymbol(program, "bench_result")), executed / seconds / 1e6);
    return 0;
}
