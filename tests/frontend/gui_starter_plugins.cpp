// The starter GS and PAD (what tools/run.sh configures) in the real main
// window: the GS's view while a program runs, keys read from the window,
// and Esc bringing the menu back. The ctest run wraps this program in
// xvfb-run; without a display every test is skipped.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <clocale>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "platform/intl.h"
#include "tests/frontend/starter_fixture.h"

namespace {

// The GS's view under widget (or in any window when widget is null).
GtkWidget *findView(GtkWidget *widget)
{
    if (!widget) {
        GtkWidget *found = nullptr;
        GList *all = gtk_window_list_toplevels();
        for (GList *w = all; w && !found; w = w->next)
            found = findView(GTK_WIDGET(w->data));
        g_list_free(all);
        return found;
    }
    if (!strcmp(gtk_widget_get_name(widget), "starter-gs-view"))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget *found = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *c = children; c && !found; c = c->next)
        found = findView(GTK_WIDGET(c->data));
    g_list_free(children);
    return found;
}

std::string viewText(GtkWidget *view)
{
    return view ? gtk_label_get_text(GTK_LABEL(view)) : "";
}

// The logo: the main window's drawing area.
GtkWidget *findLogo(GtkWidget *window)
{
    GtkWidget *found = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
    for (GList *c = children; c && !found; c = c->next)
        if (GTK_IS_DRAWING_AREA(c->data))
            found = GTK_WIDGET(c->data);
    g_list_free(children);
    return found;
}

std::vector<std::pair<uint32_t, uint32_t>> drainKeys()
{
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (int i = 0; i < 100; i++) {
        PluginKeyEvent *event = pad1Plugin.PADkeyEvent();
        if (!event)
            break;
        got.push_back({event->key, event->event});
    }
    return got;
}

bool hasLine(const std::vector<std::string> &log, const std::string &line)
{
    for (const std::string &l : log)
        if (l == line)
            return true;
    return false;
}

// What the user sees while a program runs, captured from inside the run by
// a timer (the pad's key-event entry dispatches it), then Esc.
struct RunProbe {
    bool counting = false;   // the view's counter has moved past 0
    bool drawn = false;      // the view has been painted since
    bool seen = false;       // what follows was recorded
    bool menuShown = true;
    bool statusShown = true;
    bool running = false;
    std::string text;
    bool shot = false;
    const char *shotPath = nullptr;
    bool escSent = false;
    int ticks = 0;
    guint source = 0;
};

gboolean onViewDrawn(GtkWidget *, cairo_t *, gpointer data)
{
    RunProbe *probe = static_cast<RunProbe *>(data);
    probe->drawn = probe->counting;
    return FALSE;
}

gboolean probeRun(gpointer data)
{
    RunProbe *probe = static_cast<RunProbe *>(data);
    if (probe->escSent) {
        // Esc went unheard: the test pad's scripted Esc ends the run.
        if (++probe->ticks < 100)
            return G_SOURCE_CONTINUE;
        setenv("VORNA_TEST_PAD_KEYS", "FF1B:1", 1);
        probe->source = 0;
        return G_SOURCE_REMOVE;
    }
    GtkWidget *view = guiMainWindow ? findView(guiMainWindow) : nullptr;
    if (view && !g_object_get_data(G_OBJECT(view), "probe")) {
        g_object_set_data(G_OBJECT(view), "probe", probe);
        g_signal_connect(view, "draw", G_CALLBACK(onViewDrawn), probe);
    }
    // Enough frames for the counter to have moved, and the window drawn so.
    probe->counting = view && viewText(view).find("vsyncs: 0 ") == std::string::npos;
    bool ready = probe->counting && probe->drawn;
    // A bound, so that a view that never comes fails instead of hanging.
    if (!ready && ++probe->ticks < 100)
        return G_SOURCE_CONTINUE;
    probe->seen = ready;
    probe->running = guiRunning != 0;
    probe->text = viewText(view);
    if (guiMainWindow) {
        probe->menuShown = gtk_widget_get_visible(guiMainMenu);
        probe->statusShown = gtk_widget_get_visible(guiStatusBar);
        if (probe->shotPath)
            probe->shot = platformSaveScreenshot(guiMainWindow, probe->shotPath);
        putKey(guiMainWindow, 0xFF1B, true);
        putKey(guiMainWindow, 0xFF1B, false);
    }
    probe->escSent = true;
    probe->ticks = 0;
    return G_SOURCE_CONTINUE;
}

