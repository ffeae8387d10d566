// ISO 9660 reader over the CDVD plugin. Every byte of the disc is outside
// input: directory records are checked before use and every copy is
// bounded by the buffer it lands in.
#include "iop/files/cdfs.h"

#include <cstring>
#include <strings.h>

#include "frontend/plugins.h"
#include "platform/output.h"

// Finds files and directories on the disc by path and reads file data through a table of handles.
// A lookup rescans the volume descriptors, enters one directory per path part, then compares the
// records of the last one. An opened file is reduced to a start sector, a size and a position, so
// reading it needs no directory. Sector data comes from the CDVD plugin, one sector at a time.
// Directory walks share one sector buffer, so a walk that is resumed after another must load its
// sector again.
CdFsHandle cdFsHandles[CdFsMaxHandles];
u32 cdFsHandleUsed[CdFsMaxHandles];

namespace {

// A directory's own length is disc data: its walk stops after MaxDirSectors
// sectors (8 MiB of records) however long it claims to be.
enum { RecordFixedSize = 33, MaxName = 128, MaxListing = 128, MaxDirSectors = 4096 };

u8 readMode[3];          // the reader's own mode record: 2048-byte sectors
int initialised;

u8 volume[CdFsSectorSize];  // last primary or supplementary descriptor
int volumeType;             // 0 none, 1 primary, 2 Joliet
u32 volumeSectors;          // volume space size: the root lies inside it

// One pass over a directory's records, resumable between calls.
struct DirWalk {
    u32 lba;          // first sector
    u32 sectors;      // sectors in the directory
    u32 index;        // sector being read (relative)
    u32 offset;       // byte offset in it
};

// Holds the sector the current walk stands in. Record pointers from dirNext point into it and are
// good only until the next directory sector is loaded.
u8 dirSector[CdFsSectorSize];

// There is one listing at a time: cdFsListDir replaces it, and cdFsListDirNext moves its walk
// forward with each portion handed out.
struct Listing {
    int active;
    DirWalk walk;
    int found;
    int delivered;
    int withDirectories;
    char filter[MaxName + 1];
} listing;

u32 le32(const u8 *p)
{
    // The top byte is made unsigned first, because as an int a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24);
}

void readFailed()
{
    static const char text[] = "Couldn't Read from CD !\n";
    platformConsoleWrite(text, sizeof text - 1);
}

int readDataSector(u32 lsn, u8 *buffer)
{
    return cdFsReadSectors(lsn, 1, buffer, CdFsSectorSize, readMode);
}

// Length of a usable record at offset, or 0 when the sector ends there.
u32 recordLength(const u8 *sector, u32 offset)
{
    if (offset >= CdFsSectorSize)
        return 0;
    u32 len = sector[offset];
    // Records do not cross sector ends, so zero padding, or a length running past the end,
    // finishes the sector.
    if (len < RecordFixedSize || offset + len > CdFsSectorSize)
        return 0;
    return len;
}

// Extent and size are not held against the descriptor's volume size: that
// may cover one layer only, and a read past the disc fails at the plugin.
bool recordUsable(const u8 *rec)
{
    u32 nameLen = rec[32];
    // The name must fit behind the fixed part: a one-byte name needs a record of at least 34
    // bytes.
    return nameLen != 0 && RecordFixedSize + nameLen <= rec[0];
}

// Loads a directory from its first sector: the "." record gives its extent
// and length; the walk starts after "." and "..".
int dirOpen(DirWalk *walk, u32 lba)
{
    if (!readDataSector(lba, dirSector))
        return -1;
    u32 len = recordLength(dirSector, 0);
    if (!len || !recordUsable(dirSector))
        return -1;
    walk->lba = le32(dirSector + 2);
    // Rounds up, so 2049 bytes take 2 sectors. The sum is done in 64 bits because a claimed length
    // near 4 GiB would otherwise wrap to almost nothing.
    u32 sectors = (u32)(((u64)le32(dirSector + 10) + CdFsSectorSize - 1) / CdFsSectorSize);
    walk->sectors = sectors < MaxDirSectors ? sectors : (u32)MaxDirSectors;
    walk->index = 0;
    // The "." record may name another first sector than the one read. dirNext expects the buffer
    // to hold the walk's own sector 0, so that one is loaded.
    if (walk->lba != lba && walk->sectors) {
        if (!readDataSector(walk->lba, dirSector))
            return -1;
        len = recordLength(dirSector, 0);
    }
    u32 dotdot = len ? recordLength(dirSector, len) : 0;
    // Without two sound leading records the offset goes to the sector's end, which makes dirNext
    // carry on with the next sector.
    walk->offset = dotdot ? len + dotdot : (u32)CdFsSectorSize;
    return 0;
}

// Next usable record: 1 (rec set), 0 at the end, -1 on a read failure.
int dirNext(DirWalk *walk, const u8 **rec)
{
    while (walk->index < walk->sectors) {
        u32 len = recordLength(dirSector, walk->offset);
        if (!len) {
            walk->index++;
            walk->offset = 0;
            if (walk->index >= walk->sectors)
                return 0;
            // The end was checked first, so no sector behind the directory is read.
            if (!readDataSector(walk->lba + walk->index, dirSector))
                return -1;
            continue;
        }
        const u8 *r = dirSector + walk->offset;
        // Moves on before the record is judged: a malformed one is stepped over, and the next call
        // resumes behind the one returned.
        walk->offset += len;
        if (recordUsable(r)) {
            *rec = r;
            return 1;
        }
    }
    return 0;
}

// Converted record name into out (MaxName + 1 bytes).
void recordName(const u8 *rec, char *out)
{
    u32 len = rec[32];
    // The name length is disc data too: a 40-byte record leaves 7 bytes for the name, whatever it
    // claims.
    u32 room = rec[0] > RecordFixedSize ? rec[0] - RecordFixedSize : 0;
    if (len > room)
        len = room;
    u32 n = 0;
    if (volumeType == 2) {
        // Joliet names are big-endian 16-bit characters. Only the low byte of each is kept, so 10
        // name bytes starting at 33 give 5 characters, taken from 34, 36 and so on.
        for (; n < len / 2 && n < MaxName; n++)
            out[n] = (char)rec[34 + 2 * n];
    } else {
        for (; n < len && n < MaxName; n++)
            out[n] = (char)rec[33 + n];
    }
    out[n] = 0;
}

// Finds the volume and walks the path's directory part; the walk is left
// at the final directory. -1 on a read failure or an unusable volume, -2
// when a directory of the path is missing.
int openDirectory(const char *dir, DirWalk *walk)
{
    cdFsFindVolume();
    if (!volumeType)
        return -1;
    // The root directory's record starts at byte 156 of the descriptor, and its extent lies 2
    // bytes into it.
    u32 root = le32(volume + 158);
    if (root >= volumeSectors || dirOpen(walk, root) < 0)
        return -1;

    const char *p = dir;
    while (*p) {
        // Runs of separators count as one, so leading, doubled and trailing slashes change
        // nothing, and an empty path stays at the root.
        while (*p == '\\' || *p == '/')
            p++;
        if (!*p)
            break;
        size_t partLen = strcspn(p, "\\/");
        const u8 *rec = nullptr;
        char name[MaxName + 1];
        int r;
        bool found = false;
        while ((r = dirNext(walk, &rec)) == 1) {
            if (!(rec[25] & 2))
                continue;
            recordName(rec, name);
            // Directory names must match whole and in case, unlike the file name at the end of a
            // path. The walk has skipped "." and "..", so neither works as a path part.
            if (strlen(name) == partLen && !memcmp(name, p, partLen)) {
                found = true;
                break;
            }
        }
        if (r < 0)
            return -1;
        if (!found)
            return -2;
        // The extent is taken out of rec before dirOpen overwrites the buffer rec points into.
        if (dirOpen(walk, le32(rec + 2)) < 0)
            return -1;
        p += partLen;
    }
    return 0;
}

// A record's name matches the wanted one over the record name's length,
// or over that length less a ";N" version suffix.
bool nameMatches(const char *recName, const char *wanted)
{
    // An empty name would compare equal to anything over zero characters.
    size_t len = strlen(recName);
    if (!len)
        return false;
    if (!strncasecmp(recName, wanted, len))
        return true;
    // For a record "SYSTEM.CNF;1" and a wanted "SYSTEM.CNF", the comparison over 12 characters
    // fails, then the one over 10 succeeds. Only a one-character version is recognised.
    return len > 2 && recName[len - 2] == ';' && !strncasecmp(recName, wanted, len - 2);
}

bool listingAccepts(const CdFsTocEntry *entry)
{
    // Directories are judged by the flag alone; the extension filter applies to files.
    if (entry->fileProperties & 2)
        return listing.withDirectories;
    return !listing.filter[0] || cdFsMatchExtension(entry->filename, listing.filter);
}

bool validHandle(int h)
{
    return h >= 0 && h < CdFsMaxHandles && cdFsHandleUsed[h];
}

} // namespace

