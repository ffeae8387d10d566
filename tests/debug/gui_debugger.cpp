// The debugger's windows under a display (ctest runs this program in
// xvfb-run; without a display every test is skipped): opened from the
// Debug menu, stepped twice, closed; one main window with its menu stays.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/r5900/r5900.h"
#include "debug/debugger.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "tests/frontend/ui_fixture.h"
#include "tests/frontend/window_fixture.h"

namespace {

// Clicks through the debugger and memory windows as a user would, from idle callbacks, while the
// menu command that opened them is still running. A test creates the main window, queues a
// callback with a small record on its own stack, activates the menu item and pumps events. The
// callback finds windows by title and controls by numeric id, clicks, stores what it read in the
// record and removes itself. The checks run afterwards on the test side, so the callback has to be
// queued before the menu command blocks in its dialog.
GtkWidget *findControl(GtkWidget *widget, int id)
{
    // A widget without the data reads as id 0, so 0 is no usable search id. Windows are passed
    // over even when their id matches.
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "vorna-id")) == id && !GTK_IS_WINDOW(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget *found = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *c = children; c && !found; c = c->next)
        found = findControl(GTK_WIDGET(c->data), id);
    g_list_free(children);
    return found;
}

GtkWidget *findWindow(const char *title)
{
    GtkWidget *found = nullptr;
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w && !found; w = w->next) {
        const char *t = gtk_window_get_title(GTK_WINDOW(w->data));
        // gtk_window_get_title gives null for an untitled window. The whole title must match,
        // which keeps "Debugger" apart from "R5900 Debugger", and an unmapped window counts as not
        // found.
        if (t && !strcmp(t, title) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    }
    g_list_free(all);
    return found;
}

// The text of a list's line as the window shows it.
std::string listingLine(GtkWidget *window, int line, int id = 1010)
{
    // A missing list, row or label ends in an empty string, so a wrong id shows up as a failed
    // comparison and not as a crash.
    GtkWidget *list = findControl(window, id);
    GtkListBoxRow *row = list ? gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), line) : nullptr;
    GtkWidget *text = row ? GTK_WIDGET(g_object_get_data(G_OBJECT(row), "vorna-text")) : nullptr;
    return text ? gtk_label_get_text(GTK_LABEL(text)) : "";
}

struct Script {
    int tick = 0;
    int steps = 0;
    std::string before, after, sheetPc, fcr31Before, fcr31After;
    u32 pcBefore = 0, pcAfter = 0;
    bool done = false;
};

// Runs once per idle turn and works by the counters: with the window mapped, turns 1 to 9 only
// wait, turn 10 reads the first line and steps, turn 11 steps again, turn 12 reads the results and
// closes.
gboolean drive(gpointer data)
{
    Script *s = static_cast<Script *>(data);
    GtkWidget *window = findWindow("R5900 Debugger");
    if (!window || ++s->tick < 10) // let it map and draw first
        return G_SOURCE_CONTINUE;
    if (s->steps == 0) {
        s->before = listingLine(window, 0);
        s->pcBefore = eeRegs.pc;
    }
    if (s->steps < 2) {
        gtk_button_clicked(GTK_BUTTON(findControl(window, 1030)));
        s->steps++;
        return G_SOURCE_CONTINUE;
    }
    s->after = listingLine(window, 0);
    s->pcAfter = eeRegs.pc;
    if (GtkWidget *sheet = findWindow("Debugger")) {
        if (GtkWidget *pc = findControl(sheet, 1089))
            s->sheetPc = gtk_entry_get_text(GTK_ENTRY(pc));
        // The COP1 page gets its texts when it is first shown.
        GtkWidget *fcr31 = findControl(sheet, 1151);
        GtkWidget *notebook = gtk_bin_get_child(GTK_BIN(sheet));
        if (fcr31 && GTK_IS_NOTEBOOK(notebook)) {
            s->fcr31Before = gtk_entry_get_text(GTK_ENTRY(fcr31));
            // Pages count from 0. The text is read directly after the switch, so it must be filled
            // in during this call and not on a later turn of the loop.
            gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 2);
            s->fcr31After = gtk_entry_get_text(GTK_ENTRY(fcr31));
        }
    }
    platformSaveScreenshot(window, VORNA_BUILD_DIR "/gui-debugger.png");
    gtk_button_clicked(GTK_BUTTON(findControl(window, 1029)));
    s->done = true;
    // The source has to go now: its record is on the test's stack and ends with the test's round.
    return G_SOURCE_REMOVE;
}

class DebuggerWindow : public MainWindowFixture {};

