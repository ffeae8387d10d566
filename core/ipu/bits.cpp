// The IPU's bit reader over the input queue: a 16-byte window with the
// previous window's last word in front of it, read most significant bit
// first.
#include "core/ipu/ipu.h"

#include <cstring>

#include "core/hw.h"

u8 ipuLookBackWindow[20];
int ipuBitPointer;
int ipuWindowLoaded;

void ipuRefill()
{
    memcpy(ipuLookBackWindow, ipuLookBackWindow + 16, 4);
    eeHwFifoPop(&ipuInQueue, ipuBitWindow, 16);
    ipuWindowLoaded = 1;
}

// Before each step of a read: a used-up window is replaced, and an empty
// one loaded.
static inline void refillIfNeeded()
{
    if (ipuBitPointer > 127) {
        ipuBitPointer -= 128;
        ipuRefill();
    } else if (!ipuWindowLoaded) {
        ipuRefill();
    }
}

static inline const u8 *windowByte(int pointer) { return ipuLookBackWindow + ((pointer + 32) >> 3); }

void ipuGetBits(u8 *dest, int count, int skip, int advance)
{
    ipuBitPointer += skip;
    int left = count;
    if ((ipuBitPointer & 7) == 0 && (count & 7) == 0) {
        while (left > 0) {
            refillIfNeeded();
            int n = 128 - ipuBitPointer;
            if (n > left) n = left;
            memcpy(dest, windowByte(ipuBitPointer), (size_t)(n >> 3));
            dest += n >> 3;
            ipuBitPointer += n;
            left -= n;
        }
    } else {
        int destBit = 0;
        while (left > 0) {
            refillIfNeeded();
            int inByte = ipuBitPointer & 7;
            int n = 8 - inByte;
            if (n > 128 - ipuBitPointer) n = 128 - ipuBitPointer;
            if (n > left) n = left;
            if (n > 8 - destBit) n = 8 - destBit;
            if (destBit == 0) *dest = 0;
            u32 bits = ((u32)*windowByte(ipuBitPointer) >> (8 - inByte - n)) & ((1u << n) - 1);
            *dest = (u8)(*dest | bits << (8 - destBit - n));
            destBit += n;
            if (destBit == 8) {
                destBit = 0;
                dest++;
            }
            ipuBitPointer += n;
            left -= n;
        }
    }
    if (!advance) ipuBitPointer -= count;
    if (ipuBitPointer == 128) ipuWindowLoaded = 0;
}

void ipuSkip(int bits)
{
    ipuBitPointer += bits;
    if (ipuBitPointer >= 128) {
        ipuBitPointer -= 128;
        ipuWindowLoaded = 0;
        ipuRefill();
    } else if (!ipuWindowLoaded) {
        ipuRefill();
    }
}
