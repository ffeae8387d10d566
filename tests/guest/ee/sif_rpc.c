/* SIF RPC as a program's SIF library drives it: command packets and DMA
 * descriptors built by hand and handed to the kernel's DMA syscall (119),
 * then the other SIF syscalls. What each step saw is left in the globals
 * below for the test to read. The test registers recording servers for
 * the ids REC_SERVER and REC_SERVER2. */
#include "guest.h"

#define REC_SERVER 0x5EC00001
#define REC_SERVER2 0x5EC00002
#define LOG_SERVER 0x014D704E
#define UNKNOWN_SERVER 0x00777700

struct client {
    u32 record;
    u32 unused4;
    s32 sema;
    u32 unused12[4];
    u32 end_func;
    u32 end_arg;
    u32 server;
};

struct descriptor {
    u32 src, dst, size, attr;
};

static u32 record_a[8], record_b[8];
static struct client client_a, client_b;
static u32 packet[24] __attribute__((aligned(16)));
static struct descriptor descs[2] __attribute__((aligned(16)));

u8 send_data[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0x80};
u32 receive[4];
u32 unknown_reply[3];
u32 short_reply[2];
u32 reply_905[2];

u32 bind_v0, bound_server, call_v0, record_after;
u32 end_calls, end_arg_seen, end_saw_reply;
u32 unknown_v0, single_v0, zero_count_v0, unmapped_v0, outside_v0, reset_v0;
u32 end_of_ram_after;
u32 getreg[3], getreg_zero, getreg_other, setreg_flag, dmastat;
u32 setreg_block[8];

static s32 sys(s32 n, u32 a0, u32 a1, s32 v0_in)
{
    register s32 v1 asm("$3") = n;
    register u32 r4 asm("$4") = a0;
    register u32 r5 asm("$5") = a1;
    register s32 v0 asm("$2") = v0_in;
    asm volatile("syscall"
                 : "+r"(v0), "+r"(v1), "+r"(r4), "+r"(r5)
                 :
                 : "$1", "$6", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                   "$26", "$27", "$31", "memory");
    return v0;
}

static void end_fn(u32 arg)
{
    end_calls++;
    end_arg_seen = arg;
    end_saw_reply = receive[0];
}

static void clear_packet(u32 command, struct client *c)
{
    for (int i = 0; i < 24; i++)
        packet[i] = 0;
    packet[0] = 56;
    packet[2] = command;
    packet[7] = (u32)c;
}

static s32 bind(struct client *c, u32 server)
{
    clear_packet(0x80000009, c);
    packet[8] = server;
    descs[0].src = (u32)packet;
    descs[0].dst = 0x00020000;
    descs[0].size = 56;
    return sys(119, (u32)descs, 1, 0);
}

/* A call: with send data, two descriptors; without, the packet alone. */
static s32 call(struct client *c, u32 server, u32 function, const void *send, u32 send_size, void *recv,
                u32 recv_size, u32 end_flag, int descriptors)
{
    clear_packet(0x8000000A, c);
    packet[8] = function;
    packet[9] = send_size;
    packet[10] = (u32)recv;
    packet[11] = recv_size;
    packet[12] = end_flag;
    packet[13] = server;
    struct descriptor *last = &descs[descriptors - 1];
    descs[0].src = (u32)send;
    descs[0].dst = 0x00030000;
    descs[0].size = send_size;
    last->src = (u32)packet;
    last->dst = 0x00020000;
    last->size = 56;
    return sys(119, (u32)descs, descriptors, 0);
}

static s32 iop_reset(const char *text)
{
    clear_packet(0x80000003, 0);
    char *arg = (char *)&packet[6];
    int i = 0;
    for (; text[i] && i < 70; i++)
        arg[i] = text[i];
    arg[i] = 0;
    descs[0].src = (u32)packet;
    descs[0].dst = 0x00020000;
    descs[0].size = 96;
    return sys(119, (u32)descs, 1, 0);
}

int main(void)
{
    /* Bind, then a call with semaphore 3, an end function and a record. */
    client_a.record = (u32)record_a;
    client_a.sema = 3;
    client_a.end_func = (u32)end_fn;
    client_a.end_arg = 0x1234;
    record_a[4] = 0xFFFFFFFF;
    bind_v0 = bind(&client_a, REC_SERVER);
    bound_server = client_a.server;
    call_v0 = call(&client_a, REC_SERVER, 7, send_data, sizeof send_data, receive, sizeof receive, 1, 2);
    record_after = record_a[4];

    /* The end flag off: the end function stays out. */
    call(&client_a, REC_SERVER, 10, send_data, 4, receive, 8, 0, 2);

    /* Semaphore -1 counts semaphore 1. */
    client_b.record = (u32)record_b;
    client_b.sema = -1;
    call(&client_b, REC_SERVER2, 8, send_data, 4, receive, 8, 0, 2);

    /* Ids no host server answers. */
    unknown_reply[0] = unknown_reply[1] = unknown_reply[2] = 0xCCCCCCCC;
    unknown_v0 = call(&client_b, UNKNOWN_SERVER, 3, send_data, 4, unknown_reply, 8, 0, 2);
    short_reply[0] = short_reply[1] = 0xCCCCCCCC;
    call(&client_b, UNKNOWN_SERVER, 4, send_data, 4, short_reply, 4, 0, 2);
    reply_905[0] = reply_905[1] = 0xCCCCCCCC;
    call(&client_b, 0x80000905, 5, send_data, 4, reply_905, 8, 0, 2);

    /* A single descriptor carries no send data, whatever the size says. */
    single_v0 = call(&client_b, REC_SERVER2, 9, send_data, 12, receive, 16, 0, 1);

    /* Send data and a receive buffer running past the end of RAM. */
    volatile u32 *end_of_ram = (volatile u32 *)0x01FFFFFC;
    *end_of_ram = 0xCCCCCCCC;
    call(&client_b, REC_SERVER2, 11, (const void *)0x01FFFFF8, 64, receive, 16, 0, 2);
    outside_v0 = call(&client_b, UNKNOWN_SERVER, 12, send_data, 4, (void *)0x01FFFFFC, 16, 0, 2);
    end_of_ram_after = *end_of_ram;

    /* A real host server: the log server prints its send text. */
    static const char hello[] = "sif says hello";
    call(&client_b, LOG_SERVER, 1, hello, sizeof hello, receive, 4, 0, 2);

    /* No descriptors: v0 is left alone. A packet in unmapped memory fails. */
    zero_count_v0 = sys(119, (u32)descs, 0, 0x5A5A);
    descs[0].src = 0x14000000;
    unmapped_v0 = sys(119, (u32)descs, 1, 0x5A5A);

    /* IOP resets: an image named on the disc picks the version; another
     * text, even one naming an image, leaves it. */
    reset_v0 = iop_reset("rom0:UDNL cdrom0:\\IOPRP243.IMG;1");
    iop_reset("rom0:UDNL rom0:IOPRP255.IMG");

    /* The other SIF syscalls. */
    sys(121, 4, 0, 0);
    for (int i = 0; i < 3; i++)
        getreg[i] = sys(122, 4, 0, 0);
    getreg_zero = sys(122, 0x80000002, 0, 1);
    getreg_other = sys(122, 7, 0, 1);
    setreg_block[7] = (u32)&setreg_flag;
    sys(121, 0x80000001, (u32)setreg_block, 0);
    dmastat = sys(118, 0, 0, 0);
    return 0;
}
