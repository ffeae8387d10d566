// Memory-card files: the three formats' headers and offsets against small
// fixtures, partial saves, clipping, refusals, failed and interrupted saves
// that leave the old card whole, and loading a card back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "frontend/config.h"
#include "iop/files/memcard.h"
#include "platform/output.h"
#include "support/files.h"
#include "support/paths.h"

namespace {

std::string console;

class McdFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir("memcard");
        console.clear();
        config.PsxOut = 1;
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
        for (u32 i = 0; i < MCD_SIZE; i++)
            image.data[i] = (u8)(i * 7 + i / 251);
    }
    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        mcdBeforeRename = nullptr;
        config.Mcd1[0] = config.Mcd2[0] = 0;
    }
    // A card of 0x0B bytes at path, as its file reads.
    static std::string oldCard(const std::string &path)
    {
        McdImage before;
        memset(before.data, 0x0B, MCD_SIZE);
        EXPECT_EQ(0, mcdCreateFile(path.c_str(), &before));
        return readFile(path);
    }
    std::string dir;
    McdImage image;
};

std::string imageBytes(const McdImage &image, u32 offset = 0, u32 size = MCD_SIZE)
{
    return std::string((const char *)image.data + offset, size);
}

TEST_F(McdFiles, FormatsByExtensionWithTheirHeaders)
{
    struct Case {
        const char *name;
        u32 header;
        std::string start;  // the header's first bytes
    };
    const Case cases[] = {
        {"card.ps2", 0, ""},
        {"card.gme", 3904, std::string("123-456-STD\0\0\0\0\0\0\0\x01\x00\x01MQ", 23) + std::string(14, '\xA0') +
                               std::string("\x00\xFF\x00", 3)},
        {"card.mem", 64, std::string("VgsM\x01\0\0\0\x01\0\0\0\x01\0\0\0\0\x02\0", 19)},
        {"card.vgs", 64, std::string("VgsM\x01\0\0\0\x01\0\0\0\x01\0\0\0\0\x02\0", 19)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        ASSERT_EQ(0, mcdCreateFile(path.c_str(), &image));
        std::string file = readFile(path);
        ASSERT_EQ(c.header + MCD_SIZE, file.size());
        EXPECT_EQ(c.start, file.substr(0, c.start.size()));
        EXPECT_EQ(std::string(c.header - c.start.size(), '\0'), file.substr(c.start.size(), c.header - c.start.size()));
        EXPECT_EQ(imageBytes(image), file.substr(c.header));

        // A frame saved later lands at header + frame x 128, nothing else moves.
        u32 frame = 1000;
        memset(image.data + frame * 128, 0xEE, 128);
        ASSERT_EQ(0, mcdSaveFile(path.c_str(), &image, frame * 128, 128));
        std::string after = readFile(path);
        ASSERT_EQ(file.size(), after.size());
        EXPECT_EQ(std::string(128, '\xEE'), after.substr(c.header + frame * 128, 128));
        file.replace(c.header + frame * 128, 128, std::string(128, '\xEE'));
        EXPECT_EQ(file, after);
        for (u32 i = 0; i < 128; i++)
            image.data[frame * 128 + i] = (u8)i;
    }
    // No temporary file is left behind.
    EXPECT_EQ("<missing>", readFile(dir + "/card.ps2.tmp"));
    EXPECT_TRUE(console.empty()) << console;
}

TEST_F(McdFiles, PartialSavesFollowTheFileNotTheName)
{
    // A raw-sized file named .gme keeps its raw layout; a save past the
    // card's end is clipped; a missing file is created whole.
    std::string path = dir + "/raw-named.gme";
    writeFile(path, std::string(MCD_SIZE, 'x'));
    ASSERT_EQ(0, mcdSaveFile(path.c_str(), &image, 0x1FF80, 0x1000));
    std::string file = readFile(path);
    ASSERT_EQ((size_t)MCD_SIZE, file.size());
    EXPECT_EQ(imageBytes(image, 0x1FF80, 0x80), file.substr(0x1FF80));
    EXPECT_EQ(std::string(0x1FF80, 'x'), file.substr(0, 0x1FF80));
    EXPECT_EQ(0, mcdSaveFile(path.c_str(), &image, MCD_SIZE, 16)) << "nothing to save past the end";
    EXPECT_EQ(file, readFile(path));

    std::string fresh = dir + "/fresh.mem";
    ASSERT_EQ(0, mcdSaveFile(fresh.c_str(), &image, 128, 128));
    EXPECT_EQ(imageBytes(image), readFile(fresh).substr(64));
}

TEST_F(McdFiles, FileOfAnUnknownSizeIsLeftAlone)
{
    std::string path = dir + "/odd.ps2";
    std::string odd(1000, 'o');
    writeFile(path, odd);
    EXPECT_EQ(-1, mcdSaveFile(path.c_str(), &image, 0, 128));
    EXPECT_EQ(-1, mcdSaveFile(path.c_str(), &image, 128, 128));
    EXPECT_EQ(-1, mcdCreateFile(path.c_str(), &image));
    EXPECT_EQ(odd, readFile(path));
    // Reported once, not at every save.
    size_t first = console.find("odd.ps2");
    ASSERT_NE(std::string::npos, first) << console;
    EXPECT_EQ(std::string::npos, console.find("odd.ps2", first + 1)) << console;

    // Loading it is refused too: the image stays as it was (already reported).
    snprintf(config.Mcd1, sizeof config.Mcd1, "%s", path.c_str());
    memcpy(mcdImage(1)->data, image.data, MCD_SIZE);
    console.clear();
    EXPECT_EQ(-1, mcdLoad(1));
    EXPECT_EQ(imageBytes(image), imageBytes(*mcdImage(1)));
    EXPECT_TRUE(console.empty()) << console;
}

TEST_F(McdFiles, FailedSaveLosesNothing)
{
    std::string old = dir + "/old.ps2";
    std::string oldFile = oldCard(old);

    struct Case {
        const char *what;
        std::string path;
        void (*prepare)(const std::string &path);
    };
    const Case cases[] = {
        // The card's own folder is made, but not the folders above it.
        {"folders missing", dir + "/missing/deeper/card.ps2", nullptr},
        {"folder is a file", old + "/card.ps2", nullptr},
        // The temporary file cannot be made: a directory holds its name.
        {"temporary file blocked", old,
         [](const std::string &p) { ASSERT_EQ(0, mkdir((p + ".tmp").c_str(), 0755)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        console.clear();
        if (c.prepare)
            c.prepare(c.path);
        EXPECT_EQ(-1, mcdCreateFile(c.path.c_str(), &image));
        EXPECT_NE(std::string::npos, console.find("cannot save")) << console;
        EXPECT_EQ(oldFile, readFile(old));
    }
    if (geteuid() != 0) {
        std::string locked = makeTempDir("memcard-locked");
        std::string card = locked + "/card.ps2";
        oldCard(card);
        chmod(locked.c_str(), 0555);
        console.clear();
        EXPECT_EQ(-1, mcdCreateFile(card.c_str(), &image));
        EXPECT_EQ(oldFile, readFile(card));
        EXPECT_NE(std::string::npos, console.find("cannot save")) << console;
        chmod(locked.c_str(), 0755);
    }
}

TEST_F(McdFiles, SaveKilledBeforeTheRenameLeavesTheOldCardWhole)
{
    std::string path = dir + "/card.gme";
    std::string oldFile = oldCard(path);
    EXPECT_EXIT(
        {
            mcdBeforeRename = [] { raise(SIGKILL); };
            mcdCreateFile(path.c_str(), &image);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(oldFile, readFile(path));
    // The next save replaces the leftover temporary file and the card.
    ASSERT_EQ(0, mcdCreateFile(path.c_str(), &image));
    EXPECT_EQ(imageBytes(image), readFile(path).substr(MCD_GME_HEADER_SIZE));
    EXPECT_EQ("<missing>", readFile(path + ".tmp"));
}

TEST_F(McdFiles, ImagesComeBackFromTheirFiles)
{
    struct Case {
        const char *name;
        u32 port;
    };
    const Case cases[] = {{"one.ps2", 1}, {"two.gme", 2}, {"three.vgs", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        ASSERT_EQ(0, mcdCreateFile(path.c_str(), &image));
        snprintf(c.port == 1 ? config.Mcd1 : config.Mcd2, 256, "%s", path.c_str());
        ASSERT_EQ(0, mcdLoad(c.port));
        EXPECT_EQ(imageBytes(image), imageBytes(*mcdImage(c.port)));

        // Writes through the port save the range; frames past the card refused.
        u8 frame[128];
        memset(frame, 0x3C, sizeof frame);
        EXPECT_TRUE(mcdWriteFrame(c.port, 1023, frame));
        EXPECT_FALSE(mcdWriteFrame(c.port, 1024, frame));
        EXPECT_EQ(16u, mcdWrite(c.port, MCD_SIZE - 16, frame, 64)) << "clipped to the card";
        u8 back[128];
        EXPECT_TRUE(mcdReadFrame(c.port, 1023, back));
        EXPECT_EQ(0, memcmp(frame, back, 128));
        ASSERT_EQ(0, mcdLoad(c.port));
        EXPECT_EQ(0, memcmp(frame, mcdImage(c.port)->data + 1023 * 128, 128));
    }
    // No path, or no file yet: the image is kept, writes reach it, nothing
    // is said; a file comes with the first save.
    for (const char *stored : {"", "later.ps2"}) {
        std::string path = *stored ? dir + "/" + stored : "";
        snprintf(config.Mcd1, sizeof config.Mcd1, "%s", path.c_str());
        memcpy(mcdImage(1)->data, image.data, MCD_SIZE);
        console.clear();
        EXPECT_EQ(0, mcdLoad(1));
        EXPECT_EQ(imageBytes(image), imageBytes(*mcdImage(1)));
        u8 frame[128] = {1};
        EXPECT_TRUE(mcdWriteFrame(1, 0, frame));
        EXPECT_EQ(1, mcdImage(1)->data[0]);
        EXPECT_TRUE(console.empty()) << console;
        if (*stored) {
            EXPECT_EQ(imageBytes(*mcdImage(1)), readFile(path));
        }
    }
    EXPECT_EQ(nullptr, mcdImage(3));
}

} // namespace
