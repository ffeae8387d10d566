/* The completion forms of fileio: the record goes to the area that function
 * 255 set, the caller's share to its own address, and the named semaphore
 * is counted once more after the call's own count. */
#include "rpc_sif.h"

#define FILEIO 0x80000001

static u32 reply[4] __attribute__((aligned(16)));
static u32 area[48] __attribute__((aligned(16)));
static u32 result[8] __attribute__((aligned(16)));
static u32 request[262] __attribute__((aligned(16))); /* 1048 bytes */
static u8 buffer[128] __attribute__((aligned(16)));

static s32 sema_call(s32 n, u32 a0)
{
    return rpc_syscall(n, a0, 0);
}

/* Semaphore count seen by polling it to zero. */
static s32 drain(s32 sema)
{
    s32 n = 0;
    /* Each successful poll returns the id and takes one count. The limit of 10 lies above the
       semaphore's maximum of 8, and draining to zero lets the next drain see later calls alone. */
    while (n < 10 && sema_call(69, (u32)sema) == sema) /* PollSema */
        n++;
    return n;
}

static s32 call(u32 function, u32 send_size)
{
    /* The marker keeps an earlier call's result from passing for this one's if the reply stays
       unwritten. */
    reply[0] = 0xAAAAAAAA;
    rpc_call(FILEIO, function, request, send_size, reply, 16);
    return (s32)reply[0];
}

/* Clears the whole request first, so callers must fill words 3 and up after this call, not before. */
static void head(s32 sema, u32 *to, u32 bytes)
{
    for (int i = 0; i < 262; i++)
        request[i] = 0;
    request[0] = (u32)sema;
    request[1] = (u32)to;
    request[2] = bytes;
}

int main(void)
{
    rpc_bind(FILEIO);
    s32 block[6] = {0, 8, 0, 0, 0, 0};
    s32 sema = rpc_syscall(64, (u32)block, 0); /* CreateSema */
    rpc_client.sema = sema;

    /* Sets the record area, so this call has to come before the completion forms below. */
    request[0] = (u32)area;
    line_hex("version", (u32)call(255, 4));
    line("call counts", drain(sema));

    head(sema, result, 4);
    request[3] = 1;
    rpc_strcpy((char *)request + 20, "host:data\\file.bin");
    s32 fd = call(0, 1048);
    line("open", fd);
    line("open result", (s32)result[0]);
    line("open record", area[0] == (u32)sema && area[1] == 0 && area[4] == (u32)fd);
    line("open counts", drain(sema));

    head(sema, result, 12);
    request[3] = (u32)fd;
    /* Starting 4 bytes past a 16-byte boundary splits the 40 bytes at offsets 4 to 43: 12 up to
       offset 16, 16 aligned, and 12 from offset 32. */
    request[4] = (u32)(buffer + 4);
    request[5] = 40;
    line("read", call(2, 32));
    line("read result", (s32)result[0]);
    line("read head", (s32)result[1]);
    line("read tail", (s32)result[2]);
    line("read record", area[1] == 2 && area[7] == (u32)(buffer + 4));
    /* Ends the text right after the requested bytes, 4 + 40 = 44. */
    buffer[44] = 0;
    guest_puts("text ");
    guest_puts((const char *)buffer + 4);
    guest_putc('\n');
    line("read counts", drain(sema));

    head(sema, result, 4);
    request[3] = (u32)fd;
    request[4] = 0;
    request[5] = 2;
    line("lseek", call(4, 28));
    line("lseek result", (s32)result[0]);

    head(sema, result, 4);
    request[3] = (u32)fd;
    line("close", call(1, 20));
    line("close record", area[1] == 1);
    /* Nothing drained since the read, so this covers both calls: two counts each make 4, still
       under the maximum of 8. */
    line("lseek and close counts", drain(sema));
    guest_puts("done\n");
    return 0;
}
