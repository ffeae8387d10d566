/*
 * Sums 1 to 10 and leaves 55 in result and the exit value.
 */
#include "guest.h"

volatile u32 result;

int main(void)
{
    u32 sum = 0;
    for (u32 i = 1; i <= 10; i++)
        sum += i;
    result = sum;
    guest_puts("hello\n");
    return (int)sum;
}
