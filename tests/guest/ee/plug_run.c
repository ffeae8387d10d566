/* Booted by the run control: says so on the console and ends with 7. */
#include "guest.h"

int main(void)
{
    guest_puts("plug run ok\n");
    return 7;
}
