// Stored paths become host paths.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace {

// Checks that stored paths with backslashes come out with slashes, whether converted alone, joined
// to a name or copied into a fixed buffer.
TEST(HostPath, TurnsStoredSeparatorsIntoSlashes)
{
    struct Case {
        const char *stored, *host;
    };
    const Case cases[] = {
        {"Plugins\\", "Plugins/"},
        {"Bios\\scph10000.bin", "Bios/scph10000.bin"},
        {"snap\\", "snap/"},
        {"a\\b\\\\c", "a/b//c"},
        {"/abs/unix/path", "/abs/unix/path"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.host, hostPath(c.stored)) << c.stored;
    // A null path counts as an empty one.
    EXPECT_EQ("", hostPath(nullptr));
}

// A slash is added only where the directory lacks one, and an empty directory adds none.
TEST(HostPath, JoinsADirectoryAndAName)
{
    EXPECT_EQ("Bios/x.bin", hostPathJoin("Bios\\", "x.bin"));
    EXPECT_EQ("Plugins/gs.so", hostPathJoin("Plugins", "gs.so"));
    EXPECT_EQ("/opt/p/gs.so", hostPathJoin("/opt/p/", "gs.so"));
    EXPECT_EQ("gs.so", hostPathJoin("", "gs.so"));
}

TEST(HostPath, CopyNeverOverrunsItsBuffer)
{
    char out[8];
    memset(out, 'z', sizeof out);
    EXPECT_EQ(0, hostPathCopy(out, sizeof out, "a\\b.bin")); // 7 characters and the NUL
    EXPECT_STREQ("a/b.bin", out);
    memset(out, 'z', sizeof out);
    // Eight characters need nine bytes, so the result is emptied, not cut short.
    EXPECT_EQ(-1, hostPathCopy(out, sizeof out, "ab\\c.bin"));
    EXPECT_STREQ("", out);
    EXPECT_EQ(-1, hostPathCopy(out, 0, "x"));
}

} // namespace
