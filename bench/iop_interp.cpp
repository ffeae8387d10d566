// IOP speed: runs the IOP compute kernel through executeBlock under the
// interpreter or the recompiler and prints the number of guest
// instructions executed; divide by the process time to get instructions
// per second.
//   bench_iop_interp [rounds] [interp|rec]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

int main(int argc, char **argv)
{
    u32 rounds = argc > 1 ? (u32)strtoul(argv[1], nullptr, 0) : 1000;
    const char *backEnd = argc > 2 ? argv[2] : "interp";
    bool rec = !strcmp(backEnd, "rec");
    if (!rec && strcmp(backEnd, "interp")) {
        fprintf(stderr, "usage: %s [rounds] [interp|rec]\n", argv[0]);
        return 2;
    }
    iopGuestReset();
    if (rec) {
        if (iopCpuRecompiler.init() != 0)
            return 1;
        config.Cpu = 0;
        iopCpu = &iopCpuRecompiler;
    }
    IopGuestProgram program;
    if (!iopGuestLoad("iop_bench_kernel", &program)) {
        fprintf(stderr, "%s\n", program.error.c_str());
        return 1;
    }
    u32 roundsAt = program.symbols.at("bench_rounds");
    iopMemWrite32(roundsAt, rounds);
    u32 start = iopRegs.cycle;
    if (!iopGuestRun(program, 0xF0000000u)) {
        fprintf(stderr, "kernel did not finish\n");
        return 1;
    }
    u32 executed = iopRegs.cycle - start;
    printf("%s: rounds %u, guest instructions %u, result %08x\n", backEnd, rounds, executed,
           iopGuestWord(program.symbols.at("bench_result")));
    return 0;
}
