// The debugger's windows under a display (ctest runs this program in
// xvfb-run; without a display every test is skipped): opened from the
// Debug menu, stepped twice, closed; one main window with its menu stays.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/r5900/r5900.h"
#include "debug/debugger.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "tests/frontend/ui_fixture.h"
#include "tests/frontend/window_fixture.h"

namespace {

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


// --- scrolling, the register sheet and Esc ------------------------------

// The first address a list shows, from its first line.
u32 topAddress(GtkWidget *window, int list)
{
    return (u32)strtoul(listingLine(window, 0, list).substr(0, 8).c_str(), nullptr, 16);
}

// The arrows at both ends of the bar, whatever the theme; a click on one
// steps the slider as the bar's own step signal does.
bool hasArrows(GtkWidget *bar)
{
    gboolean back = FALSE, forward = FALSE;
    gtk_widget_style_get(bar, "has-backward-stepper", &back, "has-forward-stepper", &forward, nullptr);
    return back && forward;
}

void clickArrow(GtkWidget *bar, bool bottom)
{
    g_signal_emit_by_name(bar, "move-slider", bottom ? GTK_SCROLL_STEP_FORWARD : GTK_SCROLL_STEP_BACKWARD);
}

GdkDevice *pointer(GtkWidget *w)
{
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(w)));
}

// One notch of the wheel over a widget.
void wheel(GtkWidget *over, bool down)
{
    GdkEvent *e = gdk_event_new(GDK_SCROLL);
    e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(over)));
    e->scroll.send_event = TRUE;
    e->scroll.time = GDK_CURRENT_TIME;
    e->scroll.direction = down ? GDK_SCROLL_DOWN : GDK_SCROLL_UP;
    gdk_event_set_device(e, pointer(over));
    gtk_main_do_event(e);
    gdk_event_free(e);
}

void key(GtkWidget *window, guint keyval)
{
    putKey(window, keyval, true);
    putKey(window, keyval, false);
    platformPumpEvents();
}

// The slider dragged to a place in its range, as a drag reports it, then let go.
void drag(GtkWidget *bar, double to)
{
    gboolean handled = FALSE;
    g_signal_emit_by_name(bar, "change-value", GTK_SCROLL_JUMP, to, &handled);
}

void letGo(GtkWidget *bar)
{
    GdkEvent *e = gdk_event_new(GDK_BUTTON_RELEASE);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(bar)));
    e->button.button = 1;
    gdk_event_set_device(e, pointer(bar));
    gboolean handled = FALSE;
    g_signal_emit_by_name(bar, "event", e, &handled);
    gdk_event_free(e);
}

// Each way of scrolling a list, as the first address it shows afterwards
// minus the one before.
struct Moves {
    bool arrows = false;
    s64 arrowDown = 0, arrowUp = 0, wheelDown = 0, wheelUp = 0, pageDown = 0, pageUp = 0, dragDown = 0,
        dragBack = 0;
    double restAfterDrag = -1;
    bool done = false;
};

void scrollEveryWay(GtkWidget *window, int list, int bar, Moves *m)
{
    GtkWidget *b = findControl(window, bar), *l = findControl(window, list);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(l, nullptr);
    auto moved = [&](const std::function<void()> &act) {
        u32 before = topAddress(window, list);
        act();
        return (s64)(s32)(topAddress(window, list) - before);
    };
    m->arrows = hasArrows(b);
    m->arrowDown = moved([&] { clickArrow(b, true); });
    m->arrowUp = moved([&] { clickArrow(b, false); });
    m->wheelDown = moved([&] { wheel(l, true); });
    m->wheelUp = moved([&] { wheel(l, false); });
    m->pageDown = moved([&] { key(window, GDK_KEY_Page_Down); });
    m->pageUp = moved([&] { key(window, GDK_KEY_Page_Up); });
    double rest = gtk_range_get_value(GTK_RANGE(b));
    m->dragDown = moved([&] { drag(b, rest + 5); });
    letGo(b);
    platformPumpEvents();
    m->restAfterDrag = gtk_range_get_value(GTK_RANGE(b)) - rest;
    m->dragBack = moved([&] { drag(b, rest - 5); });
    letGo(b);
    platformPumpEvents();
    m->done = true;
}

// Whether an edit shows its whole text: nothing scrolled out at either side.
bool showsWholeText(GtkWidget *entry)
{
    GdkRectangle area;
    gtk_entry_get_text_area(GTK_ENTRY(entry), &area);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(entry)), &width, &height);
    int offset = -1;
    g_object_get(entry, "scroll-offset", &offset, nullptr);
    return offset == 0 && width <= area.width;
}

struct Rect {
    int x, y, w, h;
};

Rect placeOf(GtkWidget *window)
{
    Rect r{};
    gtk_window_get_position(GTK_WINDOW(window), &r.x, &r.y);
    gtk_window_get_size(GTK_WINDOW(window), &r.w, &r.h);
    return r;
}

struct WindowsScript {
    int tick = 0;
    int phase = 0;
    Moves listing, memory;
    std::string at, hi;
    bool atWhole = false, hiWhole = false;
    Rect debugger{}, sheet{};
    bool memoryClosedByEscape = false;
    u32 pcBeforeGo = 0, pcAfterGo = 0, goLimit = 0, cycleAfterGo = 0;
    bool openAfterGo = false;
    bool done = false;
};