// Returns 1, or 0 on failure. The third mode byte picks the sector layout, and the whole request
// must fit the buffer before anything is copied. A failure midway leaves the earlier sectors in
// the buffer.
int cdFsReadSectors(u32 lsn, u32 count, void *buffer, u32 bufferSize, const u8 *mode)
{
    static const int pluginMode[3] = {3, 2, 1};
    static const u32 sectorSize[3] = {2048, 2328, 2340};
    if (!mode || mode[2] > 2)
        return 0;
    u32 layout = mode[2];
    if (layout > 2)
        return 0;
    u32 size = sectorSize[layout];
    if ((u64)count * size > bufferSize)
        return 0;
    if (!cdvdPlugin.CDVDreadTrack || !cdvdPlugin.CDVDgetBuffer)
        return 0;
    u8 *out = (u8 *)buffer;
    for (u32 i = 0; i < count; i++) {
        if (cdvdPlugin.CDVDreadTrack(lsn + i, pluginMode[layout]) == -1)
            return 0;
        const u8 *data = cdvdPlugin.CDVDgetBuffer();
        if (!data)
            return 0;
        memcpy(out + i * size, data, size);
    }
    return 1;
}

// Lays each sector out as a DVD block: a 4-byte id, then the data from byte 12. Sector 16 gets id
// 0x30010. The block's other bytes are not written and keep what the buffer held.
int cdFsReadDvdSector(u32 lsn, u32 count, void *buffer, u32 bufferSize, const u8 *)
{
    if ((u64)count * CdFsDvdBlockSize > bufferSize)
        return 0;
    if (count && (!cdvdPlugin.CDVDreadTrack || !cdvdPlugin.CDVDgetBuffer))
        return 0;
    u8 *out = (u8 *)buffer;
    for (u32 i = 0; i < count; i++) {
        if (cdvdPlugin.CDVDreadTrack(lsn + i, 3) == -1)
            return 0;
        const u8 *data = cdvdPlugin.CDVDgetBuffer();
        if (!data)
            return 0;
        u8 *block = out + i * CdFsDvdBlockSize;
        u32 id = lsn + i + 0x30000;
        memcpy(block, &id, 4);
        memcpy(block + 12, data, CdFsSectorSize);
    }
    return 1;
}

