/* Semaphores created with the largest count, then counted up once more by
 * each path that can: SignalSema, iSignalSema, an RPC bind and call naming
 * the semaphore, and a fileio completion form naming it. The count must
 * stay at its largest value, so a PollSema afterwards still succeeds. */
#include "rpc_sif.h"

#define FILEIO 0x80000001
#define MAX_COUNT 0x7FFFFFFF

static u32 reply[4] __attribute__((aligned(16)));
static u32 area[48] __attribute__((aligned(16)));
static u32 request[8] __attribute__((aligned(16)));

enum { SIGNAL, ISIGNAL, BIND, CALL, COMPLETION };

static void count_up(int how, s32 sema)
{
    switch (how) {
    case SIGNAL: rpc_syscall(66, (u32)sema, 0); break;
    case ISIGNAL: rpc_syscall(67, (u32)sema, 0); break;
    case BIND: rpc_bind_sema(FILEIO, sema); break; /* a client that names the semaphore */
    case CALL: /* the version call, from that client */
        rpc_client.sema = sema;
        request[0] = (u32)area;
        rpc_call(FILEIO, 255, request, 4, reply, 16);
        break;
    case COMPLETION: /* closing a descriptor that is not open completes all the same */
        request[0] = (u32)sema;
        request[1] = (u32)&reply[1];
        request[2] = 4;
        request[3] = 99;
        request[4] = 0;
        rpc_call(FILEIO, 1, request, 20, reply, 16);
        break;
    }
    rpc_client.sema = -1;
}

int main(void)
{
    static const struct {
        const char *what;
        int how;
    } cases[] = {
        {"signal", SIGNAL}, {"isignal", ISIGNAL}, {"bind", BIND}, {"call", CALL}, {"completion", COMPLETION},
    };
    /* A bound client, and the completion area for the completion form. */
    rpc_bind(FILEIO);
    request[0] = (u32)area;
    rpc_call(FILEIO, 255, request, 4, reply, 16);
    for (u32 i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        s32 block[6] = {0, MAX_COUNT, MAX_COUNT, 0, 0, 0};
        s32 sema = rpc_syscall(64, (u32)block, 0); /* CreateSema */
        count_up(cases[i].how, sema);
        guest_puts(cases[i].what);
        line(" polls", rpc_syscall(69, (u32)sema, 0) == sema); /* PollSema */
        rpc_syscall(65, (u32)sema, 0);                          /* DeleteSema */
    }
    guest_puts("done\n");
    return 0;
}
