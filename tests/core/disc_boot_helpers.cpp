// SYSTEM.CNF, the disc identifier and the IOP replacement image version,
// over real images served by the fake CDVD plugin.
#include "core/disc_boot.h"

#include <algorithm>

#include "iop/files/cdfs.h"
#include "tests/iop/files/cdfs_disc.h"

using namespace testdisc;

namespace {

// Checks the boot helpers against disc images built in memory for each test. A test inserts an
// image, calls the helper and compares its return value, its output buffer and, for SYSTEM.CNF,
// the console text. Output buffers are filled with marker characters first, so a missing
// terminator or an unwanted write shows up. The disc is shared state, so the fixture ejects it
// after each test.
class DiscBoot : public ::testing::Test {
protected:
    void TearDown() override { eject(); }
};

TEST_F(DiscBoot, SystemCnf)
{
    // The limit rows turn on the 255th byte. "BOOT2 = cdrom0:\" is 16 bytes, so 239 more end
    // exactly there and the path is accepted. In the 256-byte rows, 225 marks, a newline, "BOOT2 =
    // " and a 21-byte path also make 255; one more path character is cut off and the path must be
    // refused as too long. Rows with a null path check only the result and, on success, the
    // terminator.
    struct Case {
        const char *what;
        Tree files;
        bool joliet;
        int result;
        const char *path;     // boot path when found
        const char *console;  // a line the console must show
        bool quiet = false;   // nothing follows the SYSTEM.CNF text on the console
    } cases[] = {
        {"BOOT2 then VER", {{"SYSTEM.CNF", "BOOT2 = cdrom0:\\SCES_000.00;1\r\nVER = 1.00\r\nVMODE = PAL\r\n"}}, false,
         1, "cdrom0:\\SCES_000.00;1", "ELF name: 'cdrom0:\\SCES_000.00;1'\n"},
        {"lower-case Joliet name", {{"system.cnf", "BOOT2=cdrom0:\\HELLO.ELF;1\n"}}, true, 1, "cdrom0:\\HELLO.ELF;1",
         "---------------------SYSTEM.CNF---------------------\nBOOT2=cdrom0:\\HELLO.ELF;1\n"
         "----------------------------------------------------\n"},
        {"text ends at the path", {{"SYSTEM.CNF", "BOOT2 = CDROM0:\\X.ELF;1"}}, false, 1, "CDROM0:\\X.ELF;1", nullptr},
        {"PS1 disc", {{"SYSTEM.CNF", "BOOT = cdrom:\\SLUS_000.00;1\nTCB = 4\n"}}, false, 0, nullptr,
         "This is not a PS2 game!\n"},
        {"missing", {{"OTHER.TXT", "BOOT2 = cdrom0:\\A.ELF;1\n"}}, false, 0, nullptr, "SYSTEM.CNF not found\n"},
        {"empty", {{"SYSTEM.CNF", ""}}, false, 0, nullptr, "This is not a PS2 game!\n"},
        {"BOOT2 without a path", {{"SYSTEM.CNF", "BOOT2 = \r\n"}}, false, 0, nullptr, nullptr, true},
        {"BOOT2 ends the text", {{"SYSTEM.CNF", "VER = 1.00\nBOOT2"}}, false, 0, nullptr, nullptr, true},
        {"no device prefix", {{"SYSTEM.CNF", "BOOT2 = \\HELLO.ELF;1\n"}}, false, 0, nullptr, "not on the disc"},
        {"host device", {{"SYSTEM.CNF", "BOOT2 = host:/etc/passwd\n"}}, false, 0, nullptr, "not on the disc"},
        {"BOOT2 past the first 255 bytes", {{"SYSTEM.CNF", std::string(300, '#') + "\nBOOT2 = cdrom0:\\A.ELF;1\n"}},
         false, 0, nullptr, "This is not a PS2 game!\n"},
        {"path cut by the 255 bytes", {{"SYSTEM.CNF", "BOOT2 = cdrom0:\\" + std::string(400, 'P')}}, false, 0,
         nullptr, "too long"},
        {"path ending at the 255 bytes", {{"SYSTEM.CNF", "BOOT2 = cdrom0:\\" + std::string(239, 'P')}}, false, 1,
         nullptr, nullptr},
        {"256 bytes, the path ending at 255", {{"SYSTEM.CNF", std::string(225, '#') + "\nBOOT2 = cdrom0:\\SLUS_200.00;1\n"}},
         false, 1, "cdrom0:\\SLUS_200.00;1", nullptr},
        {"longer file, the path ending at 255", {{"SYSTEM.CNF", "BOOT2 = cdrom0:\\" + std::string(239, 'P') + "\r\nVER = 1.00\n"}},
         false, 1, nullptr, nullptr},
        {"256 bytes, the path cut by one", {{"SYSTEM.CNF", std::string(225, '#') + "\nBOOT2 = cdrom0:\\SLUS_200.00;12"}},
         false, 0, nullptr, "too long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        insert(buildImage(c.files, c.joliet));
        // A new capture for each case, so that a message from an earlier row cannot satisfy this
        // one.
        ConsoleCapture console;
        char out[256];
        // With no zero byte in the buffer beforehand, the strnlen check below passes only if the
        // parser wrote a terminator.
        memset(out, '@', sizeof out);
        EXPECT_EQ(c.result, bootParseSystemCnf(out));
        if (c.path) {
            EXPECT_STREQ(c.path, out);
        }
        if (c.result) {
            EXPECT_LT(strnlen(out, sizeof out), sizeof out);
        }
        if (c.console) {
            EXPECT_NE(std::string::npos, console.text.find(c.console)) << console.text;
        }
        if (c.quiet) {
            // The 52 dashes close the echoed file text, so finding them at the very end proves
            // that no message followed. The min keeps the start at 0 when the console holds fewer
            // than 53 characters; the subtraction would otherwise wrap and substr would throw.
            const std::string end = std::string(52, '-') + "\n";
            EXPECT_EQ(end, console.text.substr(console.text.size() - std::min(console.text.size(), end.size())))
                << console.text;
        }
    }
}

TEST_F(DiscBoot, SystemCnfReadFailure)
{
    insert(buildImage({{"SYSTEM.CNF", "BOOT2 = cdrom0:\\A.ELF;1\n"}}, false));
    CdFsTocEntry entry;
    ASSERT_EQ(1, cdFsFindFile("SYSTEM.CNF", &entry));
    disc().failFrom = entry.fileLba;  // the directory reads, the file does not
    ConsoleCapture console;
    // The text stands in for a caller's earlier value, which a failed read must leave alone.
    char out[256] = "unchanged";
    EXPECT_EQ(0, bootParseSystemCnf(out));
    EXPECT_STREQ("unchanged", out);
    EXPECT_NE(std::string::npos, console.text.find("SYSTEM.CNF could not be read\n"));

    // Every handle taken: the file is there but cannot be opened.
    disc().failFrom = -1;
    cdFsInit();
    std::vector<int> handles;
    // Opens the same file until cdFsOpen returns a negative value, keeping the handles so they can
    // be closed afterwards.
    for (int h; (h = cdFsOpen("SYSTEM.CNF", 1)) >= 0;)
        handles.push_back(h);
    EXPECT_EQ(0, bootParseSystemCnf(out));
    EXPECT_NE(std::string::npos, console.text.find("SYSTEM.CNF could not be opened\n"));
    // With the handles given back, the last call below meets a missing disc and not a full handle
    // table.
    for (int h : handles)
        cdFsClose(h);

    eject();
    EXPECT_EQ(0, bootParseSystemCnf(out));
}

TEST_F(DiscBoot, CdromId)
{
    // The identifier is exactly ten characters of the volume name: "SCES_12345_LONGER" is cut
    // after the 5, and "SHORT" gains five spaces.
    struct Case {
        const char *volume, *id;
    } cases[] = {{"SLUS_20001", "SLUS_20001"}, {"SCES_12345_LONGER", "SCES_12345"}, {"SHORT", "SHORT     "}};
    for (const Case &c : cases) {
        insert(buildImage({{"A.TXT", "a"}}, true, c.volume));
        // The fill removes the previous identifier, so each round must write all its characters
        // and the terminator anew.
        memset(bootCdromId, '@', sizeof bootCdromId);
        EXPECT_EQ(0, bootReadCdromId());
        EXPECT_STREQ(c.id, bootCdromId);
    }
    // Sector 16 holds the primary volume descriptor, so the name itself becomes unreadable.
    disc().failFrom = 16;
    EXPECT_EQ(-1, bootReadCdromId());
    eject();
    EXPECT_EQ(-1, bootReadCdromId());
}

TEST_F(DiscBoot, IoprpVersion)
{
    // Files whose size is in the table are known by size, whatever their name.
    insert(buildImage({{"RBT.IMG", std::string(129577, 'r')},
                       {"IOPRP24.IMG", std::string(1000, 'i')},
                       {"IOPRP.IMG", std::string(10, 'i')},
                       {"MOD/X.IMG", std::string(264449, 'x')},
                       {"OTHER.IMG", std::string(12, 'o')}},
                      false));
    // A version taken from the name is its digits, padded with zeros or cut to four: 24 gives
    // 2400, 142 gives 1420, 26012 gives 2601, and no digits at all give 0000.
    struct Case {
        const char *path, *version;
    } cases[] = {
        {"cdrom0:\\RBT.IMG;1", "2110"},        // IOPRP211, not IOPRP213 of the same size
        {"cdrom0:\\MOD\\X.IMG;1", "2540"},
        {"cdrom0:\\IOPRP24.IMG;1", "2400"},    // no known size: the name tells
        {"cdrom0:\\IOPRP142.IMG;1", "1420"},   // not on the disc: the name still tells
        {"cdrom0:\\IOPRP.IMG;1", "0000"},
        {"cdrom0:\\IOPRP26012.IMG", "2601"},
        {"cdrom0:\\OTHER.IMG;1", "wxyz"},      // nothing to go on: unchanged
        {"cdrom", "wxyz"},
        {"", "wxyz"},
        {nullptr, "wxyz"},
    };
    for (const Case &c : cases) {
        // The version is four characters without a terminator, hence the explicit length in the
        // comparison; "wxyz" surviving means nothing was written.
        char out[4] = {'w', 'x', 'y', 'z'};
        bootIdentifyIoprp(c.path, out);
        EXPECT_EQ(std::string(c.version), std::string(out, 4)) << (c.path ? c.path : "null");
    }
    // The calls above write through their out argument only; the global version must still hold
    // its own value.
    EXPECT_EQ(std::string("2000"), std::string(ioprpVersion, 4));
}

} // namespace
