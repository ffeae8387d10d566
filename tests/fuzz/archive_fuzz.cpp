// Fuzzes the data-archive reader with an arbitrary archive file: the input
// is the file's contents, served as the one file of a small disc built
// around it; the names of the first table entries are opened and read in
// several pieces, with seeks in between.
#include <cstring>
#include <vector>

#include "frontend/plugins.h"
#include "iop/files/archive.h"
#include "iop/files/cdfs.h"
#include "iop/iop_memory.h"
#include "iop/rpc/loader.h"
#include "platform/output.h"

namespace {

enum : u32 { FILE_LSN = 20, SECTOR = 2048 };

const u8 *fuzzData;
size_t fuzzSize;
u8 sector[2352];
u8 volume[SECTOR], root[SECTOR];

void put32both(u8 *p, u32 v)
{
    for (int i = 0; i < 4; i++) {
        p[i] = (u8)(v >> (8 * i));
        p[7 - i] = (u8)(v >> (8 * i));
    }
}

// A directory record of length 34 + the name's length (even).
u32 record(u8 *p, u32 lsn, u32 size, u8 flags, const char *name, u32 nameLength)
{
    u32 length = (33 + nameLength + 1) & ~1u;
    memset(p, 0, length);
    p[0] = (u8)length;
    put32both(p + 2, lsn);
    put32both(p + 10, size);
    p[25] = flags;
    p[32] = (u8)nameLength;
    memcpy(p + 33, name, nameLength);
    return length;
}

// Sector 16 the primary descriptor, 17 the terminator, 18 the root with
// the archive "A.QV;1" at sector 20.
void buildDisc(u32 size)
{
    memset(volume, 0, sizeof volume);
    volume[0] = 1;
    memcpy(volume + 1, "CD001", 5);
    volume[6] = 1;
    record(volume + 156, 18, SECTOR, 2, "\0", 1);
    memset(root, 0, sizeof root);
    u32 at = record(root, 18, SECTOR, 2, "\0", 1);
    at += record(root + at, 18, SECTOR, 2, "\1", 1);
    record(root + at, FILE_LSN, size, 0, "A.QV;1", 6);
}

s32 fuzzReadTrack(u32 lsn, s32 mode)
{
    if (mode < 0 || mode > 3)
        return -1;
    memset(sector, 0, sizeof sector);
    u8 *data = sector + 24;
    if (lsn == 16) {
        memcpy(data, volume, SECTOR);
    } else if (lsn == 17) {
        data[0] = 255;
        memcpy(data + 1, "CD001", 5);
    } else if (lsn == 18) {
        memcpy(data, root, SECTOR);
    } else if (lsn >= FILE_LSN) {
        size_t at = (size_t)(lsn - FILE_LSN) * SECTOR;
        if (at >= fuzzSize)
            return -1;
        memcpy(data, fuzzData + at, fuzzSize - at < SECTOR ? fuzzSize - at : SECTOR);
    }
    return 0;
}

u8 *fuzzGetBuffer() { return sector + 24; }

void dropText(const char *, size_t, void *) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    platformSetConsoleHook(dropText, nullptr);
    iopMemInit();
    cdFsInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    fuzzData = data;
    fuzzSize = size;
    buildDisc((u32)size);
    cdvdPlugin.CDVDreadTrack = fuzzReadTrack;
    cdvdPlugin.CDVDgetBuffer = fuzzGetBuffer;
    memset(iopMemRam, 0, IOP_RAM_SIZE); // a fresh IOP heap
    arcReset();
    snprintf(arcArchivePath, sizeof arcArchivePath, "\\A.QV;1");

    // The names the table's first entries would decode to.
    static u8 buffer[40000];
    for (size_t e = 0; e < 4 && 16 + 64 * (e + 1) <= size; e++) {
        char name[57] = {};
        for (size_t k = 0; k < 56; k++) {
            name[k] = (char)(data[16 + 64 * e + k] - 43);
            if (!name[k])
                break;
        }
        int h = arcOpen(name, 1);
        if (h < 0)
            continue;
        arcRead(h, buffer, 3);
        arcRead(h, buffer, 20000);
        arcSeek(h, -7, 1);
        arcRead(h, buffer, sizeof buffer);
        arcSeek(h, 1, 0);
        arcRead(h, buffer, 17000);
        arcSeek(h, -5, 2);
        arcRead(h, buffer, 10);
    }
    for (int h = -1; h <= 16; h++)
        arcClose(h);
    arcOpen("missing", 1);
    return 0;
}
