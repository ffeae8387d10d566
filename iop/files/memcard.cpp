// Memory-card images and their files. A card file is never left half
// written: whole files go through a synced temporary file and a rename,
// partial updates are checked positioned writes into a file of a known
// size. Each failure is reported once on the console until a save of that
// path works again.
#include "iop/files/memcard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frontend/config.h"
#include "frontend/console.h"
#include "platform/paths.h"

McdImage mcdImage1;
McdImage mcdImage2;
void (*mcdBeforeRename)();

static bool mcdLoaded[2];

static const u8 gmeHeaderStart[] = {
    0x31, 0x32, 0x33, 0x2D, 0x34, 0x35, 0x36, 0x2D, 0x53, 0x54, 0x44, // 123-456-STD
    0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x4D, 0x51,               // MQ
    0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0x00, 0xFF,
};
static const u8 vgsHeaderStart[] = {
    0x56, 0x67, 0x73, 0x4D, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x02, // VgsM
};
// The rest of both headers is zero.
static_assert(sizeof gmeHeaderStart == 39, ".gme header start");
static_assert(sizeof vgsHeaderStart == 18, ".vgs header start");

// Header of a file of this size, or -1 for a size no format has.
static long headerForSize(long long size)
{
    switch (size) {
    case MCD_SIZE: return 0;
    case MCD_SIZE + MCD_VGS_HEADER_SIZE: return MCD_VGS_HEADER_SIZE;
    case MCD_SIZE + MCD_GME_HEADER_SIZE: return MCD_GME_HEADER_SIZE;
    default: return -1;
    }
}

// Header written for a new file: by the path's extension.
static u32 headerForPath(const char *path, u8 *header)
{
    memset(header, 0, MCD_GME_HEADER_SIZE);
    if (strstr(path, ".gme")) {
        memcpy(header, gmeHeaderStart, sizeof gmeHeaderStart);
        return MCD_GME_HEADER_SIZE;
    }
    if (strstr(path, ".mem") || strstr(path, ".vgs")) {
        memcpy(header, vgsHeaderStart, sizeof vgsHeaderStart);
        return MCD_VGS_HEADER_SIZE;
    }
    return 0;
}

static char failedPath[512];

static void reportFailure(const char *path, const char *what, int error)
{
    if (strcmp(failedPath, path) == 0)
        return;
    snprintf(failedPath, sizeof failedPath, "%s", path);
    if (error)
        conPrintf("Memory card %s: %s (%s)\n", path, what, strerror(error));
    else
        conPrintf("Memory card %s: %s\n", path, what);
}

static void saved(const char *path)
{
    if (strcmp(failedPath, path) == 0)
        failedPath[0] = 0;
}

// The whole span through pwrite or pread, resuming after short transfers.
static bool transferAll(int fd, u8 *data, size_t size, off_t at, bool write)
{
    while (size) {
        ssize_t n = write ? pwrite(fd, data, size, at) : pread(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t)n;
        at += n;
    }
    return true;
}

static bool writeAll(int fd, const u8 *data, size_t size, off_t at)
{
    return transferAll(fd, const_cast<u8 *>(data), size, at, true);
}

// Size of an existing file: -1 when there is none (or it cannot be looked
// at: the save then fails and says why), -2 when it is not a plain file.
static long long fileSize(const char *host)
{
    struct stat st;
    if (stat(host, &st) != 0)
        return -1;
    return S_ISREG(st.st_mode) ? (long long)st.st_size : -2;
}

// The card's own folder (such as the default "Memcards") is made on its
// first save; folders above it must exist.
static void makeFolderOf(const char *host)
{
    const char *slash = strrchr(host, '/');
    if (!slash || slash == host)
        return;
    std::string folder(host, slash - host);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 && errno == ENOENT)
        mkdir(folder.c_str(), 0755);
}

int mcdCreateFile(const char *path, const McdImage *image)
{
    char host[512], temp[520];
    if (!path || !*path || hostPathCopy(host, sizeof host, path) != 0) {
        if (path && *path)
            reportFailure(path, "path too long, not saved", 0);
        return -1;
    }
    long long size = fileSize(host);
    if (size == -2 || (size >= 0 && headerForSize(size) < 0)) {
        reportFailure(path, "not a card file of a known size, left alone", 0);
        return -1;
    }
    makeFolderOf(host);
    snprintf(temp, sizeof temp, "%s.tmp", host);
    static u8 header[MCD_GME_HEADER_SIZE];
    u32 headerSize = headerForPath(host, header);
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        reportFailure(path, "cannot save", errno);
        return -1;
    }
    bool ok = writeAll(fd, header, headerSize, 0) && writeAll(fd, image->data, MCD_SIZE, headerSize) &&
              fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && mcdBeforeRename)
        mcdBeforeRename();
    if (!ok || rename(temp, host) != 0) {
        if (ok)
            error = errno;
        unlink(temp);
        reportFailure(path, "cannot save", error);
        return -1;
    }
    saved(path);
    return 0;
}

