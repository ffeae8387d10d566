// The plugin host over real shared objects: loading and its failures, the
// defaults of optional entries, and the life-cycle order seen by plugins.
#include <dlfcn.h>

#include "core/hw.h"
#include "tests/frontend/plugin_fixture.h"

namespace {

// Runs the plugin host against real shared objects and judges it by three things: return codes,
// captured message boxes and the log lines the test plugins write. Most tests load everything,
// discard the init lines with takeLog, perform one step and compare the complete log, so a
// missing, extra or misplaced call shows up. Failures are produced by unsuitable library files or
// by naming a call in VORNA_TEST_FAIL. The last test goes the other way and lets a plugin call
// back into the emulated hardware.
class PluginHost : public PluginFixture {};

// Plain joining is enough because SetUp leaves PluginsDir with a slash at its end.
std::string pluginPath(const char *file)
{
    return std::string(config.PluginsDir) + file;
}

// One load that must fail, with the single message box it must produce. Where the path appears
// twice, the format uses the positional %1$s, since snprintf is given the path only once.
struct LoadFailure {
    const char *what;
    int (*load)(const char *path);
    const char *file;
    const char *format; // %s = the path
};

TEST_F(PluginHost, FailedLoadsGiveTheirMessageAndLeaveNoRecordBehind)
{
    // The rows reach different depths: the file cannot be opened as a library, its version does
    // not match, or a required symbol is absent. A GS library given to the pad loader is also
    // turned down by the version check, with 0 as the version found.
    const LoadFailure cases[] = {
        // The file tried, then the loader's own words.
        {"not a shared object", pluginLoadGS, "test_not_a_library.so", "Could Not Load GS Plugin %1$s\n%1$s: file too short"},
        {"missing file", pluginLoadPAD2, "no_such_plugin.so",
         "Could Not Load PAD2 Plugin %1$s\n%1$s: cannot open shared object file: No such file or directory"},
        {"old interface", pluginLoadGS, "test_gs_version1.so", "Can't load '%s', wrong KTRA version (1 != 2)"},
        {"other type", pluginLoadPAD1, "test_gs.so", "Can't load '%s', wrong KTRA version (0 != 2)"},
        {"no identity", pluginLoadSPU2, "test_no_identity.so", "%s: Error loading KTRAgetLibType: Error Loading Symbol"},
        {"missing entry", pluginLoadCDVD, "test_cdvd_no_tray.so",
         "%s: Error loading CDVDgetTrayStatus: Error Loading Symbol"},
    };
    for (const LoadFailure &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        std::string path = pluginPath(c.file);
        EXPECT_EQ(c.load(path.c_str()), -1);
        char expected[1024];
        snprintf(expected, sizeof expected, c.format, path.c_str());
        // Exactly one box is expected, and the next line indexes it, so any other count ends the
        // test.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], expected);
        // Checked after every row, as a flag left set by one failed load would still be there for
        // the next.
        EXPECT_EQ(pluginSymbolMissing, 0);
    }
    // Nothing half-filled stays in use.
    EXPECT_EQ(gsPlugin.handle, nullptr);
    // A null handle alone would not show that the entries were emptied too. The old-interface
    // library gets as far as having its version read before it is refused.
    EXPECT_EQ(gsPlugin.KTRAgetLibType, nullptr);
    EXPECT_EQ(cdvdPlugin.handle, nullptr);
    EXPECT_EQ(cdvdPlugin.CDVDgetType, nullptr);
    EXPECT_EQ(spu2Plugin.handle, nullptr);
}

TEST_F(PluginHost, MissingOptionalEntriesGetTheirDefaults)
{
    ASSERT_EQ(pluginLoadGS(pluginPath("test_gs_minimal.so").c_str()), 0);
    EXPECT_TRUE(messages.empty());
    // This entry gets no default and stays null, so code that uses it has to test it first. The
    // entries called below can be called without such a test.
    EXPECT_EQ(gsPlugin.GSsetWindowInfo, nullptr);
    EXPECT_EQ(gsPlugin.GStest(), 0);
    PluginKeyEvent event = {PLUGIN_KEY_F8, PLUGIN_KEY_PRESS};
    gsPlugin.GSkeyEvent(&event);
    gsPlugin.GSmakeSnapshot("snap/");
    gsPlugin.GSirqCallback(gsIrqHandler);
    gsPlugin.GSconfigure();
    gsPlugin.GSabout();
    EXPECT_TRUE(takeLog().empty()); // none of them reached the library

    // A full plugin keeps its own; SPU2async is found when exported.
    ASSERT_EQ(pluginLoadGS(pluginPath("test_gs.so").c_str()), 0);
    EXPECT_NE(gsPlugin.GSsetWindowInfo, nullptr);
    gsPlugin.GSkeyEvent(&event);
    // ffc5 1 is the F8 press from above, this time received by the library itself.
    EXPECT_EQ(takeLog(), std::vector<std::string>{"GS GSkeyEvent ffc5 1"});
    ASSERT_EQ(pluginLoadSPU2(pluginPath("test_spu2.so").c_str()), 0);
    EXPECT_NE(spu2Plugin.SPU2async, nullptr);
}

TEST_F(PluginHost, LoadAllInitsInOrderAndOnePadLibraryServesBothPads)
{
    // The same file for both pads: its PADinit is called once for each pad, with 1 and then 2.
    setPlugins("test_gs.so", "test_pad.so", "test_pad.so", "test_spu2.so", "test_cdvd.so");
    ASSERT_EQ(pluginLoadAll(), 0);
    EXPECT_EQ(pluginsLoaded, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"GS GSinit", "PAD PADinit 1", "PAD PADinit 2", "SPU2 SPU2init",
                                                   "CDVD CDVDinit"}));
    pluginConfigurePads();
    // One line only. With a single library behind both pads, its configuration opens once and not
    // twice.
    EXPECT_EQ(takeLog(), std::vector<std::string>{"PAD PADconfigure"});
    pluginConfigureGS();
    pluginConfigureSPU2();
    pluginConfigureCDVD();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"GS GSconfigure", "SPU2 SPU2configure", "CDVD CDVDconfigure"}));
}

