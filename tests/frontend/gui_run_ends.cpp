// How a run ends, in the real main window with the starter plugins: Esc
// whatever the guest does, a program that ends by itself, a run with
// nothing to boot and closing the window. Each test sets an alarm, so a
// run that never gives the window back kills the program instead of
// hanging the suite.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ee_machine.h"
#include "core/r5900/r5900.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "recompiler/ee/rec_ee.h"
#include "tests/frontend/starter_fixture.h"

namespace {

// Acts on the window from inside a run, once the console shows `ready`:
// only the run itself can dispatch this timer.
struct Probe {
    const std::string *console;
    std::string ready;
    bool close; // close the window instead of pressing Esc
    bool acted;
};

gboolean actInsideTheRun(gpointer data)
{
    Probe *probe = static_cast<Probe *>(data);
    if (!guiRunning || !guiMainWindow || probe->console->find(probe->ready) == std::string::npos)
        return G_SOURCE_CONTINUE;
    probe->acted = true;
    if (probe->close) {
        gtk_window_close(GTK_WINDOW(guiMainWindow));
    } else {
        putKey(guiMainWindow, PLUGIN_KEY_ESCAPE, true);
        putKey(guiMainWindow, PLUGIN_KEY_ESCAPE, false);
    }
    return G_SOURCE_REMOVE;
}

class RunEnds : public StarterPlugins {
protected:
    void SetUp() override
    {
        StarterPlugins::SetUp();
        if (IsSkipped())
            return;
        alarm(120);
        guiCreateMainWindow(GuiShowNormal);
        settleWindows();
    }

    void TearDown() override
    {
        alarm(0);
        StarterPlugins::TearDown();
    }

    // Runs the menu command until it gives the window back.
    void command(int id)
    {
        ASSERT_NE(guiMainMenu, nullptr);
        ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, id));
        platformPumpEvents();
        settleWindows();
    }

    // The window is back as the user left it: one main window, its menu
    // and status bar shown, no run in progress.
    void expectWindowBack()
    {
        EXPECT_EQ(guiRunning, 0);
        EXPECT_EQ(visibleMainWindows(), 1);
        ASSERT_NE(guiMainMenu, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu));
        EXPECT_TRUE(gtk_widget_get_visible(guiStatusBar));
    }

    // Returns only when the run came back: the close was lost.
    void closeWhileRunning(const char *program, const char *ready)
    {
        chooserAnswer = guestProgram("ee", program);
        Probe probe = {&console, ready, true, false};
        g_timeout_add(20, actInsideTheRun, &probe);
        command(40001);
        _exit(probe.acted ? 3 : 4);
    }

    size_t count(const std::string &text) const
    {
        size_t n = 0;
        for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + 1))
            n++;
        return n;
    }
};

// Guests that never end by themselves, and what the console shows once
// they are at it.
const struct {
    const char *program;
    const char *ready;
} runaways[] = {
    {"gui_spin", "spinning with interrupts off\n"},
    // Past the end of RAM, and booting the empty loader address again.
    {"gui_slide", "sliding into unmapped memory\nhleBootstrap\n"},
};

// Esc ends the run whatever the guest is doing, even when it never lets a
// frame end: the window keeps answering.
TEST_F(RunEnds, EscReturnsWhateverTheGuestDoes)
{
    for (const auto &c : runaways) {
        SCOPED_TRACE(c.program);
        console.clear();
        chooserAnswer = guestProgram("ee", c.program);
        Probe probe = {&console, c.ready, false, false};
        guint source = g_timeout_add(20, actInsideTheRun, &probe);
        command(40001);
        if (!probe.acted)
            g_source_remove(source);
        EXPECT_TRUE(probe.acted);
        expectWindowBack();
        EXPECT_EQ(platformStatusText(guiStatusBar), "Stopped by Esc: Run > Execute goes on");
        std::vector<std::string> log = takeLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "PAD PADclose"), log.end());
    }
}

// A program that ends through the kernel's Exit gives the window back by
// itself, saying so; Execute then boots it afresh.
TEST_F(RunEnds, AProgramThatEndsBringsTheWindowBack)
{
    chooserAnswer = guestProgram("ee", "hle_exit");
    command(40001);
    expectWindowBack();
    EXPECT_EQ(count("Exit: the program ended with status 3\n"), 1u) << console;
    EXPECT_EQ(console.find("dummy call"), std::string::npos) << console;
    EXPECT_EQ(platformStatusText(guiStatusBar), "The program ended with status 3");
    std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "GS GSclose"), log.end());
    EXPECT_EQ(needsReset, 1);

    command(40004);
    expectWindowBack();
    EXPECT_EQ(count("the program runs and ends\n"), 2u) << console;
    EXPECT_EQ(count("Exit: the program ended with status 3\n"), 2u) << console;
    EXPECT_EQ(count("biosReset OK\n"), 2u) << console;
}

// What a run showed once the guest was at it.
struct RunSeen {
    const std::string *console;
    bool seen, window;
    int windows;
    std::string status;
};

