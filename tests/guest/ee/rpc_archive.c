/* The disc's data archive through the fileio server: the program loads the
 * archive module with the archive's path, as a program of the archive
 * library does, then opens and reads entries on "qvdata:". The first path
 * names an archive with a wrong magic, which never opens; loading the
 * module again with the good path makes the next call read that one. */
#include "rpc_fileio.h"

#define LOADFILE 0x80000006

static u32 reply[4] __attribute__((aligned(16)));
static char load_request[1024] __attribute__((aligned(16)));
static u8 whole[40000] __attribute__((aligned(16)));
static u8 halves[40000] __attribute__((aligned(16)));

static void load_archive_module(const char *archive)
{
    for (u32 i = 0; i < sizeof load_request; i++)
        load_request[i] = 0;
    rpc_strcpy(load_request + 8, "cdrom0:\\MODULES\\QVDATA.IRX;1");
    rpc_strcpy(load_request + 267, archive);
    rpc_call(LOADFILE, 0, load_request, 512, reply, 16);
}

/* FNV-1a of n bytes. */
static u32 fnv(const u8 *p, u32 n)
{
    u32 h = 0x811C9DC5;
    for (u32 i = 0; i < n; i++)
        h = (h ^ p[i]) * 0x01000193;
    return h;
}

int main(void)
{
    rpc_bind(LOADFILE);
    rpc_bind(FILEIO);

    load_archive_module("\\QV\\BAD.QV;1");
    line("bad magic", fio_open("qvdata:ABC", 1));
    line("bad magic again", fio_open("qvdata:ABC", 1));

    load_archive_module("\\QV\\GOOD.QV;1");
    s32 fd = fio_open("qvdata:ABC", 1);
    line("abc archive fd", fd >= 0 && (fd & 0x20) != 0);
    u8 *abc = halves;
    line("abc read", fio_read(fd, abc, 16));
    line_hex("abc bytes", ((u32)abc[0] << 16) | ((u32)abc[1] << 8) | abc[2]);
    line("abc close", fio_close(fd));
    line("missing", fio_open("qvdata:NONE", 1));

    fd = fio_open("qvdata:BIG", 1);
    line("big whole", fio_read(fd, whole, sizeof whole));
    line_hex("big fnv", fnv(whole, sizeof whole));
    line("big rewind", fio_lseek(fd, 0, 0));
    line("big first half", fio_read(fd, halves, 20000));
    line("big second half", fio_read(fd, halves + 20000, 20000));
    u32 same = 1;
    for (u32 i = 0; i < sizeof whole; i++)
        same &= whole[i] == halves[i];
    line("halves equal whole", same);
    line("big at end", fio_read(fd, halves, 16));
    line("big end", fio_lseek(fd, 0, 1));
    line("big close", fio_close(fd));
    guest_puts("done\n");
    return 0;
}
