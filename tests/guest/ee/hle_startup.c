/* Uses the built-in kernel the way a program's start-up does: main-thread
 * set-up, heap, semaphores, a second thread, an interrupt handler, cache
 * flush and console output through Deci2Call. Prints what it sees. */
#include "guest.h"

struct args {
    s32 argc;
    u32 argv[16];
    char text[256];
};

static struct args args;
static volatile u32 vblanks;
static u32 thread_stack[256];
static u32 packet[128];

extern char _gp[];
extern char _end[];

static s32 sys(s32 n, u32 a0, u32 a1, u32 a2, u32 a3, u32 t0)
{
    register s32 v1 asm("$3") = n;
    register u32 r4 asm("$4") = a0;
    register u32 r5 asm("$5") = a1;
    register u32 r6 asm("$6") = a2;
    register u32 r7 asm("$7") = a3;
    register u32 r8 asm("$8") = t0;
    register s32 v0 asm("$2");
    asm volatile("syscall"
                 : "=r"(v0), "+r"(v1), "+r"(r4), "+r"(r5), "+r"(r6), "+r"(r7), "+r"(r8)
                 :
                 : "$1", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "$26", "$27", "memory");
    return v0;
}

static void line(const char *what, s32 v)
{
    guest_puts(what);
    guest_putc(' ');
    guest_putdec(v);
    guest_putc('\n');
}

static void program_exit(void) {}

static int vblank_handler(int cause)
{
    (void)cause;
    vblanks++;
    return 0;
}

static void thread_main(void *arg) { (void)arg; }

/* Deci2Call(type, block): the console channel of the debugger protocol. */
static s32 deci2(s32 type, u32 *block) { return sys(124, (u32)type, (u32)block, 0, 0, 0); }

static void deci2_send(const char *text, u32 length)
{
    static u32 open_block[3];
    static u32 descriptor[5];
    char *payload = (char *)packet + 12;
    for (u32 i = 0; i < length; i++)
        payload[i] = text[i % 64] ? text[i % 64] : '.';
    descriptor[1] = length + 12;
    descriptor[3] = 0xFFFFFFFF;
    descriptor[4] = (u32)packet;
    open_block[1] = (u32)descriptor;
    deci2(1, open_block);
    deci2(3, open_block);
    line("deci2 status", (s32)descriptor[3]);
}

int main(void)
{
    /* RFU060: main thread with its stack at the top of memory. */
    s32 frame = sys(60, (u32)_gp, 0xFFFFFFFF, 0x10000, (u32)&args, (u32)program_exit);
    line("frame ok", frame == 0x2000000 - 0x10000 - 4096 + 0x10000 - 672);
    line("argc", args.argc);
    for (s32 i = 0; i < args.argc; i++) {
        guest_puts("argv ");
        guest_puts((const char *)(args.argv[i] | 0x80000000));
        guest_putc('\n');
    }
    line("heap ok", sys(61, (u32)_end, 0x1000, 0, 0, 0) == (s32)(u32)_end + 0x1000 &&
                        sys(62, 0, 0, 0, 0, 0) == (s32)(u32)_end + 0x1000);

    /* Semaphores: {count, max, initial, waiters, attribute, option}. */
    s32 block[6] = {0, 1, 1, 0, 0, 0};
    s32 sema = sys(64, (u32)block, 0, 0, 0, 0);
    line("sema", sema);
    line("poll", sys(69, (u32)sema, 0, 0, 0, 0));
    line("poll empty", sys(69, (u32)sema, 0, 0, 0, 0));
    line("wait empty", sys(68, (u32)sema, 0, 0, 0, 0));
    line("signal", sys(66, (u32)sema, 0, 0, 0, 0));
    line("poll signalled", sys(69, (u32)sema, 0, 0, 0, 0));
    line("delete", sys(65, (u32)sema, 0, 0, 0, 0));
    line("sema again", sys(64, (u32)block, 0, 0, 0, 0));

    /* A second thread: created dormant, started (ready), never run. */
    u32 create[6] = {0, (u32)thread_main, (u32)thread_stack, sizeof thread_stack, (u32)_gp, 10};
    s32 thread = sys(32, (u32)create, 0, 0, 0, 0);
    line("thread", thread);
    line("start", sys(34, (u32)thread, 0x1234, 0, 0, 0));
    u32 status[12];
    line("state", sys(48, (u32)thread, (u32)status, 0, 0, 0));
    line("priority", (s32)status[6]);
    line("self", sys(47, 0, 0, 0, 0, 0));

    /* A VBLANK-start handler, enabled in the INTC mask. */
    line("handler", sys(16, 2, (u32)vblank_handler, 0, 0, 0));
    line("enable", sys(20, 2, 0, 0, 0, 0));
    for (u32 spin = 0; spin < 20000000 && vblanks == 0; spin++)
        ;
    line("vblank seen", vblanks > 0);
    line("disable", sys(21, 2, 0, 0, 0, 0));

    sys(100, 0, 0, 0, 0, 0); /* FlushCache */
    line("memory", sys(127, 0, 0, 0, 0, 0));

    deci2_send("deci2 says hello\n", 17);
    char x[64];
    for (int i = 0; i < 64; i++)
        x[i] = 'x';
    deci2_send(x, 300);
    guest_putc('\n');
    guest_puts("done\n");
    return 7;
}
