// The per-user key store: where keys live, their text form, unreadable
// files, and writes that fail part-way.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/output.h"
#include "platform/registry.h"
#include "support/files.h"
#include "support/paths.h"

namespace {

// Drives the key store through its open, set, query and close calls and compares the results with
// the files on disk. Each fixture test gets its own temporary root through VORNA_REGISTRY_DIR, and
// message boxes are counted instead of shown. Values set on a key reach the disk only when it is
// closed, so the tests close first and then read the file or open the key again. Some tests plant
// damaged files or a failing write function to check that old data survives.
std::vector<std::string> listDir(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

// Any result but RegOk gives "<missing>", including a value too long for the buffer. The string is
// built from the returned size, so NUL bytes inside a value are kept.
std::string queryString(RegKey *key, const char *name)
{
    char buf[512];
    u32 size = sizeof buf;
    if (regQueryValue(key, name, buf, &size, nullptr) != RegOk)
        return "<missing>";
    return std::string(buf, size);
}

int boxes;
void countBox(const char *, const char *, void *) { boxes++; }

// Points the store at an empty directory for each test. Cleanup is in TearDown so that it also
// runs when an ASSERT ends a test early; otherwise a failing write function could stay in place
// for the next test.
class KeyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTempDir("registry");
        ASSERT_FALSE(root.empty());
        setenv("VORNA_REGISTRY_DIR", root.c_str(), 1);
        boxes = 0;
        platformSetTitledMessageBoxHook(countBox, nullptr);
    }
    void TearDown() override
    {
        platformSetTitledMessageBoxHook(nullptr, nullptr);
        regSetWriteFunction(nullptr);
        unsetenv("VORNA_REGISTRY_DIR");
    }
    // SetUp doesn't create this directory. Tests that plant a file make it first, while
    // regCloseKey makes it by itself.
    std::string keyDir() { return root + "/Software"; }
    std::string keyPath() { return root + "/Software/Vorna.key"; }

    std::string root;
};

