/* Calls of the fileio server for the RPC test programs: open (mode and
 * path), close, read (with its fix-up record), write and lseek. */
#ifndef VORNA_GUEST_RPC_FILEIO_H
#define VORNA_GUEST_RPC_FILEIO_H

#include "rpc_sif.h"

#define FILEIO 0x80000001

static u32 fio_reply[4] __attribute__((aligned(16)));
static u32 fio_request[4] __attribute__((aligned(16)));
static char fio_open_request[1024] __attribute__((aligned(16)));
static u32 fixup[12] __attribute__((aligned(16)));

/* The request is the mode word, the path and its terminator, so a 6-character path sends 4 + 6 + 1
   = 11 bytes. The path with its terminator must fit in the 1020 bytes after the mode. */
static inline s32 fio_open(const char *path, u32 mode)
{
    *(u32 *)fio_open_request = mode;
    u32 n = rpc_strcpy(fio_open_request + 4, path);
    rpc_call(FILEIO, 0, fio_open_request, 4 + n + 1, fio_reply, 16);
    return (s32)fio_reply[0];
}

/* All four words are filled each time, but size decides how many are sent: 4 for close, 12 for
   write and lseek. Read sends 16, which alone includes the fixup address. The buffers are shared,
   so each call overwrites the last reply. */
static inline s32 fio_simple(u32 function, u32 w0, u32 w1, u32 w2, u32 size)
{
    fio_request[0] = w0;
    fio_request[1] = w1;
    fio_request[2] = w2;
    fio_request[3] = (u32)fixup;
    rpc_call(FILEIO, function, fio_request, size, fio_reply, 16);
    return (s32)fio_reply[0];
}

static inline s32 fio_close(s32 fd) { return fio_simple(1, (u32)fd, 0, 0, 4); }
static inline s32 fio_read(s32 fd, void *to, u32 n) { return fio_simple(2, (u32)fd, (u32)to, n, 16); }
static inline s32 fio_write(s32 fd, const void *from, u32 n) { return fio_simple(3, (u32)fd, (u32)from, n, 12); }
static inline s32 fio_lseek(s32 fd, s32 offset, u32 whence) { return fio_simple(4, (u32)fd, (u32)offset, whence, 12); }

#endif
