/* An ordinary C program: sorting, 64-bit arithmetic, division, a switch
 * table, strings and console output. main's result and `report` are
 * checked by the test. */
#include "guest.h"

struct Report {
    u32 sorted;      /* 1 when the array came out in order */
    u32 checksum;    /* sum of index * value over the sorted array */
    u64 fib90;       /* 64-bit arithmetic */
    s32 quotients;   /* sum of signed quotients and remainders */
    u32 uquotients;  /* sum of unsigned ones */
    u32 switched;    /* result of the jump-table loop */
    u32 strlength;   /* length of the string built */
    u64 mulhi;       /* high half of a 64-bit product built from 32-bit parts */
};

struct Report report;
static char text[64];
static s32 values[40];
/* Inputs the compiler cannot fold. */
volatile u32 input_seed = 12345;
volatile int input_steps = 90;
volatile s32 input_step = 7;
volatile u32 input_x = 0x89ABCDEFu, input_y = 0xFEDCBA98u;

static void sort(s32 *a, int n)
{
    for (int i = 1; i < n; i++) {
        s32 v = a[i];
        int j = i - 1;
        while (j >= 0 && a[j] > v) {
            a[j + 1] = a[j];
            j--;
        }
        a[j + 1] = v;
    }
}

static u32 classify(u32 x)
{
    switch (x % 9) {
    case 0: return 3;
    case 1: return x + 1;
    case 2: return x * 2;
    case 3: return x ^ 0x55;
    case 4: return x >> 1;
    case 5: return ~x;
    case 6: return x - 100;
    case 7: return x << 3;
    default: return 11;
    }
}

static int append(char *dst, int at, const char *s)
{
    while (*s && at < 63) dst[at++] = *s++;
    dst[at] = 0;
    return at;
}

int main(void)
{
    u32 seed = input_seed;
    for (int i = 0; i < 40; i++) {
        seed = seed * 1103515245u + 12345u;
        values[i] = (s32)(seed >> 8) - 0x400000;
    }
    sort(values, 40);
    report.sorted = 1;
    for (int i = 1; i < 40; i++)
        if (values[i - 1] > values[i]) report.sorted = 0;
    for (int i = 0; i < 40; i++) report.checksum += (u32)i * (u32)values[i];

    u64 a = 0, b = 1;
    for (int i = 0; i < input_steps; i++) {
        u64 t = a + b;
        a = b;
        b = t;
    }
    report.fib90 = a;

    for (s32 n = -50; n <= 50; n += input_step)
        for (s32 d = -9; d <= 9; d += input_step - 3) report.quotients += n / d + n % d;
    for (u32 i = 0, n = 0xFFFF0000u; i < (u32)input_steps * 2; i++, n += 0x1357) report.uquotients += n / 13 + n % 13;

    for (u32 x = 0; x < (u32)input_steps + 110; x++) report.switched += classify(x);

    int len = append(text, 0, "vorna ");
    len = append(text, len, "ee ");
    len = append(text, len, "ok\n");
    report.strlength = (u32)len;

    u32 x = input_x, y = input_y;
    report.mulhi = ((u64)x * y) >> 32;

    guest_puts(text);
    return (int)(report.checksum ^ 0x5A5A5A5Au);
}
