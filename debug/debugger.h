// The debugger (dialog 108), its small dialogs, the memory viewer (110) and
// the register sheet. Each window is a form of controls addressed by their
// ids: Build fills it, the DlgProc functions are what its buttons do, so
// the logic runs and is tested without a display.
#ifndef VORNA_DEBUG_DEBUGGER_H
#define VORNA_DEBUG_DEBUGGER_H

#include "platform/gui.h"
#include "platform/types.h"

enum : u32 { DbgBpNone = 0, DbgBpExec = 1, DbgBpCycle = 2 };

struct DbgBreakpoint {
    u32 kind;
    u32 value; // address, or cycle count
};

enum { DBG_BREAKPOINTS = 8, DBG_LISTING_LINES = 29, DBG_MEMORY_LINES = 21 };

extern DbgBreakpoint dbgBreakpoints[DBG_BREAKPOINTS];
extern u32 dbgListTop;     // 0: follow the pc
extern s32 dbgMarkedLine;  // listing line of the pc, or -1
extern u32 dbgMemoryAddress;

// "Go" steps in slices of this many instructions, letting the windows
// breathe in between.
enum { DBG_GO_SLICE = 20000 };

int dbgBreakpointHit(u32 address);

// Dialog 108. Init is its opening (breakpoints cleared, listing at the pc,
// the register sheet created); the form stays the debugger's until Close.
void dbgDebuggerBuild(GuiForm *dialog);
void dbgDebuggerInit(GuiForm *dialog, GtkWidget *sheetOwner);
void dbgDebuggerCommand(GuiForm *dialog, int id);
void dbgDebuggerScroll(GuiForm *dialog, int id, int code);
void dbgListingRefresh();
void dbgRefresh();

// Dialogs 103, 105, 112 and 136.
void dbgBpExecBuild(GuiForm *dialog);
void dbgBpExecDlgProc(GuiForm *dialog, int id);
void dbgBpCountBuild(GuiForm *dialog);
void dbgBpCountDlgProc(GuiForm *dialog, int id);
void dbgJumpBuild(GuiForm *dialog);
void dbgJumpDlgProc(GuiForm *dialog, int id);
void dbgDumpCodeBuild(GuiForm *dialog);
void dbgDumpCodeDlgProc(GuiForm *dialog, int id);
// Writes the dump of [start, end] (word addresses) to path; false when the
// file cannot be opened.
bool dbgDumpCode(u32 start, u32 end, const char *path);

// Dialog 110.
void dbgMemoryBuild(GuiForm *dialog);
void dbgMemoryInit(GuiForm *dialog);
void dbgMemoryEdited(GuiForm *dialog, int id);
void dbgMemoryScroll(GuiForm *dialog, int id, int code);
void dbgMemoryCommand(GuiForm *dialog, int id);
void dbgMemoryRefresh();
// One byte through the memory map; a fault in the read gives 0.
u8 dbgSafeRead8(u32 address);

// The register sheet: seven pages of read-only texts; only pages that
// have been shown are written.
void dbgRegisterSheetBuild(GuiForm *sheet);
GuiForm *dbgRegisterSheet();
GtkWidget *dbgCreateRegisterSheet(GtkWidget *owner);
void dbgRegistersRefresh();
void dbgCloseRegisterSheet();

#endif
