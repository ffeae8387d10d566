#include "frontend/run_control.h"

#include <libintl.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/disc_boot.h"
#include "core/ee_machine.h"
#include "core/elf.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/dialogs.h"
#include "frontend/gui.h"
#include "frontend/plugins.h"
#include "recompiler/ee/rec_ee.h"

s32 bootMode = BootReset;
s32 needsReset = 1; // the first run always resets
char bootFilePath[256];
s32 systemInitialised;
s32 guiWindowSwitching;
s32 guiRunning;

// Where guiLeaveRun lands: the guiRun that is booting or executing.
static sigjmp_buf guiRunExit;
static s32 runExitSet;

int guiSystemInit()
{
    if (eeMachineInit() == -1)
        return -1;
    // The configuration dialog is offered until the plugins load.
    while (pluginLoadAll() != 0)
        if (!guiConfigDialog(nullptr))
            exit(1);
    systemInitialised = 1;
    return 0;
}

void guiSystemReset()
{
    if (!systemInitialised)
        return;
    guiSetStatusText(gettext("Resetting..."));
    eeMachineReset();
    guiSetStatusText(gettext("Ready"));
}

void guiSystemShutdown()
{
    if (!systemInitialised)
        return;
    pluginReleaseAll();
    eeMachineShutdown();
    systemInitialised = 0;
}

// Closing the window ourselves must not end the program.
static void closeMainWindow()
{
    if (!guiMainWindow)
        return;
    guiWindowSwitching = 1;
    guiDestroyMainWindow();
    guiMainWindow = nullptr;
}

// Whether the GS plugin said it draws into our window.
static s32 gsDrawsInMainWindow;

// Offers the screen to the GS plugin: it draws into our window (result 1)
// or, once it is open, may show a window of its own (afterGsOpen).
static void offerWindow()
{
    gsDrawsInMainWindow = 0;
    if (gsPlugin.handle && gsPlugin.GSsetWindowInfo) {
        GsWindowInfo info = {(PluginWindowHandle)guiMainWindow, (PluginWindowHandle)guiMainMenu,
                             (PluginWindowHandle)guiStatusBar};
        if (gsPlugin.GSsetWindowInfo(&info) == 1) {
            gsDrawsInMainWindow = 1;
            guiRemoveMainMenu();
            guiShowStatusBar(0);
            guiShowMainWindow(GuiShowNormal);
        }
    }
}

// The GS plugin is open. A window of its own takes the screen and ours goes
// away. Without one, ours must stay: closing it would leave nothing on the
// screen to take Esc. It then shows that a program runs, and the pads are
// handed it to read the keys from.
static void afterGsOpen()
{
    if (gsWindowHandle && gsWindowHandle != (PluginWindowHandle)guiMainWindow) {
        closeMainWindow();
        return;
    }
    if (!gsDrawsInMainWindow && guiMainWindow) {
        guiRemoveMainMenu();
        guiSetStatusText(gettext("A program is running: Esc stops it"));
        guiShowMainWindow(GuiShowNormal);
    }
    gsWindowHandle = (PluginWindowHandle)guiMainWindow;
}

// What the last boot was asked to boot: a program that ends, or a boot
// that found nothing, leaves the same boot due again.
static s32 bootRequested;

// What a boot found to run.
enum BootOutcome {
    BootRuns,     // a program, or a real BIOS that runs on by itself
    BootNothing,  // no program was named
    BootMissing,  // the program named is not there
    BootReported, // the loader refused the program and has said why
};

// With the built-in BIOS and nothing loaded, nothing may run: its loader
// address holds no code, and a run would only slide through empty memory
// into the reset vector and boot again, for ever.
static BootOutcome boot()
{
    bootRequested = bootMode;
    ExecuteBios();
    if (bootMode == BootCd || (bootMode == BootReset && config.HleBios))
        bootMode = bootParseSystemCnf(bootFilePath);
    // A program that fails to load leaves pc where the BIOS put it.
    BootOutcome outcome = BootNothing;
    if (bootMode != BootReset) {
        if (!elfFileExists(bootFilePath))
            outcome = BootMissing;
        else
            outcome = elfLoad(bootFilePath) == 0 ? BootRuns : BootReported;
    }
    bootMode = BootReset;
    needsReset = 0;
    return config.HleBios ? outcome : BootRuns;
}

static void giveWindowBack();

// Why a boot runs nothing, once: the loader's own message stands alone.
static void sayNothingRuns(BootOutcome outcome)
{
    char text[512];
    if (outcome == BootMissing)
        snprintf(text, sizeof text, gettext("The program to boot was not found: %s"), bootFilePath);
    else
        snprintf(text, sizeof text, "%s", gettext("There is no program or disc to boot"));
    if (outcome != BootReported)
        conPrintf("%s\n", text);
    giveWindowBack();
    if (outcome != BootReported)
        guiMsgPrintf("%s", text);
}

