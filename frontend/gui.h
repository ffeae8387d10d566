// The main window and its key handling.
#ifndef VORNA_FRONTEND_GUI_H
#define VORNA_FRONTEND_GUI_H

#include "platform/types.h"

// Fetches and handles the key events of both pad plugins; once per frame.
void guiPollPadKeys();
// How many times the pads have been asked (the run watches it).
extern u32 guiPadPolls;

// The main window's widgets (0 while the window is closed).
typedef struct _GtkWidget GtkWidget;
extern GtkWidget *guiMainWindow;
extern GtkWidget *guiMainMenu;
extern GtkWidget *guiStatusBar;

enum { GuiShowNormal = 1 };

// Creates the main window with its menu and status bar and shows it.
void guiCreateMainWindow(int show);
// Destroys the main window and clears its handle.
void guiDestroyMainWindow();
// While a GS plugin draws into the main window: no menu, no status bar.
void guiRemoveMainMenu();
void guiShowStatusBar(int show);
void guiShowMainWindow(int show);
// The status bar's first part.
void guiSetStatusText(const char *text);
// The main window's message loop; never returns.
void guiEnterMessageLoop();
// The configuration dialog: 1 after OK, 0 after Cancel.
int guiConfigDialog(GtkWidget *owner);

#endif
