// The IOP recompiler against the interpreter on code made from arbitrary
// bytes: each input word picks one instruction that stays inside the code
// region and the data window; both back ends run it from the same state
// and must end in the same state. The first difference aborts with what
// differed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "platform/output.h"
#include "tests/fuzz/rec_fuzz.h"
#include "recompiler/iop/iop_rec.h"
#include "tests/recompiler/iop/rec_harness.h"

namespace {

void dropText(const char *, size_t, void *) {}

void seedRun(int cpu, u32 seed, const std::vector<u32> &code)
{
    config.Cpu = cpu;
    iopCpu = cpu ? &iopCpuInterpreter : &iopCpuRecompiler;
    iopRegs.cycle = 1000;
    u32 state = seed;
    ioprec::seedMachine(state, code);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    platformSetMessageBoxHook(dropText, nullptr);
    platformSetConsoleHook(dropText, nullptr);
    config.Cpu = 1;
    config.HleBios = 0;
    if (iopCpuInit() != 0 || iopCpuRecompiler.init() != 0) return 1;
    iopCpuReset();
    iopRecReset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<u32> code;
    u32 seed = recfuzz::makeProgram(data, size, ioprec::CODE_BASE, ioprec::generate, code);
    if (seed == 0) return 0;

    seedRun(0, seed, code);
    for (int i = 0; i < 40; i++) iopCpu->executeBlock();
    static ioprec::MachineState rec, interp;
    ioprec::captureInto(rec);
    u32 ran = iopRegs.cycle - 1000;
    seedRun(1, seed, code);
    while (iopRegs.cycle - 1000 < ran) ioprec::interpretStep();
    ioprec::captureInto(interp);
    recfuzz::abortOnDifference(ioprec::difference(interp, rec), code);
    return 0;
}