gboolean clickLater(gpointer button)
{
    gtk_button_clicked(GTK_BUTTON(button));
    return G_SOURCE_REMOVE;
}

gboolean driveWindows(gpointer data)
{
    WindowsScript *s = static_cast<WindowsScript *>(data);
    GtkWidget *window = findWindow("R5900 Debugger");
    if (!window || ++s->tick < 10)
        return G_SOURCE_CONTINUE;
    switch (s->phase) {
    case 0: {
        scrollEveryWay(window, 1010, 1034, &s->listing);
        eeRegs.gpr[1].UD[0] = 0x0123456789ABCDEFull;
        dbgRegistersRefresh();
        if (GtkWidget *sheet = findWindow("Debugger")) {
            s->debugger = placeOf(window);
            s->sheet = placeOf(sheet);
            GtkWidget *at = findControl(sheet, 1048), *hi = findControl(sheet, 1091);
            s->at = gtk_entry_get_text(GTK_ENTRY(at));
            s->hi = gtk_entry_get_text(GTK_ENTRY(hi));
            s->atWhole = showsWholeText(at);
            s->hiWhole = showsWholeText(hi);
        }
        // The viewer is modal: opened from the loop, driven from here.
        g_idle_add(clickLater, findControl(window, 1098));
        s->phase = 1;
        return G_SOURCE_CONTINUE;
    }
    case 1: {
        GtkWidget *viewer = findWindow("Memory");
        if (!viewer)
            return G_SOURCE_CONTINUE;
        scrollEveryWay(viewer, 1038, 1001, &s->memory);
        key(viewer, GDK_KEY_Escape);
        s->phase = 2;
        return G_SOURCE_CONTINUE;
    }
    case 2:
        if (findWindow("Memory"))
            return G_SOURCE_CONTINUE;
        s->memoryClosedByEscape = true;
        // Esc waits in the queue; "Go" takes it in its first pause, long
        // before the far cycle breakpoint that ends it otherwise.
        s->pcBeforeGo = eeRegs.pc;
        s->goLimit = eeRegs.cycle + 50000000;
        dbgBreakpoints[1] = {DbgBpCycle, s->goLimit};
        putKey(window, GDK_KEY_Escape, true);
        putKey(window, GDK_KEY_Escape, false);
        gtk_button_clicked(GTK_BUTTON(findControl(window, 1032)));
        s->pcAfterGo = eeRegs.pc;
        s->cycleAfterGo = eeRegs.cycle;
        s->openAfterGo = findWindow("R5900 Debugger") != nullptr;
        gtk_button_clicked(GTK_BUTTON(findControl(window, 1029)));
        s->done = true;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_REMOVE;
}

TEST_F(DebuggerWindow, ListingAndMemoryScrollSheetBesideEscapeStopsGo)
{
    snprintf(bootFilePath, sizeof bootFilePath, "%s", guestProgram("ee", "debugger_loop").c_str());
    needsReset = 1;
    bootMode = BootElf;
    guiCreateMainWindow(GuiShowNormal);
    WindowsScript s;
    g_idle_add(driveWindows, &s);
    ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, 40016));
    platformPumpEvents();
    settleWindows();
    ASSERT_TRUE(s.done);

    const struct {
        const char *name;
        const Moves &m;
        s64 line, page;
    } lists[] = {{"listing", s.listing, 4, 29 * 4}, {"memory", s.memory, 16, 21 * 16}};
    for (const auto &l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(l.m.done);
        EXPECT_TRUE(l.m.arrows);
        EXPECT_EQ(l.m.arrowDown, l.line);
        EXPECT_EQ(l.m.arrowUp, -l.line);
        EXPECT_EQ(l.m.wheelDown, 3 * l.line);
        EXPECT_EQ(l.m.wheelUp, -3 * l.line);
        EXPECT_EQ(l.m.pageDown, l.page);
        EXPECT_EQ(l.m.pageUp, -l.page);
        EXPECT_EQ(l.m.dragDown, 5 * l.line);
        EXPECT_EQ(l.m.restAfterDrag, 0.0); // the slider went back to the middle
        EXPECT_EQ(l.m.dragBack, -5 * l.line);
    }
    // The registers, every digit in view; the sheet beside the listing.
    EXPECT_EQ(s.at.size(), 37u) << s.at;
    EXPECT_EQ(s.at.substr(20), "01234567_89ABCDEF") << s.at;
    EXPECT_TRUE(s.atWhole) << s.at;
    EXPECT_TRUE(s.hiWhole) << s.hi;
    EXPECT_GT(s.sheet.w, 0);
    EXPECT_TRUE(s.sheet.x >= s.debugger.x + s.debugger.w || s.sheet.x + s.sheet.w <= s.debugger.x)
        << "debugger " << s.debugger.x << "+" << s.debugger.w << ", sheet " << s.sheet.x << "+" << s.sheet.w;
    EXPECT_EQ(s.sheet.y, s.debugger.y);
    // Esc closed the viewer; in the debugger it stopped "Go", which had run.
    EXPECT_TRUE(s.memoryClosedByEscape);
    EXPECT_TRUE(s.openAfterGo);
    EXPECT_NE(s.pcAfterGo, s.pcBeforeGo);
    EXPECT_LT(s.cycleAfterGo, s.goLimit - 1000000);
    EXPECT_EQ(findWindow("R5900 Debugger"), nullptr);
    EXPECT_EQ(visibleMainWindows(), 1);
}

} // namespace
