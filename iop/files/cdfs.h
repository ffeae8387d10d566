// ISO 9660 (and Joliet) reader over the CDVD plugin: path lookup, filtered
// directory listings and 16 read-only file handles.
#ifndef VORNA_IOP_FILES_CDFS_H
#define VORNA_IOP_FILES_CDFS_H

#include "platform/types.h"

// Result of a lookup and one listing record; also part of the CD file
// server's replies in EE memory, so the layout is fixed (148 bytes).
struct CdFsTocEntry {
    u32 fileLba;         // first sector
    u32 fileSize;        // bytes
    u8 fileProperties;   // directory record flags, bit 1 = directory
    u8 padding[3];
    char filename[129];  // NUL-terminated, version suffix kept
    u8 date[7];          // years since 1900, month, day, hour, minute, second, GMT offset
};
static_assert(sizeof(CdFsTocEntry) == 148, "CdFsTocEntry is a guest-visible record");

struct CdFsHandle {
    s32 size;
    s32 lsn;
    s32 position;
};

enum { CdFsMaxHandles = 16, CdFsSectorSize = 2048, CdFsDvdBlockSize = 2064 };

extern CdFsHandle cdFsHandles[CdFsMaxHandles];
extern u32 cdFsHandleUsed[CdFsMaxHandles];

// Sector reads. mode is the 3-byte read-mode record: byte 2 picks the
// layout (0 = 2048 bytes, 1 = 2328, 2 = 2340). bufferSize is the room at
// buffer; a read that does not fit fails. 1 on success, 0 on failure.
int cdFsReadSectors(u32 lsn, u32 count, void *buffer, u32 bufferSize, const u8 *mode);
// DVD sectors as 2064-byte blocks (word 0 = lsn + 0x30000, data at 12).
int cdFsReadDvdSector(u32 lsn, u32 count, void *buffer, u32 bufferSize, const u8 *mode);

// Keeps the last primary or supplementary descriptor of sectors 16-19.
int cdFsFindVolume();
// dir gets up to 255 characters (256 bytes), name up to 128 (129 bytes).
void cdFsSplitPath(const char *path, char *dir, char *name);
// record is a directory record whose byte 0 holds its length.
void cdFsDirRecordToToc(CdFsTocEntry *entry, const u8 *record);
int cdFsMatchExtension(const char *name, const char *filter);

// 1 found, 0 not in the final directory, -1 a directory is missing or a
// read failed.
int cdFsFindFile(const char *path, CdFsTocEntry *entry);
// Number of matching entries, or -1.
int cdFsListDir(const char *path, const char *filter, int withDirectories);
// Entries written (at most min(count, 128)), or -1.
int cdFsListDirNext(CdFsTocEntry *entries, int count);

void cdFsInit();
int cdFsOpen(const char *path, int mode);  // handle, -1 not found, -2 bad mode, -3 table full
int cdFsLseek(int handle, s32 offset, int whence);
int cdFsRead(int handle, void *buffer, s32 count);
int cdFsWrite(int handle, const void *buffer, s32 count);
int cdFsClose(int handle);

#endif
