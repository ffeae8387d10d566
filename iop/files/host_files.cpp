#include "iop/files/host_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int hostFileFds[HOST_FILE_SLOTS];
bool hostFileUsed[HOST_FILE_SLOTS];

const char hostDirectory[] = "host/";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

int refuse()
{
    errno = EACCES;
    return -1;
}

// One component at a time below `dir`, never following a link: for kernels
// without openat2. A link anywhere in the name fails the open.
int openWalking(int dir, char *relative, int flags)
{
    int at = dir;
    char *p = relative;
    for (char *slash; at >= 0 && (slash = strchr(p, '/')); p = slash + 1) {
        *slash = '\0';
        int next = openat(at, p, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        *slash = '/';
        struct stat st = {};
        if (next >= 0 && (fstat(next, &st) != 0 || !S_ISDIR(st.st_mode))) {
            close(next);
            next = -1;
            errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
        }
        if (at != dir)
            close(at);
        at = next;
    }
    int fd = at < 0 ? -1 : openat(at, p, flags | O_NOFOLLOW, 0644);
    if (at != dir && at >= 0)
        close(at);
    return fd;
}

// Opens `relative` (already free of "..", "." and absolute forms) so that
// nothing it names, links included, resolves outside "host/".
int openBeneath(char *relative, int flags)
{
    int dir = open(hostDirectory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return -1;
    int fd = -1;
    if (!hostFilesWalkNames) {
        struct open_how how = {};
        how.flags = (u64)(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? 0644 : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        fd = (int)syscall(SYS_openat2, dir, relative, &how, sizeof how);
    }
    // ENOSYS: an old kernel; EPERM: a sandbox that filters the call.
    if (hostFilesWalkNames || (fd < 0 && (errno == ENOSYS || errno == EPERM)))
        fd = openWalking(dir, relative, flags | O_CLOEXEC);
    close(dir);
    int error = errno;
    // A link that leads out is refused like a name that does.
    errno = error == EXDEV || error == ELOOP ? EACCES : error;
    return fd;
}

} // namespace

bool hostFilesWalkNames;

int hostFileBuildPath(const char *name, char *out, size_t outSize)
{
    size_t base = sizeof hostDirectory - 1;
    if (outSize <= base)
        return refuse();
    // Absolute and drive paths would name a file anywhere on the host.
    if (isSeparator(name[0]) || (name[0] && name[1] == ':'))
        return refuse();
    memcpy(out, hostDirectory, base);
    size_t length = base;
    // Start of each component kept so far, for "..".
    size_t starts[HOST_FILE_NAME_MAX / 2];
    size_t depth = 0;
    const char *p = name;
    while (*p) {
        while (isSeparator(*p))
            p++;
        const char *q = p;
        while (*q && !isSeparator(*q))
            q++;
        size_t n = (size_t)(q - p);
        if (n == 0)
            break;
        if (n == 1 && p[0] == '.') {
            // "." names the directory it is in.
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            if (depth == 0)
                return refuse();
            length = starts[--depth];
        } else {
            if (depth == sizeof starts / sizeof starts[0] || length + n + 2 > outSize)
                return refuse();
            starts[depth++] = length;
            memcpy(out + length, p, n);
            length += n;
            out[length++] = '/';
        }
        p = q;
    }
    if (length > base)
        length--; // the last component's separator
    out[length] = '\0';
    return 0;
}

int hostFileOpen(const char *name, u32 guestFlags)
{
    char path[sizeof hostDirectory + HOST_FILE_NAME_MAX];
    if (hostFileBuildPath(name, path, sizeof path) != 0)
        return -1;
    int slot = 0;
    while (slot < HOST_FILE_SLOTS && hostFileUsed[slot])
        slot++;
    if (slot == HOST_FILE_SLOTS) {
        errno = EMFILE;
        return -1;
    }
    static const int access[4] = {O_RDONLY, O_RDONLY, O_WRONLY, O_RDWR};
    int flags = access[guestFlags & HOST_OPEN_ACCESS];
    if (guestFlags & HOST_OPEN_APPEND)
        flags |= O_APPEND;
    if (guestFlags & HOST_OPEN_CREATE)
        flags |= O_CREAT;
    if (guestFlags & HOST_OPEN_TRUNCATE)
        flags |= O_TRUNC;
    size_t base = sizeof hostDirectory - 1;
    if (path[base] == '\0')
        return refuse(); // the directory itself
    int fd = openBeneath(path + base, flags);
    if (fd < 0)
        return -1;
    // A directory is not a file the guest can read or write.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return refuse();
    }
    hostFileFds[slot] = fd;
    hostFileUsed[slot] = true;
    return slot;
}

bool hostFileIsOpen(int slot) { return slot >= 0 && slot < HOST_FILE_SLOTS && hostFileUsed[slot]; }

static int badSlot()
{
    errno = EBADF;
    return -1;
}

s32 hostFileRead(int slot, void *buffer, u32 count)
{
    if (!hostFileIsOpen(slot))
        return badSlot();
    return (s32)read(hostFileFds[slot], buffer, count & 0x7FFFFFFF);
}

s32 hostFileWrite(int slot, const void *buffer, u32 count)
{
    if (!hostFileIsOpen(slot))
        return badSlot();
    return (s32)write(hostFileFds[slot], buffer, count & 0x7FFFFFFF);
}

s32 hostFileSeek(int slot, s32 offset, int whence)
{
    if (!hostFileIsOpen(slot))
        return badSlot();
    static const int host[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (whence < 0 || whence > 2) {
        errno = EINVAL;
        return -1;
    }
    off_t at = lseek(hostFileFds[slot], offset, host[whence]);
    return at < 0 || at > 0x7FFFFFFF ? -1 : (s32)at;
}

int hostFileClose(int slot)
{
    if (!hostFileIsOpen(slot))
        return badSlot();
    hostFileUsed[slot] = false;
    return close(hostFileFds[slot]);
}

void hostFilesCloseAll()
{
    for (int slot = 0; slot < HOST_FILE_SLOTS; slot++)
        if (hostFileUsed[slot])
            hostFileClose(slot);
}
