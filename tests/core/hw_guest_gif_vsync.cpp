// A guest program under the headless runner with the built-in kernel: it
// sends a GIF packet by DMA and waits for two vertical blanks through an
// INTC handler; the recording GS shows the packet and the vsyncs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"

namespace {

std::vector<std::string> lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(HwGuest, GifPacketAndVblanksThroughTheKernel)
{
    const std::string runner = std::string(VORNA_BUILD_DIR) + "/tests/runner/vorna-run";
    ASSERT_EQ(access(runner.c_str(), X_OK), 0) << "build the vorna-run target: " << runner;
    const std::string log = makeTempDir("hw_guest") + "/plugins.log";
    setenv("VORNA_TEST_PLUGIN_LOG", log.c_str(), 1);
    const std::string command =
        runner + " --budget 20000000 " + guestProgram("ee", "hw_gif_vsync") + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
    int status = pclose(pipe);
    unsetenv("VORNA_TEST_PLUGIN_LOG");

    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("gif sent\ntwo vblanks\n"), std::string::npos) << output;

    // The packet word for word, then the blanks.
    const std::string packet = "GS GSgifTransfer3 3 8002 10000000 e 0 1 0 1a 0 4560000 1230000 40 0";
    size_t packetAt = 0, vsyncs = 0, firstVsync = 0, transfers = 0;
    std::vector<std::string> got = lines(log);
    for (size_t i = 0; i < got.size(); i++) {
        if (got[i].rfind("GS GSgifTransfer3", 0) == 0) {
            transfers++;
            EXPECT_EQ(got[i], packet);
            packetAt = i;
        }
        if (got[i] == "GS GSvsync" && vsyncs++ == 0) firstVsync = i;
    }
    EXPECT_EQ(transfers, 1u);
    EXPECT_GE(vsyncs, 2u);
    EXPECT_LT(packetAt, firstVsync);
}

} // namespace
