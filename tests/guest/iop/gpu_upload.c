/* PS1 GPU port from IOP code: a reset through the status port, an image
   upload through the data port, the status toggle and an information query,
   then a second upload through a DMA channel 2 linked list. */
#include "guest.h"

#define GP0 (*(volatile u32 *)0x1F801810)
#define GP1 (*(volatile u32 *)0x1F801814)
#define DPCR (*(volatile u32 *)0x1F8010F0)
#define D2_MADR (*(volatile u32 *)0x1F8010A0)
#define D2_BCR (*(volatile u32 *)0x1F8010A4)
#define D2_CHCR (*(volatile u32 *)0x1F8010A8)

u32 status[2];
u32 info;
u32 list[8];

int main(void)
{
    GP1 = 0;                        /* reset */
    GP0 = 0xE1000000;               /* a draw mode word: consumed */
    GP0 = 0xA0000000;               /* 4 x 1 pixels at (10, 20) */
    GP0 = (20 << 16) | 10;
    GP0 = (1 << 16) | 4;
    GP0 = 0x03E0001F;               /* red, green */
    GP0 = 0x7FFF7C00;               /* blue, white */
    status[0] = GP1;
    status[1] = GP1;
    GP1 = 0x10000007;
    info = GP0;

    list[0] = (3u << 24) | ((u32)&list[4] & 0xFFFFFF);
    list[1] = 0xA0000000;           /* 2 x 2 at (0, 0) */
    list[2] = 0;
    list[3] = (2 << 16) | 2;
    list[4] = (2u << 24) | 0xFFFFFF;
    list[5] = 0x00010002;
    list[6] = 0x00030004;
    DPCR |= 8 << 8;
    D2_MADR = (u32)list;
    D2_BCR = 0;
    D2_CHCR = 0x01000401;
    while (D2_CHCR & 0x01000000)
        ;
    return 0;
}
