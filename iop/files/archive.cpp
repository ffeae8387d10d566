// The "qvdata" device: entries of the disc's "QVDF" archive, found by name
// and read with their byte-delta coding undone. The archive is outside
// input: its entry count is bounded by its size, every entry's name must
// end within its field and its data must lie inside the archive, or the
// entry is never found; handles, seeks and reads stay inside their entry.
#include "iop/files/archive.h"

#include <cstring>
#include <vector>

#include "frontend/console.h"
#include "iop/files/cdfs.h"
#include "iop/hle/heap.h"
#include "iop/iop_memory.h"
#include "iop/rpc/loader.h"

namespace {

enum : u32 {
    HEADER_BYTES = 16,
    ENTRY_BYTES = 64,
    NAME_BYTES = 56,
    NAME_BIAS = 43,
    CHUNK = 16384,
    TRANSFER_BYTES = CHUNK + 1,
    HANDLES = 16,
};

struct ArcEntry {
    char name[NAME_BYTES];
    s32 size, offset;
    bool valid;
};

struct ArcHandle {
    s32 size, offset, position;
};

struct ArcState {
    bool initialised;
    u32 transferBuffer; // IOP heap blocks
    u32 table;
    int cdHandle = -1;
    ArcHandle handles[HANDLES];
    u32 used[HANDLES];
    int openCount;
    std::vector<ArcEntry> entries;
} arc;

u32 readLe32(const u8 *p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }

void closeArchive()
{
    if (arc.cdHandle >= 0)
        cdFsClose(arc.cdHandle);
    arc.cdHandle = -1;
}

// Undoes the name bias and keeps the entry only when it is sound.
ArcEntry decodeEntry(u8 *raw, s32 archiveSize, u32 index)
{
    ArcEntry e{};
    u32 length = 0;
    while (length < NAME_BYTES && raw[length])
        length++;
    for (u32 i = 0; i <= length && i < NAME_BYTES; i++)
        raw[i] = (u8)(raw[i] - NAME_BIAS);
    memcpy(e.name, raw, NAME_BYTES);
    e.size = (s32)readLe32(raw + 56);
    e.offset = (s32)readLe32(raw + 60);
    bool named = memchr(e.name, 0, NAME_BYTES) != nullptr;
    bool inside = e.size >= 0 && e.offset >= 0 && (s64)e.offset + e.size <= archiveSize;
    e.valid = named && inside;
    if (!e.valid)
        conPrintf("qvdata: entry %u %s; it is left out\n", index,
                  named ? "has data outside the archive" : "has no name ending in its field");
    return e;
}

// One try at reading the archive's table; false leaves everything as it
// was before, so the next call tries again.
bool tryInit()
{
    arc.transferBuffer = iopHeapAllocate(TRANSFER_BYTES);
    u8 *transfer = arc.transferBuffer ? iopMemSpan(arc.transferBuffer, TRANSFER_BYTES) : nullptr;
    if (!transfer)
        return false;
    memset(arc.handles, 0, sizeof arc.handles);
    memset(arc.used, 0, sizeof arc.used);
    arc.openCount = 0;
    memset(transfer, 0, TRANSFER_BYTES);

    u32 head = iopHeapAllocate(ENTRY_BYTES);
    u8 *header = head ? iopMemSpan(head, ENTRY_BYTES) : nullptr;
    if (!header) {
        if (head)
            iopHeapFree(head);
        return false;
    }
    arc.cdHandle = cdFsOpen(arcArchivePath, 1);
    if (arc.cdHandle < 0 || cdFsRead(arc.cdHandle, header, ENTRY_BYTES) != ENTRY_BYTES ||
        memcmp(header, "QVDF", 4) != 0) {
        iopHeapFree(head);
        return false;
    }
    s32 count = (s32)readLe32(header + 4);
    iopHeapFree(head);
    s32 archiveSize = cdFsHandles[arc.cdHandle].size;
    if (count < 0 || (s64)count * ENTRY_BYTES + HEADER_BYTES > archiveSize) {
        conPrintf("qvdata: %s holds %d bytes, too few for %d entries\n", arcArchivePath, archiveSize, count);
        return false;
    }
    u32 tableBytes = (u32)count * ENTRY_BYTES + HEADER_BYTES;
    arc.table = iopHeapAllocate(tableBytes);
    u8 *table = arc.table ? iopMemSpan(arc.table, tableBytes) : nullptr;
    if (!table || cdFsLseek(arc.cdHandle, 0, 0) != 0 || cdFsRead(arc.cdHandle, table, (s32)tableBytes) != (s32)tableBytes)
        return false;
    arc.entries.clear();
    for (s32 i = 0; i < count; i++)
        arc.entries.push_back(decodeEntry(table + HEADER_BYTES + (u32)i * ENTRY_BYTES, archiveSize, (u32)i));
    closeArchive();
    return true;
}

void arcInit()
{
    if (arc.initialised)
        return;
    if (tryInit()) {
        arc.initialised = true;
        return;
    }
    // Nothing of a failed try stays behind: no heap block, no open file.
    closeArchive();
    if (arc.table)
        iopHeapFree(arc.table);
    if (arc.transferBuffer)
        iopHeapFree(arc.transferBuffer);
    arc.table = arc.transferBuffer = 0;
    arc.entries.clear();
}

ArcHandle *openHandle(int h)
{
    if (h < 0 || h >= (int)HANDLES || !arc.used[h])
        return nullptr;
    return &arc.handles[h];
}

// Reads n plain bytes of entry e from position pos into out through the
// transfer buffer: the stored byte before pos comes along to undo the delta.
int readChunk(const ArcHandle &e, s32 pos, u8 *out, u32 n)
{
    u8 *transfer = iopMemSpan(arc.transferBuffer, TRANSFER_BYTES);
    if (!transfer)
        return -3;
    u32 extra = pos ? 1 : 0;
    s32 start = e.offset + pos - (s32)extra;
    if (cdFsLseek(arc.cdHandle, start, 0) != start)
        return -2;
    if (cdFsRead(arc.cdHandle, transfer, (s32)(n + extra)) != (s32)(n + extra))
        return -3;
    if (extra) {
        for (u32 i = 0; i < n; i++)
            out[i] = transfer[i + 1] ^ transfer[i];
    } else {
        out[0] = transfer[0];
        for (u32 i = 1; i < n; i++)
            out[i] = transfer[i] ^ transfer[i - 1];
    }
    return 0;
}

} // namespace