int cdFsFindVolume()
{
    // Nothing from an earlier disc survives a scan that finds no descriptor.
    volumeType = 0;
    volumeSectors = 0;
    u8 sector[CdFsSectorSize];
    for (u32 lsn = 16; lsn < 20; lsn++) {
        if (!readDataSector(lsn, sector) || memcmp(sector + 1, "CD001", 5))
            break;
        // A later descriptor replaces an earlier one, so a Joliet volume wins over the primary one
        // before it. Other types are passed over without ending the scan.
        if (sector[0] == 1 || sector[0] == 2) {
            memcpy(volume, sector, sizeof volume);
            volumeType = sector[0];
            volumeSectors = le32(sector + 80);
        }
    }
    return 1;
}

void cdFsSplitPath(const char *path, char *dir, char *name)
{
    char copy[1025];
    size_t len = strnlen(path, 1024);
    memcpy(copy, path, len);
    copy[len] = 0;
    // A backslash separates only when the path has no slash: "a\b/c" splits into "a\b" and "c".
    char *cut = strrchr(copy, '/');
    if (!cut)
        cut = strrchr(copy, '\\');
    const char *base = copy;
    size_t dirLen = 0;
    if (cut) {
        dirLen = cut - copy;
        base = cut + 1;
    }
    if (dirLen > 255)
        dirLen = 255;
    memcpy(dir, copy, dirLen);
    dir[dirLen] = 0;
    size_t nameLen = strnlen(base, MaxName);
    memcpy(name, base, nameLen);
    name[nameLen] = 0;
}

