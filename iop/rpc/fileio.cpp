/*
 * Serves the program's open, close, read, write and seek requests. rpcFileioServer picks a handler
 * by function number; open chooses CD, data archive or host directory from the device prefix, and
 * the later calls choose from the descriptor's flag bits. The result goes back in reply word 0.
 * Completion forms, told apart by send size alone, carry three leading words (semaphore, result
 * address, byte count) and are also answered with a record in EE memory and a count on the
 * semaphore. That record goes where function 255 last pointed, so function 255 has to come first.
 */
#include "iop/rpc/fileio.h"

#include <cerrno>
#include <cstring>

#include "core/disc_boot.h"
#include "core/hle/hle.h"
#include "core/memory.h"
#include "frontend/console.h"
#include "iop/files/archive.h"
#include "iop/files/cdfs.h"
#include "iop/files/host_files.h"

// Stays 0 until a function 255 request of 4 or 8 bytes stores an address; later calls reuse the
// last one stored.
u32 rpcFileioCompletionArea;

namespace {

enum : u32 {
    FN_OPEN = 0,
    FN_CLOSE = 1,
    FN_READ = 2,
    FN_WRITE = 3,
    FN_LSEEK = 4,
    FN_VERSION = 255,
    // Send sizes of the completion forms.
    OPEN_COMPLETION_SIZE = 1048,
    CLOSE_COMPLETION_SIZE = 20,
    READ_COMPLETION_SIZE = 32,
    LSEEK_COMPLETION_SIZE = 28,
    // Mode bits 4 and 14 to 31. An open with one of them set is answered -1: 0x0203 passes, 0x4001
    // does not.
    MODE_REFUSED = 0xFFFFC010,
};

bool startsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Undoes the offset added by openHost: fd 3 is slot 0, fd 31 is slot 28. Descriptors 0 to 2 come
// out negative.
s32 hostSlot(u32 fd) { return (s32)(fd - FILEIO_HOST_FD_BASE); }

// The completion record goes to the completion area, the caller's share of
// it (request word 2 bytes from the result word, as far as the record
// reaches) to the address in request word 1, and the named semaphore is
// counted up.
void finishCompletion(const RpcCall &c, const u8 *record, u32 size)
{
    // A bad completion area is only logged: the caller's own copy and the semaphore still follow,
    // so a waiting thread is not left hanging.
    if (!eeMemCopyTo(rpcFileioCompletionArea, record, size))
        conPrintf("[RPC:fileio] completion area %08X is not in EE memory\n", rpcFileioCompletionArea);
    // The first 16 bytes of a record repeat the request and the result starts at byte 16, so size
    // must be at least 16 or room wraps. A 32-byte record leaves room for 16 bytes; a caller
    // asking for 4 gets just the result word.
    u32 want = rpcSendWord(c, 2), room = size - 16;
    u32 n = want < room ? want : room;
    // Drops the top three address bits, so 0x20100000 and 0x00100000 name the same place.
    u32 to = rpcSendWord(c, 1) & 0x1FFFFFFF;
    if (n && !eeMemCopyTo(to, record + 16, n))
        conPrintf("[RPC:fileio] result address %08X is not in EE memory\n", to);
    // Comes last, so that a thread woken by the semaphore finds both copies in place.
    hleSemaphoreCountUp(rpcSendWord(c, 0));
}

void completeCall(const RpcCall &c, u32 function, s32 result)
{
    // The function number sits between request words 0 and 1, which puts the result in word 4, the
    // byte 16 where finishCompletion starts the caller's share.
    u32 record[8] = {rpcSendWord(c, 0), function, rpcSendWord(c, 1), rpcSendWord(c, 2), (u32)result, 0, 0, 0};
    finishCompletion(c, (const u8 *)record, sizeof record);
}

void logOpenError(int error)
{
    switch (error) {
    case ENOENT: conPrintf("             ENOENT File or path not found\n"); break;
    case EACCES:
        conPrintf("             EACCES Tried to open read-only file for writing, or file’s sharing mode does not "
                  "allow specified operations, or given path is directory\n");
        break;
    case EEXIST: conPrintf("             EEXIST _O_CREAT and _O_EXCL flags specified, but filename already exists\n"); break;
    case EINVAL: conPrintf("             EINVAL Invalid oflag or pmode argument\n"); break;
    case EMFILE: conPrintf("             EMFILE No more file handles available (too many open files)\n"); break;
    default: conPrintf("             errno=%d\n", error); break;
    }
}

s32 openHost(const char *name, u32 mode)
{
    char path[8 + HOST_FILE_NAME_MAX];
    // The path is built here for the check and the console line only; hostFileOpen is given the
    // bare name.
    if (hostFileBuildPath(name, path, sizeof path) != 0) {
        conPrintf("name: %s, file2open: refused, the name leaves host/\n", name);
        return -1;
    }
    conPrintf("name: %s, file2open: %s\n", name, path);
    int slot = hostFileOpen(name, mode);
    if (slot < 0) {
        // errno is taken straight after the failed open, before a console call could change it.
        logOpenError(errno);
        return -1;
    }
    return (s32)(slot + FILEIO_HOST_FD_BASE);
}

void fileioOpen(const RpcCall &c)
{
    bool completion = c.sendSize == OPEN_COMPLETION_SIZE;
    u32 mode = rpcSendWord(c, completion ? 3 : 0);
    // Where the path starts depends on the form, and in the short form on the module version. The
    // four characters compare as text, so "2110" gives offset 8 while "2100" itself still gives 4.
    u32 at = completion ? 20 : (memcmp(ioprpVersion, "2100", 4) > 0 ? 8 : 4);
    char path[HOST_FILE_NAME_MAX + 8];
    // A path that does not fit is refused whole; a cut one could name a different file.
    if (!rpcSendText(c, at, path, sizeof path)) {
        conPrintf("[RPC:fileio] open: the path is longer than %u characters\n", (unsigned)sizeof path - 1);
        rpcReply(c, 0, (u32)-1);
        return;
    }
    conPrintf("[RPC:fileio] open(\"%s\", mode=%08X)\n", path, mode);
    if (mode & MODE_REFUSED) {
        rpcReply(c, 0, (u32)-1);
        return;
    }
    // After the split, path holds the device part and name the rest. Without a device part, name
    // becomes the empty string at the end of path.
    char *name = rpcSplitDevicePath(path);
    if (!name)
        name = path + strlen(path);

    // Or-ing in the flag bit marks whose handle it is, CD handle 2 becoming 0x42, and leaves a
    // failure intact, since -1 already has that bit set.
    s32 result;
    if (startsWith(path, "cdrom") || startsWith(path, "cdfs"))
        result = cdFsOpen(name, 1) | (s32)FILEIO_CD_FD;
    else if (startsWith(path, "qvdata"))
        result = arcOpen(name, 1) | (s32)FILEIO_ARCHIVE_FD;
    else if (startsWith(path, "rom") || startsWith(path, "mc") || startsWith(path, "host"))
        result = openHost(name, mode);
    else
        result = -1;
    rpcReply(c, 0, (u32)result);
    // A failed open ends with its -1 reply: no record is written and the semaphore is not counted.
    if (result >= 0 && completion)
        completeCall(c, FN_OPEN, result);
}

void fileioClose(const RpcCall &c)
{
    bool completion = c.sendSize == CLOSE_COMPLETION_SIZE;
    u32 fd = rpcSendWord(c, completion ? 3 : 0);
    s32 result;
    // The flag bits decide first: 0x42 closes CD handle 2 and 0x21 archive handle 1. Of what
    // remains, values below 3 are refused, so the console descriptors cannot be closed.
    if (fd & FILEIO_CD_FD)
        result = cdFsClose((int)(fd & ~FILEIO_CD_FD));
    else if (fd & FILEIO_ARCHIVE_FD)
        result = arcClose((int)(fd & ~FILEIO_ARCHIVE_FD));
    else if ((s32)fd < (s32)FILEIO_HOST_FD_BASE)
        result = -1;
    else
        result = hostFileClose(hostSlot(fd));
    rpcReply(c, 0, (u32)result);
    if (completion)
        completeCall(c, FN_CLOSE, result);
}

// Head and tail of a read: the bytes before the buffer's first 16-byte
// boundary and the bytes after its last one. A read shorter than the head
// gap is all head; a failed read has neither.
void fixupLengths(u32 buffer, s32 count, u32 *head, u32 *tail)
{
    *head = (16 - (buffer & 15)) & 15;
    *tail = 0;
    // Buffer 0x1009 has a gap of 7 bytes to its boundary. A 40-byte read there has head 7 and tail
    // (40 - 7) % 16 = 1; a 5-byte read has head 5 and no tail.
    if (count < 0)
        *head = 0;
    else if ((u32)count < *head)
        *head = (u32)count;
    else
        *tail = ((u32)count - *head) % 16;
}

// Reads straight into EE memory, replies, then describes the unaligned ends of the buffer: in a
// 48-byte record at send word 3 for the short form, or in the larger completion record.
void fileioRead(const RpcCall &c)
{
    bool completion = c.sendSize == READ_COMPLETION_SIZE;
    u32 base = completion ? 3 : 0;
    u32 fd = rpcSendWord(c, base);
    // -1 has the CD bit set and would be taken for a CD descriptor, so it is dropped here, without
    // a reply.
    if (fd == 0xFFFFFFFF)
        return;
    u32 buffer = rpcSendWord(c, base + 1) & 0x7FFFFFFF;
    u32 count = rpcSendWord(c, base + 2);
    // The whole range is checked before a reader runs. The pointer is null for a zero count too,
    // which is why the count is tested first below.
    u8 *to = count ? eeMemHostSpan(buffer, count) : nullptr;
    s32 result;
    if (count == 0)
        result = 0;
    else if (!to) {
        conPrintf("[RPC:fileio] read: %u bytes at %08X are not writable EE memory\n", count, buffer);
        result = -1;
    } else if (fd & FILEIO_CD_FD)
        result = cdFsRead((int)(fd & ~FILEIO_CD_FD), to, (s32)count);
    else if (fd & FILEIO_ARCHIVE_FD)
        result = arcRead((int)(fd & ~FILEIO_ARCHIVE_FD), to, (s32)count);
    else
        result = hostFileRead(hostSlot(fd), to, count);
    // The cap also keeps to + got, used for the tail copy further down, inside the checked span.
    if (result > 0 && (u32)result > count)
        result = (s32)count; // no reader hands back more than it was asked for
    rpcReply(c, 0, (u32)result);
    if (result == 0)
        return;

    if (!completion) {
        rpcWriteFixupRecord(rpcSendWord(c, 3), buffer, result);
        return;
    }
    u32 head, tail;
    fixupLengths(buffer, result, &head, &tail);
    // A failed read counts as 0 bytes, so with head and tail also 0 the tail address is simply the
    // buffer.
    u32 got = result > 0 ? (u32)result : 0;
    u32 tailAddress = buffer + got - tail;
    // Nine words take bytes 0 to 35, the head bytes start at 36 and the tail bytes at 100. For 40
    // bytes read to 0x1009 the tail address is 0x1009 + 40 - 1 = 0x1030, the last 16-byte
    // boundary.
    u8 record[164] = {};
    u32 words[9] = {rpcSendWord(c, 0), FN_READ, rpcSendWord(c, 1), rpcSendWord(c, 2), (u32)result,
                    head, tail, buffer, tailAddress};
    memcpy(record, words, sizeof words);
    // The pointer is null when the buffer was not EE memory; the record then carries -1 and no
    // bytes.
    if (to) {
        memcpy(record + 36, to, head);
        memcpy(record + 100, to + got - tail, tail);
    }
    finishCompletion(c, record, sizeof record);
}

// The console descriptors print at most count bytes, up to a NUL, and add
// nothing: a C library writing unbuffered sends one character at a time.
void printText(const u8 *text, u32 count)
{
    // With count 0 the text pointer may be null, so memchr is not called.
    const void *nul = count ? memchr(text, 0, count) : nullptr;
    u32 n = nul ? (u32)((const u8 *)nul - text) : count;
    for (u32 done = 0; done < n;) {
        // The precision bounds each piece, so the text needs no NUL of its own: 1000 bytes go out
        // as 480, 480 and 40.
        int chunk = n - done < 480 ? (int)(n - done) : 480;
        conPrintf("%.*s", chunk, (const char *)text + done);
        done += (u32)chunk;
    }
}

// Has no completion form: the words are read from 0 whatever the send size, and the reply is the
// whole answer.
void fileioWrite(const RpcCall &c)
{
    u32 fd = rpcSendWord(c, 0);
    if (fd == 0xFFFFFFFF)
        return;
    u32 buffer = rpcSendWord(c, 1);
    u32 count = rpcSendWord(c, 2);
    const u8 *from = count ? eeMemHostReadSpan(buffer, count) : nullptr;
    s32 result;
    if (fd & FILEIO_CD_FD)
        result = cdFsWrite((int)(fd & ~FILEIO_CD_FD), from, (s32)count);
    else if (fd & FILEIO_ARCHIVE_FD)
        result = arcWrite((int)(fd & ~FILEIO_ARCHIVE_FD), from, (s32)count);
    else if (fd == 0)
        result = -1;
    else if (count && !from) {
        conPrintf("[RPC:fileio] write: %u bytes at %08X are not in EE memory\n", count, buffer);
        result = -1;
    } else if (fd == 1 || fd == 2) {
        printText(from, count);
        // The full count is reported even when printing stopped at a NUL, so the caller sees no
        // short write.
        result = (s32)count;
    } else
        result = hostFileWrite(hostSlot(fd), from, count);
    rpcReply(c, 0, (u32)result);
}

void fileioLseek(const RpcCall &c)
{
    bool completion = c.sendSize == LSEEK_COMPLETION_SIZE;
    u32 base = completion ? 3 : 0;
    u32 fd = rpcSendWord(c, base);
    if (fd == 0xFFFFFFFF)
        return;
    s32 offset = (s32)rpcSendWord(c, base + 1);
    int whence = (int)rpcSendWord(c, base + 2);
    s32 result;
    if (fd & FILEIO_CD_FD)
        result = cdFsLseek((int)(fd & ~FILEIO_CD_FD), offset, whence);
    else if (fd & FILEIO_ARCHIVE_FD)
        result = arcSeek((int)(fd & ~FILEIO_ARCHIVE_FD), offset, whence);
    else
        result = hostFileSeek(hostSlot(fd), offset, whence);
    rpcReply(c, 0, (u32)result);
    // The completion form carries the new position in its record only, because reply word 0 is
    // then overwritten with 1.
    if (completion) {
        completeCall(c, FN_LSEEK, result);
        rpcReply(c, 0, 1);
    }
}

} // namespace