// File > Open ELF File with a program that never ends: the GS's view fills
// the main window; Esc brings back one main window with its menu and status
// bar, twice over (a second run starts from the window Esc made).
TEST_F(StarterPlugins, ARunShowsTheViewAndEscReturnsToTheMenu)
{
    chooserAnswer = guestProgram("ee", "gui_hello");
    guiCreateMainWindow(GuiShowNormal);
    settleWindows();
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        RunProbe probe;
        if (round == 0)
            probe.shotPath = VORNA_BUILD_DIR "/gui-starter-running.png";
        probe.source = g_timeout_add(20, probeRun, &probe);
        ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, 40001));
        platformPumpEvents(); // the command runs the program until Esc
        bool escHeard = probe.source != 0;
        if (probe.source)
            g_source_remove(probe.source);
        unsetenv("VORNA_TEST_PAD_KEYS");
        settleWindows();

        ASSERT_TRUE(escHeard); // else the scripted Esc ended it

        EXPECT_TRUE(probe.seen);
        EXPECT_TRUE(probe.running);
        EXPECT_FALSE(probe.menuShown);
        EXPECT_FALSE(probe.statusShown);
        EXPECT_NE(probe.text.find("Press Esc to return to the menu."), std::string::npos) << probe.text;
        if (round == 0) {
            EXPECT_TRUE(probe.shot);
        }

        EXPECT_EQ(guiRunning, 0);
        EXPECT_EQ(visibleMainWindows(), 1);
        ASSERT_NE(guiMainMenu, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu));
        EXPECT_TRUE(gtk_widget_get_visible(guiStatusBar));
        EXPECT_EQ(findView(nullptr), nullptr);
        std::vector<std::string> log = takeLog();
        EXPECT_TRUE(hasLine(log, "GS GSopen VORNA"));
        EXPECT_TRUE(hasLine(log, "PAD PADclose"));
        EXPECT_TRUE(hasLine(log, "GS GSclose"));
        // The Esc release went with the closed pad.
        EXPECT_TRUE(drainKeys().empty());
    }
}

// Keys pressed on the window come out one per call, in order, before the
// scripted ones; a closed pad hears nothing. With no window handed over the
// pad listens to the shown toplevel.
TEST_F(StarterPlugins, ThePadHandsOutTheWindowsKeysInOrder)
{
    guiCreateMainWindow(GuiShowNormal);
    settleWindows();
    setenv("VORNA_TEST_PAD_KEYS", "FFC9:1", 1);
    using Keys = std::vector<std::pair<uint32_t, uint32_t>>;
    for (bool handOver : {true, false}) {
        SCOPED_TRACE(handOver);
        pluginResetAll(); // the script starts again
        PluginWindowHandle handle = handOver ? (PluginWindowHandle)guiMainWindow : 0;
        ASSERT_EQ(pad1Plugin.PADopen(&handle), 0);
        putKey(guiMainWindow, 'a', true);
        putKey(guiMainWindow, 'a', false);
        putKey(guiMainWindow, PLUGIN_KEY_F8, true);
        EXPECT_EQ(drainKeys(), (Keys{{'a', PLUGIN_KEY_PRESS}, {'a', PLUGIN_KEY_RELEASE},
                                     {PLUGIN_KEY_F8, PLUGIN_KEY_PRESS}, {PLUGIN_KEY_F12, PLUGIN_KEY_PRESS}}));
        pad1Plugin.PADclose();
        putKey(guiMainWindow, 'b', true);
        EXPECT_EQ(drainKeys(), Keys{});
    }
    // Keys that arrive while closed are not kept for the next open.
    PluginWindowHandle handle = (PluginWindowHandle)guiMainWindow;
    ASSERT_EQ(pad1Plugin.PADopen(&handle), 0);
    EXPECT_EQ(drainKeys(), Keys{});
    pad1Plugin.PADclose();
}

