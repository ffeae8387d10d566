// The debugging tools' windows, opened modally from the main menu over the
// given owner; each returns the window's result.
#ifndef VORNA_DEBUG_DEBUG_WINDOWS_H
#define VORNA_DEBUG_DEBUG_WINDOWS_H

typedef struct _GtkWidget GtkWidget;

int dbgDebuggerDlgProc(GtkWidget *owner); // the debugger (dialog 108)
int dbgMemoryDlgProc(GtkWidget *owner);   // the memory viewer (dialog 110)
int rdbgSetupDlgProc(GtkWidget *owner);   // remote debugging port: 0 cancelled, 1 or 2 go on
int rdbgServerDlgProc(GtkWidget *owner);  // the remote-debugging server window

// Esc from a pad while no run is in progress: an open debugger stops what
// it runs and ends, the plugins being closed already.
void dbgEscapePressed();

#endif
