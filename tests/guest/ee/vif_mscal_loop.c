/* One VIF1 chain that names itself, four MSCALs of a micro program that
 * never stops in each pass: the CHCR store returns once the chain's tag
 * bound ends it, having waited for the program no longer than one run to
 * stop; the program goes on in the slices until the run is ended. */
#include "vif_build.h"
#include "vu_guest.h"

static const u32 loop[] = {
    0, VU_ADD(VU_X, 1, 1, 2),
    VU_B(-2), VU_NOP,
    0, VU_NOP,
};

static u32 self[8] __attribute__((aligned(16)));

int main(void)
{
    let_units_settle();
    put_words(VU1_MICRO, loop, sizeof loop / 4);

    self[0] = 1 | NEXT << 28;
    self[1] = (u32)self;
    for (int i = 4; i < 8; i++) self[i] = VIF(MSCAL, 0, 0);
    dma_send_chain(CH_VIF1, self);
    guest_puts("store returned\n");
    for (;;)
        taken_branches(1000);
}