// The caller must pass a record that dirNext accepted, since the fixed fields are read unchecked.
void cdFsDirRecordToToc(CdFsTocEntry *entry, const u8 *record)
{
    entry->fileLba = le32(record + 2);
    entry->fileSize = le32(record + 10);
    entry->fileProperties = record[25];
    memset(entry->padding, 0, sizeof entry->padding);
    memcpy(entry->date, record + 18, sizeof entry->date);
    recordName(record, entry->filename);
}

int cdFsMatchExtension(const char *name, const char *filter)
{
    const char *ext = strrchr(name, '.');
    if (!ext)
        return 0;
    char copy[MaxName + 1];
    size_t len = strnlen(filter, MaxName);
    memcpy(copy, filter, len);
    copy[len] = 0;
    char *save = nullptr;
    // Each filter word is compared from the dot on and over its own length, so ".BIN" accepts
    // "GAME.BIN;1", while "BIN" without the dot accepts nothing.
    for (char *tok = strtok_r(copy, " ,", &save); tok; tok = strtok_r(nullptr, " ,", &save))
        if (!strncasecmp(ext, tok, strlen(tok)))
            return 1;
    return 0;
}

// Returns 1 with entry filled, 0 when the directory lacks the file, or -1 when a directory is
// missing or a read fails. Only the latter prints the message.
int cdFsFindFile(const char *path, CdFsTocEntry *entry)
{
    memset(readMode, 0, sizeof readMode);
    char dir[256], name[MaxName + 1];
    cdFsSplitPath(path, dir, name);
    DirWalk walk;
    int opened = openDirectory(dir, &walk);
    if (opened < 0) {
        if (opened == -1)
            readFailed();
        return -1;
    }
    const u8 *rec;
    char recName[MaxName + 1];
    int r;
    while ((r = dirNext(&walk, &rec)) == 1) {
        recordName(rec, recName);
        if (nameMatches(recName, name)) {
            cdFsDirRecordToToc(entry, rec);
            return 1;
        }
    }
    if (r < 0) {
        readFailed();
        return -1;
    }
    return 0;
}

int cdFsListDir(const char *path, const char *filter, int withDirectories)
{
    listing.active = 0;
    size_t len = strnlen(filter, MaxName);
    memcpy(listing.filter, filter, len);
    listing.filter[len] = 0;
    listing.withDirectories = withDirectories;

    DirWalk walk;
    if (openDirectory(path, &walk) < 0)
        return -1;
    // Counting uses up the walk, so its starting point is kept for cdFsListDirNext.
    DirWalk start = walk;
    const u8 *rec;
    CdFsTocEntry entry;
    int count = 0, r;
    while ((r = dirNext(&walk, &rec)) == 1) {
        cdFsDirRecordToToc(&entry, rec);
        if (listingAccepts(&entry))
            count++;
    }
    if (r < 0)
        return -1;
    listing.walk = start;
    listing.found = count;
    listing.delivered = 0;
    listing.active = 1;
    return count;
}

int cdFsListDirNext(CdFsTocEntry *entries, int count)
{
    if (!listing.active)
        return -1;
    DirWalk *walk = &listing.walk;
    // The counting pass or another lookup has probably replaced the shared buffer since, so the
    // walk's current sector is loaded again.
    if (walk->index < walk->sectors && !readDataSector(walk->lba + walk->index, dirSector))
        return -1;
    if (count > MaxListing)
        count = MaxListing;
    int kept = 0;
    const u8 *rec;
    while (kept < count) {
        int r = dirNext(walk, &rec);
        if (r < 0)
            return -1;
        if (!r)
            break;
        // A rejected record is overwritten by the next one, so slots from the returned count on
        // may hold leftovers.
        cdFsDirRecordToToc(&entries[kept], rec);
        if (listingAccepts(&entries[kept]))
            kept++;
    }
    listing.delivered += kept;
    return kept;
}

