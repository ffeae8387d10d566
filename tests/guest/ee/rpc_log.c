/* The three log servers. */
#include "rpc_sif.h"

static u32 reply[4] __attribute__((aligned(16)));
static char text[64] __attribute__((aligned(16)));

/* The text buffer holds 64 bytes, so what may have at most 63 characters; n + 1 sends the
   terminator too. The marker shows up in the result if the server leaves the reply unwritten. */
static u32 send_text(u32 server, u32 function, const char *what)
{
    u32 n = rpc_strcpy(text, what);
    reply[0] = 0xAAAAAAAA;
    rpc_call(server, function, text, n + 1, reply, 16);
    return reply[0];
}

int main(void)
{
    send_text(0x014D704E, 1, "log server line");
    send_text(0x0BADCA11, 2304, "text log without newline");
    /* The bar shows where the previous text ended, since that text carries no newline. */
    guest_puts("|\n");
    send_text(0x0B0110C5, 1, "stub log line");
    line_hex("stub 2", send_text(0x0B0110C5, 2, ""));
    line_hex("stub 9", send_text(0x0B0110C5, 9, ""));
    line_hex("stub 17", send_text(0x0B0110C5, 17, ""));
    guest_puts("done\n");
    return 0;
}
