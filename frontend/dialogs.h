// The main menu's small modal dialogs. Each is built as controls by id
// (the Build functions) and run by its Dialog function; the Command
// functions are what their buttons do.
#ifndef VORNA_FRONTEND_DIALOGS_H
#define VORNA_FRONTEND_DIALOGS_H

#include "platform/gui.h"

// The ELF file chooser: 1 with the chosen path in out (256 bytes), 0 when
// cancelled or the file does not exist.
int guiOpenElfDialog(char *out);

// CPU options: 1014 console output, 1015 interpreter.
void guiCpuBuild(GuiForm *dialog);
void guiCpuDlgProc(GuiForm *dialog, int id);
int guiCpuDialog(GtkWidget *owner);

// Program arguments: edit box 1155.
void guiArgumentsBuild(GuiForm *dialog);
void guiArgumentsDlgProc(GuiForm *dialog, int id);
int guiArgumentsDialog(GtkWidget *owner);

// Log switches: box 1500 + i is bit i of varLog.
void guiLoggingBuild(GuiForm *dialog);
void guiLoggingDlgProc(GuiForm *dialog, int id);
int guiLoggingDialog(GtkWidget *owner);

void guiAboutBuild(GuiForm *dialog);
void guiAboutDlgProc(GuiForm *dialog, int id);
int guiAboutDialog(GtkWidget *owner);

#endif