// Uses no fixture, because the fixture would set the very variable under test. An empty
// VORNA_REGISTRY_DIR counts as unset, and a relative XDG_CONFIG_HOME is passed over in favour of
// HOME.
TEST(KeyStoreRoot, FollowsTheEnvironmentInOrder)
{
    struct Case {
        const char *registryDir, *xdg, *home, *expected;
    };
    const Case cases[] = {
        {"/tmp/reg", "/x/config", "/home/u", "/tmp/reg"},
        {nullptr, "/x/config", "/home/u", "/x/config/vorna"},
        {"", "/x/config", "/home/u", "/x/config/vorna"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/vorna"},
        {nullptr, "relative/config", "/home/u", "/home/u/.config/vorna"},
    };
    // Copied into a string because the setenv calls below may invalidate the pointer from getenv.
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    for (const Case &c : cases) {
        auto set = [](const char *var, const char *value) {
            if (value)
                setenv(var, value, 1);
            else
                unsetenv(var);
        };
        set("VORNA_REGISTRY_DIR", c.registryDir);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(c.expected, regRootDir());
    }
    unsetenv("VORNA_REGISTRY_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(KeyStore, KeyNamesMapToFilesInsideTheRoot)
{
    EXPECT_EQ(root + "/Software/Vorna.key", regKeyFile("Software\\Vorna"));
    EXPECT_EQ(root + "/One.key", regKeyFile("One"));
    // Empty parts, dot names and slashes are refused, so a key name can't lead out of the root or
    // to a nameless file.
    for (const char *bad : {"", "Software\\", "\\Vorna", "Software\\\\Vorna", "..\\x", "Software\\..", ".",
                            "a/b", "Software\\../../etc"}) {
        EXPECT_EQ("", regKeyFile(bad)) << bad;
        EXPECT_EQ(nullptr, regOpenKey(bad)) << bad;
        EXPECT_EQ(nullptr, regCreateKey(bad)) << bad;
    }
    // Neither mapping a name nor refusing one may create anything on disk.
    EXPECT_TRUE(listDir(root).empty());
}

TEST_F(KeyStore, MissingKeyOpensAsNothingAndCreatesOnClose)
{
    EXPECT_EQ(nullptr, regOpenKey("Software\\Vorna"));
    RegKey *key = regCreateKey("Software\\Vorna");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ("<missing>", readFile(keyPath())); // nothing on disk before the close
    EXPECT_EQ(0, regCloseKey(key));
    EXPECT_EQ("[Software\\Vorna]\n", readFile(keyPath()));
    key = regOpenKey("Software\\Vorna");
    ASSERT_NE(nullptr, key);
    regCloseKey(key);
    // A key that doesn't exist yet is normal and must not raise a box.
    EXPECT_EQ(0, boxes);
}

TEST_F(KeyStore, ValuesRoundTripWithTheirTypesAndRawData)
{
    // The first 28 bytes mix quotes, a backslash, control characters and UTF-8. The NUL and "z"
    // after them would be lost if the value were handled as a C string.
    const std::string odd = std::string("C:\\dir \"q\"\nline\ttab\x01\x7f end \xc3\xa9", 28) + std::string(1, '\0') + "z";
    RegKey *key = regCreateKey("Software\\Vorna");
    regSetString(key, "Plain", "Plugins\\", 8);
    regSetString(key, "Odd", odd.data(), odd.size());
    regSetString(key, "Empty", "", 0);
    regSetDword(key, "Number", 0x80000001u);
    ASSERT_EQ(0, regCloseKey(key));

    std::string text = readFile(keyPath());
    EXPECT_NE(std::string::npos, text.find("\"Plain\"=\"Plugins\\\\\"\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\"Number\"=dword:80000001\n")) << text;

    key = regOpenKey("Software\\Vorna");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ("Plugins\\", queryString(key, "Plain"));
    EXPECT_EQ(odd, queryString(key, "Odd"));
    EXPECT_EQ("", queryString(key, "Empty"));
    EXPECT_EQ("<missing>", queryString(key, "Absent"));
    EXPECT_EQ("Plugins\\", queryString(key, "plain")); // names ignore case

    u8 num[4];
    u32 size = sizeof num, type = 0;
    ASSERT_EQ(RegOk, regQueryValue(key, "Number", num, &size, &type));
    EXPECT_EQ(4u, size);
    EXPECT_EQ((u32)RegDword, type);
    // The number comes back low byte first: 0x80000001 is 01 00 00 80.
    EXPECT_EQ(0x01, num[0]);
    EXPECT_EQ(0x80, num[3]);

    // "Plugins\\" holds 8 bytes and the buffer 4. The call reports the size needed and the type
    // but must leave the buffer as it was, with no partial copy.
    char small[4] = {'k', 'e', 'e', 'p'};
    size = sizeof small;
    EXPECT_EQ(RegMoreData, regQueryValue(key, "Plain", small, &size, &type));
    EXPECT_EQ(8u, size);
    EXPECT_EQ((u32)RegString, type);
    EXPECT_EQ(0, memcmp(small, "keep", 4));
    EXPECT_EQ(0, regCloseKey(key));
}

TEST_F(KeyStore, WritingKeepsOtherValuesAndTheirOrder)
{
    ASSERT_EQ(0, mkdir(keyDir().c_str(), 0777));
    // The reader accepts a comment, a blank line and a CR line end. The rewrite keeps only the
    // header and the values, each ending in a plain newline.
    writeFile(keyPath(), "; written by hand\n[Software\\Vorna]\n\"Other\"=\"kept\"\r\n\n\"A\"=dword:00000001\n");
    RegKey *key = regCreateKey("Software\\Vorna");
    // Matches "A" without regard to case, so the value changes in its old place; "New" goes to the
    // end.
    regSetDword(key, "a", 2);
    regSetString(key, "New", "n", 1);
    ASSERT_EQ(0, regCloseKey(key));
    // A value keeps the spelling it was first stored with.
    EXPECT_EQ("[Software\\Vorna]\n\"Other\"=\"kept\"\n\"A\"=dword:00000002\n\"New\"=\"n\"\n", readFile(keyPath()));
}

TEST_F(KeyStore, UnreadableFilesCountAsMissingAndAreReportedOnce)
{
    // '@' stands for the key's own name.
    const std::string bad[] = {
        "",
        "\"Bios\"=\"HLE\"\n",                 // no header
        "[Software\\Other]\n",                // another key's file
        "[@\n",                               // header cut short
        "[@]\n\"Bios\"=\"HL",                  // value cut short
        "[@]\n\"Bios\"=\"HLE\\\"\n",           // escaped closing quote
        "[@]\n\"Bios\"=\"H\\qLE\"\n",          // unknown escape
        "[@]\n\"Bios\"=\"H\\x4\"\n",           // short hex escape
        "[@]\n\"Cpu\"=dword:0000001\n",
        "[@]\n\"Cpu\"=dword:0000000g\n",
        "[@]\n\"Cpu\"=dword:000000011\n",
        "[@]\n\"Cpu\"=hex:01\n",
        "[@]\n\"\"=\"x\"\n",                   // empty name
        "[@]\nBios=\"HLE\"\n",                 // unquoted name
        "[@]\n\"Bios\"=\"HLE\" x\n",           // trailing junk
        std::string("\x7f" "ELF\x01\x01\x01\0\0\0", 10),
        std::string(2 << 20, 'x'),             // far too big for a key
    };
    ASSERT_EQ(0, mkdir(keyDir().c_str(), 0777));
    int n = 0;
    for (const std::string &text : bad) {
        // A fresh key each time, since a file is reported only once.
        std::string name = "Software\\Bad" + std::to_string(n++);
        std::string content = text;
        size_t at = content.find('@');
        if (at != std::string::npos && content.size() < 100)
            content.replace(at, 1, name);
        std::string path = regKeyFile(name.c_str());
        writeFile(path, content);
        SCOPED_TRACE(content.substr(0, 60));
        EXPECT_EQ(nullptr, regOpenKey(name.c_str()));
        // The second open must fail as well but add no box, so after the third file the count is
        // 3, not 6.
        EXPECT_EQ(nullptr, regOpenKey(name.c_str()));
        EXPECT_EQ(n, boxes);
        // A plain truth check keeps a failure from printing the 2 MB sample.
        EXPECT_TRUE(content == readFile(path)); // reading never changes the file
    }
}

// A cut may make the key unreadable or drop later values, but it must never yield a shortened one.
// A cut at the end of the Bios line may still open, with Cpu and Lang missing; a cut inside the
// digits must not produce a smaller number.
TEST_F(KeyStore, EveryTruncationOfAGoodFileIsSafe)
{
    RegKey *key = regCreateKey("Software\\Vorna");
    regSetString(key, "Bios", "scph\\10000.bin", 14);
    regSetDword(key, "Cpu", 0x12345678);
    regSetString(key, "Lang", "de", 2);
    ASSERT_EQ(0, regCloseKey(key));
    const std::string good = readFile(keyPath());
    for (size_t len = 0; len < good.size(); len++) {
        writeFile(keyPath(), good.substr(0, len));
        key = regOpenKey("Software\\Vorna");
        if (!key)
            continue;
        // Whatever a prefix still holds is exactly what was written.
        std::string bios = queryString(key, "Bios"), lang = queryString(key, "Lang");
        EXPECT_TRUE(bios == "<missing>" || bios == "scph\\10000.bin") << len;
        EXPECT_TRUE(lang == "<missing>" || lang == "de") << len;
        u32 cpu = 0, size = 4;
        if (regQueryValue(key, "Cpu", &cpu, &size, nullptr) == RegOk) {
            EXPECT_EQ(0x12345678u, cpu) << len;
        }
        regCloseKey(key);
    }
}

// Creating over an unreadable file gives a usable key after one report. The old content ends up
// under the added suffix ".bad", so whatever the user had there can still be recovered.
TEST_F(KeyStore, ReplacingAnUnreadableFileKeepsItAside)
{
    ASSERT_EQ(0, mkdir(keyDir().c_str(), 0777));
    writeFile(keyPath(), "garbage");
    RegKey *key = regCreateKey("Software\\Vorna");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(1, boxes);
    regSetString(key, "Bios", "HLE", 3);
    ASSERT_EQ(0, regCloseKey(key));
    EXPECT_EQ("garbage", readFile(keyPath() + ".bad"));
    EXPECT_EQ("[Software\\Vorna]\n\"Bios\"=\"HLE\"\n", readFile(keyPath()));
}

// Writes part of what it is given, then fails as a full disk does.
int failAfter;
// The budget runs across calls. With failAfter at 10, a first write of 25 bytes stores 10 and
// returns 10, and the next call fails with ENOSPC. The caller therefore meets a short write before
// the error.
ssize_t failingWrite(int fd, const void *buf, size_t len)
{
    if (failAfter <= 0) {
        errno = ENOSPC;
        return -1;
    }
    size_t n = len < (size_t)failAfter ? len : (size_t)failAfter;
    failAfter -= (int)n;
    return write(fd, buf, n);
}

TEST_F(KeyStore, AWriteThatFailsPartWayLeavesTheOldFile)
{
    RegKey *key = regCreateKey("Software\\Vorna");
    regSetString(key, "Bios", "old.bin", 7);
    regSetDword(key, "Cpu", 1);
    ASSERT_EQ(0, regCloseKey(key));
    const std::string before = readFile(keyPath());

    // The new text is longer than every limit. The header line takes 17 bytes, so 10 stops inside
    // it, while 30 stops inside the Bios value; 0 fails before anything is stored.
    for (int limit : {0, 1, 10, 30}) {
        failAfter = limit;
        regSetWriteFunction(failingWrite);
        key = regOpenKey("Software\\Vorna");
        ASSERT_NE(nullptr, key);
        regSetString(key, "Bios", "a-much-longer-new-name.bin", 26);
        regSetDword(key, "Cpu", 0);
        EXPECT_EQ(-1, regCloseKey(key)) << limit;
        // The old file must match byte for byte, so new content can't be written straight over it.
        EXPECT_EQ(before, readFile(keyPath())) << limit;
        EXPECT_EQ(std::vector<std::string>{"Vorna.key"}, listDir(keyDir())) << "temporary file left behind";
    }

    // With real writes back, the same key must save normally: the earlier failures leave nothing
    // that blocks it.
    regSetWriteFunction(nullptr);
    key = regOpenKey("Software\\Vorna");
    regSetString(key, "Bios", "new.bin", 7);
    EXPECT_EQ(0, regCloseKey(key));
    key = regOpenKey("Software\\Vorna");
    EXPECT_EQ("new.bin", queryString(key, "Bios"));
    regCloseKey(key);
}

TEST_F(KeyStore, AnUnwritableRootFailsTheWriteCleanly)
{
    // A regular file as root makes creating a directory below it fail even for a superuser, which
    // removed permissions would not.
    std::string file = root + "/not-a-dir";
    writeFile(file, "x");
    setenv("VORNA_REGISTRY_DIR", file.c_str(), 1);
    RegKey *key = regCreateKey("Software\\Vorna");
    // Creating the key still succeeds since the disk isn't written before the close, so the error
    // can only show there.
    ASSERT_NE(nullptr, key);
    regSetDword(key, "Cpu", 1);
    EXPECT_EQ(-1, regCloseKey(key));
    EXPECT_EQ("x", readFile(file));
}

} // namespace
