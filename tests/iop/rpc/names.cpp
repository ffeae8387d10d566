// Guest file names stay inside "host/", and guest descriptors are slots of
// our own table.
#include <fcntl.h>

#include "fixture.h"

#include "iop/rpc/fileio.h"

namespace {

using rpctest::Request;

class RpcNames : public rpctest::RpcTest {
protected:
    s32 open(const std::string &path, u32 mode)
    {
        Request r;
        r.word(mode).text(path);
        return (s32)call(rpcFileioServer, 0, r)[0];
    }
};

TEST_F(RpcNames, HostPathsAreBuiltInsideTheDirectory)
{
    struct Case {
        const char *name, *path;
    } cases[] = {
        {"file.bin", "host/file.bin"},
        {"data\\file.bin", "host/data/file.bin"},
        {"a/./b", "host/a/b"},
        {"a\\..\\b", "host/b"},
        {"a//b\\\\c", "host/a/b/c"},
        {"a/b/../../c", "host/c"},
        {"", "host/"},
    };
    for (const Case &c : cases) {
        char out[64];
        ASSERT_EQ(0, hostFileBuildPath(c.name, out, sizeof out)) << c.name;
        EXPECT_STREQ(c.path, out) << c.name;
    }
    char small[12];
    EXPECT_EQ(-1, hostFileBuildPath("abcdefghijk", small, sizeof small));
}

// Each hostile name is refused, with create and write asked for, and
// nothing appears next to "host/" or above it.
TEST_F(RpcNames, HostileNamesAreRefused)
{
    auto workBefore = listDir(work), rootBefore = listDir(root);
    std::string nulInside = std::string("host:\0../../x", 13);
    std::string longName = "host:" + std::string(3000, 'a');
    std::string deepClimb = "host:";
    for (int i = 0; i < 40; i++)
        deepClimb += "../";
    deepClimb += "x";
    struct Case {
        std::string path;
        u32 mode;
    } cases[] = {
        {"host:../x", 0x602},
        {"host:..\\x", 0x602},
        {"host:\\..\\x", 0x602},
        {"host:a/../../x", 0x602},
        {"host://etc/passwd", 1},          // one '/' is dropped, the second is absolute
        {"host:\\/etc/passwd", 1},
        {"host:C:\\x.bin", 0x602},
        {"host:C:/x.bin", 1},
        {"mc0:../x", 0x602},
        {"rom0:..\\..\\x", 0x602},
        {deepClimb, 0x602},
        {longName, 0x602},
        {nulInside, 0x602},                // names the directory itself
        {"host:", 1},
        {"host:/etc/passwd", 1},           // becomes host/etc/passwd, which is not there
    };
    for (const Case &c : cases) {
        Request r;
        r.word(c.mode);
        r.bytes.insert(r.bytes.end(), c.path.begin(), c.path.end());
        r.bytes.push_back(0);
        EXPECT_EQ(-1, (s32)call(rpcFileioServer, 0, r)[0]) << c.path.substr(0, 40);
        EXPECT_EQ(workBefore, listDir(work)) << c.path.substr(0, 40);
        EXPECT_EQ(rootBefore, listDir(root)) << c.path.substr(0, 40);
        EXPECT_EQ(std::set<std::string>({".", ".."}), listDir(work + "/host")) << c.path.substr(0, 40);
    }
    for (int fd = 3; fd < 3 + HOST_FILE_SLOTS; fd++)
        EXPECT_FALSE(hostFileIsOpen(fd - 3));
    EXPECT_NE(std::string::npos, console.find("refused, the name leaves host/")) << console;
}

// Links inside "host/" that lead out of it are refused, whether the kernel
// resolves the name beneath the directory or we walk it ourselves, and the
// files outside stay as they were.
TEST_F(RpcNames, LinksLeadingOutAreRefused)
{
    std::string outside = root + "/outside";
    mkdir(outside.c_str(), 0755);
    writeHostFile(outside + "/secret.txt", "secret");
    mkdir("host/sub", 0755);
    writeHostFile("host/sub/real.txt", "real");
    ASSERT_EQ(0, symlink("../outside", "host/dirlink"));
    ASSERT_EQ(0, symlink("../outside/new.txt", "host/dangling"));
    ASSERT_EQ(0, symlink("../outside/secret.txt", "host/filelink"));
    ASSERT_EQ(0, symlink(outside.c_str(), "host/abslink"));
    ASSERT_EQ(0, symlink("../../outside", "host/sub/up"));
    auto outsideBefore = listDir(outside);
    struct Case {
        const char *path;
        u32 mode;
    } cases[] = {
        {"host:dirlink/secret.txt", 1},
        {"host:dirlink\\secret.txt", 3},
        {"host:dangling", 0x602},
        {"host:filelink", 1},
        {"host:filelink", 0x602}, // would truncate the file outside
        {"host:abslink/secret.txt", 1},
        {"host:sub/up/secret.txt", 1},
        {"host:sub\\up\\made.txt", 0x602},
        {"mc0:dirlink/new.txt", 0x602},
    };
    for (bool walk : {false, true}) {
        hostFilesWalkNames = walk;
        for (const Case &c : cases) {
            console.clear();
            EXPECT_EQ(-1, open(c.path, c.mode)) << c.path << " walk " << walk;
            EXPECT_NE(std::string::npos, console.find("EACCES")) << c.path << " walk " << walk;
        }
        EXPECT_EQ(outsideBefore, listDir(outside)) << "walk " << walk;
        EXPECT_EQ("secret", readHostFile(outside + "/secret.txt")) << "walk " << walk;
        // Plain names below the directory still open.
        s32 fd = open("host:sub\\real.txt", 1);
        EXPECT_GE(fd, 3) << "walk " << walk;
        s32 made = open("host:sub/made.txt", 0x602);
        EXPECT_GE(made, 3) << "walk " << walk;
        hostFilesCloseAll();
    }
    hostFilesWalkNames = false;
    for (int fd = 3; fd < 3 + HOST_FILE_SLOTS; fd++)
        EXPECT_FALSE(hostFileIsOpen(fd - 3));
}

TEST_F(RpcNames, TheOpenModeMapsToHostFlags)
{
    writeHostFile("host/ro.txt", "keep");
    // Read-only: a write fails and the file is unchanged.
    s32 fd = open("host:ro.txt", 1);
    ASSERT_GE(fd, 3);
    Request w;
    u32 ee = 0x00200000;
    memcpy(eeMemRam + ee, "XXXX", 4);
    w.word(fd).word(ee).word(4);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 3, w)[0]);
    EXPECT_EQ("keep", readHostFile("host/ro.txt"));

    // Create | truncate | write-only makes a 0644 file (under our umask).
    mode_t old = umask(022);
    s32 created = open("host:new.bin", 0x602);
    umask(old);
    ASSERT_GE(created, 3);
    struct stat st;
    ASSERT_EQ(0, stat("host/new.bin", &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);

    // Append: writes go to the end whatever the position.
    s32 app = open("host:ro.txt", 0x102);
    ASSERT_GE(app, 3);
    Request s;
    s.word(app).word(0).word(0);
    call(rpcFileioServer, 4, s);
    Request aw;
    aw.word(app).word(ee).word(4);
    EXPECT_EQ(4, (s32)call(rpcFileioServer, 3, aw)[0]);
    EXPECT_EQ("keepXXXX", readHostFile("host/ro.txt"));

    // Non-blocking (0x10) and high bits answer -1 without opening.
    EXPECT_EQ(-1, open("host:ro.txt", 0x11));
    EXPECT_EQ(-1, open("host:ro.txt", 0x10001));
    // 0x800 is not passed on.
    EXPECT_GE(open("host:ro.txt", 0x801), 3);
    // A missing file logs the host error.
    EXPECT_EQ(-1, open("host:missing.bin", 1));
    EXPECT_NE(std::string::npos, console.find("ENOENT File or path not found"));
}

