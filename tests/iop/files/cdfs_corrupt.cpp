// Real images with one field broken: every lookup ends cleanly and
// nothing reads outside a buffer (the sanitized build checks the latter).
#include "iop/files/cdfs.h"

#include <functional>

#include "tests/iop/files/cdfs_disc.h"

using namespace testdisc;

namespace {

const Tree tree = {
    {"FILE.BIN", std::string(3000, 'f')},
    {"DIR/INNER.BIN", "inner"},
    {"SYSTEM.CNF", "BOOT2 = cdrom0:\\FILE.BIN;1\n"},
};

// Offset of the named record in the root directory of the descriptor.
size_t rootRecord(std::vector<u8> &image, const char *name, u32 descriptor = 16)
{
    size_t at = findRecord(image, rootLba(image, descriptor), name);
    EXPECT_NE(0u, at) << name;
    return at;
}

// The "." record of the directory DIR.
size_t innerDot(std::vector<u8> &image)
{
    return (size_t)le32(&image[rootRecord(image, "DIR") + 2]) * 2048;
}

// Joliet names are big-endian UCS-2.
const char jolietFile[] = "\0F\0I\0L\0E\0.\0B\0I\0N";

struct Case {
    const char *what;
    bool joliet;
    std::function<void(std::vector<u8> &)> patch;
    const char *path;
    int result;
};

const Case cases[] = {
    {"record shorter than its fixed part", false,
     [](std::vector<u8> &im) { im[rootRecord(im, "FILE.BIN;1")] = 20; }, "FILE.BIN", 0},
    {"record running past its sector", false,
     [](std::vector<u8> &im) {
         // Move the root's last record to the end of the sector and make it too long.
         size_t at = rootRecord(im, "SYSTEM.CNF;1"), base = at / 2048 * 2048;
         u8 len = im[at];
         memmove(&im[base + 2000], &im[at], len > 48 ? 48 : len);
         memset(&im[at], 0, base + 2000 - at);
         im[base + 2000] = 100;
     },
     "SYSTEM.CNF", 0},
    {"name past the record", false,
     [](std::vector<u8> &im) { im[rootRecord(im, "FILE.BIN;1") + 32] = 250; }, "FILE.BIN", 0},
    {"empty name", false,
     [](std::vector<u8> &im) { im[rootRecord(im, "FILE.BIN;1") + 32] = 0; }, "FILE.BIN", 0},
    // Files past the disc are still listed; reading them fails.
    {"extent past the end", false,
     [](std::vector<u8> &im) { putLe32(&im[rootRecord(im, "FILE.BIN;1") + 2], 0x00FFFFF0); }, "FILE.BIN", 1},
    {"size past the end", false,
     [](std::vector<u8> &im) { putLe32(&im[rootRecord(im, "FILE.BIN;1") + 10], 0xFFFFFFFF); }, "FILE.BIN", 1},
    {"directory extent past the end", false,
     [](std::vector<u8> &im) { putLe32(&im[rootRecord(im, "DIR") + 2], 0x7FFFFFFF); }, "\\DIR\\INNER.BIN", -1},
    {"zero-length directory", false,
     [](std::vector<u8> &im) { putLe32(&im[innerDot(im) + 10], 0); }, "\\DIR\\INNER.BIN", 0},
    {"zero-length root", false,
     [](std::vector<u8> &im) { putLe32(&im[rootLba(im) * 2048 + 10], 0); }, "FILE.BIN", 0},
    // The walk finds the file in the first sector, before it reaches the end.
    {"root larger than the image", false,
     [](std::vector<u8> &im) { putLe32(&im[rootLba(im) * 2048 + 10], 0x7FFFF800); }, "FILE.BIN", 1},
    {"root extent past the end", false,
     [](std::vector<u8> &im) { putLe32(&im[16 * 2048 + 158], 0x00FFFFFF); }, "FILE.BIN", -1},
    {"no volume descriptor", false,
     [](std::vector<u8> &im) { memcpy(&im[16 * 2048 + 1], "XXXXX", 5); }, "FILE.BIN", -1},
    {"descriptor of another type only", false,
     [](std::vector<u8> &im) { im[16 * 2048] = 3; }, "FILE.BIN", -1},
    {"volume size zero", false,
     [](std::vector<u8> &im) { putLe32(&im[16 * 2048 + 80], 0); }, "FILE.BIN", -1},
    {"Joliet name past the record", true,
     [](std::vector<u8> &im) {
         size_t at = findRecord(im, rootLba(im, 17), std::string(jolietFile, 16));
         ASSERT_NE(0u, at);
         im[at + 32] = 255;
     },
     "FILE.BIN", 0},
};

class CdFsCorrupt : public ::testing::Test {
protected:
    void TearDown() override { eject(); }
};

// Everything the reader offers, over whatever the disc holds.
void exercise()
{
    CdFsTocEntry entries[128];
    if (cdFsListDir("", "", 1) >= 0)
        while (cdFsListDirNext(entries, 128) > 0) {
        }
    cdFsListDir("\\DIR", ".BIN", 0);
    cdFsListDirNext(entries, 128);
    int h = cdFsOpen("FILE.BIN", 1);
    if (h >= 0) {
        std::vector<char> buffer(4096);
        cdFsRead(h, buffer.data(), (s32)buffer.size());
        cdFsClose(h);
    }
}

TEST_F(CdFsCorrupt, EachFailsCleanly)
{
    cdFsInit();
    ConsoleCapture console;
    std::vector<u8> good[2] = {buildImage(tree, false), buildImage(tree, true)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<u8> &base = good[c.joliet];
        CdFsTocEntry entry = {};
        insert(base);
        ASSERT_EQ(1, cdFsFindFile(c.path, &entry));  // the intact disc works, and is kept in mind

        std::vector<u8> image = base;
        c.patch(image);
        ASSERT_NE(base, image);
        insert(image);
        EXPECT_EQ(c.result, cdFsFindFile(c.path, &entry));
        exercise();
    }
}

// The descriptor's volume size may cover less than the disc (the first
// layer of a two-layer disc): files beyond it are found and read, and a
// file running past the disc's last sector fails only where it does.
TEST_F(CdFsCorrupt, FilesPastTheVolumeSize)
{
    cdFsInit();
    std::vector<u8> image = buildImage(tree, false);
    putLe32(&image[16 * 2048 + 80], rootLba(image) + 1);
    insert(image);
    CdFsTocEntry entry = {};
    ASSERT_EQ(1, cdFsFindFile("\\DIR\\INNER.BIN", &entry));
    EXPECT_GT(entry.fileLba, rootLba(image));
    EXPECT_EQ(3, cdFsListDir("", "", 1));
    int h = cdFsOpen("\\DIR\\INNER.BIN", 1);
    ASSERT_GE(h, 0);
    char text[8] = {};
    EXPECT_EQ(5, cdFsRead(h, text, 8));
    EXPECT_STREQ("inner", text);
    cdFsClose(h);

    // FILE.BIN now claims to run 10 sectors past the image's end.
    size_t at = rootRecord(image, "FILE.BIN;1");
    u32 lba = le32(&image[at + 2]), sectors = (u32)(image.size() / 2048);
    u32 size = (sectors - lba + 10) * 2048;
    putLe32(&image[at + 10], size);
    insert(image);
    ASSERT_EQ(1, cdFsFindFile("FILE.BIN", &entry));
    EXPECT_EQ(size, entry.fileSize);
    h = cdFsOpen("FILE.BIN", 1);
    ASSERT_GE(h, 0);
    std::vector<char> buffer(3 * 2048, 'z');
    EXPECT_EQ(3000, cdFsRead(h, buffer.data(), 3000));
    EXPECT_EQ(std::string(3000, 'f'), std::string(buffer.data(), 3000));
    s32 lastOnDisc = (s32)(sectors - lba - 1) * 2048;
    struct Case {
        s32 position, count, result;
    } cases[] = {
        {lastOnDisc, 2048, 2048},       // the image's last sector
        {lastOnDisc + 100, 2048, 0},    // its tail, then past the end
        {lastOnDisc + 2048, 4096, 0},   // wholly past the end
        {(s32)size - 10, 100, 0},       // the claimed end
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.position, cdFsLseek(h, c.position, 0));
        EXPECT_EQ(c.result, cdFsRead(h, buffer.data(), c.count)) << c.position;
        EXPECT_EQ(c.position + c.result, cdFsLseek(h, 0, 1)) << c.position;
    }
    cdFsClose(h);
}

