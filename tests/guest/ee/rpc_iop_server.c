/* A call from the EE to a server that IOP code registered (the runner's
 * --iop program): it doubles word 0, adds the function number and answers
 * the send size in word 1. */
#include "rpc_sif.h"

#define SERVER 0x0C0FFEE0

static u32 request[4] __attribute__((aligned(16)));
static u32 reply[4] __attribute__((aligned(16)));

int main(void)
{
    rpc_bind(SERVER);
    request[0] = 21;
    rpc_call(SERVER, 5, request, 12, reply, 8);
    line("reply", (s32)reply[0]);
    line("size", (s32)reply[1]);
    guest_puts("done\n");
    return 0;
}
