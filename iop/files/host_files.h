// Files of the "host/" directory that guest programs open by name. Names are
// confined to the directory, and the guest only ever sees indexes into our
// own table, never host descriptors.
#ifndef VORNA_IOP_FILES_HOST_FILES_H
#define VORNA_IOP_FILES_HOST_FILES_H

#include <cstddef>

#include "platform/types.h"

enum {
    // Slots 0-28: the fileio server hands them out as descriptors 3-31,
    // below the bits that mark CD (0x40) and archive (0x20) handles.
    HOST_FILE_SLOTS = 29,
    HOST_FILE_NAME_MAX = 1024,
};

// Guest open flags of the fileio interface.
enum : u32 {
    HOST_OPEN_ACCESS = 0x3,  // 0 and 1 read-only, 2 write-only, 3 read-write
    HOST_OPEN_APPEND = 0x100,
    HOST_OPEN_CREATE = 0x200,
    HOST_OPEN_TRUNCATE = 0x400,
};

// "host/" + name with '\' taken as '/', or -1 (errno = EACCES) when the name
// is absolute, a drive path, climbs out with "..", or does not fit.
int hostFileBuildPath(const char *name, char *out, size_t outSize);

// Links are followed only while they stay inside the directory (or not at
// all where the kernel cannot resolve a name beneath a directory). Set to
// walk names one component at a time without following any link, as on
// such kernels.
extern bool hostFilesWalkNames;

// Opens a confined name with guest flags (only the bits above are mapped;
// created files get mode 0644 under the umask). A slot, or -1 with errno
// set (EMFILE when the table is full, EACCES for refused names and
// directories).
int hostFileOpen(const char *name, u32 guestFlags);
// The calls below answer -1 (errno EBADF) for a slot that is not open.
s32 hostFileRead(int slot, void *buffer, u32 count);
s32 hostFileWrite(int slot, const void *buffer, u32 count);
s32 hostFileSeek(int slot, s32 offset, int whence); // whence 0 set, 1 current, 2 end
int hostFileClose(int slot);
bool hostFileIsOpen(int slot);
// Closes every open slot (tests, and a machine that starts over).
void hostFilesCloseAll();

#endif
