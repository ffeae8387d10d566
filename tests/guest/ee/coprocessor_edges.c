/* FPU, MMI and COP2 results on their edges, printed in hex one line per
 * case: the console text must not depend on the back end. FPU operands are
 * the IEEE edges (NaNs, infinities, zeros, denormals, the extremes); 0x55555555
 * in fd marks "fd left as it was". */
#include "guest.h"

#define KEEP 0x55555555u

static const u32 edges[] = {
    0x00000000, 0x80000000, 0x3F800000, 0xC0400000, 0x7F800000, 0xFF800000, 0x7FC00000,
    0xFFC12345, 0x7F800001, 0x00000001, 0x807FFFFF, 0x7F7FFFFF, 0x00800000, 0x4F000000,
};
#define EDGES (sizeof edges / sizeof edges[0])

static void put_word(u32 v)
{
    guest_putc(' ');
    guest_puthex(v);
}

static void begin(const char *name, u32 v)
{
    guest_puts(name);
    put_word(v);
    guest_putc(':');
}

/* fd = fs op ft, fd preset to KEEP. */
#define FPU3(insn)                                                                                                     \
    static u32 fpu_##insn(u32 a, u32 b)                                                                                \
    {                                                                                                                  \
        u32 r;                                                                                                         \
        __asm__ volatile("mtc1 %1, $f1\n\tmtc1 %2, $f2\n\tmtc1 %3, $f3\n\t" #insn ".s $f3, $f1, $f2\n\tmfc1 %0, $f3"  \
                         : "=r"(r)                                                                                     \
                         : "r"(a), "r"(b), "r"(KEEP)                                                                   \
                         : "$f1", "$f2", "$f3");                                                                       \
        return r;                                                                                                      \
    }
FPU3(add)
FPU3(sub)
FPU3(mul)
FPU3(div)
FPU3(max)
FPU3(min)
FPU3(rsqrt)

/* ACC = acc (through ADDA with -0, which keeps every value), then the
 * operation; the result is fd, or ACC read back through MADD with zeros. */
#define FPU_ACC(insn, acc_form)                                                                                        \
    static u32 fpu_##insn(u32 acc, u32 a, u32 b)                                                                       \
    {                                                                                                                  \
        u32 r;                                                                                                         \
        __asm__ volatile("mtc1 %1, $f4\n\tmtc1 %4, $f5\n\tadda.s $f4, $f5\n\t"                                         \
                         "mtc1 %2, $f1\n\tmtc1 %3, $f2\n\tmtc1 %5, $f3\n\tmtc1 $0, $f6\n\t" #insn                   \
                         ".s " acc_form "\n\tmfc1 %0, $f3"                                                              \
                         : "=r"(r)                                                                                     \
                         : "r"(acc), "r"(a), "r"(b), "r"(0x80000000u), "r"(KEEP)                                       \
                         : "$f1", "$f2", "$f3", "$f4", "$f5", "$f6");                                                  \
        return r;                                                                                                      \
    }
#define TO_FD "$f3, $f1, $f2"
#define TO_ACC "$f1, $f2\n\tmadd.s $f3, $f6, $f6"
FPU_ACC(madd, TO_FD)
FPU_ACC(msub, TO_FD)
FPU_ACC(madda, TO_ACC)
FPU_ACC(msuba, TO_ACC)
FPU_ACC(adda, TO_ACC)
FPU_ACC(mula, TO_ACC)

/* C after the compare, with C set first. */
#define FPU_C(insn)                                                                                                    \
    static u32 fpu_##insn(u32 a, u32 b)                                                                                \
    {                                                                                                                  \
        u32 r;                                                                                                         \
        __asm__ volatile("cfc1 %0, $31\n\tlui $8, 0x80\n\tor %0, %0, $8\n\tctc1 %0, $31\n\t"                           \
                         "mtc1 %1, $f1\n\tmtc1 %2, $f2\n\tc." #insn ".s $f1, $f2\n\tcfc1 %0, $31"                      \
                         : "=&r"(r)                                                                                    \
                         : "r"(a), "r"(b)                                                                              \
                         : "$8", "$f1", "$f2");                                                                        \
        return (r >> 23) & 1;                                                                                          \
    }
FPU_C(eq)
FPU_C(lt)
FPU_C(le)

/* The assembler puts SQRT.S's operand in fs, the unit reads ft: in $f0
 * both fields name it. */
static u32 fpu_sqrt(u32 a)
{
    u32 r;
    __asm__ volatile("mtc1 %1, $f0\n\tmtc1 %2, $f3\n\tsqrt.s $f3, $f0\n\tmfc1 %0, $f3"
                     : "=r"(r)
                     : "r"(a), "r"(KEEP)
                     : "$f0", "$f3");
    return r;
}

