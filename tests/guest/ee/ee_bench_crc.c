/* Benchmark kernel: a prime sieve and a table-driven CRC-32 over a buffer,
 * repeated. Integer loops with loads, stores and branches only. */
#include "guest.h"

#define SIEVE_SIZE 8192
#define BUFFER_SIZE 4096
/* The comparison bench builds it with more rounds. */
#ifndef BENCH_ROUNDS
#define BENCH_ROUNDS 40
#endif

static u8 sieve[SIEVE_SIZE];
static u8 buffer[BUFFER_SIZE];
static u32 crcTable[256];
u32 bench_primes;
u32 bench_crc;

static void makeTable(void)
{
    for (u32 i = 0; i < 256; i++) {
        u32 c = i;
        /* Works low bit first: 128 shifts down to 1 in seven steps, and the eighth makes its entry
           0xEDB88320. */
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[i] = c;
    }
}

static u32 countPrimes(void)
{
    /* Refilled on each call, since the previous round left the composites cleared; entries 0 and 1
       stay set, but counting starts at 2. */
    for (int i = 0; i < SIEVE_SIZE; i++) sieve[i] = 1;
    u32 count = 0;
    for (int i = 2; i < SIEVE_SIZE; i++) {
        if (!sieve[i]) continue;
        count++;
        for (int j = i + i; j < SIEVE_SIZE; j += i) sieve[j] = 0;
    }
    return count;
}

static u32 crc(const u8 *p, u32 n)
{
    u32 c = 0xFFFFFFFFu;
    while (n--) c = crcTable[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

int main(void)
{
    makeTable();
    for (u32 i = 0; i < BUFFER_SIZE; i++) buffer[i] = (u8)(i * 7 + (i >> 5));
    for (int round = 0; round < BENCH_ROUNDS; round++) {
        bench_primes = countPrimes();
        bench_crc ^= crc(buffer, BUFFER_SIZE);
        buffer[round] ^= (u8)bench_crc;
    }
    return (int)bench_primes;
}
