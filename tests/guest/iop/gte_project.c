/* A triangle through the GTE with real COP2 instructions: RTPT projects it,
   NCLIP gives its winding, AVSZ3 its ordering depth; LWC2 and SWC2 move a
   vertex and the packed colour through memory. */
#include "guest.h"

#define MTC2(v, r) __asm__ volatile("mtc2 %0, $" #r : : "r"(v))
#define CTC2(v, r) __asm__ volatile("ctc2 %0, $" #r : : "r"(v))
#define MFC2(r) ({ u32 v_; __asm__ volatile("mfc2 %0, $" #r : "=r"(v_)); v_; })
#define CFC2(r) ({ u32 v_; __asm__ volatile("cfc2 %0, $" #r : "=r"(v_)); v_; })
#define COP2(c) __asm__ volatile("cop2 %0" : : "i"(c))

#define XY(x, y) (((u32)(y) << 16) | ((u32)(x) & 0xFFFF))

u32 results[16];
u32 vertex[1] = {XY(-100, -100)};
u32 packed[1];

int main(void)
{
    CTC2(0x1000, 0); /* R11 = 1.0, R12 = 0 */
    CTC2(0, 1);
    CTC2(0x1000, 2); /* R22 */
    CTC2(0, 3);
    CTC2(0x1000, 4); /* R33 */
    CTC2(0, 5);
    CTC2(0, 6);
    CTC2(1000, 7);   /* TRZ */
    CTC2(320 << 16, 24);
    CTC2(240 << 16, 25);
    CTC2(1000, 26);  /* H */
    CTC2(0, 27);
    CTC2(0, 28);
    CTC2(1365, 29);  /* ZSF3 ~ 1/3 */

    __asm__ volatile("lwc2 $0, 0(%0)" : : "r"(vertex));
    MTC2(0, 1);
    MTC2(XY(100, -100), 2);
    MTC2(0, 3);
    MTC2(XY(0, 100), 4);
    MTC2(0, 5);

    COP2(0x0280030); /* RTPT */
    results[0] = MFC2(12);
    results[1] = MFC2(13);
    results[2] = MFC2(14);
    results[3] = MFC2(17);
    results[4] = MFC2(19);
    results[5] = CFC2(31);
    COP2(0x1400006); /* NCLIP */
    results[6] = MFC2(24);
    COP2(0x158002D); /* AVSZ3 */
    results[7] = MFC2(7);

    MTC2(0x1234, 28); /* IRGB */
    __asm__ volatile("swc2 $29, 0(%0)" : : "r"(packed) : "memory");
    results[8] = packed[0];
    results[9] = MFC2(11);
    return 0;
}
