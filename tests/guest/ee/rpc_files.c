/* Files through the fileio server: the host directory (read, create, write,
 * seek, a name that tries to leave it), the plain read's fix-up record, a
 * file on the disc through a CD descriptor, and the ROM images, which host
 * code reads but never writes. */
#include "rpc_fileio.h"

static u8 buffer[256] __attribute__((aligned(16)));

static void clear(void)
{
    for (u32 i = 0; i < sizeof buffer; i++)
        buffer[i] = 0;
}

int main(void)
{
    rpc_bind(FILEIO);

    /* A host file in a folder, named with the console's separator. */
    s32 fd = fio_open("host:data\\file.bin", 1);
    line("open data", fd);
    clear();
    u8 *at = buffer + 8; /* 8 bytes before the next 16-byte boundary */
    line("read", fio_read(fd, at, 100));
    guest_puts("text ");
    guest_puts((const char *)at);
    guest_putc('\n');
    line("head", (s32)fixup[0]);
    line("tail", (s32)fixup[1]);
    line("head address ok", fixup[2] == (u32)at);
    line("tail address ok", fixup[3] == (u32)at + 88);
    line("size", fio_lseek(fd, 0, 2));
    line("back", fio_lseek(fd, 4, 0));
    clear();
    line("read again", fio_read(fd, buffer, 5));
    guest_puts("text ");
    guest_puts((const char *)buffer);
    guest_putc('\n');
    line("close", fio_close(fd));

    /* Created, written and read back. */
    s32 out = fio_open("host:out.txt", 0x602);
    line("open out", out);
    static const char words[] = "written by the guest";
    line("write", fio_write(out, words, sizeof words - 1));
    line("close out", fio_close(out));
    out = fio_open("host:out.txt", 1);
    clear();
    line("read out", fio_read(out, buffer, 64));
    guest_puts("text ");
    guest_puts((const char *)buffer);
    guest_putc('\n');
    fio_close(out);

    /* Names that would leave the host directory. */
    line("escape", fio_open("host:../escape.txt", 0x602));
    line("absolute", fio_open("host:C:\\escape.txt", 0x602));

    /* The disc through the CD reader. */
    s32 cd = fio_open("cdrom0:\\SYSTEM.CNF;1", 1);
    line("cd descriptor", cd >= 0 && (cd & 0x40) != 0);
    clear();
    line("cd read", fio_read(cd, buffer, 200));
    guest_puts("cd text ");
    guest_puts((const char *)buffer);
    line("cd size", fio_lseek(cd, 0, 2));
    line("cd close", fio_close(cd));
    line("cd missing", fio_open("cdrom0:\\NONE.BIN;1", 1));

    /* Reads and replies into ROM are refused and leave it as it was; a
     * write from ROM dumps it to a file. */
    volatile u32 *bios = (volatile u32 *)0xBFC00000;
    u32 before[8];
    for (int i = 0; i < 8; i++)
        before[i] = bios[i];
    fd = fio_open("host:data\\file.bin", 1);
    line("read into bios", fio_read(fd, (void *)0x1FC00000, 16));
    line("read into rom1", fio_read(fd, (void *)0x1E000000, 16));
    fio_close(fd);
    rpc_call(FILEIO, 9, fio_request, 4, (void *)0x1FC00010, 16);
    s32 kept = 1;
    for (int i = 0; i < 8; i++)
        kept &= bios[i] == before[i];
    line("bios kept", kept);
    out = fio_open("host:bios.bin", 0x602);
    line("dump", fio_write(out, (const void *)0x1FC00000, 32));
    fio_close(out);
    out = fio_open("host:bios.bin", 1);
    clear();
    fio_read(out, buffer, 64);
    fio_close(out);
    s32 same = 1;
    for (int i = 0; i < 8; i++)
        same &= ((u32 *)buffer)[i] == before[i];
    line("dump matches", same);
    guest_puts("done\n");
    return 0;
}
