/* Ends the way a program built with the console's usual start-up ends:
 * main's result goes to Exit, and should Exit come back, the start-up
 * tries ExitThread and ExitDeleteThread and then Exit again, for ever. */
#include "guest.h"

static void sys(s32 n, u32 a0)
{
    register s32 v1 asm("$3") = n;
    register u32 r4 asm("$4") = a0;
    asm volatile("syscall"
                 : "+r"(v1), "+r"(r4)
                 :
                 : "$1", "$2", "$5", "$6", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24",
                   "$25", "$26", "$27", "$31", "memory");
}

static int __attribute__((noinline)) program_main(void)
{
    guest_puts("the program runs and ends\n");
    return 3;
}

int main(void)
{
    int status = program_main();
    for (;;) {
        sys(4, (u32)status); /* Exit */
        sys(35, 0);          /* ExitThread */
        sys(36, 0);          /* ExitDeleteThread */
    }
}