// The plugins close and the window comes back, with the next boot due.
static void giveWindowBack()
{
    pluginCloseAll();
    needsReset = 1;
    bootMode = bootRequested;
    guiCreateMainWindow(GuiShowNormal);
}

// The window's events are dispatched when the pads are asked for keys,
// once a frame. A guest that never lets a frame end (code with no branch,
// a boot loop over empty memory) would leave Esc and the window unheard,
// so the run asks the pads itself when no frame has for a while.
static const u32 HostCheckCycles = 1u << 22;
static const long long PadPollGap = 100000000; // ns

static long long hostNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

static s32 stopRequested;

void guiStopRun()
{
    if (guiRunning) {
        stopRequested = 1;
        recRequestStop();
    }
}

// Runs the machine block by block until the program ends or Esc asks it to
// stop; a fatal error leaves from inside it (guiLeaveRun).
static void runMachine()
{
    u32 checked = eeRegs.cycle;
    u32 polls = guiPadPolls;
    long long polled = hostNanoseconds();
    stopRequested = 0;
    while (!eeProgramEnded && !stopRequested) {
        // The recompiler runs the blocks up to the next host check in its
        // own loop, which also stops for Esc and the program's end.
        eeRunBlocks(1, HostCheckCycles - (eeRegs.cycle - checked));
        if (eeRegs.cycle - checked < HostCheckCycles)
            continue;
        checked = eeRegs.cycle;
        long long now = hostNanoseconds();
        if (polls == guiPadPolls && now - polled >= PadPollGap)
            guiPollPadKeys();
        if (polls != guiPadPolls) {
            polls = guiPadPolls;
            polled = now;
        }
    }
}

void guiRun(int execute)
{
    if (needsReset == 1)
        guiSystemReset();
    offerWindow();
    pluginGsOpened = afterGsOpen;
    int opened = pluginOpenAll();
    pluginGsOpened = nullptr;
    if (opened == -1) {
        // A window the plugin drew into is rebuilt whole.
        closeMainWindow();
        guiCreateMainWindow(GuiShowNormal);
        return;
    }
    // The machine keeps all its state in globals, so unwinding the run
    // loses nothing and a later run resumes where this one stopped. The
    // boot is covered too: the BIOS's blocks can fail as the program's can.
    if (sigsetjmp(guiRunExit, 1) != 0) {
        // Whoever left (a fatal error) has closed the plugins; the window
        // the GS plugin drew into, or none if it opened its own, is
        // replaced as after Esc.
        runExitSet = 0;
        guiRunning = 0;
        stopRequested = 0;
        guiCreateMainWindow(GuiShowNormal);
        return;
    }
    runExitSet = 1;
    if (needsReset == 1) {
        BootOutcome outcome = boot();
        if (outcome != BootRuns && execute) {
            runExitSet = 0;
            sayNothingRuns(outcome);
            return;
        }
    }
    if (!execute) {
        runExitSet = 0;
        return;
    }
    guiRunning = 1;
    runMachine();
    runExitSet = 0;
    guiRunning = 0;
    if (eeProgramEnded) {
        // Its console line gave the status; the next Execute boots afresh.
        giveWindowBack();
        char status[128];
        snprintf(status, sizeof status, gettext("The program ended with status %d"), eeProgramExitStatus);
        guiSetStatusText(status);
    } else if (stopRequested) {
        // Esc: a later Execute resumes where the run stopped.
        pluginCloseAll();
        guiCreateMainWindow(GuiShowNormal);
        guiSetStatusText(gettext("Stopped by Esc: Run > Execute goes on"));
    }
    stopRequested = 0;
}

void guiLeaveRun()
{
    if (runExitSet)
        siglongjmp(guiRunExit, 1);
}

void guiOpenElfCommand()
{
    if (!guiOpenElfDialog(bootFilePath))
        return;
    needsReset = 1;
    bootMode = BootElf;
    guiRun(1);
}

void guiRunCdCommand()
{
    needsReset = 1;
    bootMode = BootCd;
    guiRun(1);
}

void guiExecuteCommand()
{
    guiRun(1);
}

void guiResetCommand()
{
    pluginResetAll();
    needsReset = 1;
    bootMode = BootReset;
}

// A failed reload is not retried: its loader has said why, and runs fail to
// open the plugins until a later reload succeeds.
void guiConfigureCommand()
{
    guiConfigDialog(guiMainWindow);
    pluginReleaseAll();
    pluginLoadAll();
}