TEST_F(RpcNames, DescriptorsAreSlotsOfOurOwnTable)
{
    writeHostFile("host/f", "0123456789");
    // Many host descriptors in use do not change what the guest sees.
    std::vector<int> busy;
    for (int i = 0; i < 40; i++)
        busy.push_back(::open("/dev/null", O_RDONLY));
    std::vector<s32> fds;
    for (int i = 0; i < HOST_FILE_SLOTS; i++)
        fds.push_back(open("host:f", 1));
    for (int i = 0; i < HOST_FILE_SLOTS; i++)
        EXPECT_EQ(3 + i, fds[i]);
    for (s32 fd : fds)
        EXPECT_EQ(0, fd & (FILEIO_CD_FD | FILEIO_ARCHIVE_FD));
    // Full table.
    EXPECT_EQ(-1, open("host:f", 1));
    EXPECT_NE(std::string::npos, console.find("EMFILE No more file handles available"));
    // A closed slot is handed out again; closing it twice fails.
    Request c;
    c.word(5);
    EXPECT_EQ(0, (s32)call(rpcFileioServer, 1, c)[0]);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 1, c)[0]);
    EXPECT_EQ(5, open("host:f", 1));
    // Descriptors that are not ours.
    for (u32 bad : {0u, 1u, 2u, 0x80u, 0x83u}) {
        Request r;
        r.word(bad);
        EXPECT_EQ(-1, (s32)call(rpcFileioServer, 1, r)[0]) << bad;
    }
    for (int fd : busy)
        ::close(fd);
}

} // namespace
