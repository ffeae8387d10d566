/* Both vector units end to end. VU0: a micro program copied in through the
 * EE's VU0 window and started with VCALLMS scales a vector by I; the EE
 * waits on BC2F and stores the result into VU1 data memory with SQC2. VU1:
 * a micro program copied in through the VU1 window, started with VIF1's
 * MSCAL, adds that vector to another, converts the sum to integers, stores
 * it as the data of a GIF packet and kicks the packet to the GS. */
#include "vu_guest.h"

#define PACKET_QW 0x20

/* Lower word first, then upper, pair by pair. */
static const u32 vu0_program[] __attribute__((aligned(8))) = {
    0x40400000, VU_IBIT,                 /* I = 3.0 */
    0, VU_MULi(VU_XYZW, 2, 1) | VU_EBIT, /* VF2 = VF1 * I, stop */
    0, 0,
};
static const u32 vu1_program[] __attribute__((aligned(8))) = {
    VU_LQ(VU_XYZW, 1, 0, 1), VU_NOP,
    VU_LQ(VU_XYZW, 2, 0, 2), VU_NOP,
    VU_IADDIU(1, 0, PACKET_QW), VU_ADD(VU_XYZW, 3, 1, 2),
    0, VU_FTOI(0, VU_XYZW, 4, 3),
    VU_SQ(VU_XYZW, 4, 0, PACKET_QW + 1), VU_NOP,
    VU_XGKICK(1), VU_NOP | VU_EBIT,
    0, VU_NOP,
};
/* Quadword 1: the vector the sum starts from. */
static const u32 vu1_input[4] __attribute__((aligned(8))) = {0x42C80000, 0x40000000, 0x428C0000, 0}; /* 100, 2, 70, 0 */
/* The GIF tag at PACKET_QW: NLOOP 1, EOP, PACKED, one register, A+D. */
static const u32 gif_tag[4] __attribute__((aligned(8))) = {0x00008001, 0x10000000, 0xE, 0};
/* VU0's input: (0.25, 1, 2, 0). */
static const u32 vu0_input[4] __attribute__((aligned(16))) = {0x3E800000, 0x3F800000, 0x40000000, 0};
static u32 vif1_mscal[4] __attribute__((aligned(16)));

u32 vu_results[4];

/* Into a window with doubleword stores. */
static void copy64(u32 to, const u32 *from, u32 words)
{
    for (u32 i = 0; i < words; i += 2) sd_from(to + i * 4, from + i);
}

int main(void)
{
    let_units_settle();

    /* VU0: VF1 = the input, VCALLMS, wait for the stop bit, VF2 to VU1. */
    copy64(VU0_MICRO, vu0_program, sizeof vu0_program / 4);
    __asm__ volatile(".set push\n.set noreorder\n"
                     "lq $8, 0(%0)\n"
                     "qmtc2 $8, $vf1\n"
                     "vcallms 0\n"
                     "1: bc2f 1b\n"
                     "nop\n"
                     "sqc2 $vf2, 0(%1)\n"
                     ".set pop"
                     :
                     : "r"(vu0_input), "r"(VU1_MEM + 2 * 16)
                     : "$8", "memory");
    guest_puts("vu0 done\n");

    copy64(VU1_MICRO, vu1_program, sizeof vu1_program / 4);
    copy64(VU1_MEM + 16, vu1_input, 4);
    copy64(VU1_MEM + PACKET_QW * 16, gif_tag, 4);
    vif1_mscal[0] = VIF(MSCAL, 0, 0);
    dma_send(CH_VIF1, vif1_mscal, 1);
    taken_branches(8);
    guest_puts("vu1 kicked\n");
    return 0;
}
