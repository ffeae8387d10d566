/* Float kernel for the FPU benchmark: a small particle step (multiply, add,
 * divide, compare, conversions) repeated bench_rounds times. */
#include "guest.h"

#define N 32

/* Volatile makes main load the count at run time, so the loops cannot be folded for a known 10. */
volatile u32 bench_rounds = 10;
u32 bench_result;

static float px[N], py[N], vx[N], vy[N];

int main(void)
{
    u32 rounds = bench_rounds;
    for (int i = 0; i < N; i++) {
        px[i] = (float)(i % 8) * 1.25f;
        py[i] = (float)(i / 8) * 0.75f;
        vx[i] = 0.0f;
        vy[i] = 0.0f;
    }
    s32 check = 0;
    for (u32 r = 0; r < rounds; r++) {
        for (int i = 0; i < N; i++) {
            float ax = 0.0f, ay = 0.0f;
            for (int j = 0; j < N; j++) {
                float dx = px[j] - px[i], dy = py[j] - py[i];
                /* The 0.01 keeps d above zero when j equals i: dx and dy are then 0, and the pair
                   adds nothing. */
                float d = dx * dx + dy * dy + 0.01f;
                float inv = 1.0f / d;
                ax += dx * inv;
                ay += dy * inv;
            }
            vx[i] = vx[i] * 0.99f + ax * 0.001f;
            vy[i] = vy[i] * 0.99f + ay * 0.001f;
        }
        /* Positions move only after all velocities are updated, so every pair in a round sees the
           same positions. */
        for (int i = 0; i < N; i++) {
            px[i] += vx[i];
            py[i] += vy[i];
            if (px[i] > 10.0f) px[i] = 10.0f;
            if (py[i] < -10.0f) py[i] = -10.0f;
            /* Both casts truncate before the XOR: 1.25 and 0.75 give 20 ^ 12, which adds 24. */
            check += (s32)(px[i] * 16.0f) ^ (s32)(py[i] * 16.0f);
        }
    }
    bench_result = (u32)check;
    return 0;
}
