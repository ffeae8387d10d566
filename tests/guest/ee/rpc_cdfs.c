/* The CD file system server called the way a homebrew library does: a
 * 1024-byte request sent from a buffer that also receives the reply, with
 * the results written into that buffer past the request. */
#include "rpc_sif.h"

#define CDFS 0x0B001337
#define ENTRY 148

static u8 buffer[1024 + 2 * ENTRY] __attribute__((aligned(64)));
static u32 reply[4] __attribute__((aligned(16)));

static void fill(u8 v)
{
    for (u32 i = 0; i < sizeof buffer; i++)
        buffer[i] = v;
}

static u32 word_at(u32 offset) { return *(u32 *)(buffer + offset); }

static s32 find(const char *path)
{
    rpc_strcpy((char *)buffer, path);
    rpc_call(CDFS, 1, buffer, 1024, buffer, 1024 + ENTRY);
    return (s32)word_at(0);
}

int main(void)
{
    rpc_bind(CDFS);

    fill(0xAB);
    line("find", find("\\SYSTEM.CNF;1"));
    line("size", (s32)word_at(1024 + 4));
    guest_puts("name ");
    guest_puts((const char *)buffer + 1024 + 12);
    guest_putc('\n');

    fill(0xAB);
    line("missing", find("\\NONE.BIN"));
    s32 untouched = 1;
    for (u32 i = 1024; i < 1024 + ENTRY; i++)
        untouched &= buffer[i] == 0xAB;
    line("untouched", untouched);

    /* A listing: the filter sits past the request, the records come back
     * there too. */
    fill(0);
    *(u32 *)buffer = 0;
    rpc_strcpy((char *)buffer + 4, "\\");
    rpc_strcpy((char *)buffer + 1024, ".CNF");
    rpc_call(CDFS, 2, buffer, 1024, reply, 16);
    line("list", (s32)reply[0]);
    fill(0);
    *(u32 *)buffer = 2;
    rpc_call(CDFS, 3, buffer, 4, reply, 16);
    line("next", (s32)reply[0]);
    guest_puts("listed ");
    guest_puts((const char *)buffer + 1024 + 12);
    guest_putc('\n');

    guest_puts("done\n");
    return 0;
}
