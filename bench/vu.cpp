// Vector unit speed.
//   bench_vu micro [rounds]: two VU1 micro programs, a vector multiply-add
//     loop and an integer loop, run through the branch test's slices; prints
//     instruction pairs per host second.
//   bench_vu cop2 [rounds]: the guest kernel vu_bench_cop2 (COP2 macro mode)
//     through executeBlock; prints EE instructions per host second.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/plugins.h"
#include "guest/lib/vu_micro.h"
#include "support/ee_guest.h"
#include "support/paths.h"
#include "vu/vu.h"

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void put(u32 pair, u32 upper, u32 lower)
{
    memcpy(vu1State.micro + pair * 8, &lower, 4);
    memcpy(vu1State.micro + pair * 8 + 4, &upper, 4);
}

const u32 LOOPS = 0x7FFF;

// Three pairs an iteration: two MADDs and a MUL beside the counter, the
// branch and its delay slot.
u32 multiplyAddProgram()
{
    memset(vu1State.micro, 0, VU1_MEM_SIZE);
    put(0, VU_NOP, VU_IADDIU(1, 0, LOOPS));
    put(1, VU_MADD(VU_XYZW, 3, 1, 2), VU_IADDI(1, 1, -1));
    put(2, VU_MADD(VU_XYZW, 4, 3, 2), VU_IBNE(1, 0, -2));
    put(3, VU_MUL(VU_XYZW, 5, 4, 1), 0);
    put(4, VU_NOP | VU_EBIT, 0);
    put(5, 0, 0);
    return 1 + 3 * LOOPS + 2;
}

// Five pairs an iteration of integer work.
u32 integerProgram()
{
    memset(vu1State.micro, 0, VU1_MEM_SIZE);
    put(0, VU_NOP, VU_IADDIU(1, 0, LOOPS));
    put(1, VU_NOP, VU_IADD(2, 2, 1));
    put(2, VU_NOP, VU_IAND(3, 2, 1));
    put(3, VU_NOP, VU_ISUBIU(1, 1, 1));
    put(4, VU_NOP, VU_IBGTZ(1, -4));
    put(5, VU_NOP, VU_IOR(4, 3, 2));
    put(6, VU_NOP | VU_EBIT, 0);
    put(7, 0, 0);
    return 1 + 5 * LOOPS + 2;
}

double runMicro(u32 (*load)(), u32 rounds, u64 *pairs)
{
    vu1Reset();
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f}, one[4] = {1, 1, 1, 1};
    memcpy(vu1State.regs.vf[1], half, 16);
    memcpy(vu1State.regs.vf[2], half, 16);
    memcpy(vu1State.regs.acc, one, 16);
    const u32 each = load();
    const double t0 = now();
    for (u32 i = 0; i < rounds; i++) {
        vu1StartMicro(0);
        while (!(vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED)) vu1RunSlice();
    }
    const double seconds = now() - t0;
    *pairs = (u64)each * rounds;
    return seconds;
}

void noVsync() {}

int benchCop2(u32 rounds)
{
    EeGuestProgram program;
    std::string error;
    if (!eeGuestReset() || !eeGuestLoad(guestProgram("ee", "vu_bench_cop2"), &program, &error)) {
        fprintf(stderr, "cannot load vu_bench_cop2: %s\n", error.c_str());
        return 1;
    }
    eeMemWrite32(eeGuestSymbol(program, "bench_rounds"), rounds);
    if (!gsPlugin.GSvsync) gsPlugin.GSvsync = noVsync;
    const double t0 = now();
    const u32 start = eeRegs.cycle;
    if (!eeGuestRun(program, 0xF0000000u)) {
        fprintf(stderr, "kernel did not finish\n");
        return 1;
    }
    const u32 executed = eeRegs.cycle - start;
    const double seconds = now() - t0;
    printf("cop2: rounds %u, guest instructions %u, result %08x, %.1f M instructions/s in the run\n", rounds, executed,
           eeMemRead32(eeGuestSymbol(program, "bench_result")), executed / seconds / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const char *which = argc > 1 ? argv[1] : "micro";
    if (!strcmp(which, "cop2")) return benchCop2(argc > 2 ? (u32)strtoul(argv[2], nullptr, 0) : 20000);
    if (strcmp(which, "micro")) {
        fprintf(stderr, "usage: %s micro|cop2 [rounds]\n", argv[0]);
        return 2;
    }
    const u32 rounds = argc > 2 ? (u32)strtoul(argv[2], nullptr, 0) : 400;
    u64 madd, integer;
    const double tMadd = runMicro(multiplyAddProgram, rounds, &madd);
    const double tInt = runMicro(integerProgram, rounds, &integer);
    printf("micro: rounds %u, multiply-add %llu pairs, %.1f M pairs/s; integer %llu pairs, %.1f M pairs/s\n", rounds,
           (unsigned long long)madd, madd / tMadd / 1e6, (unsigned long long)integer, integer / tInt / 1e6);
    return 0;
}
