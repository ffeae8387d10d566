/* An IOP module's server: registered through the sifcmd export stub, then
 * the RPC loop, which parks the IOP until the EE calls. The server doubles
 * word 0, adds the function number and answers the send size in word 1. */
#include "guest.h"

#define SCE_SIF_REGISTER_RPC 0x100028
#define SCE_SIF_RPC_LOOP 0x100030

static void *server(u32 function, void *data, u32 size)
{
    u32 *w = data;
    w[0] = w[0] * 2 + function;
    w[1] = size;
    return data;
}

int main(void)
{
    ((void (*)(void *, u32, void *))SCE_SIF_REGISTER_RPC)(0, 0x0C0FFEE0, (void *)server);
    ((void (*)(void))SCE_SIF_RPC_LOOP)();
    return 1; /* not reached: the loop does not return */
}