static u32 fpu_trunc(u32 a)
{
    u32 r;
    __asm__ volatile("mtc1 %1, $f1\n\ttrunc.w.s $f3, $f1\n\tmfc1 %0, $f3" : "=r"(r) : "r"(a) : "$f1", "$f3");
    return r;
}

static void fpu_lines(void)
{
    static u32 (*const binary[])(u32, u32) = {fpu_add, fpu_sub, fpu_mul, fpu_div, fpu_max, fpu_min,
                                              fpu_rsqrt, fpu_eq, fpu_lt, fpu_le};
    static const char *const binary_names[] = {"add.s", "sub.s", "mul.s", "div.s", "max.s",
                                               "min.s", "rsqrt.s", "c.eq.s", "c.lt.s", "c.le.s"};
    static u32 (*const accumulating[])(u32, u32, u32) = {fpu_madd, fpu_msub, fpu_madda, fpu_msuba, fpu_adda,
                                                         fpu_mula};
    static const char *const accumulating_names[] = {"madd.s", "msub.s", "madda.s", "msuba.s", "adda.s", "mula.s"};
    for (u32 op = 0; op < sizeof binary / sizeof binary[0]; op++)
        for (u32 i = 0; i < EDGES; i++) {
            begin(binary_names[op], edges[i]);
            for (u32 j = 0; j < EDGES; j++) put_word(binary[op](edges[i], edges[j]));
            guest_putc('\n');
        }
    /* ACC, fs and ft: ft walks the edges against each pair of ACC and fs. */
    for (u32 op = 0; op < sizeof accumulating / sizeof accumulating[0]; op++)
        for (u32 i = 0; i < EDGES; i++) {
            begin(accumulating_names[op], edges[i]);
            for (u32 j = 0; j < EDGES; j++) put_word(accumulating[op](edges[i], edges[j], edges[(i + j) % EDGES]));
            guest_putc('\n');
        }
    guest_puts("sqrt.s:");
    for (u32 i = 0; i < EDGES; i++) put_word(fpu_sqrt(edges[i]));
    guest_puts("\ntrunc.w.s:");
    for (u32 i = 0; i < EDGES; i++) put_word(fpu_trunc(edges[i]));
    guest_putc('\n');

    /* CTC1 to FCR0 leaves the revision; CFC1 of FCR5 leaves rt. */
    u32 revision, other = 0x12345678;
    __asm__ volatile("li $8, 0xFFFF\n\tctc1 $8, $0\n\tcfc1 %0, $0\n\tcfc1 %1, $5"
                     : "=&r"(revision), "+r"(other)
                     :
                     : "$8");
    begin("fcr0", revision);
    put_word(other);
    guest_putc('\n');
}

/* Every halfword and word shift amount of a quadword with the edges in
 * its lanes. */
static const u32 quad[4] __attribute__((aligned(16))) = {0x80017FFF, 0xFFFF0000, 0x12348765, 0xF00F0FF0};
static u32 shifted[6][32][4] __attribute__((aligned(16)));

#define SHIFT_ALL(insn, row)                                                                                           \
    __asm__ volatile("lq $8, 0(%0)\n\t.irp n,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,"   \
                     "26,27,28,29,30,31\n\t" #insn " $9, $8, \\n\n\tsq $9, (\\n * 16)(%1)\n\t.endr"                    \
                     :                                                                                                 \
                     : "r"(quad), "r"(shifted[row])                                                                    \
                     : "$8", "$9", "memory")

static void mmi_lines(void)
{
    static const char *const names[] = {"psllh", "psrlh", "psrah", "psllw", "psrlw", "psraw"};
    SHIFT_ALL(psllh, 0);
    SHIFT_ALL(psrlh, 1);
    SHIFT_ALL(psrah, 2);
    SHIFT_ALL(psllw, 3);
    SHIFT_ALL(psrlw, 4);
    SHIFT_ALL(psraw, 5);
    for (u32 op = 0; op < 6; op++)
        for (u32 n = 0; n < 32; n++) {
            begin(names[op], n);
            for (u32 w = 0; w < 4; w++) put_word(shifted[op][n][w]);
            guest_putc('\n');
        }
}

/* VI operations on the 16-bit edges, VI3 preset with an upper half; CFC2
 * gives the 64-bit register, its upper word printed first. */
static const u32 vi_edges[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x12345678, 0x80000000};
#define VI_EDGES (sizeof vi_edges / sizeof vi_edges[0])

