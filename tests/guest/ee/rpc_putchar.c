/* Standard output the way the console's usual C library writes it when it
 * is unbuffered: one fileio write to descriptor 1 per character. */
#include "rpc_sif.h"

static u32 reply[4] __attribute__((aligned(16)));
static u32 request[4] __attribute__((aligned(16)));
static char one[16] __attribute__((aligned(16)));

static void put_char(char c)
{
    one[0] = c;
    request[0] = 1;
    request[1] = (u32)one;
    request[2] = 1;
    rpc_call(0x80000001, 3, request, 12, reply, 16);
}

int main(void)
{
    rpc_bind(0x80000001);
    for (const char *p = "one character at a time\nand a second line\n"; *p; p++)
        put_char(*p);
    return 0;
}
