/* The IOP heap server: allocate, free and allocate again. */
#include "rpc_sif.h"

#define HEAP 0x80000003

static u32 reply[4] __attribute__((aligned(16)));
static u32 request[4] __attribute__((aligned(16)));

/* Function 1 takes a byte count and function 2 an address; both travel in the same single word. */
static u32 heap(u32 function, u32 word)
{
    request[0] = word;
    rpc_call(HEAP, function, request, 4, reply, 16);
    return reply[0];
}

int main(void)
{
    rpc_bind(HEAP);
    line_hex("allocate 100", heap(1, 100));
    line_hex("allocate 300", heap(1, 300));
    /* A literal address, not one taken from the replies, so the result depends on where the server
       placed the earlier blocks. */
    line("free", (s32)heap(2, 0x1600));
    line_hex("allocate 200", heap(1, 200));
    line("free again", (s32)heap(2, 0x1650));
    guest_puts("done\n");
    return 0;
}
