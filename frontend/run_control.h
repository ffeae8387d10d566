// Run control: system init, reset and shutdown, and the run itself (reset,
// screen hand-over, plugin open, boot, execute).
#ifndef VORNA_FRONTEND_RUN_CONTROL_H
#define VORNA_FRONTEND_RUN_CONTROL_H

#include "platform/types.h"

// What the next reset boots.
enum BootMode : s32 {
    BootReset = 0, // HLE BIOS: the disc's boot program; real BIOS: nothing beyond the BIOS
    BootElf = 1,   // the host ELF in bootFilePath
    BootCd = 2,    // the disc's boot program
};

extern s32 bootMode;
extern s32 needsReset; // 1: the next guiRun resets and boots first
extern char bootFilePath[256];
extern s32 systemInitialised;
extern s32 guiWindowSwitching; // the program itself is closing the main window

// 0, or -1 when the machine cannot be initialised.
int guiSystemInit();
void guiSystemReset();
void guiSystemShutdown();
// execute 0: prepare the machine (reset, open, boot) but do not run it.
// A run lasts until Esc, the program's Exit or the window closing; with
// the built-in BIOS and nothing to boot, nothing runs.
void guiRun(int execute);
// 1 while guiRun is running the machine.
extern s32 guiRunning;
// Asks the run to stop at the end of the block being run (Esc): then the
// plugins close, the window comes back and guiRun returns.
void guiStopRun();
// Stops the machine where it is, booting or running, and returns from the
// guiRun that started it with the main window rebuilt as after Esc, so that
// leaving a run (a fatal error) does not nest a new message loop inside the
// emulation. The caller closes the plugins first. Returns only when no run
// is in progress. GUI thread only.
void guiLeaveRun();

// What the main menu's run commands do.
void guiOpenElfCommand();
void guiRunCdCommand();
void guiExecuteCommand();
// Re-inits the plugins; the next run boots afresh.
void guiResetCommand();
// The configuration dialog, then the plugins reloaded whatever it answered.
void guiConfigureCommand();

#endif
