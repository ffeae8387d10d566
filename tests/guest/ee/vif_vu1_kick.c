/* One VIF1 chain drives VU1 end to end: MPG uploads a micro program, BASE
 * and OFFSET place an UNPACKed GIF packet at TOPS, MSCAL starts the program,
 * and a DIRECT packet follows in the same chain. The program reads TOP with
 * XTOP and kicks the packet to the GS; it runs in the branch tests' slices,
 * after the chain has ended, so the DIRECT packet reaches the GS first. */
#include "vif_build.h"

/* VU micro instruction words (lower at +0, upper at +4 of each pair). */
#define VU_UPPER_NOP 0x000002FFu
#define VU_UPPER_E 0x40000000u /* ends the program after the next pair */
#define VU_LOWER_XTOP(it) (0x800006BCu | (u32)(it) << 16)
#define VU_LOWER_XGKICK(is) (0x800006FCu | (u32)(is) << 11)

#define PACKET_QW 0x120 /* BASE: where the packet lands in VU1 data memory */

/* A GIF packet of one A+D write: tag (NLOOP 1, EOP, PACKED, one register
 * A+D), then the data and the register number. */
static inline void gif_ad_packet(u32 data, u32 reg)
{
    put(0x00008001);
    put(0x10000000);
    put(0xE);
    put(0);
    put(data);
    put(0);
    put(reg);
    put(0);
}

int main(void)
{
    tag(CNT, 0, 0);
    put(VIF(MPG, 3, 0));
    put(VU_LOWER_XTOP(1));
    put(VU_UPPER_NOP);
    put(VU_LOWER_XGKICK(1));
    put(VU_UPPER_NOP | VU_UPPER_E);
    put(0);
    put(VU_UPPER_NOP);
    put(VIF(BASE, 0, PACKET_QW));
    put(VIF(OFFSET, 0, 0));
    put(VIF(STCYCL, 0, 0x0101));
    put(VIF(UNPACK | V4_32, 2, UNPACK_TOPS));
    gif_ad_packet(0x4321, 0x4D);
    put(VIF(MSCAL, 0, 0));
    align_to(1);
    put(VIF(DIRECT, 0, 2));
    gif_ad_packet(0x1111, 0x4C);
    tag(END, 0, 0);

    start_vif1_chain();
    guest_puts("chain sent\n");
    /* Taken branches: each one's branch test gives VU1 a slice. */
    for (volatile int i = 0; i < 64; i++) {
    }
    guest_puts("slices run\n");
    return 0;
}
