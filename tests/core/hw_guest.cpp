// Guest programs under the headless runner with the built-in kernel, whose
// GIF traffic, vertical blanks and DMAC ends are checked in the recording
// plugins' log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/runner.h"

namespace {

std::vector<std::string> lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Runs tests/guest/ee/<name> under the runner with the recording plugins;
// returns the runner's output and exit status and the plugins' log lines.
struct GuestRun {
    std::string output;
    int status = -1;
    std::vector<std::string> log;
};

GuestRun runGuest(const char *name)
{
    GuestRun run;
    const std::string runner = std::string(VORNA_BUILD_DIR) + "/tests/runner/vorna-run";
    if (access(runner.c_str(), X_OK) != 0) {
        ADD_FAILURE() << "build the vorna-run target: " << runner;
        return run;
    }
    const std::string log = makeTempDir("hw_guest") + "/plugins.log";
    setenv("VORNA_TEST_PLUGIN_LOG", log.c_str(), 1);
    RunnerResult r = runRunner("--budget 20000000 " + guestProgram("ee", name));
    run.output = r.out;
    run.status = r.status;
    unsetenv("VORNA_TEST_PLUGIN_LOG");
    run.log = lines(log);
    return run;
}

std::vector<std::string> gifTransfers(const GuestRun &run)
{
    std::vector<std::string> out;
    for (const std::string &line : run.log)
        if (line.rfind("GS GSgifTransfer3", 0) == 0) out.push_back(line);
    return out;
}

TEST(HwGuest, GifPacketAndVblanksThroughTheKernel)
{
    GuestRun run = runGuest("hw_gif_vsync");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("gif sent\ntwo vblanks\n"), std::string::npos) << run.output;

    // The packet word for word, then the blanks.
    std::vector<std::string> want = {"GS GSgifTransfer3 3 8002 10000000 e 0 1 0 1a 0 4560000 1230000 40 0"};
    EXPECT_EQ(gifTransfers(run), want);
    size_t packetAt = run.log.size(), firstVsync = run.log.size(), vsyncs = 0;
    for (size_t i = 0; i < run.log.size(); i++) {
        if (run.log[i].rfind("GS GSgifTransfer3", 0) == 0) packetAt = i;
        if (run.log[i] == "GS GSvsync" && vsyncs++ == 0) firstVsync = i;
    }
    EXPECT_GE(vsyncs, 2u);
    EXPECT_LT(packetAt, firstVsync);
}

TEST(HwGuest, GifChainEndsReachTheKernelsDmacHandler)
{
    GuestRun run = runGuest("hw_dmac_chain");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("halfword store stored only\nchain done\nbus error\n"
                              "DMA chain stopped after 65536 tags\nloop ended\n"),
              std::string::npos)
        << run.output;
    std::vector<std::string> want = {
        "GS GSgifTransfer3 1 a1 0 0 0", "GS GSgifTransfer3 1 b1 0 0 0", "GS GSgifTransfer3 1 c1 0 0 0",
        "GS GSgifTransfer3 1 b2 0 0 0", "GS GSgifTransfer3 1 a2 0 0 0",
    };
    EXPECT_EQ(gifTransfers(run), want);
}

TEST(HwGuest, Vif1ChainRunsAMicroProgramThatKicksItsPacketAfterTheDirectOne)
{
    GuestRun run = runGuest("vif_vu1_kick");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("chain sent\nslices run\n"), std::string::npos) << run.output;
    std::vector<std::string> paths;
    for (const std::string &line : run.log)
        if (line.rfind("GS GSgifTransfer", 0) == 0) paths.push_back(line);
    std::vector<std::string> want = {
        "GS GSgifTransfer2 2 8001 10000000 e 0 1111 0 4c 0",
        "GS GSgifTransfer1 8001 10000000 e 0 4321 0 4d 0",
    };
    EXPECT_EQ(paths, want);
}

// VCALLMS runs a VU0 program whose result VU1's program turns into a GIF
// packet and kicks: the GS gets exactly those bytes.
TEST(HwGuest, BothVectorUnitsBuildAndKickAPacket)
{
    GuestRun run = runGuest("vu_kick");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("vu0 done\nvu1 kicked\n"), std::string::npos) << run.output;
    std::vector<std::string> paths;
    for (const std::string &line : run.log)
        if (line.rfind("GS GSgifTransfer", 0) == 0) paths.push_back(line);
    // 100.75, 5 and 76 truncated: A+D data 0x500000064, register 0x4C.
    std::vector<std::string> want = {"GS GSgifTransfer1 8001 10000000 e 0 64 5 4c 0"};
    EXPECT_EQ(paths, want);
}

} // namespace
