/* Reads two sectors through the CDVD drive's N command into its buffer and
 * waits for the drive's interrupt; then reads a configuration block with
 * S commands and checks its sum. */
#include "guest.h"

#define CDVD(offset) (*(volatile u8 *)(0xBF402000 + (offset)))
#define HW(offset) (*(volatile u32 *)(0xBF800000 + (offset)))

u8 buffer[2 * 2048 + 16];
u8 config[16];
volatile u32 configSumOk;
volatile u32 polls;

static void param(u8 b) { CDVD(0x05) = b; }

int main(void)
{
    HW(0x1070) = 0;
    HW(0x10B0) = (u32)buffer; /* DMA channel 3's MADR */
    static const u8 read[11] = {16, 0, 0, 0, 2, 0, 0, 0, 1, 4, 0};
    for (int i = 0; i < 11; i++)
        param(read[i]);
    CDVD(0x04) = 0x06;
    while (!(HW(0x1070) & 4))
        polls++;
    if (CDVD(0x05) & 0x80)
        return 1;

    param(0);
    param(1);
    param(1);
    CDVD(0x16) = 0x40;
    CDVD(0x16) = 0x41;
    u8 sum = 0;
    for (int i = 0; i < 16; i++) {
        config[i] = CDVD(0x18);
        if (i < 15)
            sum += config[i];
    }
    configSumOk = sum == config[15] && (CDVD(0x17) & 0x40);
    return 0;
}
