/* Keeps the machine busy with interrupts disabled: only Esc or closing the
 * window ends it. */
#include "guest.h"

int main(void)
{
    guest_puts("spinning with interrupts off\n");
    asm volatile("di");
    for (;;)
        asm volatile("");
}