TEST_F(PluginHost, TwoPadLibrariesAreConfiguredEach)
{
    // SetUp chose two different pad libraries, so here each one is configured, the first pad's
    // before the second's.
    ASSERT_EQ(pluginLoadAll(), 0);
    takeLog();
    pluginConfigurePads();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"PAD PADconfigure", "PADB PADconfigure"}));
}

TEST_F(PluginHost, OpenBeforeAnyLoadFailsSilently)
{
    // Refused by return value alone: no message box, and no plugin is called.
    EXPECT_EQ(pluginOpenAll(), -1);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(PluginHost, LifeCycleOrderAsThePluginsSeeIt)
{
    ASSERT_EQ(pluginLoadAll(), 0);
    takeLog();
    ASSERT_EQ(pluginOpenAll(), 0);
    // The GS receives its interrupt callback before it is opened, so it can already raise one
    // during GSopen.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"CDVD CDVDopen", "GS GSirqCallback 1", "GS GSopen VORNA",
                                                   "PAD PADopen", "PADB PADopen", "SPU2 SPU2open"}));
    pluginCloseAll();
    // Closing is not the exact reverse of opening: the disc goes first and the pads keep their
    // order, but the GS is closed last.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"CDVD CDVDclose", "SPU2 SPU2close", "PAD PADclose",
                                                   "PADB PADclose", "GS GSclose"}));
    const std::vector<std::string> shutdown = {"GS GSshutdown", "PAD PADshutdown", "PADB PADshutdown",
                                               "SPU2 SPU2shutdown", "CDVD CDVDshutdown"};
    ASSERT_EQ(pluginResetAll(), 0);
    // A reset shuts all plugins down before it initialises the first one again, hence the full
    // shutdown list followed by the full init list.
    std::vector<std::string> reset = shutdown;
    for (const char *line : {"GS GSinit", "PAD PADinit 1", "PADB PADinit 2", "SPU2 SPU2init", "CDVD CDVDinit"})
        reset.push_back(line);
    EXPECT_EQ(takeLog(), reset);

    pluginReleaseAll();
    // The same lines as the first half of the reset, but nothing is initialised afterwards and the
    // handles are dropped.
    EXPECT_EQ(takeLog(), shutdown);
    EXPECT_EQ(pluginsLoaded, 0);
    EXPECT_EQ(gsPlugin.handle, nullptr);
    EXPECT_EQ(cdvdPlugin.handle, nullptr);
    // Released: nothing reaches the (gone) libraries any more.
    EXPECT_EQ(pluginOpenAll(), -1);
    EXPECT_EQ(pluginResetAll(), -1);
    // These return nothing to check. The test is that they neither crash on the emptied records
    // nor show a message.
    pluginCloseAll();
    pluginConfigureGS();
    pluginConfigurePads();
    EXPECT_TRUE(messages.empty());
}

struct StepFailure {
    const char *knob;    // VORNA_TEST_FAIL
    int opening;         // 0 = pluginLoadAll fails, 1 = pluginOpenAll
    const char *message;
    const char *lastLogLine; // the failing call; nothing after it
};

