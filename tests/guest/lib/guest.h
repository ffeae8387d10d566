/* Helpers shared by the guest test programs. */
#ifndef VORNA_GUEST_H
#define VORNA_GUEST_H

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;
typedef signed int s32;
typedef unsigned long long u64;
typedef signed long long s64;

#ifdef VORNA_GUEST_EE
/* EE: bytes stored to 0x1000F180 go to the console. */
static inline void guest_putc(char c) { *(volatile u8 *)0x1000F180 = (u8)c; }
#else
/* Outside the EE build characters are dropped, so printing has no effect. */
static inline void guest_putc(char c) { (void)c; }
#endif

static inline void guest_puts(const char *s) { while (*s) guest_putc(*s++); }

static inline void guest_puthex(u32 v)
{
    /* Eight digits, top nibble first, leading zeros kept: 0x2F prints 0000002f. */
    for (int i = 28; i >= 0; i -= 4) guest_putc("0123456789abcdef"[(v >> i) & 15]);
}

static inline void guest_putdec(s32 v)
{
    /* A 32-bit magnitude has at most ten digits; the sign goes out separately. */
    char buf[12];
    int i = 0;
    u32 u = v < 0 ? (u32)-v : (u32)v;
    if (v < 0)
        guest_putc('-');
    /* Digits come lowest first, then print backwards; do-while gives 0 its one digit. */
    do {
        buf[i++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    while (i)
        guest_putc(buf[--i]);
}

#endif
