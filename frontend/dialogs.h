// The main menu's small modal dialogs.
#ifndef VORNA_FRONTEND_DIALOGS_H
#define VORNA_FRONTEND_DIALOGS_H

// The ELF file chooser: 1 with the chosen path in out (256 bytes), 0 when
// cancelled or the file does not exist.
int guiOpenElfDialog(char *out);

#endif
