// The heap server and its allocator: first fit in 256-byte units, frees
// that merge, entry pages added and given back, and refused frees.
#include "fixture.h"

#include "iop/hle/heap.h"
#include "iop/iop_memory.h"
#include "iop/rpc/fileio.h"
#include "iop/rpc/heap.h"

namespace {

using rpctest::Request;

class RpcHeap : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        memset(iopMemRam, 0, IOP_RAM_SIZE); // as a machine reset leaves it
    }
    u32 allocate(u32 size)
    {
        Request r;
        r.word(size);
        return call(rpcHeapServer, 1, r)[0];
    }
    s32 release(u32 address)
    {
        Request r;
        r.word(address);
        return (s32)call(rpcHeapServer, 2, r)[0];
    }
    static size_t countOf(const std::string &text, const char *what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            n++;
        return n;
    }
    static u32 entries()
    {
        u32 n = 0;
        while (iopHeapEntry(n) >= 0x20000)
            n++;
        return n;
    }
};

TEST_F(RpcHeap, FirstFitReusesAFreedBlock)
{
    EXPECT_EQ(0x1600u, allocate(100));
    EXPECT_EQ(0x1700u, allocate(300));
    EXPECT_EQ(0, release(0x1600));
    EXPECT_EQ(0x1600u, allocate(200));
    EXPECT_EQ(0x1900u, allocate(256)); // 300 bytes took two units
    // The entries: reserved [0, 0x1500), the page, the three blocks, the rest.
    EXPECT_EQ(6u, entries());
    EXPECT_EQ((21u << 17) | 1, iopHeapEntry(0));
    EXPECT_EQ((1u << 17) | (0x15u << 1) | 1, iopHeapEntry(1));
    EXPECT_EQ(((8192u - 0x1A) << 17) | (0x1Au << 1), iopHeapEntry(5));
}

TEST_F(RpcHeap, FreesMergeWithFreeNeighbours)
{
    u32 a = allocate(256), b = allocate(512), c = allocate(256), d = allocate(256);
    EXPECT_EQ(0, release(b));
    EXPECT_EQ(0, release(c)); // merges into b
    EXPECT_EQ(6u, entries());
    EXPECT_EQ(b, allocate(768)); // the merged block fits exactly
    EXPECT_EQ(0, release(a));
    EXPECT_EQ(0, release(b));
    EXPECT_EQ(0, release(d)); // merges with b before it and the free rest after
    EXPECT_EQ(3u, entries());
    EXPECT_EQ(a, allocate(0x1000));
}

