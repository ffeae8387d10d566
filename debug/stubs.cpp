// Least stand-ins for debugging pieces that are not built yet; each owner
// deletes its entries when the real one lands.
// The debugging windows, until they are built: each closes at once.
#include "debug/debug_windows.h"
int dbgDebuggerDlgProc(GtkWidget *) { return 0; }
int dbgMemoryDlgProc(GtkWidget *) { return 0; }