TEST_F(DebuggerWindow, FromTheDebugMenuStepTwiceAndClose)
{
    snprintf(bootFilePath, sizeof bootFilePath, "%s", guestProgram("ee", "debugger_loop").c_str());
    for (const char *drawsInOurs : {"1", "0"}) {
        SCOPED_TRACE(drawsInOurs);
        setenv("VORNA_TEST_GS_WINDOW_INFO", drawsInOurs, 1);
        // Set again in each round, so that the second does not depend on what the first left
        // behind.
        needsReset = 1;
        bootMode = BootElf;
        guiCreateMainWindow(GuiShowNormal);
        Script script;
        g_idle_add(drive, &script);
        ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, 40016));
        platformPumpEvents(); // the command runs from the loop, the dialog inside it
        settleWindows();
        EXPECT_TRUE(script.done);
        EXPECT_NE(script.pcAfter, script.pcBefore);
        EXPECT_FALSE(script.before.empty());
        EXPECT_NE(script.after, script.before);
        char pc[16];
        snprintf(pc, sizeof pc, "%08X:", script.pcAfter);
        // rfind with position 0 can match only at the start: with the pc at 0x00100008 the top
        // line has to begin with "00100008:". The sheet shows the same value as "100008", in lower
        // case and without zeros in front.
        EXPECT_EQ(script.after.rfind(pc, 0), 0u) << script.after;
        snprintf(pc, sizeof pc, "%x", script.pcAfter);
        EXPECT_EQ(script.sheetPc, pc);
        snprintf(pc, sizeof pc, "%x", eeFpuRegs.fcr[31]);
        EXPECT_EQ(script.fcr31Before, "");
        EXPECT_EQ(script.fcr31After, pc);
        EXPECT_EQ(findWindow("R5900 Debugger"), nullptr);
        EXPECT_EQ(findWindow("Debugger"), nullptr);
        EXPECT_EQ(visibleMainWindows(), 1);
        ASSERT_NE(guiMainMenu, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu));
        EXPECT_TRUE(gtk_widget_get_visible(guiStatusBar));
        EXPECT_EQ(platformReadMenu(guiMainMenu).size(), 33u);
        // The plugins were closed on the way out.
        bool closed = false;
        for (const std::string &line : takeLog())
            closed = closed || line.find("GSclose") != std::string::npos;
        EXPECT_TRUE(closed);
        unsetenv("VORNA_TEST_GS_WINDOW_INFO");
    }
}

// "Go" with no breakpoint runs in slices until Esc comes from the pad: the
// debugger stops, ends, and the main window is back with its menu.
gboolean pressGo(gpointer data)
{
    int *tick = static_cast<int *>(data);
    GtkWidget *window = findWindow("R5900 Debugger");
    if (!window || ++*tick < 10)
        return G_SOURCE_CONTINUE;
    gtk_button_clicked(GTK_BUTTON(findControl(window, 1032)));
    return G_SOURCE_REMOVE;
}

TEST_F(DebuggerWindow, EscapeStopsGoAndLeavesTheDebugger)
{
    snprintf(bootFilePath, sizeof bootFilePath, "%s", guestProgram("ee", "debugger_loop").c_str());
    // FF1B is the X keysym of Escape. The variable is set before the debugger starts and cleared
    // after it has ended.
    setenv("VORNA_TEST_PAD_KEYS", "0:0,0:0,FF1B:1", 1);
    needsReset = 1;
    bootMode = BootElf;
    guiCreateMainWindow(GuiShowNormal);
    int tick = 0;
    g_idle_add(pressGo, &tick);
    ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, 40016));
    platformPumpEvents();
    settleWindows();
    unsetenv("VORNA_TEST_PAD_KEYS");
    // The counter stops at 10, on the turn that clicks Go, so this shows the button was reached.
    EXPECT_GE(tick, 10);
    EXPECT_EQ(findWindow("R5900 Debugger"), nullptr);
    EXPECT_EQ(findWindow("Debugger"), nullptr);
    EXPECT_EQ(visibleMainWindows(), 1);
    ASSERT_NE(guiMainMenu, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu));
    int closes = 0;
    for (const std::string &line : takeLog())
        closes += line.find("GSclose") != std::string::npos;
    EXPECT_EQ(closes, 1); // by Esc, not once more on the way out
}

// Debug > Memory Dump: typing an address lists from it; Close ends it.
struct MemoryScript {
    int tick = 0;
    std::string typed;
    bool done = false;
};

gboolean driveMemory(gpointer data)
{
    MemoryScript *s = static_cast<MemoryScript *>(data);
    GtkWidget *window = findWindow("Memory");
    if (!window || ++s->tick < 10)
        return G_SOURCE_CONTINUE;
    gtk_entry_set_text(GTK_ENTRY(findControl(window, 1037)), "00100010");
    // There is no return to the loop between typing and reading: the listing has to follow the
    // entry's change at once.
    s->typed = listingLine(window, 0, 1038);
    gtk_button_clicked(GTK_BUTTON(findControl(window, 1036)));
    s->done = true;
    return G_SOURCE_REMOVE;
}

TEST_F(DebuggerWindow, TheMemoryDumpEntryOpensTheViewer)
{
    guiCreateMainWindow(GuiShowNormal);
    MemoryScript script;
    g_idle_add(driveMemory, &script);
    ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, 40002));
    platformPumpEvents();
    settleWindows();
    EXPECT_TRUE(script.done);
    EXPECT_EQ(script.typed.rfind("00100010:  ", 0), 0u) << script.typed;
    EXPECT_EQ(dbgMemoryAddress, 0x00100010u);
    EXPECT_EQ(findWindow("Memory"), nullptr);
    EXPECT_EQ(visibleMainWindows(), 1);
}

} // namespace
