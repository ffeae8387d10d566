/* UNPACK as programs use it, through normal VIF1 transfers: W filled with
 * 1.0 from ROW by the mask, the offset and difference modes, a filling
 * cycle (WL above CL) whose extra quadwords come from COL, and the lanes
 * of S-8, V2-16 and V3-8. Results are read back through VU1's data window. */
#include "dma_regs.h"

#define ONE 0x3F800000u

static u32 block[64] __attribute__((aligned(16)));
static int n;

static void put(u32 w) { block[n++] = w; }

/* Sends what was put (NOPs to the quadword) as one normal transfer. */
static void send(void)
{
    while (n & 3) put(VIF(NOP, 0, 0));
    dma_send(CH_VIF1, block, (u32)n / 4);
    n = 0;
}

static void put_row(u32 x, u32 y, u32 z, u32 w)
{
    put(VIF(STROW, 0, 0));
    put(x);
    put(y);
    put(z);
    put(w);
}

/* Quadwords q to q + count - 1 set to a value the UNPACKs never write. */
static void clear(u32 q, u32 count)
{
    for (u32 i = q * 4; i < (q + count) * 4; i++) VU1_DATA[i] = 0xEEEEEEEE;
}

static void show_range(const char *name, u32 q, u32 count)
{
    for (u32 i = 0; i < count; i++) show_qw(name, VU1_DATA, q + i);
}

static void show_row(const char *name)
{
    guest_puts(name);
    for (int lane = 0; lane < 4; lane++) {
        guest_putc(' ');
        guest_puthex(VIF1_REG(VIF_R(lane)));
    }
    guest_putc('\n');
}

int main(void)
{
    interrupts_off();

    /* V3-32 with W from ROW (mask 01 in every row's w field). */
    clear(0x10, 3);
    put(VIF(STCYCL, 0, 0x0404));
    put_row(0, 0, 0, ONE);
    put(VIF(STMASK, 0, 0));
    put(0x40404040);
    put(VIF(UNPACK_MASKED | V3_32, 2, 0x10));
    for (u32 i = 1; i <= 6; i++) put(i);
    send();
    show_range("v3-32 w from row:", 0x10, 3);

    /* The same with the offset mode: x, y, z get ROW added, w is ROW. */
    clear(0x20, 2);
    put_row(100, 200, 300, ONE);
    put(VIF(STMOD, 0, 1));
    put(VIF(UNPACK_MASKED | V3_32, 2, 0x20));
    for (u32 i = 1; i <= 6; i++) put(i);
    send();
    show_range("v3-32 offset:", 0x20, 2);
    show_row("row after offset:");

    /* The difference mode keeps each sum in ROW. */
    clear(0x30, 2);
    put(VIF(STMOD, 0, 2));
    put(VIF(UNPACK_MASKED | V3_32, 2, 0x30));
    for (u32 i = 1; i <= 6; i++) put(i);
    send();
    show_range("v3-32 difference:", 0x30, 2);
    show_row("row after difference:");

    /* CL 1, WL 2: each data quadword is followed by one that takes COL
     * (mask 10 in every field of the cycle's second row). */
    clear(0x40, 5);
    put(VIF(STMOD, 0, 0));
    put(VIF(STCYCL, 0, 0x0201));
    put(VIF(STCOL, 0, 0));
    put(0xC0);
    put(0xC1);
    put(0xC2);
    put(0xC3);
    put(VIF(STMASK, 0, 0));
    put(0x0000AA00);
    put(VIF(UNPACK_MASKED | V4_32, 4, 0x40));
    for (u32 i = 1; i <= 8; i++) put(i);
    send();
    show_range("filling from col:", 0x40, 5);

    /* Lanes the formats do not name. */
    clear(0x50, 8);
    put(VIF(STCYCL, 0, 0x0101));
    put(VIF(UNPACK | S_8, 3, 0x50));
    put(0x0080FF01);
    put(VIF(UNPACK | V2_16, 2, 0x53));
    put(0xFFFE0001);
    put(0x00040003);
    put(VIF(UNPACK | V3_8, 2, 0x55));
    put(0x04030201);
    put(0x00070605); /* byte 7 is the padding the second w reads */
    send();
    show_range("lanes:", 0x50, 8);
    return 0;
}
