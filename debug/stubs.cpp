// Least stand-ins for debugging pieces that are not built yet; each owner
// deletes its entries when the real one lands.
#include "debug/stats.h"

// Opcode statistics: nothing is counted yet.
static void statsNothing() {}
StatsCounter statsMainTable[64] = {
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
    statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing, statsNothing,
};
