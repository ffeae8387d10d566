/* Erases all of EE RAM and the scratchpad, its own code included, and
 * slides off the end of RAM into unmapped space at 0x02000000, where it
 * fetches nothing but NOPs for ever. The machine must still come back
 * between blocks, so that the runner stops at its cycle budget. */
#include "guest.h"

extern const u32 wipe_ram[], wipe_ram_end[], wipe_tail[], wipe_tail_end[];

#define TAIL 0x01FFFFE0u /* the last 32 bytes of RAM */
#define SCRATCHPAD 0x70000000u

__asm__("        .set    push\n"
        "        .set    noreorder\n"
        "        .text\n"
        "        .align  4\n"
        /* Runs from the scratchpad: RAM up to the tail, then the tail. */
        "wipe_ram:\n"
        "        move    $8, $0\n"
        "        lui     $9, 0x01FF\n"
        "        ori     $9, $9, 0xFFE0\n"
        "1:      sq      $0, 0($8)\n"
        "        addiu   $8, $8, 16\n"
        "        bne     $8, $9, 1b\n"
        "        nop\n"
        "        jr      $9\n"
        "        nop\n"
        "wipe_ram_end:\n"
        "        .align  4\n"
        /* At the tail: the scratchpad ($10 up to $11), then its own two
         * quads, the second by its own store; what follows reads as NOPs. */
        "wipe_tail:\n"
        "        sq      $0, 0($10)\n"
        "        addiu   $10, $10, 16\n"
        "        bne     $10, $11, wipe_tail\n"
        "        nop\n"
        "        sq      $0, 0($9)\n"
        "        sq      $0, 16($9)\n"
        "        nop\n"
        "        nop\n"
        "wipe_tail_end:\n"
        "        .set    pop\n");

static void copy(u32 to, const u32 *from, const u32 *end)
{
    volatile u32 *p = (volatile u32 *)to;
    while (from < end)
        *p++ = *from++;
}

int main(void)
{
    /* No interrupt may reach the kernel while it is erased. */
    u32 status;
    __asm__ volatile("mfc0 %0, $12" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n\tsync.p" : : "r"(status & ~0x10001u));

    guest_puts("wiping\n");
    copy(TAIL, wipe_tail, wipe_tail_end);
    copy(SCRATCHPAD, wipe_ram, wipe_ram_end);
    register u32 from __asm__("$10") = SCRATCHPAD;
    register u32 to __asm__("$11") = SCRATCHPAD + 0x4000;
    __asm__ volatile("jr %0\n\tnop" : : "r"(SCRATCHPAD), "r"(from), "r"(to) : "memory");
    guest_puts("came back\n");
    return 1;
}
