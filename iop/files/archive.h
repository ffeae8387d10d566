// The disc's data archive ("qvdata" device): entries opened by name, read
// with their byte-delta coding undone.
#ifndef VORNA_IOP_FILES_ARCHIVE_H
#define VORNA_IOP_FILES_ARCHIVE_H

#include "platform/types.h"

int arcOpen(const char *name, int mode);  // handle, -1 no entry, -2 bad mode, -3 table full
int arcSeek(int handle, s32 offset, int whence);
int arcRead(int handle, void *buffer, s32 count);
int arcWrite(int handle, const void *buffer, s32 count);
int arcClose(int handle);
// Machine reset: the archive is forgotten with the IOP memory its table
// lived in, and read again by the next call.
void arcReset();

#endif