// Looks at the screen from inside the run, then presses Esc on our window;
// with no window to press it on, the run is stopped from here instead.
gboolean lookThenEsc(gpointer data)
{
    RunSeen *s = static_cast<RunSeen *>(data);
    if (!guiRunning || s->console->find("spinning with interrupts off\n") == std::string::npos)
        return G_SOURCE_CONTINUE;
    s->seen = true;
    s->window = guiMainWindow != nullptr;
    s->windows = visibleMainWindows();
    if (!guiMainWindow) {
        guiStopRun();
        return G_SOURCE_REMOVE;
    }
    s->status = platformStatusText(guiStatusBar);
    putKey(guiMainWindow, PLUGIN_KEY_ESCAPE, true);
    putKey(guiMainWindow, PLUGIN_KEY_ESCAPE, false);
    return G_SOURCE_REMOVE;
}

// A GS plugin that shows no window and does not draw into ours: our window
// stays up while the program runs, says so, and takes the keys, so Esc
// comes back as with the starter plugins.
TEST_F(RunEnds, AGsPluginWithoutAWindowLeavesOursToTakeTheKeys)
{
    pluginReleaseAll();
    setPlugins("test_gs.so", "starter_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
    ASSERT_EQ(pluginLoadAll(), 0);
    guiCreateMainWindow(GuiShowNormal);
    settleWindows();
    takeLog();
    chooserAnswer = guestProgram("ee", "gui_spin");
    RunSeen seen = {&console, false, false, 0, ""};
    guint source = g_timeout_add(20, lookThenEsc, &seen);
    command(40001);
    if (!seen.seen)
        g_source_remove(source);
    ASSERT_TRUE(seen.seen) << console;
    EXPECT_TRUE(seen.window);
    EXPECT_EQ(seen.windows, 1);
    EXPECT_EQ(seen.status, "A program is running: Esc stops it");
    expectWindowBack();
    EXPECT_EQ(platformStatusText(guiStatusBar), "Stopped by Esc: Run > Execute goes on");
    std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "GS GSclose"), log.end());
}

// Pads that read no keyboard (the second starter pad among them) leave the
// keys to our window: Esc there still stops the run. Should it be ignored,
// the guard stops the run itself some pad polls later, so the test fails
// instead of hanging.
struct EscGuard {
    const RunSeen *seen;
    u32 pollsAtEsc;
    bool armed, ignored;
};

gboolean stopIfEscIgnored(gpointer data)
{
    EscGuard *g = static_cast<EscGuard *>(data);
    if (!guiRunning)
        return g->seen->seen ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    if (!g->seen->seen)
        return G_SOURCE_CONTINUE;
    if (!g->armed) {
        g->armed = true;
        g->pollsAtEsc = guiPadPolls;
        return G_SOURCE_CONTINUE;
    }
    if (guiPadPolls - g->pollsAtEsc < 50)
        return G_SOURCE_CONTINUE;
    g->ignored = true;
    guiStopRun();
    return G_SOURCE_REMOVE;
}

