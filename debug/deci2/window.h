// The remote-debugging windows' control ids and the logic behind their
// edits and buttons, kept apart from the widgets so it runs headless.
#ifndef VORNA_DEBUG_DECI2_WINDOW_H
#define VORNA_DEBUG_DECI2_WINDOW_H

#include <string>

#include "platform/gui.h"
#include "platform/types.h"

enum {
    // set-up dialog
    RDBG_ID_PORT = 1157,
    RDBG_ID_DEBUG_BIOS = 1161,
    RDBG_ID_ADDRESS = 1180,
    // server window
    RDBG_ID_LOG = 1158,
    RDBG_ID_CLEAR = 1160,
    RDBG_ID_EE_PC = 1162,
    RDBG_ID_IOP_PC = 1163,
    RDBG_ID_EE_CYCLE = 1164,
    RDBG_ID_IOP_CYCLE = 1165,
    RDBG_ID_DEBUG_EE = 1176,
    RDBG_ID_DEBUG_IOP = 1177,
    RDBG_ID_BREAK_AT = 1178,
    RDBG_ID_BREAK_AFTER = 1179,
};

// The address the server listens on; "127.0.0.1" unless the user named
// another. Kept, like the port, for the rest of the program's run.
extern char rdbgAddress[64];

void rdbgSetupBuild(GuiForm *dialog);
// OK: port and address taken, ends with 2 when "Debug Bios" is checked,
// else 1; a port that is not one is refused with a message and the dialog
// stays. Cancel ends with 0.
void rdbgSetupCommand(GuiForm *dialog, int id);
// A port of the set-up dialog: one to five digits, 1-65535; false (port
// untouched) for anything else.
bool rdbgParsePort(const std::string &text, u32 *port);

// The break-address edit changed: its first 8 characters as hexadecimal;
// true with the text to show instead when one is not a hexadecimal digit.
bool rdbgBreakAtEdited(const std::string &text, std::string *rewrite);
// The break-cycle edit changed: its first 10 characters as decimal.
void rdbgBreakAfterEdited(const std::string &text);

#endif