int mcdSaveFile(const char *path, const McdImage *image, u32 offset, u32 length)
{
    char host[512];
    if (!path || !*path || hostPathCopy(host, sizeof host, path) != 0)
        return mcdCreateFile(path, image);
    if (offset >= MCD_SIZE)
        return 0;
    if (length > MCD_SIZE - offset)
        length = MCD_SIZE - offset;
    int fd = open(host, O_RDWR);
    if (fd < 0) {
        if (errno == ENOENT)
            return mcdCreateFile(path, image);
        reportFailure(path, "cannot open for update", errno);
        return -1;
    }
    struct stat st;
    long header = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? headerForSize(st.st_size) : -1;
    if (header < 0) {
        close(fd);
        reportFailure(path, "not a card file of a known size, left alone", 0);
        return -1;
    }
    bool ok = writeAll(fd, image->data + offset, length, header + offset);
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        reportFailure(path, "cannot save", error);
        return -1;
    }
    saved(path);
    return 0;
}

const char *mcdPath(u32 port)
{
    if (port == 1)
        return config.Mcd1;
    return port == 2 ? config.Mcd2 : "";
}

static McdImage *imageOf(u32 port)
{
    if (port == 1)
        return &mcdImage1;
    return port == 2 ? &mcdImage2 : nullptr;
}

int mcdLoad(u32 port)
{
    McdImage *image = imageOf(port);
    if (!image)
        return -1;
    mcdLoaded[port - 1] = true;
    const char *path = mcdPath(port);
    char host[512];
    if (!*path)
        return 0;
    if (hostPathCopy(host, sizeof host, path) != 0) {
        reportFailure(path, "path too long", 0);
        return -1;
    }
    int fd = open(host, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT)
            return 0;
        reportFailure(path, "cannot read", errno);
        return -1;
    }
    // Read aside first: a file that cannot be read whole changes nothing.
    static McdImage loaded;
    struct stat st;
    long header = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? headerForSize(st.st_size) : -1;
    bool ok = header >= 0 && transferAll(fd, loaded.data, MCD_SIZE, header, false);
    close(fd);
    if (!ok) {
        reportFailure(path, header < 0 ? "not a card file of a known size, not used" : "cannot read", 0);
        return -1;
    }
    memcpy(image->data, loaded.data, MCD_SIZE);
    return 0;
}

McdImage *mcdImage(u32 port)
{
    McdImage *image = imageOf(port);
    if (image && !mcdLoaded[port - 1])
        mcdLoad(port);
    return image;
}

u32 mcdRead(u32 port, u32 offset, void *out, u32 size)
{
    McdImage *image = mcdImage(port);
    if (!image || offset >= MCD_SIZE)
        return 0;
    if (size > MCD_SIZE - offset)
        size = MCD_SIZE - offset;
    memcpy(out, image->data + offset, size);
    return size;
}

u32 mcdWrite(u32 port, u32 offset, const void *in, u32 size)
{
    McdImage *image = mcdImage(port);
    if (!image || offset >= MCD_SIZE)
        return 0;
    if (size > MCD_SIZE - offset)
        size = MCD_SIZE - offset;
    memcpy(image->data + offset, in, size);
    if (*mcdPath(port))
        mcdSaveFile(mcdPath(port), image, offset, size);
    return size;
}

bool mcdReadFrame(u32 port, u32 frame, u8 *out)
{
    return frame < MCD_FRAMES && mcdRead(port, frame * MCD_FRAME_SIZE, out, MCD_FRAME_SIZE) == MCD_FRAME_SIZE;
}

bool mcdWriteFrame(u32 port, u32 frame, const u8 *in)
{
    return frame < MCD_FRAMES && mcdWrite(port, frame * MCD_FRAME_SIZE, in, MCD_FRAME_SIZE) == MCD_FRAME_SIZE;
}
