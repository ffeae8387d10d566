// Whole guest programs under both back ends: the raw EE test programs run
// to their end on copies of the same machine, and the programs that need
// the built-in kernel run through the headless runner; the recompiler must
// leave what the interpreter leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "support/ee_guest.h"
#include "support/paths.h"
#include "tests/recompiler/ee/rec_harness.h"

namespace {

struct Finished {
    eerec::MachineState state;
    std::vector<u8> ram;
    std::string console;
};

bool runUnder(int cpu, const char *name, Finished *out)
{
    if (!eeGuestUseCpu(cpu)) return false;
    EeGuestProgram program;
    if (!eeGuestRunProgram(name, &program, 200000000)) return false;
    out->state.regs = eeRegs;
    out->state.fpu = eeFpuRegs;
    out->state.vu = vu0State.regs;
    out->ram.assign(eeMemRam, eeMemRam + EE_RAM_SIZE);
    out->console = eeGuestConsole();
    return true;
}

class EeRawProgram : public ::testing::TestWithParam<const char *> {
protected:
    void TearDown() override { eeGuestUseCpu(1); }
};

TEST_P(EeRawProgram, EndsAsUnderTheInterpreter)
{
    Finished interp, rec;
    ASSERT_TRUE(runUnder(1, GetParam(), &interp));
    ASSERT_TRUE(runUnder(0, GetParam(), &rec));
    // A running VU0 advances in the branch tests' slices, which the
    // recompiler runs after every branch: where it stands is timing.
    rec.state.vu.vi[VU_TPC] = interp.state.vu.vi[VU_TPC];
    EXPECT_EQ("", eerec::difference(interp.state, rec.state));
    for (u32 i = 0; i < EE_RAM_SIZE; i += 4)
        if (std::memcmp(&interp.ram[i], &rec.ram[i], 4) != 0) {
            u32 a, b;
            std::memcpy(&a, &interp.ram[i], 4);
            std::memcpy(&b, &rec.ram[i], 4);
            ADD_FAILURE() << std::hex << "RAM " << i << ": " << a << " vs " << b;
            break;
        }
    // The recompiler's own start-up report comes first.
    size_t report = rec.console.find("\tDetected MMX2\n");
    std::string recText = report == std::string::npos ? rec.console : rec.console.substr(report + 15);
    EXPECT_EQ(interp.console, recText);
}

INSTANTIATE_TEST_SUITE_P(Programs, EeRawProgram,
                         ::testing::Values("ee_alu", "ee_branch", "ee_cprog", "ee_frame", "ee_loadstore",
                                           "ee_muldiv", "ee_trap", "ee_undefined", "r5900_cop0", "r5900_mmi",
                                           "r5900_fpu", "vu_macro",
                                           "vif_chain", "ee_bench_crc", "r5900_bench_fpu", "r5900_bench_mmi",
                                           "vu_kick", "vu_bench_cop2", "rec_running"));

// Output and exit status of the headless runner, with the back end given.
std::string runner(const char *cpu, const char *program, int *status)
{
    std::string command = std::string(VORNA_BUILD_DIR) + "/tests/runner/vorna-run --cpu " + cpu + " " +
                          guestProgram("ee", program) + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    *status = pipe ? pclose(pipe) : -1;
    return text;
}

class EeKernelProgram : public ::testing::TestWithParam<const char *> {};

TEST_P(EeKernelProgram, PrintsWhatTheInterpreterPrints)
{
    int interpStatus, recStatus;
    std::string interp = runner("interp", GetParam(), &interpStatus);
    std::string rec = runner("rec", GetParam(), &recStatus);
    EXPECT_EQ(0, interpStatus) << interp;
    EXPECT_EQ(interpStatus, recStatus) << rec;
    size_t report = rec.find("\tDetected MMX2\n");
    if (report != std::string::npos) rec.erase(0, report + 15);
    EXPECT_EQ(interp, rec);
}

INSTANTIATE_TEST_SUITE_P(Programs, EeKernelProgram,
                         ::testing::Values("hle_startup", "rpc_printf", "rpc_heap", "rpc_files", "toolchain_hello",
                                           "coprocessor_edges", "rec_running"));

} // namespace