// A directory claiming 2 GiB on a disc that serves every sector asked for
// is walked over a bounded number of sectors, not to its claimed end.
TEST_F(CdFsCorrupt, DirectoryWalkIsBounded)
{
    std::vector<u8> image = buildImage(tree, false);
    u32 root = rootLba(image);
    putLe32(&image[root * 2048 + 10], 0x7FFFF800);
    image.resize((size_t)(root + 8192) * 2048);  // empty sectors after the files
    insert(image);
    // The walk's sectors past the root hold more records; at least the root's own are counted.
    EXPECT_GE(cdFsListDir("", "", 1), 3);
    EXPECT_LT(disc().reads.size(), 8192u);
    disc().reads.clear();
    CdFsTocEntry entry = {};
    EXPECT_EQ(0, cdFsFindFile("NOPE.BIN", &entry));
    EXPECT_LT(disc().reads.size(), 8192u);
}

TEST_F(CdFsCorrupt, TruncatedImages)
{
    std::vector<u8> base = buildImage(tree, true);
    for (size_t size : {(size_t)0, (size_t)16 * 2048, (size_t)17 * 2048, (size_t)20 * 2048}) {
        SCOPED_TRACE(size);
        insert(std::vector<u8>(base.begin(), base.begin() + size));
        CdFsTocEntry entry = {};
        EXPECT_NE(1, cdFsFindFile("\\DIR\\INNER.BIN", &entry));
        exercise();
    }
}

} // namespace