TEST_F(RpcHeap, RefusedFrees)
{
    u32 a = allocate(256);
    allocate(256);
    struct Case {
        u32 address;
        const char *why;
    } cases[] = {
        {a + 16, "not a multiple of 256"},
        {0x1500, "the entry page"},
        {0, "the reserved block at 0"},
        {a + 0x200, "inside the free rest"},
        {0x300000, "past IOP RAM"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(-1, release(c.address)) << c.why;
    EXPECT_EQ(0, release(a));
    EXPECT_EQ(-1, release(a)) << "freed twice";
}

TEST_F(RpcHeap, RequestsThatCannotBeMet)
{
    EXPECT_EQ(0u, allocate(0));
    EXPECT_EQ(0u, allocate(0x200000));
    EXPECT_EQ(0u, allocate(0xFFFFFFFF));
    EXPECT_EQ(0x1600u, allocate(0x200000 - 0x1600)); // the whole rest
    EXPECT_EQ(0u, allocate(1));
    Request r;
    EXPECT_EQ(0xFFFFFFFFu, call(rpcHeapServer, 7, r)[0]);
    EXPECT_EQ(0xCCCCCCCCu, call(rpcHeapServer, 4, r)[0]);
}

TEST_F(RpcHeap, EntryPagesAreAddedAndGivenBack)
{
    // One-unit blocks until entry 27 of the first page fills.
    std::vector<u32> blocks;
    while (iopHeapPageCount() == 1 && blocks.size() < 64)
        blocks.push_back(allocate(1));
    ASSERT_EQ(2u, iopHeapPageCount());
    EXPECT_EQ(25u, blocks.size()); // entries 0-1 reserved, 25 blocks, the rest at 27, then the page
    u32 page;
    memcpy(&page, iopMemRam + 0x1500, 4); // the first page links to the second
    EXPECT_EQ(blocks.back() + 0x100, page);
    EXPECT_EQ(-1, release(page)) << "an entry page is not freed";
    // Entries now run on into the second page.
    for (int i = 0; i < 10; i++)
        blocks.push_back(allocate(1));
    EXPECT_EQ(39u, entries());
    EXPECT_EQ(blocks.back() + 0x100, ((iopHeapEntry(38) >> 1) & 0xFFFF) << 8); // the free rest
    for (u32 b : blocks)
        EXPECT_EQ(0, release(b));
    EXPECT_EQ(1u, iopHeapPageCount());
    EXPECT_EQ(3u, entries());
    u32 none;
    memcpy(&none, iopMemRam + 0x1500, 4);
    EXPECT_EQ(0u, none);
}

TEST_F(RpcHeap, ClearedIopMemoryStartsAFreshHeap)
{
    allocate(1000);
    memset(iopMemRam, 0, IOP_RAM_SIZE);
    EXPECT_EQ(0x1600u, allocate(100));
}

// A rebuilt table forgets every block, so it never happens without a word:
// whether a reset cleared IOP RAM or the guest wrote over the table.
TEST_F(RpcHeap, RebuildingABuiltTableSaysSo)
{
    const char *line = "IOP heap: the entry table at 0x1500 was cleared or overwritten";
    struct Case {
        u32 offset, value; // written over the first page
        const char *what;
    } cases[] = {
        {8, 0, "entry 0 cleared"},
        {16, 0x12345678, "entry 1 overwritten"},
    };
    for (const Case &c : cases) {
        allocate(1000);
        console.clear();
        EXPECT_EQ(0x1A00u, allocate(100)) << c.what; // the table stands: no line
        EXPECT_EQ(std::string::npos, console.find(line)) << c.what;
        memcpy(iopMemRam + 0x1500 + c.offset, &c.value, 4);
        EXPECT_EQ(0x1600u, allocate(100)) << c.what;
        EXPECT_EQ(1u, countOf(console, line)) << c.what << "\n" << console;
        EXPECT_EQ(0x1700u, allocate(100)) << c.what;
        EXPECT_EQ(1u, countOf(console, line)) << c.what << ": only once";
        memset(iopMemRam, 0, IOP_RAM_SIZE);
    }
}

TEST_F(RpcHeap, LoadOnlyChecksTheFile)
{
    writeHostFile("host/mod.irx", "x");
    struct Case {
        const char *path;
        s32 reply;
    } cases[] = {
        {"host:mod.irx", 0},
        {"rom0:mod.irx", 0},
        {"host:none.irx", -1},
        {"host:../mod.irx", -1},
        {"host:C:\\mod.irx", -1},
        {"mc0:mod.irx", -1},
        {"mod.irx", -1},
        {"cdrom0:\\MOD.IRX", -1}, // no disc
    };
    for (const Case &c : cases) {
        Request r;
        r.word(0).text(c.path);
        EXPECT_EQ(c.reply, (s32)call(rpcHeapServer, 3, r)[0]) << c.path;
    }
    for (int slot = 0; slot < HOST_FILE_SLOTS; slot++)
        EXPECT_FALSE(hostFileIsOpen(slot));
}

// The load takes a name the way fileio open does: one leading '\' and then
// one '/' go before the name is confined to host/.
TEST_F(RpcHeap, LoadAndFileioOpenTakeNamesAlike)
{
    writeHostFile("host/mod.irx", "x");
    struct Case {
        const char *path;
        bool opens;
    } cases[] = {
        {"host:\\mod.irx", true},  {"host:/mod.irx", true},    {"host0:\\mod.irx", true},
        {"host:\\/mod.irx", true}, {"host://mod.irx", false},  {"host:\\\\mod.irx", false},
        {"rom0:/mod.irx", true},   {"host:/../mod.irx", false},
    };
    for (const Case &c : cases) {
        Request load;
        load.word(0).text(c.path);
        EXPECT_EQ(c.opens ? 0 : -1, (s32)call(rpcHeapServer, 3, load)[0]) << c.path;
        Request open;
        open.word(1).text(c.path);
        s32 fd = (s32)call(rpcFileioServer, 0, open)[0];
        EXPECT_EQ(c.opens, fd >= 3) << c.path;
        hostFilesCloseAll();
    }
}

} // namespace
