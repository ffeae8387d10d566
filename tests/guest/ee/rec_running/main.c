/* Code that the recompiler has to see change under it: a block whose own
   stores rewrite words further on in it (the next words, the delay slot of
   its branch, four words at once), and code run from pages without block
   slots (the scratchpad, the last words of RAM before an unmapped page).
   The text printed must not depend on the back end. */
#include "guest.h"

u32 rewrite_ahead(u32 word);
u32 rewrite_delay_slot(u32 word);
u32 rewrite_quad(const u32 *words);
extern const u32 sum_down[], sum_down_end[];

static const u32 ADDIU_V0 = 0x24020000, ADDIU_V1 = 0x24030000, ADDIU_A2 = 0x24060000, ADDIU_A3 = 0x24070000;

static u32 quad[4] __attribute__((aligned(16)));

static void line(const char *what, u32 v)
{
    guest_puts(what);
    guest_puts(": ");
    guest_puthex(v);
    guest_putc('\n');
}

typedef u32 (*Routine)(u32);

static Routine copy(u32 *to, const u32 *from, u32 words)
{
    for (u32 i = 0; i < words; i++)
        ((volatile u32 *)to)[i] = from[i];
    return (Routine)to;
}

int main(void)
{
    /* Twice each: the second run finds the word of the first. */
    line("ahead 1", rewrite_ahead(ADDIU_V0 | 0x11));
    line("ahead 2", rewrite_ahead(ADDIU_V0 | 0x12));
    line("delay slot 1", rewrite_delay_slot(ADDIU_V0 | 0x21));
    line("delay slot 2", rewrite_delay_slot(ADDIU_V0 | 0x22));
    for (u32 n = 1; n <= 2; n++) {
        quad[0] = ADDIU_V0 | (0x30 + n);
        quad[1] = ADDIU_V1 | (0x40 + n);
        quad[2] = ADDIU_A2 | (0x50 + n);
        quad[3] = ADDIU_A3 | (0x60 + n);
        line(n == 1 ? "quad 1" : "quad 2", rewrite_quad(quad));
    }

    u32 words = (u32)(sum_down_end - sum_down);
    Routine scratch = copy((u32 *)0x70000000, sum_down, words);
    line("scratchpad 10", scratch(10));
    line("scratchpad 100", scratch(100));
    /* Rewritten there: the loop's add becomes a subtraction. */
    ((volatile u32 *)0x70000000)[1] = 0x00441023; /* subu v0, v0, a0 */
    line("scratchpad rewritten", scratch(10));

    /* The last two words of RAM: the jump's delay slot lies past its end,
       where nothing is mapped. */
    static const u32 tail[2] = {ADDIU_V0 | 0x77, 0x03E00008 /* jr ra */};
    Routine last = copy((u32 *)0x01FFFFF8, tail, 2);
    line("end of RAM", last(0));
    return 0;
}
