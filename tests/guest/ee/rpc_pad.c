/* The pad server from the EE: a first-form open of port 0, then the pad
 * area fills in at every frame from the pad plugin; a held button's byte
 * also makes the area's byte 5 count up. */
#include "rpc_sif.h"

#define PAD_COMMAND 0x8000010F

static u8 pad_record[256] __attribute__((aligned(64)));
static u32 request[8] __attribute__((aligned(16)));
static u32 reply[8] __attribute__((aligned(16)));

int main(void)
{
    volatile u8 *area = pad_record + 8;
    rpc_bind(PAD_COMMAND);
    request[0] = 0x80000100;
    request[1] = 0; /* port */
    request[4] = (u32)pad_record;
    rpc_call(PAD_COMMAND, 1, request, sizeof request, reply, sizeof reply);
    line("open", (s32)reply[3]);
    /* Wait for frames: the count climbs once per frame while 0xBF is held. */
    for (u32 spins = 0; area[5] < 3 && spins < 200000000; spins++)
        ;
    line_hex("pad", (u32)area[2] << 8 | area[3]);
    line("count reached 3", area[5] >= 3);
    line("record byte 4", pad_record[4]);
    guest_puts("done\n");
    return 0;
}
