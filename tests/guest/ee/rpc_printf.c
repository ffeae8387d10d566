/* printf the way a console program's C library does it: format into a
 * buffer, then write it to descriptor 1 through the fileio server, one write
 * per call, newlines and all. */
#include <stdarg.h>

#include "rpc_sif.h"

/* Expands a format and its arguments into bytes in out, then sends them in a single RPC whose
   request holds the descriptor, the buffer address and the length. main binds the server before
   the first call, and its second printf shows the reply word that the first one returned. */
static u32 reply[4] __attribute__((aligned(16)));
static u32 request[4] __attribute__((aligned(16)));
static char out[256] __attribute__((aligned(16)));

static u32 put_number(char *to, u32 v, u32 base)
{
    char digits[12];
    u32 n = 0, k = 0;
    /* Digits come out lowest first, so 42 is held as 2, 4 and copied backwards; the do loop gives
       0 its one digit. */
    do {
        digits[n++] = "0123456789abcdef"[v % base];
        v /= base;
    } while (v);
    while (n)
        to[k++] = digits[--n];
    return k;
}

static int printf(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    u32 n = 0;
    /* Each pass starts with n below 240, so the longest number, a sign and ten digits, still fits
       in the 256 bytes. */
    for (const char *p = format; *p && n < sizeof out - 16; p++) {
        if (*p != '%') {
            out[n++] = *p;
            continue;
        }
        switch (*++p) {
        case 'd': {
            s32 v = va_arg(ap, s32);
            if (v < 0) {
                out[n++] = '-';
                v = -v;
            }
            n += put_number(out + n, (u32)v, 10);
            break;
        }
        case 'x': n += put_number(out + n, va_arg(ap, u32), 16); break;
        case 's':
            for (const char *s = va_arg(ap, const char *); *s && n < sizeof out - 16; s++)
                out[n++] = *s;
            break;
        case 'c': out[n++] = (char)va_arg(ap, int); break;
        default: out[n++] = *p; break;
        }
    }
    va_end(ap);
    request[0] = 1;
    request[1] = (u32)out;
    request[2] = n;
    rpc_call(0x80000001, 3, request, 12, reply, 16);
    return (int)reply[0];
}

int main(void)
{
    rpc_bind(0x80000001);
    int n = printf("hello from printf: %d %s 0x%x %c\nand a second line\n", -42, "text", 0xbeef, '!');
    printf("printf returned %d\n", n);
    return 0;
}
