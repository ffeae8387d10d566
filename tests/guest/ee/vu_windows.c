/* The EE's windows on the vector units' memories in every width: VIF0 and
 * VIF1 UNPACK quadwords that LB/LH/LW/LD/LQ read back; SB/SH/SW/SD/SQ write
 * VU0 data memory that a VU0 micro program, itself stored through the micro
 * window with SW, copies elsewhere; offsets past VU0's 4 KiB wrap. */
#include "vif_build.h"
#include "vu_guest.h"

static u32 vif0_block[12] __attribute__((aligned(16))) = {
    VIF(STCYCL, 0, 0x0101), VIF(UNPACK | V4_32, 2, 2),
    0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00,
    0x0F1E2D3C, 0x4B5A6978, 0x8796A5B4, 0xC3D2E1F0,
    0, 0,
};
static u32 vif1_block[8] __attribute__((aligned(16))) = {
    VIF(STCYCL, 0, 0x0101), VIF(UNPACK | V4_32, 1, 0x3FF),
    0xCAFE0001, 0xCAFE0002, 0xCAFE0003, 0xCAFE0004,
    0, 0,
};

/* Copies data quadwords 0x10-0x12 to 0x20-0x22 and stops. */
static const u32 vu0_copy[] = {
    VU_LQ(VU_XYZW, 1, 0, 0x10), VU_NOP,
    VU_LQ(VU_XYZW, 2, 0, 0x11), VU_NOP,
    VU_LQ(VU_XYZW, 3, 0, 0x12), VU_NOP,
    VU_SQ(VU_XYZW, 1, 0, 0x20), VU_NOP,
    VU_SQ(VU_XYZW, 2, 0, 0x21), VU_NOP,
    VU_SQ(VU_XYZW, 3, 0, 0x22), VU_NOP | VU_EBIT,
    0, VU_NOP,
};

static const u32 dword[2] __attribute__((aligned(8))) = {0x01234567, 0x89ABCDEF};
static const u32 quad[4] __attribute__((aligned(16))) = {0xA0A1A2A3, 0xB0B1B2B3, 0xC0C1C2C3, 0xD0D1D2D3};
static u32 got[12] __attribute__((aligned(16)));

int main(void)
{
    let_units_settle();

    dma_send(CH_VIF0, vif0_block, 3);
    dma_send(CH_VIF1, vif1_block, 2);

    /* Quadword 2 of VU0 data is at 0x20; 0x1020 is the same place. */
    got[0] = (u32)(s32)*(volatile signed char *)(VU0_MEM + 0x2B);
    got[1] = W8(VU0_MEM + 0x27);
    got[2] = (u32)(s32)*(volatile short *)(VU0_MEM + 0x2A);
    got[3] = W16(VU0_MEM + 0x102C);
    got[4] = W32(VU0_MEM + 0x34);
    got[5] = W32(VU0_MEM + 0x3030); /* 16 KiB window, 4 KiB memory */
    show_words("vif0 lb lbu lh lhu lw lw-wrap", got, 6);
    ld_to(VU0_MEM + 0x28, got);
    ld_to(VU0_MEM + 0x1030, got + 2);
    show_words("vif0 ld", got, 4);
    lq_to(VU0_MEM + 0x30, got);
    show_words("vif0 lq", got, 4);
    lq_to(VU1_MEM + 0x3FF0, got);
    got[4] = W16(VU1_MEM + 0x3FFE);
    show_words("vif1 lq lhu", got, 5);

    /* Stores of every width into data quadwords 0x10-0x12; the SW at
     * 0x1120 lands at 0x120. */
    W32(VU0_MEM + 0x100) = 0;
    W8(VU0_MEM + 0x100) = 0x5A;
    W8(VU0_MEM + 0x101) = 0xA5;
    W16(VU0_MEM + 0x102) = 0xBEEF;
    W32(VU0_MEM + 0x104) = 0x13579BDF;
    sd_from(VU0_MEM + 0x108, dword);
    sq_from(VU0_MEM + 0x110, quad);
    W32(VU0_MEM + 0x1120) = 0x600DF00D;
    W32(VU0_MEM + 0x124) = 0;
    W32(VU0_MEM + 0x128) = 0;
    W32(VU0_MEM + 0x12C) = 0x7E57;

    put_words(VU0_MICRO + 0x40, vu0_copy, sizeof vu0_copy / 4);
    __asm__ volatile("vcallms 0x40" ::: "memory"); /* a byte address */
    wait_vu0();
    for (int i = 0; i < 12; i++) got[i] = W32(VU0_MEM + 0x200 + i * 4);
    show_words("vu0 copied", got, 12);
    got[0] = W32(VU0_MICRO + 0x1040); /* the program's first word, wrapped */
    show_words("micro", got, 1);
    return 0;
}
