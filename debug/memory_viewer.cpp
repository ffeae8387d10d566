// The memory viewer (dialog 110): 21 lines of 16 bytes of EE address space,
// read through the memory map byte by byte under a fault guard.
#include <libintl.h>
#include <setjmp.h>
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/debug_windows.h"
#include "debug/debugger.h"

#define _(text) dgettext("vorna", text)

// The address of the first line shown. Being unsigned 32-bit, it wraps at both ends of the address
// space.
u32 dbgMemoryAddress;

enum { IdAddress = 1037, IdClose = 1036, IdList = 1038, IdScroll = 1001 };

static GuiForm *viewer;
static int typing; // the address edit is being parsed: leave its text alone

// One jump buffer serves every guarded read, so dbgSafeRead8 must not be entered again while a
// read is in progress.
static sigjmp_buf readFault;

// Jumps out instead of returning, since a return would run the faulting load again.
static void onReadFault(int)
{
    siglongjmp(readFault, 1);
}

// Returns 0 for a byte whose read faults, and puts the previous handlers back on both paths.
u8 dbgSafeRead8(u32 address)
{
    // The handlers stand only for this one read.
    struct sigaction guard, oldSegv, oldBus;
    memset(&guard, 0, sizeof guard);
    guard.sa_handler = onReadFault;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGSEGV, &guard, &oldSegv);
    sigaction(SIGBUS, &guard, &oldBus);
    // Volatile, so the value is still defined after the jump back; a faulting read never reaches
    // the assignment and leaves the 0.
    volatile u8 value = 0;
    // The second argument saves the signal mask and the jump restores it. Without that the signal
    // would stay blocked after the first fault, and the next one could not be caught.
    if (sigsetjmp(readFault, 1) == 0)
        value = (u8)eeMemRead8(address);
    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGBUS, &oldBus, nullptr);
    return value;
}

void dbgMemoryRefresh()
{
    if (!viewer)
        return;
    if (!typing) {
        char text[16];
        snprintf(text, sizeof text, "%08X", dbgMemoryAddress);
        guiFormControl(viewer, IdAddress)->text = text;
    }
    GuiControl *list = guiFormControl(viewer, IdList);
    list->items.clear();
    for (u32 line = 0; line < DBG_MEMORY_LINES; line++) {
        u32 a = dbgMemoryAddress + line * 16;
        u8 bytes[16];
        for (u32 i = 0; i < 16; i++)
            bytes[i] = dbgSafeRead8(a + i);
        // A line needs 11 characters of address, 48 of hex, 2 extra blanks and 16 of text, 77 and
        // the terminator.
        char text[96];
        int n = snprintf(text, sizeof text, "%08X:  ", a);
        for (u32 i = 0; i < 16; i++) {
            n += snprintf(text + n, sizeof text - n, "%02X ", bytes[i]);
            // The blank overwrites the terminator snprintf left; the next write or the final zero
            // ends the string again.
            if (i == 7 || i == 15)
                text[n++] = ' ';
        }
        // Only printable ASCII as itself: 0x7F and bytes from 0x80 up would
        // reach the list as control codes or broken UTF-8.
        for (u32 i = 0; i < 16; i++)
            text[n++] = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? (char)bytes[i] : '.';
        text[n] = 0;
        list->items.push_back({text, ""});
    }
    guiFormRefresh(viewer);
}

void dbgMemoryBuild(GuiForm *dialog)
{
    dialog->title = _("Memory");
    dialog->command = dbgMemoryCommand;
    dialog->edited = dbgMemoryEdited;
    dialog->scroll = dbgMemoryScroll;
    dialog->monospace = 1;
    dialog->defaultButton = -1;
    dialog->escapeCommand = IdClose;
    guiFormAdd(dialog, 0, GuiLabel, 0, _("Address:"));
    guiFormAdd(dialog, IdAddress, GuiEdit, 0, "")->maxLength = 8;
    guiFormAdd(dialog, IdClose, GuiButton, 0, _("Close"));
    guiFormAdd(dialog, IdList, GuiList, 1, "")->lines = DBG_MEMORY_LINES;
    guiFormAdd(dialog, IdScroll, GuiScroll, 1, "");
}

// The view opens at the current EE program counter. The dialog must already be built, because the
// refresh looks up its controls.
void dbgMemoryInit(GuiForm *dialog)
{
    viewer = dialog;
    typing = 0;
    dbgMemoryAddress = eeRegs.pc;
    dbgMemoryRefresh();
}

void dbgMemoryEdited(GuiForm *dialog, int id)
{
    if (id != IdAddress)
        return;
    // The flag spans the refresh, so the list follows each keystroke while the edit keeps what was
    // typed. Text that does not parse as hex, such as an empty edit, leaves the address as it was.
    typing = 1;
    unsigned parsed;
    if (sscanf(guiFormControl(dialog, IdAddress)->text.substr(0, 8).c_str(), "%x", &parsed) == 1)
        dbgMemoryAddress = parsed;
    dbgMemoryRefresh();
    typing = 0;
}

// A line is 16 bytes and a page is 21 lines, 336 bytes. Scrolling up one line from 0 wraps to
// FFFFFFF0.
void dbgMemoryScroll(GuiForm *, int, int code)
{
    switch (code) {
    case GuiScrollLineUp: dbgMemoryAddress -= 16; break;
    case GuiScrollLineDown: dbgMemoryAddress += 16; break;
    case GuiScrollPageUp: dbgMemoryAddress -= 16 * DBG_MEMORY_LINES; break;
    case GuiScrollPageDown: dbgMemoryAddress += 16 * DBG_MEMORY_LINES; break;
    default: return;
    }
    dbgMemoryRefresh();
}

void dbgMemoryCommand(GuiForm *dialog, int id)
{
    if (id == IdClose) {
        guiFormEnd(dialog, 0);
        // From here on dbgMemoryRefresh does nothing, so the ended form is not touched.
        viewer = nullptr;
    }
}

int dbgMemoryDlgProc(GtkWidget *owner)
{
    GuiForm dialog{};
    dbgMemoryBuild(&dialog);
    // The form lives on this stack frame, so viewer must not point at it after the return;
    // restoring the outer value also lets an enclosing viewer carry on.
    GuiForm *outer = viewer;
    dbgMemoryInit(&dialog);
    guiFormRun(&dialog, owner);
    viewer = outer;
    return 0;
}
