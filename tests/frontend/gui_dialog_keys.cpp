// Dialog keys under a display (ctest runs this program in xvfb-run; without
// a display every test is skipped): in every dialog Esc cancels and Return
// presses the default button, whatever has the focus (a focused push
// button keeps its own Return). A dialog that a key did not end is closed
// by its title bar, so no test waits on a dialog for ever.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/elf.h"
#include "core/r5900/r5900.h"
#include "debug/debug_windows.h"
#include "debug/debugger.h"
#include "debug/deci2/server.h"
#include "debug/deci2/window.h"
#include "frontend/dialogs.h"
#include "frontend/gui.h"
#include "tests/frontend/window_fixture.h"

namespace {

// Waits for the dialog, types into an edit, gives the focus to a control
// when asked, presses the key; closes the dialog by its title bar when the
// key left it open.
struct KeyScript {
    const char *title;
    guint key;
    int edit = 0;
    const char *typed = nullptr;
    int focus = 0;
    int tick = 0;
    bool pressed = false;
    bool forced = false;
};

gboolean pressKey(gpointer data)
{
    KeyScript *s = static_cast<KeyScript *>(data);
    GtkWidget *window = findWindow(s->title);
    if (!window) {
        if (s->pressed)
            return G_SOURCE_REMOVE; // it ended
        return ++s->tick < 5000 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    if (!s->pressed) {
        if (++s->tick < 5)
            return G_SOURCE_CONTINUE;
        if (s->edit)
            gtk_entry_set_text(GTK_ENTRY(findControl(window, s->edit)), s->typed);
        if (s->focus)
            gtk_widget_grab_focus(findControl(window, s->focus));
        putKey(window, s->key, true);
        putKey(window, s->key, false);
        s->pressed = true;
        s->tick = 0;
        return G_SOURCE_CONTINUE;
    }
    if (++s->tick < 200)
        return G_SOURCE_CONTINUE;
    // Still open: a popup the key opened goes first, then the title bar's
    // close, straight to the window (no grab holds it back).
    s->forced = true;
    s->tick = 0;
    if (GtkWidget *grab = gtk_grab_get_current())
        if (GTK_IS_MENU_SHELL(grab))
            gtk_menu_shell_cancel(GTK_MENU_SHELL(grab));
    GdkEvent *close = gdk_event_new(GDK_DELETE);
    close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gboolean handled = FALSE;
    g_signal_emit_by_name(window, "delete-event", close, &handled);
    gdk_event_free(close);
    return G_SOURCE_CONTINUE;
}

int runWithKey(KeyScript *script, const std::function<int()> &run)
{
    g_idle_add(pressKey, script);
    int result = run();
    platformPumpEvents();
    return result;
}

int runForm(void (*build)(GuiForm *))
{
    GuiForm form{};
    build(&form);
    return guiFormRun(&form, nullptr);
}

class DialogKeys : public MainWindowFixture {};

TEST_F(DialogKeys, EscapeCancelsAndReturnPressesOk)
{
    const struct Case {
        const char *title;
        std::function<int()> run;
        int cancelled, accepted; // results after Esc and after Return
        int edit = 0;            // typed into before the key
        std::string typed = "";
    } cases[] = {
        {"About", [] { return guiAboutDialog(nullptr); }, 1, 1},
        {"Configuration", [] { return guiConfigDialog(nullptr); }, 0, 1},
        {"Cpu Config", [] { return guiCpuDialog(nullptr); }, 0, 1},
        {"Program arguments", [] { return guiArgumentsDialog(nullptr); }, 0, 1},
        {"BreakPoint on Exec", [] { return runForm(dbgBpExecBuild); }, 0, 1},
        {"BreakPoint on Count", [] { return runForm(dbgBpCountBuild); }, 0, 1},
        {"Jump to specific address", [] { return runForm(dbgJumpBuild); }, 0, 1},
        {"Dump code", [] { return runForm(dbgDumpCodeBuild); }, 0, 1, 1099,
         ::testing::TempDir() + "dialog-keys-disasm.txt"},
        {"Remote Debugging", [] { return rdbgSetupDlgProc(nullptr); }, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        KeyScript esc{c.title, GDK_KEY_Escape, c.edit, c.typed.c_str()};
        EXPECT_EQ(runWithKey(&esc, c.run), c.cancelled);
        EXPECT_TRUE(esc.pressed);
        EXPECT_FALSE(esc.forced);
        KeyScript ret{c.title, GDK_KEY_Return, c.edit, c.typed.c_str()};
        EXPECT_EQ(runWithKey(&ret, c.run), c.accepted);
        EXPECT_TRUE(ret.pressed);
        EXPECT_FALSE(ret.forced);
    }
}

// What the keys leave behind: Esc keeps what was typed out of the machine,
// Return takes it, from the edit with the focus and from elsewhere.
TEST_F(DialogKeys, WhatWasTypedCountsOnlyAfterReturn)
{
    memset(dbgBreakpoints, 0, sizeof dbgBreakpoints);
    KeyScript esc{"BreakPoint on Exec", GDK_KEY_Escape, 1001, "00123450", 1001};
    runWithKey(&esc, [] { return runForm(dbgBpExecBuild); });
    EXPECT_EQ(dbgBreakpoints[0].kind, 0u);
    EXPECT_EQ(dbgBreakpoints[0].value, 0u);
    KeyScript ret{"BreakPoint on Exec", GDK_KEY_Return, 1001, "00123450", 1001};
    runWithKey(&ret, [] { return runForm(dbgBpExecBuild); });
    EXPECT_EQ(dbgBreakpoints[0].kind, (u32)DbgBpExec);
    EXPECT_EQ(dbgBreakpoints[0].value, 0x00123450u);

    snprintf(programArguments, sizeof programArguments, "ez.ipu");
    KeyScript argsEsc{"Program arguments", GDK_KEY_Escape, 1155, "typed"};
    runWithKey(&argsEsc, [] { return guiArgumentsDialog(nullptr); });
    EXPECT_STREQ(programArguments, "ez.ipu");
    KeyScript argsRet{"Program arguments", GDK_KEY_KP_Enter, 1155, "typed"};
    runWithKey(&argsRet, [] { return guiArgumentsDialog(nullptr); });
    EXPECT_STREQ(programArguments, "typed");
    snprintf(programArguments, sizeof programArguments, "ez.ipu");

    // A focused Cancel button keeps its Return: the dialog is cancelled.
    dbgListTop = 0x1234;
    KeyScript onCancel{"Jump to specific address", GDK_KEY_Return, 1097, "00100000", 2};
    EXPECT_EQ(runWithKey(&onCancel, [] { return runForm(dbgJumpBuild); }), 0);
    EXPECT_EQ(dbgListTop, 0x1234u);
    KeyScript jump{"Jump to specific address", GDK_KEY_Return, 1097, "00100000"};
    EXPECT_EQ(runWithKey(&jump, [] { return runForm(dbgJumpBuild); }), 1);
    EXPECT_EQ(dbgListTop, 0x00100000u - 56);
    dbgListTop = 0;
}

} // namespace
