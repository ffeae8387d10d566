// The IOP recompiler against the interpreter on code made from arbitrary
// bytes: each input word picks one instruction that stays inside the code
// region and the data window; both back ends run it from the same state
// and must end in the same state. The first difference aborts with what
// differed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "platform/output.h"
#include "recompiler/iop_rec.h"
#include "tests/recompiler/iop_rec_harness.h"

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
    u32 words = (u32)(size / 4);
    if (words == 0) return 0;
    if (words > 128) words = 128;
    std::vector<u32> code;
    u32 seed = 0x9E3779B9u;
    for (u32 i = 0; i < words; i++) {
        u32 w;
        std::memcpy(&w, data + 4 * i, 4);
        seed = seed * 31 + w;
        u32 state = w | 1;
        code.push_back(ioprec::generate(state, i, words, i + 1 < words));
    }
    code.push_back(2u << 26 | (ioprec::CODE_BASE >> 2));
    code.push_back(0);
    seed |= 1;

    seedRun(0, seed, code);
    for (int i = 0; i < 40; i++) iopCpu->executeBlock();
    static ioprec::MachineState rec, interp;
    ioprec::captureInto(rec);
    u32 ran = iopRegs.cycle - 1000;
    seedRun(1, seed, code);
    while (iopRegs.cycle - 1000 < ran) ioprec::interpretStep();
    ioprec::captureInto(interp);
    std::string diff = ioprec::difference(interp, rec);
    if (!diff.empty()) {
        std::fprintf(stderr, "interpreter vs recompiler: %s\ncode:", diff.c_str());
        for (u32 w : code) std::fprintf(stderr, " %08x", w);
        std::fprintf(stderr, "\n");
        std::abort();
    }
    return 0;
}
