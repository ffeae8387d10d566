/* Reads the pad on port 1 through SIO, writes frame 5 of the memory card
 * and reads it back, waiting for the SIO interrupt after each byte but a
 * reply's last, as a driver does. */
#include "guest.h"

#define SIO_DATA (*(volatile u8 *)0xBF801040)
#define SIO_STAT (*(volatile u16 *)0xBF801044)
#define SIO_CTRL (*(volatile u16 *)0xBF80104A)

u8 pad[5];
u8 readBack[134];
volatile u32 waits;

static u8 xfer(u8 byte, int last)
{
    SIO_DATA = byte;
    u8 reply = SIO_DATA;
    if (!last) {
        while (!(SIO_STAT & 0x200))
            waits++;
        SIO_CTRL = 0x0012; /* port 1, acknowledge */
    }
    return reply;
}

int main(void)
{
    static const u8 poll[5] = {0x01, 0x42, 0, 0, 0};
    SIO_CTRL = 0x0002;
    for (int i = 0; i < 5; i++)
        pad[i] = xfer(poll[i], i == 4);

    /* Write: select, "W", two bytes, the frame number, 128 bytes, checksum,
     * then three more for the end of the reply. */
    u8 sum = 0x00 ^ 0x05;
    static const u8 head[6] = {0x81, 0x57, 0, 0, 0x00, 0x05};
    for (int i = 0; i < 6; i++)
        xfer(head[i], 0);
    for (int i = 0; i < 128; i++) {
        u8 b = (u8)(i * 3 + 1);
        sum ^= b;
        xfer(b, 0);
    }
    xfer(sum, 0);
    xfer(0, 0);
    xfer(0, 0);
    if (xfer(0, 1) != 0x47)
        return 1;

    /* Read it back: after the frame number, 134 reply bytes. */
    static const u8 readHead[6] = {0x81, 0x52, 0, 0, 0x00, 0x05};
    for (int i = 0; i < 6; i++)
        xfer(readHead[i], 0);
    for (int i = 0; i < 134; i++)
        readBack[i] = xfer(0, i == 133);
    return 0;
}
