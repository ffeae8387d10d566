/* What a program finds of the machine when it starts: the first semaphore
 * id the kernel hands out and the first IOP heap block, then it ends by
 * itself. A second boot in the same session must find the same. */
#include "rpc_sif.h"

#define HEAP 0x80000003

static u32 reply[4] __attribute__((aligned(16)));
static u32 request[4] __attribute__((aligned(16)));

int main(void)
{
    s32 block[6] = {0, 1, 1, 0, 0, 0};
    line("first semaphore", rpc_syscall(64, (u32)block, 0)); /* CreateSema */
    rpc_bind(HEAP);
    request[0] = 100;
    rpc_call(HEAP, 1, request, 4, reply, 16);
    line_hex("first heap block", reply[0]);
    guest_puts("fresh done\n");
    for (;;)
        rpc_syscall(4, 0, 0); /* Exit */
}
