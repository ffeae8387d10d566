/* IOP compute kernel for the interpreter benchmark: a sort, a checksum and
   a small state machine, repeated `bench_rounds` times (set by the host). */
#include "guest.h"

volatile u32 bench_rounds = 1;
u32 bench_result;

static u32 data[256];

static u32 lcg(u32 *s)
{
    *s = *s * 1103515245u + 12345u;
    return *s >> 8;
}

static void insertion_sort(u32 *a, int n)
{
    for (int i = 1; i < n; i++) {
        u32 v = a[i];
        int j = i - 1;
        while (j >= 0 && a[j] > v) {
            a[j + 1] = a[j];
            j--;
        }
        a[j + 1] = v;
    }
}

static u32 checksum(const u8 *p, int n)
{
    u32 a = 1, b = 0;
    for (int i = 0; i < n; i++) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

int main(void)
{
    u32 seed = 7, acc = 0;
    for (u32 r = 0; r < bench_rounds; r++) {
        for (int i = 0; i < 256; i++)
            data[i] = lcg(&seed);
        insertion_sort(data, 256);
        acc ^= checksum((const u8 *)data, sizeof data);
        u16 h = (u16)acc;
        for (int i = 0; i < 64; i++)
            h = (u16)((h >> 1) ^ (-(h & 1) & 0xB400u));
        acc += h;
    }
    bench_result = acc;
    return 0;
}
