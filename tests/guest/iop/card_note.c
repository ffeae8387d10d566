/* Keeps a note on memory card 1 from one run to the next: the first run
 * finds no note and writes one through the HLE BIOS's card calls; a later
 * run finds it and prints it. Then back to the runner (the ROM's return
 * address), as a module's start-up does. */
#include "guest.h"

#define NOTE "a note kept on the card"

asm(".set push\n.set noreorder\n"
    "bios_open:  li $t1, 0x00\n .word 0xEC000001\n"
    "bios_read:  li $t1, 0x02\n .word 0xEC000001\n"
    "bios_write: li $t1, 0x03\n .word 0xEC000001\n"
    "bios_close: li $t1, 0x04\n .word 0xEC000001\n"
    "bios_printf: li $t1, 0x3F\n .word 0xEC000001\n"
    ".set pop\n");
s32 bios_open(const char *, u32);
s32 bios_read(s32, void *, u32);
s32 bios_write(s32, const void *, u32);
s32 bios_close(s32);
void bios_printf(const char *, ...);

static char text[sizeof NOTE];

int main(void)
{
    s32 fd = bios_open("bu00:VORNA-NOTE", 1);
    if (fd >= 0) {
        bios_read(fd, text, sizeof text);
        text[sizeof text - 1] = 0;
        bios_printf("card note found: %s\n", text);
    } else {
        fd = bios_open("bu00:VORNA-NOTE", 0x200 | (1 << 16) | 2);
        bios_printf("card note written: %d\n", bios_write(fd, NOTE, sizeof NOTE));
    }
    bios_close(fd);
    ((void (*)(void))0xBFC00000)();
    return 0;
}
