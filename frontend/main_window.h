// The main window: its menu table, the command dispatch and the message loop.
#ifndef VORNA_FRONTEND_MAIN_WINDOW_H
#define VORNA_FRONTEND_MAIN_WINDOW_H

#include <vector>

#include "frontend/gui.h"
#include "platform/gui.h"

#define VORNA_VERSION_TEXT "v0.4"

// The six pop-up menus with their items, texts translated.
std::vector<GuiMenuEntry> guiCreateMenu();
// What a menu command does, by its id.
void guiMainCommand(int id);
// What the window's going away does: nothing while the program switches
// windows itself, else the end of the program.
void guiMainWindowDestroyed();
// Takes one waiting event, sleeps 10 ms; for ever.
[[noreturn]] void guiMessageLoop();
// The window title ("VORNA v0.4 Compile Date - ...").
const char *guiMainWindowTitle();

#endif
