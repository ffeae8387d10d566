#include "frontend/run_control.h"

#include <libintl.h>

#include <csetjmp>
#include <cstdlib>

#include "core/disc_boot.h"
#include "core/ee_machine.h"
#include "core/elf.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "frontend/dialogs.h"
#include "frontend/gui.h"
#include "frontend/plugins.h"

s32 bootMode = BootReset;
s32 needsReset = 1; // the first run always resets
char bootFilePath[256];
s32 systemInitialised;
s32 guiWindowSwitching;
s32 guiRunning;

// Where guiLeaveRun lands: the guiRun that is executing.
static sigjmp_buf guiRunExit;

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

// Hands the screen to the GS plugin: it draws into our window (result 1)
// or opens its own, and then ours goes away.
static void offerWindow()
{
    if (gsPlugin.handle && gsPlugin.GSsetWindowInfo) {
        GsWindowInfo info = {(PluginWindowHandle)guiMainWindow, (PluginWindowHandle)guiMainMenu,
                             (PluginWindowHandle)guiStatusBar};
        if (gsPlugin.GSsetWindowInfo(&info) == 1) {
            guiRemoveMainMenu();
            guiShowStatusBar(0);
            guiShowMainWindow(GuiShowNormal);
            return;
        }
    }
    closeMainWindow();
}

static void boot()
{
    ExecuteBios();
    if (bootMode == BootCd || (bootMode == BootReset && config.HleBios))
        bootMode = bootParseSystemCnf(bootFilePath);
    if (bootMode != BootReset)
        elfLoad(bootFilePath); // a program that fails to load leaves pc where the BIOS put it
    bootMode = BootReset;
    needsReset = 0;
}

void guiRun(int execute)
{
    if (needsReset == 1)
        guiSystemReset();
    offerWindow();
    if (pluginOpenAll() == -1) {
        // A window the plugin drew into is rebuilt whole.
        closeMainWindow();
        guiCreateMainWindow(GuiShowNormal);
        return;
    }
    if (needsReset == 1)
        boot();
    if (!execute)
        return;
    // The machine keeps all its state in globals, so unwinding the execute
    // loop loses nothing and a later run resumes where this one stopped.
    if (sigsetjmp(guiRunExit, 1) == 0) {
        guiRunning = 1;
        eeCpu->execute();
    }
    guiRunning = 0;
}

void guiLeaveRun()
{
    if (guiRunning)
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