// A machine run on another thread (the remote debugger's) gets the keys the
// GUI thread caught, but never dispatches GTK's events itself.
TEST_F(StarterPlugins, AnotherThreadTakesCaughtKeysWithoutDispatching)
{
    guiCreateMainWindow(GuiShowNormal);
    settleWindows();
    PluginWindowHandle handle = (PluginWindowHandle)guiMainWindow;
    ASSERT_EQ(pad1Plugin.PADopen(&handle), 0);
    auto fromThread = [] {
        PluginKeyEvent got{0, 0};
        std::thread([&got] {
            if (PluginKeyEvent *event = pad1Plugin.PADkeyEvent())
                got = *event;
        }).join();
        return std::make_pair(got.key, got.event);
    };
    putKey(guiMainWindow, 'q', true);
    EXPECT_EQ(fromThread(), std::make_pair(0u, 0u)); // still in GTK's queue
    platformPumpEvents();                             // the GUI thread's loop
    EXPECT_EQ(fromThread(), std::make_pair(uint32_t('q'), PLUGIN_KEY_PRESS));
    pad1Plugin.PADclose();
}

// The GS takes the window only when there is one; its view replaces the
// logo and counts what it receives; closing gives the logo back. A GS that
// was refused a window shows nothing.
TEST_F(StarterPlugins, TheGsViewLivesFromOpenToClose)
{
    guiCreateMainWindow(GuiShowNormal);
    settleWindows();
    GtkWidget *logo = findLogo(guiMainWindow);
    ASSERT_NE(logo, nullptr);

    GsWindowInfo none = {0, 0, 0};
    EXPECT_EQ(gsPlugin.GSsetWindowInfo(&none), 0);
    PluginWindowHandle handle = 7;
    ASSERT_EQ(gsPlugin.GSopen(&handle, "VORNA"), 0);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(findView(nullptr), nullptr);
    gsPlugin.GSclose();

    GsWindowInfo info = {(PluginWindowHandle)guiMainWindow, (PluginWindowHandle)guiMainMenu,
                         (PluginWindowHandle)guiStatusBar};
    EXPECT_EQ(gsPlugin.GSsetWindowInfo(&info), 1);
    ASSERT_EQ(gsPlugin.GSopen(&handle, "VORNA"), 0);
    EXPECT_EQ(handle, (PluginWindowHandle)guiMainWindow);
    GtkWidget *view = findView(guiMainWindow);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(view));
    EXPECT_FALSE(gtk_widget_get_visible(logo));

    // One GIF transfer (an EOP tag with no data) and two frames.
    alignas(16) uint32_t packet[4] = {0x8000, 0, 0, 0};
    gsPlugin.GSgifTransfer2(packet, 1);
    gsPlugin.GSvsync();
    gsPlugin.GSvsync();
    platformPumpEvents();
    EXPECT_NE(viewText(view).find("vsyncs: 2    GIF transfers: 1"), std::string::npos) << viewText(view);
    // In the program's language, as its own windows are.
    setlocale(LC_ALL, "C.UTF-8");
    bindtextdomain("vorna", VORNA_BUILD_DIR "/Langs");
    bind_textdomain_codeset("vorna", "UTF-8");
    platformSetCatalogueLanguage("de");
    gsPlugin.GSvsync();
    platformPumpEvents();
    platformSetCatalogueLanguage("");
    EXPECT_NE(viewText(view).find("Esc führt zurück zum Menü."), std::string::npos) << viewText(view);
    EXPECT_NE(viewText(view).find("VSyncs: 3    GIF-Übertragungen: 1"), std::string::npos) << viewText(view);

    gsPlugin.GSclose();
    platformPumpEvents();
    EXPECT_EQ(findView(nullptr), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(logo));
    EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu)); // the system's to hide and show
}

} // namespace
