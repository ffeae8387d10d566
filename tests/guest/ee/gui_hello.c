/* Opened from the main window's File menu: greets on the console, then
 * keeps the machine busy until the user presses Esc. */
#include "guest.h"

int main(void)
{
    guest_puts("hello from the guest\n");
    return 0;
}
