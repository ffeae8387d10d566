/* A minimal EE-side SIF RPC client for the RPC test programs: it builds the
 * command packet and the DMA descriptors the way a program's SIF library
 * does and hands them to the kernel's DMA syscall (119). */
#ifndef VORNA_GUEST_RPC_SIF_H
#define VORNA_GUEST_RPC_SIF_H

#include "guest.h"

struct sif_client {
    u32 record;     /* +0: record whose word +16 bit 0 the call clears */
    u32 unused4;
    s32 sema;       /* +8 */
    u32 unused12[4];
    u32 end_func;   /* +28 */
    u32 end_arg;    /* +32 */
    u32 server;     /* +36: written by bind */
};

struct sif_descriptor {
    u32 src, dst, size, attr;
};

static u32 rpc_record[8] __attribute__((aligned(16)));
static struct sif_client rpc_client;
static u32 rpc_packet[16] __attribute__((aligned(16)));
static struct sif_descriptor rpc_desc[2] __attribute__((aligned(16)));

static inline s32 rpc_syscall(s32 n, u32 a0, u32 a1)
{
    register s32 v1 asm("$3") = n;
    register u32 r4 asm("$4") = a0;
    register u32 r5 asm("$5") = a1;
    register s32 v0 asm("$2");
    asm volatile("syscall"
                 : "=r"(v0), "+r"(v1), "+r"(r4), "+r"(r5)
                 :
                 : "$1", "$6", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                   "$26", "$27", "$31", "memory");
    return v0;
}

static inline void rpc_clear_packet(u32 command)
{
    for (int i = 0; i < 16; i++)
        rpc_packet[i] = 0;
    rpc_packet[0] = sizeof rpc_packet;
    rpc_packet[2] = command;
    rpc_packet[7] = (u32)&rpc_client;
}

/* Binds the client; sema is the client's semaphore (-1 for none). */
static inline void rpc_bind_sema(u32 server, s32 sema)
{
    rpc_client.record = (u32)rpc_record;
    rpc_client.sema = sema;
    rpc_clear_packet(0x80000009);
    rpc_packet[8] = server;
    rpc_desc[0].src = (u32)rpc_packet;
    rpc_desc[0].dst = 0x00020000;
    rpc_desc[0].size = sizeof rpc_packet;
    rpc_syscall(119, (u32)rpc_desc, 1);
}

static inline void rpc_bind(u32 server) { rpc_bind_sema(server, -1); }

/* One call: the send data travels in the descriptor before the packet. */
static inline void rpc_call(u32 server, u32 function, const void *send, u32 send_size, void *receive, u32 receive_size)
{
    rpc_clear_packet(0x8000000A);
    rpc_packet[8] = function;
    rpc_packet[9] = send_size;
    rpc_packet[10] = (u32)receive;
    rpc_packet[11] = receive_size;
    rpc_packet[12] = 0;
    rpc_packet[13] = server;
    rpc_desc[0].src = (u32)send;
    rpc_desc[0].dst = 0x00030000;
    rpc_desc[0].size = send_size;
    rpc_desc[1].src = (u32)rpc_packet;
    rpc_desc[1].dst = 0x00020000;
    rpc_desc[1].size = sizeof rpc_packet;
    rpc_syscall(119, (u32)rpc_desc, 2);
}

static inline void line(const char *what, s32 v)
{
    guest_puts(what);
    guest_putc(' ');
    guest_putdec(v);
    guest_putc('\n');
}

static inline void line_hex(const char *what, u32 v)
{
    guest_puts(what);
    guest_putc(' ');
    guest_puthex(v);
    guest_putc('\n');
}

static inline u32 rpc_strcpy(char *to, const char *from)
{
    u32 n = 0;
    while ((to[n] = from[n]))
        n++;
    return n;
}

#endif
