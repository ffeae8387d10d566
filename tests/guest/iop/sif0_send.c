/* Sends three blocks to the EE through SIF0: a chain of three tags, the
 * last one marked as last, with interrupt and the EE's status bit. */
#include "guest.h"

#define HW(offset) (*(volatile u32 *)(0xBF800000 + (offset)))

static u32 tags[12] __attribute__((aligned(16)));
static u32 blocks[3][8];
static const u32 counts[3] = {8, 6, 4};
volatile u32 sent;

int main(void)
{
    for (u32 i = 0; i < 3; i++) {
        for (u32 j = 0; j < 8; j++)
            blocks[i][j] = 0x51000000 + (i << 8) + j;
        u32 last = i == 2;
        tags[4 * i + 0] = ((u32)blocks[i] & 0xFFFFFF) | (last ? 0xC0000000 : 0);
        tags[4 * i + 1] = counts[i];
        tags[4 * i + 2] = last ? 0x80000000 : 0;
        tags[4 * i + 3] = 0x00300000 + 0x100 * i;
    }
    HW(0x1570) |= 1u << 11;       /* DPCR2: SIF0 on */
    HW(0x1574) = 1u << 18;        /* DICR2: its interrupt on */
    HW(0x152C) = (u32)tags;       /* TADR */
    HW(0x1524) = 0x100;           /* room for many tags; the mark ends it */
    HW(0x1528) = 0x01000701;
    while (HW(0x1528) & 0x01000000)
        ;
    sent = 1;
    return 0;
}
