/* Booted from a disc image: says so with the name the loader gave it as
 * argv[0], and ends with 0x5D. */
#include "guest.h"

int main(u32 *block)
{
    guest_puts("disc hello: ");
    /* The loader's block: have-arguments, argc, then argv as RAM offsets. */
    if (block && block[1] >= 1)
        guest_puts((const char *)block[2]);
    guest_putc('\n');
    return 0x5D;
}
