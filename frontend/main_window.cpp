#include "frontend/main_window.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>

#include "frontend/plugins.h"
#include "frontend/run_control.h"

#define _(text) dgettext("vorna", text)

GtkWidget *guiMainWindow;
GtkWidget *guiMainMenu;
GtkWidget *guiStatusBar;

const char *guiMainWindowTitle()
{
    static char title[256];
    snprintf(title, sizeof title, _("VORNA %s Compile Date - %s %s"), VORNA_VERSION_TEXT, __DATE__, "i386-linux");
    return title;
}

static void onMainWindowDestroy(GtkWidget *window)
{
    // A window we replaced earlier may go away after the new one exists.
    if (window != guiMainWindow)
        return;
    guiMainWindow = guiMainMenu = guiStatusBar = nullptr;
    guiMainWindowDestroyed();
}

void guiMainWindowDestroyed()
{
    if (guiWindowSwitching) {
        guiWindowSwitching = 0;
        return;
    }
    // Closed while a program runs (the pads dispatch the window's events):
    // the plugins close first, as when the run is left.
    if (guiRunning)
        pluginCloseAll();
    guiSystemShutdown();
    exit(0);
}

// A pad plugin that reads no keyboard would leave a running program with
// no way back to the menu: an Esc that no pad took still stops the run.
static void onUnclaimedKey(unsigned keyval)
{
    if (keyval == PLUGIN_KEY_ESCAPE)
        guiStopRun();
}

void guiCreateMainWindow(int show)
{
    // There is only ever one main window: an old one (say, one the GS
    // plugin drew into) goes first, without ending the program.
    if (guiMainWindow)
        guiDestroyMainWindow();
    GuiWindowParts parts =
        platformCreateWindow(guiMainWindowTitle(), 20, 20, 320, 240, guiCreateMenu(), guiMainCommand, onMainWindowDestroy);
    guiMainWindow = parts.window;
    guiMainMenu = parts.menuBar;
    guiStatusBar = parts.statusBar;
    platformOnUnclaimedKey(guiMainWindow, onUnclaimedKey);
    char status[64];
    snprintf(status, sizeof status, "VORNA %s", VORNA_VERSION_TEXT);
    guiSetStatusText(status);
    guiShowMainWindow(show);
}

void guiDestroyMainWindow()
{
    if (!guiMainWindow)
        return;
    guiWindowSwitching = 1;
    // Its destroy handler clears the flag and all three handles.
    platformDestroyWindow(guiMainWindow);
    guiMainWindow = nullptr;
}

void guiRemoveMainMenu()
{
    platformRemoveMenu(guiMainMenu);
}

void guiShowStatusBar(int show)
{
    platformShowWidget(guiStatusBar, show);
}

void guiShowMainWindow(int show)
{
    platformShowWindow(guiMainWindow, show);
}

void guiSetStatusText(const char *text)
{
    platformSetStatusText(guiStatusBar, text);
}

void guiMessageLoop()
{
    for (;;)
        platformMessageLoopStep();
}

// A run in progress is unwound to the guiRun that started it, whose caller
// is this same loop; so returning to the window never deepens the stack.
void guiEnterMessageLoop()
{
    guiLeaveRun();
    guiMessageLoop();
}