#define VI3(insn)                                                                                                      \
    static void vi_##insn(u32 a, u32 b, u32 *hi, u32 *lo)                                                              \
    {                                                                                                                  \
        __asm__ volatile("ctc2 %2, $vi1\n\tctc2 %3, $vi2\n\tctc2 %4, $vi3\n\t" #insn " $vi3, $vi1, $vi2\n\t"           \
                         "cfc2 $8, $vi3\n\tdsra32 %0, $8, 0\n\tsll %1, $8, 0"                                          \
                         : "=&r"(*hi), "=&r"(*lo)                                                                      \
                         : "r"(a), "r"(b), "r"(0xABCD0000u)                                                            \
                         : "$8");                                                                                      \
    }
VI3(viadd)
VI3(visub)
VI3(viand)
VI3(vior)

#define VIADDI(imm)                                                                                                    \
    __asm__ volatile("ctc2 %1, $vi1\n\tviaddi $vi2, $vi1, " #imm "\n\tcfc2 %0, $vi2" : "=r"(r) : "r"(a))

static void cop2_lines(void)
{
    static void (*const ops[])(u32, u32, u32 *, u32 *) = {vi_viadd, vi_visub, vi_viand, vi_vior};
    static const char *const names[] = {"viadd", "visub", "viand", "vior"};
    for (u32 op = 0; op < 4; op++)
        for (u32 i = 0; i < VI_EDGES; i++) {
            begin(names[op], vi_edges[i]);
            for (u32 j = 0; j < VI_EDGES; j++) {
                u32 hi, lo;
                ops[op](vi_edges[i], vi_edges[j], &hi, &lo);
                put_word(hi);
                put_word(lo);
            }
            guest_putc('\n');
        }
    for (u32 i = 0; i < VI_EDGES; i++) {
        u32 a = vi_edges[i], r;
        begin("viaddi", a);
        VIADDI(-16);
        put_word(r);
        VIADDI(-1);
        put_word(r);
        VIADDI(1);
        put_word(r);
        VIADDI(15);
        put_word(r);
        guest_putc('\n');
    }

    /* BC2 by every rt with VU0 stopped: 0-3 are BC2F, BC2T, BC2FL, BC2TL,
     * the rest no branch. Each runs its delay slot (or skips it) and adds 1
     * to the count when it does not branch over the next instruction. */
    guest_puts("bc2:");
    u32 counts = 0;
    __asm__ volatile(".set push\n\t.set noreorder\n\t1: bc2f 1b\n\tnop\n\t.set pop");
    __asm__ volatile(".set push\n\t.set noreorder\n\t"
                     ".irp rt,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31\n\t"
                     "sll %0, %0, 1\n\t"
                     ".word 0x49000002 | (\\rt << 16)\n\t" /* bc2 rt, +2: over the next instruction */
                     "nop\n\t"
                     "addiu %0, %0, 1\n\t"
                     ".endr\n\t.set pop"
                     : "+r"(counts));
    put_word(counts);
    guest_putc('\n');

    /* VRINIT keeps the bits, VRXOR mixes integers, VRGET reads R; VRNEXT
     * draws a float in [1, 2) (only its exponent is printed). */
    u32 r_init, r_xor, got, drawn;
    static const float seeds[4] __attribute__((aligned(16))) = {-3.0f, 5.0f, 7.5f, 1.0f};
    __asm__ volatile("lqc2 $vf1, 0(%4)\n\tvrinit $R, $vf1x\n\tcfc2 %0, $vi20\n\tvrxor $R, $vf1y\n\tcfc2 %1, $vi20\n\t"
                     "vrget.w $vf2, $R\n\tqmfc2 $8, $vf2\n\tpcpyud $8, $8, $8\n\tdsra32 %2, $8, 0\n\t"
                     "vrnext.x $vf3, $R\n\tqmfc2 $8, $vf3\n\tsll %3, $8, 0"
                     : "=&r"(r_init), "=&r"(r_xor), "=&r"(got), "=&r"(drawn)
                     : "r"(seeds)
                     : "$8", "memory");
    begin("r", r_init);
    put_word(r_xor);
    put_word(got);
    put_word(drawn & 0xFF800000);
    guest_putc('\n');

    /* VADDx to VF0 clears the MAC flags; VADD to VF0 leaves them. */
    u32 mac_bc, mac_vec;
    __asm__ volatile("li $8, 0xFFFF\n\tctc2 $8, $vi17\n\tvaddx.xyzw $vf0, $vf1, $vf1x\n\tcfc2 %0, $vi17\n\t"
                     "ctc2 $8, $vi17\n\tvadd.xyzw $vf0, $vf1, $vf1\n\tcfc2 %1, $vi17"
                     : "=&r"(mac_bc), "=&r"(mac_vec)
                     :
                     : "$8");
    begin("mac", mac_bc);
    put_word(mac_vec);
    guest_putc('\n');
}

int main(void)
{
    fpu_lines();
    mmi_lines();
    cop2_lines();
    guest_puts("done\n");
    return 0;
}
