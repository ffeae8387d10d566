/* A device driver added through ioman's FILEIO_add, then used through the
 * ioman exports: its operations run as IOP code and their results come
 * back to the caller. */
#include "guest.h"

#define IOMAN_OPEN 0x100034
#define IOMAN_CLOSE 0x100038
#define IOMAN_READ 0x10003C
#define IOMAN_LSEEK 0x100044
#define FILEIO_ADD 0x100048

typedef s32 (*call3)(u32, u32, u32);

u32 results[16];
char opened_path[32];

/* The first open keeps what it saw. */
static s32 dev_open(u32 a0, const char *path, u32 mode)
{
    (void)a0;
    if (results[9]++)
        return 0;
    for (int i = 0; i < 31 && path[i]; i++)
        opened_path[i] = path[i];
    results[8] = mode;
    return 0;
}

static s32 dev_close(u32 fd) { return (s32)(fd + 100); }

static s32 dev_read(u32 fd, char *buffer, u32 n)
{
    (void)fd;
    buffer[0] = 'D';
    return (s32)n + 1;
}

static s32 dev_lseek(u32 fd, s32 offset, u32 whence) { return (s32)(offset * 2 + whence + fd * 0); }

static void *operations[16] = {0, 0, 0, (void *)dev_open, (void *)dev_close, (void *)dev_read, 0, (void *)dev_lseek};

static struct {
    const char *name;
    u32 type, version;
    const char *description;
    void **operations;
} device = {"dev", 0x10, 1, "test device", operations};

static char buffer[16];

int main(void)
{
    ((void (*)(void *))FILEIO_ADD)(&device);
    s32 fd = ((call3)IOMAN_OPEN)(0, (u32) "dev:some/file", 0x201);
    results[0] = (u32)fd;
    results[1] = (u32)((call3)IOMAN_READ)((u32)fd, (u32)buffer, 9);
    results[2] = (u32)buffer[0];
    results[3] = (u32)((call3)IOMAN_LSEEK)((u32)fd, 20, 1);
    results[4] = (u32)((call3)IOMAN_CLOSE)((u32)fd, 0, 0);
    results[5] = (u32)((call3)IOMAN_OPEN)(0, (u32) "dev:again", 1); /* the record was freed */
    results[6] = (u32)((call3)IOMAN_OPEN)(0, (u32) "nodev:x", 1);
    return 0;
}