TEST_F(PluginHost, InitAndOpenStopAtTheFirstFailure)
{
    // The rows follow the order of the calls, first init, then open. As each plugin fails in turn,
    // the last log line shows that none of the later ones was reached.
    const StepFailure cases[] = {
        {"GSinit", 0, "GSinit error: -5", "GS GSinit"},
        {"PADinit", 0, "PAD1init error: -5", "PAD PADinit 1"},
        {"PADBinit", 0, "PAD2init error: -5", "PADB PADinit 2"},
        {"SPU2init", 0, "SPU2init error: -5", "SPU2 SPU2init"},
        {"CDVDinit", 0, "CDVDinit error: -5", "CDVD CDVDinit"},
        {"CDVDopen", 1, "Error Opening CDVD Plugin", "CDVD CDVDopen"},
        {"GSopen", 1, "Error Opening GS Plugin", "GS GSopen VORNA"},
        {"PADopen", 1, "Error Opening PAD1 Plugin", "PAD PADopen"},
        {"PADBopen", 1, "Error Opening PAD2 Plugin", "PADB PADopen"},
        {"SPU2open", 1, "Error Opening SPU2 Plugin", "SPU2 SPU2open"},
    };
    for (const StepFailure &c : cases) {
        SCOPED_TRACE(c.knob);
        // The framework runs these once for a whole test, so each row does it by hand to start
        // with unloaded plugins, no messages and a new log. SetUp clears VORNA_TEST_FAIL, which is
        // why the knob is set after it.
        TearDown();
        SetUp();
        setenv("VORNA_TEST_FAIL", c.knob, 1);
        if (c.opening) {
            ASSERT_EQ(pluginLoadAll(), 0);
            takeLog();
            EXPECT_EQ(pluginOpenAll(), -1);
        } else {
            EXPECT_EQ(pluginLoadAll(), -1);
            EXPECT_EQ(pluginsLoaded, 0);
        }
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        std::vector<std::string> log = takeLog();
        // back() on an empty vector is undefined, so an empty log has to stop the test first.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.lastLogLine);
        unsetenv("VORNA_TEST_FAIL");
    }
}

TEST_F(PluginHost, StartRetriesAfterAFailedLoad)
{
    // Only the CDVD library is unsuitable, and it is loaded last, so the other plugins are already
    // in place when the start fails.
    setPlugins("test_gs.so", "test_pad.so", "test_pad.so", "test_spu2.so", "test_cdvd_no_tray.so");
    EXPECT_EQ(pluginLoadAll(), -1);
    EXPECT_EQ(pluginsLoaded, 0);
    EXPECT_NE(gsPlugin.handle, nullptr); // loaded before the failure
    EXPECT_EQ(cdvdPlugin.handle, nullptr);
    // Every library is loaded before any is initialised, so a failed load leaves no plugin that
    // would need a shutdown.
    EXPECT_TRUE(takeLog().empty());      // nothing was inited
    setPlugins("test_gs.so", "test_pad.so", "test_pad.so", "test_spu2.so", "test_cdvd.so");
    // The second start has to work although records from the first, such as the GS, are still
    // filled.
    EXPECT_EQ(pluginLoadAll(), 0);
    EXPECT_EQ(pluginsLoaded, 1);
}

TEST_F(PluginHost, StoredPathsBecomeHostPathsAndOverlongOnesAreRefused)
{
    // A stored directory with Windows separators.
    std::string dir = testPlugin("");
    // Replaces the final slash with a backslash, as a stored Windows path would end.
    std::string stored = dir.substr(0, dir.size() - 1) + "\\";
    snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s", stored.c_str());
    EXPECT_EQ(pluginLoadAll(), 0);
    EXPECT_TRUE(messages.empty());
    pluginReleaseAll();

    // Directory and name together do not fit a path: refused, not cut short.
    std::string longDir = dir;
    // Each "./" lengthens the path without changing the folder it names, so length is the only
    // reason to refuse it. A shorter directory grows to 250 or 251 characters, and "test_gs.so"
    // adds another 10.
    while (longDir.size() < 250)
        longDir += "./";
    snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s", longDir.c_str());
    EXPECT_EQ(pluginLoadAll(), -1);
    // The message carries the bare file name and no loader text, because the path was refused
    // before the loader was asked.
    EXPECT_EQ(messages, std::vector<std::string>{"Could Not Load GS Plugin test_gs.so"});
    EXPECT_EQ(gsPlugin.handle, nullptr);

    // No file chosen: said so, rather than the folder tried as a library.
    snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s", stored.c_str());
    config.GS[0] = 0;
    // The message from the overlong path is still in the list, and the next check compares all of
    // it.
    messages.clear();
    EXPECT_EQ(pluginLoadAll(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Could Not Load GS Plugin: none is chosen"});
}

TEST_F(PluginHost, TheGsInterruptReachesTheEe)
{
    ASSERT_EQ(pluginLoadAll(), 0);
    ASSERT_EQ(pluginOpenAll(), 0);
    // The register block without a whole machine.
    static u8 block[0x10000];
    // The register pointer is global, so the old value is kept and put back once the check is
    // done.
    u8 *saved = eeHwRegs;
    eeHwRegs = block;
    // Starts with no interrupt pending, so the bit seen later can only come from the call to
    // raise.
    eeHwReg32(EE_HW_INTC_STAT) = 0;
    // A helper exported by the test library and not part of the plugin interface, so it is looked
    // up by name through the handle.
    auto raise = reinterpret_cast<void (*)()>(dlsym(gsPlugin.handle, "testGsRaiseIrq"));
    ASSERT_NE(raise, nullptr);
    raise();
    // The path tested runs from the library through the callback registered during pluginOpenAll
    // to the pending bit in the status register. Other bits are masked out.
    EXPECT_EQ(eeHwReg32(EE_HW_INTC_STAT) & INTC_GS, INTC_GS);
    eeHwRegs = saved;
    pluginCloseAll();
}

} // namespace
