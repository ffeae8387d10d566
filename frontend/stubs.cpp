// Stand-ins for the main window until it is built; each does the least.
#include "frontend/gui.h"

GtkWidget *guiMainWindow;
GtkWidget *guiMainMenu;
GtkWidget *guiStatusBar;

void guiCreateMainWindow(int) {}                         // stand-in: no window yet
void guiDestroyMainWindow() { guiMainWindow = nullptr; } // stand-in
void guiRemoveMainMenu() {}                              // stand-in
void guiShowStatusBar(int) {}                            // stand-in
void guiShowMainWindow(int) {}                           // stand-in
void guiSetStatusText(const char *) {}                   // stand-in
void guiEnterMessageLoop() {}                            // stand-in: returns at once
int guiConfigDialog(GtkWidget *) { return 0; }           // stand-in: as if cancelled
void guiPollPadKeys() {}                                 // stand-in: no key handling yet

#include "frontend/dialogs.h"
int guiOpenElfDialog(char *) { return 0; } // stand-in: as if cancelled