TEST_F(RunEnds, EscStopsTheRunWhenNoPadReadsTheKeyboard)
{
    pluginReleaseAll();
    setPlugins("starter_gs.so", "test_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
    ASSERT_EQ(pluginLoadAll(), 0);
    guiCreateMainWindow(GuiShowNormal);
    settleWindows();
    chooserAnswer = guestProgram("ee", "gui_spin");
    RunSeen seen = {&console, false, false, 0, ""};
    EscGuard guard = {&seen, 0, false, false};
    guint source = g_timeout_add(20, lookThenEsc, &seen);
    guint guardSource = g_timeout_add(5, stopIfEscIgnored, &guard);
    command(40001);
    if (!seen.seen)
        g_source_remove(source);
    if (!guard.ignored && guiRunning == 0 && g_main_context_find_source_by_id(nullptr, guardSource))
        g_source_remove(guardSource);
    ASSERT_TRUE(seen.seen) << console;
    EXPECT_FALSE(guard.ignored);
    expectWindowBack();
    EXPECT_EQ(platformStatusText(guiStatusBar), "Stopped by Esc: Run > Execute goes on");
}

// Every boot starts a fresh machine: a program opened again, or booted
// again by Execute after it ended, finds the kernel's and the IOP heap's
// tables as the first boot did.
TEST_F(RunEnds, EveryBootFindsAFreshMachine)
{
    chooserAnswer = guestProgram("ee", "gui_fresh");
    command(40001);
    expectWindowBack();
    const size_t first = console.find("first semaphore");
    const size_t end = console.find("fresh done\n");
    ASSERT_NE(first, std::string::npos) << console;
    ASSERT_NE(end, std::string::npos) << console;
    const std::string firstRun = console.substr(first, end - first);
    for (int id : {40001, 40004}) {
        SCOPED_TRACE(id);
        console.clear();
        command(id);
        expectWindowBack();
        const size_t at = console.find("first semaphore");
        ASSERT_NE(at, std::string::npos) << console;
        EXPECT_EQ(console.substr(at, console.find("fresh done\n") - at), firstRun);
        EXPECT_EQ(console.find("IOP heap:"), std::string::npos) << console;
    }
}

// With the built-in BIOS and nothing to boot, nothing runs: one message
// saying why (the loader's own, or which file was not there), the window as
// it was, and the next command boots.
TEST_F(RunEnds, NothingToBootSaysWhyOnceAndTheWindowAnswers)
{
    needsReset = 1;
    bootMode = BootReset;
    bootFilePath[0] = 0;
    const std::string dir = makeTempDir("nothing-to-boot");
    const std::string damaged = dir + "/damaged.elf";
    FILE *f = fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not a program", f);
    fclose(f);
    // A disc whose SYSTEM.CNF names a program it does not hold.
    ASSERT_EQ(system(("mkdir -p '" + dir + "/tree' && printf 'BOOT2 = cdrom0:\\\\GONE.ELF;1\\nVER = 1.00\\n' > '" +
                      dir + "/tree/SYSTEM.CNF' && xorriso -as mkisofs -quiet -o '" + dir + "/disc.iso' '" + dir +
                      "/tree' 2>/dev/null")
                         .c_str()),
              0);
    const std::string nothing = "There is no program or disc to boot";
    const struct {
        const char *what;
        int first, id; // a command to give first (0: none), then the one that finds nothing
        std::string chooser, disc, message;
    } cases[] = {
        {"Execute before anything was opened", 0, 40004, "", "", nothing},
        {"Execute after Reset", 40005, 40004, "", "", nothing},
        {"Run CD without a console disc", 0, 40015, "", "", nothing},
        {"Run CD of a disc without its boot program", 0, 40015, "", dir + "/disc.iso",
         "The program to boot was not found: cdrom0:\\GONE.ELF;1"},
        {"Open ELF File of a file that does not load", 0, 40001, damaged, "",
         "Invalid ELF file " + damaged + ": the file header is truncated\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        console.clear();
        chooserAnswer = c.chooser;
        if (c.disc.empty())
            unsetenv("VORNA_TEST_CDVD_ISO");
        else
            setenv("VORNA_TEST_CDVD_ISO", c.disc.c_str(), 1);
        if (c.first)
            command(c.first);
        command(c.id);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(count(nothing), c.message == nothing ? 1u : 0u) << console;
        EXPECT_EQ(count("hleBootstrap\n"), 1u) << console;
        expectWindowBack();
        EXPECT_EQ(needsReset, 1);
    }
    unsetenv("VORNA_TEST_CDVD_ISO");
    chooserAnswer = guestProgram("ee", "hle_exit");
    command(40001);
    EXPECT_NE(console.find("Exit: the program ended with status 3\n"), std::string::npos) << console;
    expectWindowBack();
}

// The recompiler runs blocks until the program slides past the end of RAM,
// where it stands for a block that cannot go on: the fatal-error exit.
CpuInterface failingRecompiler;
void runUntilTheSlide()
{
    if (eeRegs.pc >= 0x02000000 && eeRegs.pc < 0x70000000) recFatalError();
    eeCpuRecompiler.executeBlock();
}

// An unrecoverable recompiler error ends the run as Esc does: the plugins
// closed once, one main window with its menu and status bar, and the
// message; whether the GS drew into our window or into one of its own. The
// machine was reset, and the window answers the next command.
TEST_F(RunEnds, ARecompilerFatalErrorBringsTheWindowBackAsEsc)
{
    failingRecompiler = eeCpuRecompiler;
    failingRecompiler.executeBlock = runUntilTheSlide;
    const char *gsPlugins[] = {"starter_gs.so", "test_gs.so"};
    for (const char *gs : gsPlugins) {
        SCOPED_TRACE(gs);
        pluginReleaseAll();
        setPlugins(gs, "starter_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
        ASSERT_EQ(pluginLoadAll(), 0);
        // As the CPU dialog switches back ends.
        eeCpu->shutdown();
        config.Cpu = 0;
        eeCpu = &eeCpuRecompiler;
        ASSERT_EQ(eeCpu->init(), 0);
        eeCpu->reset();
        eeCpu = &failingRecompiler;
        messages.clear();
        console.clear();
        takeLog();
        chooserAnswer = guestProgram("ee", "gui_slide");
        command(40001);
        eeCpu->shutdown();
        config.Cpu = 1;
        eeCpu = &eeCpuInterpreter;
        eeCpu->init();

        EXPECT_NE(console.find("sliding into unmapped memory\n"), std::string::npos) << console;
        EXPECT_EQ(messages, std::vector<std::string>{"Unrecoverable error while running recompiler"});
        expectWindowBack();
        EXPECT_EQ(eeRegs.pc, 0xBFC00000u) << "the machine was reset";
        std::vector<std::string> log = takeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "GS GSclose"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "PAD PADclose"), 1);

        chooserAnswer = guestProgram("ee", "hle_exit");
        command(40001);
        EXPECT_NE(console.find("Exit: the program ended with status 3\n"), std::string::npos) << console;
        expectWindowBack();
    }
}

// Closing the main window while a program runs ends the program as it does
// when idle, with exit code 0.
TEST_F(RunEnds, ClosingTheWindowWhileRunningExitsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &c : runaways) {
        SCOPED_TRACE(c.program);
        EXPECT_EXIT(closeWhileRunning(c.program, c.ready), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