int arcOpen(const char *name, int mode)
{
    arcInit();
    const ArcEntry *found = nullptr;
    for (const ArcEntry &e : arc.entries) {
        if (e.valid && strcmp(e.name, name) == 0) {
            found = &e;
            break;
        }
    }
    if (!found)
        return -1;
    if (mode != 1)
        return -2;
    for (int h = 0; h < (int)HANDLES; h++) {
        if (!arc.used[h]) {
            arc.used[h] = 1;
            arc.openCount++;
            arc.handles[h] = {found->size, found->offset, 0};
            return h;
        }
    }
    return -3;
}

int arcSeek(int handle, s32 offset, int whence)
{
    arcInit();
    ArcHandle *e = openHandle(handle);
    if (!e)
        return -1;
    s64 to;
    switch (whence) {
    case 0: to = offset; break;
    case 1: to = (s64)e->position + offset; break;
    case 2: to = (s64)e->size + offset; break;
    default: return -1;
    }
    e->position = (s32)(to < 0 ? 0 : to > e->size ? e->size : to);
    return e->position;
}

int arcRead(int handle, void *buffer, s32 count)
{
    arcInit();
    if (arc.cdHandle < 0) {
        if (!arc.initialised)
            return -1;
        arc.cdHandle = cdFsOpen(arcArchivePath, 1);
        if (arc.cdHandle < 0)
            return -1;
    }
    ArcHandle *e = openHandle(handle);
    if (!e)
        return -1;
    s32 left = e->size - e->position;
    s32 n = count < left ? count : left;
    if (n <= 0)
        return 0;
    u8 *out = (u8 *)buffer;
    s32 done = 0;
    while (done < n) {
        u32 chunk = (u32)(n - done) < CHUNK ? (u32)(n - done) : CHUNK;
        int r = readChunk(*e, e->position, out + done, chunk);
        if (r)
            return r;
        e->position += (s32)chunk;
        done += (s32)chunk;
    }
    return done;
}

int arcWrite(int, const void *, s32 count)
{
    arcInit();
    return count ? -1 : 0;
}

void arcReset()
{
    closeArchive();
    arc.initialised = false;
    arc.transferBuffer = arc.table = 0;
    arc.entries.clear();
    memset(arc.handles, 0, sizeof arc.handles);
    memset(arc.used, 0, sizeof arc.used);
    arc.openCount = 0;
}

int arcClose(int handle)
{
    arcInit();
    if (!openHandle(handle))
        return -1;
    arc.used[handle] = 0;
    if (--arc.openCount == 0)
        closeArchive();
    return 0;
}
