// The recompiler against the interpreter on code made from arbitrary bytes:
// each input word picks one instruction that stays inside the code region
// and the data window; both back ends run it from the same state and must
// end in the same state. The first difference aborts with what differed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "recompiler/x86/cpuid.h"
#include "platform/output.h"
#include "tests/fuzz/rec_fuzz.h"
#include "tests/recompiler/ee/rec_harness.h"

namespace {

void dropText(const char *, size_t, void *) {}

void useCpu(int cpu)
{
    config.Cpu = cpu;
    eeCpu = cpu ? &eeCpuInterpreter : &eeCpuRecompiler;
}

void seedRun(int cpu, u32 seed, const std::vector<u32> &code)
{
    useCpu(cpu);
    std::memset(&eeRegs, 0, sizeof eeRegs);
    eeRegs.cp0[EE_CP0_STATUS] = 0x10900000;
    eeRegs.cp0[EE_CP0_PRID] = 0x00002E20;
    eeRegs.cycle = 1000;
    u32 state = seed;
    eerec::seedMachine(state, code);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    platformSetMessageBoxHook(dropText, nullptr);
    platformSetConsoleHook(dropText, nullptr);
    config.Cpu = 1;
    std::strcpy(config.Bios, "HLE");
    if (eeMachineInit() != 0 || eeCpuRecompiler.init() != 0) return 1;
    GsPluginEntryPoints &gs = gsPlugin;
    gs.GSgifTransfer1 = [](u32 *) {};
    gs.GSgifTransfer2 = [](u32 *, u32) {};
    gs.GSgifTransfer3 = [](u32 *, u32) {};
    gs.GSwrite32 = [](u32, u32) {};
    gs.GSwrite64 = [](u32, u64) {};
    gs.GSread32 = [](u32) -> u32 { return 0; };
    gs.GSread64 = [](u32) -> u64 { return 0; };
    gs.GSvsync = [] {};
    useCpu(0);
    eeMachineReset();
    std::memset(eeMemRam, 0, EE_RAM_SIZE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<u32> code;
    u32 seed = recfuzz::makeProgram(data, size, eerec::CODE_BASE, eerec::generate, code);
    if (seed == 0) return 0;
    u32 stores = seed;
    eerec::addSelfModifyingStores(stores, code);

    // Half the inputs translate as for a host without SSE (the FPU's x87
    // road).
    seedRun(0, seed, code);
    const u32 features = cpuidInfo.features;
    if (seed & 2) cpuidInfo.features &= ~CPUID_SSE;
    for (int i = 0; i < 40; i++) eeCpu->executeBlock();
    cpuidInfo.features = features;
    static eerec::MachineState rec, interp;
    eerec::captureInto(rec);
    u32 ran = eeRegs.cycle - 1000;
    seedRun(1, seed, code);
    while (eeRegs.cycle - 1000 < ran) eeCpu->step();
    eerec::captureInto(interp);
    recfuzz::abortOnDifference(eerec::difference(interp, rec), code);
    return 0;
}
