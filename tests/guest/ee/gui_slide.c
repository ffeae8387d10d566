/* Erases RAM above its own code (the stack and the loader address among
 * it) and jumps past the end of RAM: from then on every fetch reads a
 * no-op and no branch ever ends a frame. The machine slides through the
 * address space into the boot vector, boots the empty loader address and
 * slides again, until Esc or closing the window ends it. */
#include "guest.h"

int main(void)
{
    guest_puts("sliding into unmapped memory\n");
    asm volatile(".set push\n"
                 ".set noreorder\n"
                 "        li      $8, 0x00200000\n"
                 "        li      $9, 0x02000000\n"
                 "1:      sq      $0, 0($8)\n"
                 "        addiu   $8, $8, 16\n"
                 "        bne     $8, $9, 1b\n"
                 "        nop\n"
                 "        jr      $9\n"
                 "        nop\n"
                 ".set pop\n" ::: "$8", "$9", "memory");
    return 0;
}
