// Fuzzes the CD file system reader and the disc boot helpers with an
// arbitrary disc: the input is the image from sector 16 (the volume
// descriptors) on; earlier sectors read as zeros, later ones fail.
#include <cstring>
#include <vector>

#include "core/disc_boot.h"
#include "frontend/plugins.h"
#include "iop/files/cdfs.h"
#include "platform/output.h"

namespace {

const u8 *fuzzData;
size_t fuzzSize;
u8 sector[2352];

s32 fuzzReadTrack(u32 lsn, s32 mode)
{
    if (mode < 0 || mode > 3)
        return -1;
    memset(sector, 0, sizeof sector);
    if (lsn >= 16) {
        size_t at = (size_t)(lsn - 16) * 2048;
        if (lsn - 16 > fuzzSize / 2048 || at >= fuzzSize)
            return -1;
        size_t n = fuzzSize - at < 2048 ? fuzzSize - at : 2048;
        memcpy(sector + 24, fuzzData + at, n);
    }
    return 0;
}

u8 *fuzzGetBuffer()
{
    return sector + 24;
}

void dropText(const char *, size_t, void *) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader's failure lines would drown the fuzzer's own output.
    platformSetConsoleHook(dropText, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    fuzzData = data;
    fuzzSize = size;
    cdvdPlugin.CDVDreadTrack = fuzzReadTrack;
    cdvdPlugin.CDVDgetBuffer = fuzzGetBuffer;
    cdFsInit();

    CdFsTocEntry entry;
    static const char *const paths[] = {"SYSTEM.CNF;1", "\\DIR\\FILE.BIN", "/A/B/C/D.TXT", "Abc.txt"};
    for (const char *path : paths)
        cdFsFindFile(path, &entry);

    static CdFsTocEntry entries[128];
    static const char *const dirs[] = {"", "\\DIR"};
    for (const char *dir : dirs) {
        if (cdFsListDir(dir, ".BIN,.TXT", 1) < 0)
            continue;
        for (int rounds = 0; rounds < 64 && cdFsListDirNext(entries, 7) > 0; rounds++) {
        }
    }

    int h = cdFsOpen("\\DIR\\FILE.BIN", 1);
    if (h >= 0) {
        static u8 buffer[3 * 2048];
        cdFsLseek(h, 1000, 0);
        cdFsRead(h, buffer, sizeof buffer);
        cdFsLseek(h, -10, 2);
        cdFsRead(h, buffer, sizeof buffer);
        cdFsClose(h);
    }

    char boot[256];
    bootParseSystemCnf(boot);
    bootReadCdromId();
    char version[4] = {'2', '0', '0', '0'};
    bootIdentifyIoprp("cdrom0:\\DIR\\FILE.BIN", version);
    return 0;
}
