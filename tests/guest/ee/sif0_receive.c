/* Waits for the IOP's SIF0 transfer (D_STAT bit 5), then checks the three
 * blocks it wrote at 0x00300000, 0x00300100 and 0x00300200. */
#include "guest.h"

static const u32 counts[3] = {8, 6, 4};
volatile u32 matched;    /* words found as sent */
volatile u32 untouched;  /* the word after each block still 0 */

int main(void)
{
    while (!(*(volatile u32 *)0x1000E010 & 0x20))
        ;
    for (u32 i = 0; i < 3; i++) {
        volatile u32 *p = (volatile u32 *)(0x00300000 + 0x100 * i);
        for (u32 j = 0; j < counts[i]; j++)
            matched += p[j] == 0x51000000 + (i << 8) + j;
        untouched += p[counts[i]] == 0;
    }
    return 0;
}