bool rpcWriteFixupRecord(u32 address, u32 buffer, s32 count)
{
    u32 head, tail;
    fixupLengths(buffer, count, &head, &tail);
    // A failed read adds nothing, which keeps a negative count out of the address.
    u32 tailAddress = buffer + (count > 0 ? (u32)count : 0) - tail;
    u8 record[48] = {};
    u32 words[4] = {head, tail, buffer, tailAddress};
    memcpy(record, words, sizeof words);
    // Head and tail are read back from EE memory, so the data must already be in the buffer. Each
    // is at most 15 bytes and fits its 16-byte slot at 16 or 32.
    if (head)
        eeMemCopyFrom(record + 16, buffer, head);
    if (tail)
        eeMemCopyFrom(record + 32, tailAddress, tail);
    if (eeMemCopyTo(address, record, sizeof record))
        return true;
    conPrintf("[RPC] fix-up record address %08X is not in EE memory\n", address);
    return false;
}

void rpcFileioServer(const RpcCall &c)
{
    switch (c.function) {
    case FN_OPEN: fileioOpen(c); break;
    case FN_CLOSE: fileioClose(c); break;
    case FN_READ: fileioRead(c); break;
    case FN_WRITE: fileioWrite(c); break;
    case FN_LSEEK: fileioLseek(c); break;
    case FN_VERSION: {
        // Other send sizes leave the area as it was and just ask for the version, whose four
        // characters are returned as one raw word.
        if (c.sendSize == 4 || c.sendSize == 8)
            rpcFileioCompletionArea = rpcSendWord(c, 0);
        u32 version;
        memcpy(&version, ioprpVersion, 4);
        rpcReply(c, 0, version);
        break;
    }
    default: rpcReply(c, 0, (u32)-1); break;
    }
}