void cdFsInit()
{
    if (initialised)
        return;
    initialised = 1;
    memset(cdFsHandles, 0, sizeof cdFsHandles);
    memset(cdFsHandleUsed, 0, sizeof cdFsHandleUsed);
    memset(readMode, 0, sizeof readMode);
}

int cdFsOpen(const char *path, int mode)
{
    CdFsTocEntry entry;
    // The file is looked up before the mode is checked, so a missing file gives -1 even with a bad
    // mode.
    if (cdFsFindFile(path, &entry) != 1)
        return -1;
    if (mode != 1)
        return -2;
    for (int h = 0; h < CdFsMaxHandles; h++) {
        if (cdFsHandleUsed[h])
            continue;
        cdFsHandleUsed[h] = 1;
        // Sizes and positions are signed 32-bit, so a larger file is cut to what they can reach.
        cdFsHandles[h].size = entry.fileSize > 0x7FFFFFFF ? 0x7FFFFFFF : (s32)entry.fileSize;
        cdFsHandles[h].lsn = (s32)entry.fileLba;
        cdFsHandles[h].position = 0;
        return h;
    }
    return -3;
}

int cdFsLseek(int handle, s32 offset, int whence)
{
    if (!validHandle(handle))
        return -1;
    CdFsHandle *f = &cdFsHandles[handle];
    s64 pos;
    switch (whence) {
    case 0: pos = offset; break;
    case 1: pos = (s64)f->position + offset; break;
    case 2: pos = (s64)f->size + offset; break;
    default: return -1;
    }
    // Out-of-range targets are clamped, not refused. A caller can detect this by comparing the
    // result with the position it asked for, as the archive reader does.
    if (pos < 0)
        pos = 0;
    if (pos > f->size)
        pos = f->size;
    f->position = (s32)pos;
    return f->position;
}

int cdFsRead(int handle, void *buffer, s32 count)
{
    if (!validHandle(handle))
        return -1;
    CdFsHandle *f = &cdFsHandles[handle];
    if (f->position >= f->size || count <= 0)
        return 0;
    if (count > f->size - f->position)
        count = f->size - f->position;

    static u8 scratch[CdFsSectorSize];
    u8 *out = (u8 *)buffer;
    // Reading 5000 bytes from position 3000 starts in the file's second sector at offset 952: 1096
    // bytes come through scratch, 2048 go straight to the caller, and the last 1856 use scratch
    // again.
    u32 lsn = (u32)f->lsn + (u32)f->position / CdFsSectorSize;
    u32 offset = (u32)f->position & 0x7FF;
    u32 left = (u32)count;
    if (offset) {
        if (!readDataSector(lsn, scratch))
            return 0;
        u32 n = CdFsSectorSize - offset < left ? CdFsSectorSize - offset : left;
        memcpy(out, scratch + offset, n);
        out += n;
        left -= n;
        lsn++;
    }
    u32 whole = left / CdFsSectorSize;
    if (whole) {
        if (!cdFsReadSectors(lsn, whole, out, whole * CdFsSectorSize, readMode))
            return 0;
        out += whole * CdFsSectorSize;
        left -= whole * CdFsSectorSize;
        lsn += whole;
    }
    if (left) {
        if (!readDataSector(lsn, scratch))
            return 0;
        memcpy(out, scratch, left);
    }
    // The position moves only after every part has been read, so a failed read returns 0 and can
    // be repeated from the same place.
    f->position += count;
    return count;
}

int cdFsWrite(int handle, const void *, s32 count)
{
    (void)handle;
    // The disc is read-only: only an empty write succeeds.
    return count ? -1 : 0;
}

int cdFsClose(int handle)
{
    if (!validHandle(handle))
        return -1;
    cdFsHandleUsed[handle] = 0;
    return 0;
}
