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

// The debugging windows, until they are built: each closes at once.
#include "debug/debug_windows.h"
int dbgDebuggerDlgProc(GtkWidget *) { return 0; }
int dbgMemoryDlgProc(GtkWidget *) { return 0; }
