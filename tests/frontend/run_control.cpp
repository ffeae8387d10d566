// The run control over the real machine, the built-in BIOS and the test
// plugins: boots of a host ELF and of a disc, the screen hand-over and a
// failed open. The run's first block is replaced by one that runs the
// program to its end and leaves the run, so it can be checked afterwards.
#include <cstdio>

#include "core/ee_machine.h"
#include "core/elf.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/gui.h"
#include "frontend/run_control.h"
#include "platform/gui.h"
#include "support/files.h"
#include "tests/frontend/plugin_fixture.h"
#include "tests/frontend/run_stand_in.h"

namespace {

u32 fileEntry(const std::string &elf)
{
    ElfHeader header = {};
    FILE *f = fopen(elf.c_str(), "rb");
    if (f) {
        // A short read gives 0, the same as a file that cannot be opened.
        if (fread(&header, sizeof header, 1, f) != 1)
            header.e_entry = 0;
        fclose(f);
    }
    return header.e_entry;
}

u32 guestWord(u32 address)
{
    // The mask keeps the offset within 32 MB, so 0x80100000 and 0x00100000 read the same word.
    return *(u32 *)(eeMemRam + (address & 0x01FFFFFF));
}

// What the run looked like when it began.
struct ExecuteSeen {
    int calls;
    u32 pc;
    std::vector<std::string> log;
    u32 end; // run to this pc, when set
};
ExecuteSeen seen;
// recordingRun has no arguments; it reaches the running test's log through this pointer, which
// SetUp sets.
PluginFixture *current;

// No dialog of these tests opens, display or not: the fake owner is no
// widget, and nobody would answer. The user cancels every one.
int cancelEveryForm(GuiForm *, void *)
{
    return 2;
}

void recordingRun()
{
    seen.calls++;
    seen.pc = eeRegs.pc;
    // Taken before the first program block, so it holds the lines from before the run and none
    // that the program causes.
    seen.log = current->takeLog();
    // With end at 0 nothing is executed. The block limit stops a program that never reaches end,
    // so the test fails on its pc check and doesn't hang.
    for (int blocks = 0; seen.end && eeRegs.pc != seen.end && blocks < 2000000; blocks++)
        eeCpuInterpreter.executeBlock();
}

class RunControl : public PluginFixture {
protected:
    // eeCpu points at this copy during the test, so it has to live as long as the fixture.
    CpuInterface recording = {};
    CpuInterface *saved = nullptr;
    std::string console;
    // windowInfoLine prints these addresses, which must match what the GS plugin logs.
    char window = 0, menu = 0, status = 0; // stand-ins for the widgets

    static void captureConsole(const char *text, size_t len, void *user)
    {
        static_cast<RunControl *>(user)->console.append(text, len);
    }

    void SetUp() override
    {
        PluginFixture::SetUp();
        current = this;
        seen = ExecuteSeen();
        config.Cpu = 1;
        config.PsxOut = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        platformSetConsoleHook(captureConsole, this);
        platformSetFormHook(cancelEveryForm, nullptr);
        ASSERT_EQ(systemInitialised ? pluginLoadAll() : guiSystemInit(), 0);
        saved = eeCpu;
        recording = standInCpu(recordingRun);
        eeCpu = &recording;
        guiMainWindow = (GtkWidget *)&window;
        guiMainMenu = (GtkWidget *)&menu;
        guiStatusBar = (GtkWidget *)&status;
        guiWindowSwitching = 0;
        takeLog();
    }

    void TearDown() override
    {
        pluginCloseAll();
        eeCpu = saved;
        platformSetConsoleHook(nullptr, nullptr);
        platformSetFormHook(nullptr, nullptr);
        guiMainWindow = guiMainMenu = guiStatusBar = nullptr;
        PluginFixture::TearDown();
    }

    std::string windowInfoLine()
    {
        char line[128];
        snprintf(line, sizeof line, "GS GSsetWindowInfo %lx %lx %lx", (unsigned long)(uintptr_t)&window,
                 (unsigned long)(uintptr_t)&menu, (unsigned long)(uintptr_t)&status);
        return line;
    }

    void bootElf(const std::string &path)
    {
        // Makes a boot due. Once it has gone through, guiRun leaves needsReset at 0 and bootMode
        // at BootReset, so another boot needs this call again.
        needsReset = 1;
        bootMode = BootElf;
        snprintf(bootFilePath, sizeof bootFilePath, "%s", path.c_str());
    }
};

TEST_F(RunControl, HostElfBootRunsResetWindowOpenBootExecuteInOrder)
{
    std::string elf = guestProgram("ee", "plug_run");
    seen.end = guestElfSymbol(elf, "vorna_end");
    ASSERT_NE(seen.end, 0u);
    bootElf(elf);
    eeRegs.gpr[16].UL[0] = 0xDEADBEEF; // a reset clears it

    guiRun(1);

    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.pc, fileEntry(elf)); // booted before execute
    const std::vector<std::string> handOverAndOpen = {
        windowInfoLine(), "CDVD CDVDopen", "GS GSirqCallback 1", "GS GSopen VORNA",
        "PAD PADopen",    "PADB PADopen",  "SPU2 SPU2open"};
    // Guards the range below. Only the start of the log is compared, since the boot may add lines
    // after the opens.
    ASSERT_GE(seen.log.size(), handOverAndOpen.size());
    EXPECT_EQ(std::vector<std::string>(seen.log.begin(), seen.log.begin() + handOverAndOpen.size()),
              handOverAndOpen);
    EXPECT_EQ(eeRegs.pc, seen.end);
    EXPECT_EQ(guestWord(guestElfSymbol(elf, "vorna_exit_code")), 7u);
    EXPECT_NE(console.find("plug run ok"), std::string::npos);
    EXPECT_EQ(eeRegs.gpr[16].UL[0], 0u);
    EXPECT_EQ(needsReset, 0);
    EXPECT_EQ(bootMode, BootReset);
    EXPECT_TRUE(messages.empty());

    // Execute again resumes: no reset, no boot.
    eeRegs.pc = 0x00100000;
    // With no end set, recordingRun only notes the pc. It matches the value set by hand only if
    // guiRun neither resets nor boots.
    seen.end = 0;
    guiRun(1);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.pc, 0x00100000u);
}

void leavingRun()
{
    seen.calls++;
    seen.pc = eeRegs.pc;
    eeRegs.pc += 4; // some progress before the user leaves
    // guiLeaveRun doesn't come back here, so standInBlock never reaches its own clearing of the
    // flag. Left set, it would send the next run's first block to the interpreter and not to this
    // function.
    inStandIn = false;
    guiLeaveRun();
    ADD_FAILURE() << "guiLeaveRun returned inside a run";
}

TEST_F(RunControl, LeavingARunReturnsFromGuiRunAndTheNextRunResumes)
{
    // Takes the place of recordingRun, which SetUp installed.
    runStandIn = leavingRun;
    needsReset = 0;
    eeRegs.pc = 0x00100000;
    guiRun(1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(guiRunning, 0);
    guiLeaveRun(); // no run: returns
    guiRun(1);
    EXPECT_EQ(seen.calls, 2);
    // The first run began at 0x00100000 and moved on by 4 before leaving; the second starts from
    // there.
    EXPECT_EQ(seen.pc, 0x00100004u);
}

void leaveAtOnce()
{
    guiLeaveRun();
    ADD_FAILURE() << "guiLeaveRun returned inside a boot";
}

// The BIOS's blocks can leave too (a fatal error while booting): guiRun
// returns with the boot still due.
TEST_F(RunControl, LeavingDuringTheBootReturnsFromGuiRun)
{
    recording.executeBlock = leaveAtOnce;
    bootElf(guestProgram("ee", "plug_run"));
    guiRun(1);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(guiRunning, 0);
    EXPECT_EQ(needsReset, 1);
    guiLeaveRun(); // no run: returns
}

TEST_F(RunControl, PreparedButNotExecutedWithZero)
{
    std::string elf = guestProgram("ee", "plug_run");
    bootElf(elf);
    guiRun(0);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(eeRegs.pc, fileEntry(elf));
    EXPECT_EQ(needsReset, 0);
}

TEST_F(RunControl, AFailedOpenBringsTheWindowBackAndKeepsTheBootDue)
{
    std::string elf = guestProgram("ee", "plug_run");
    bootElf(elf);
    setenv("VORNA_TEST_FAIL", "PADopen", 1);
    guiRun(1);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Error Opening PAD1 Plugin"});
    // The reset flag and the boot mode both survive the failure, which lets the second guiRun boot
    // the same program without another bootElf.
    EXPECT_EQ(needsReset, 1);
    EXPECT_EQ(bootMode, BootElf);
    EXPECT_NE(eeRegs.pc, fileEntry(elf));

    unsetenv("VORNA_TEST_FAIL");
    guiRun(1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.pc, fileEntry(elf));
}

struct HandOver {
    const char *gs;
    const char *result; // what GSsetWindowInfo returns
    bool ownWindow;     // GSopen stores a window of the plugin's own
    bool windowKept;
};

// The main window goes only when the plugin shows a window of its own;
// otherwise it stays to show the run and take the keys, and the pads are
// handed it.
TEST_F(RunControl, TheScreenGoesToTheGsPlugin)
{
    const HandOver cases[] = {
        {"test_gs.so", "1", false, true},
        {"test_gs.so", "0", false, true},
        {"test_gs.so", "2", false, true},
        {"test_gs.so", "0", true, false},
        {"test_gs_minimal.so", "1", false, true}, // no GSsetWindowInfo at all
        {"test_gs_minimal.so", "1", true, false},
    };
    for (const HandOver &c : cases) {
        SCOPED_TRACE(std::string(c.gs) + " returning " + c.result + (c.ownWindow ? " with a window" : ""));
        if (c.ownWindow)
            setenv("VORNA_TEST_GS_OWN_WINDOW", "1", 1);
        else
            unsetenv("VORNA_TEST_GS_OWN_WINDOW");
        pluginCloseAll();
        pluginReleaseAll();
        setPlugins(c.gs, "test_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
        ASSERT_EQ(pluginLoadAll(), 0);
        setenv("VORNA_TEST_GS_WINDOW_INFO", c.result, 1);
        guiMainWindow = (GtkWidget *)&window;
        guiWindowSwitching = 0;
        needsReset = 0;
        takeLog();
        guiRun(0);
        std::vector<std::string> log = takeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0] == windowInfoLine(), std::string(c.gs) == "test_gs.so");
        EXPECT_EQ(guiMainWindow != nullptr, c.windowKept);
        EXPECT_EQ(guiWindowSwitching, c.windowKept ? 0 : 1);
        EXPECT_EQ(gsWindowHandle, c.windowKept ? (PluginWindowHandle)&window : (PluginWindowHandle)0x5A5A5A5A);
    }
    unsetenv("VORNA_TEST_GS_WINDOW_INFO");
    unsetenv("VORNA_TEST_GS_OWN_WINDOW");
}

TEST_F(RunControl, DiscBootLoadsTheProgramNamedBySystemCnf)
{
    std::string dir = makeTempDir("disc");
    std::string elf = guestProgram("ee", "plug_run");
    // The backslash is escaped twice, for C++ and for the shell's printf: four here become two in
    // the command and one in SYSTEM.CNF.
    std::string cmd = "mkdir -p '" + dir + "/tree' && cp '" + elf + "' '" + dir +
                      "/tree/PLUG_RUN.ELF' && printf 'BOOT2 = cdrom0:\\\\PLUG_RUN.ELF;1\\nVER = 1.00\\n' > '" + dir +
                      "/tree/SYSTEM.CNF' && xorriso -as mkisofs -quiet -o '" + dir + "/disc.iso' '" + dir +
                      "/tree' 2>/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    setenv("VORNA_TEST_CDVD_ISO", (dir + "/disc.iso").c_str(), 1);
    seen.end = guestElfSymbol(elf, "vorna_end");
    needsReset = 1;
    bootMode = BootCd;

    guiRun(1);

    // The path comes from the BOOT2 line unchanged, with its device prefix and version suffix.
    EXPECT_STREQ(bootFilePath, "cdrom0:\\PLUG_RUN.ELF;1");
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.pc, fileEntry(elf));
    EXPECT_EQ(guestWord(guestElfSymbol(elf, "vorna_exit_code")), 7u);
    EXPECT_EQ(bootMode, BootReset);
}

TEST_F(RunControl, ResetWithoutADiscLoadsNothing)
{
    needsReset = 1;
    bootMode = BootReset;
    // Clears a path that an earlier test may have left.
    bootFilePath[0] = 0;
    guiRun(0);
    EXPECT_NE(console.find("SYSTEM.CNF not found"), std::string::npos);
    EXPECT_TRUE(eeRegs.pc == 0x00200008u || eeRegs.pc == 0x00100008u) << std::hex << eeRegs.pc;
    EXPECT_EQ(needsReset, 0);
}

TEST_F(RunControl, ResetCommandReinitsThePluginsAndSchedulesABoot)
{
    needsReset = 0;
    bootMode = BootElf;
    guiResetCommand();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"GS GSshutdown", "PAD PADshutdown", "PADB PADshutdown",
                                                   "SPU2 SPU2shutdown", "CDVD CDVDshutdown", "GS GSinit",
                                                   "PAD PADinit 1", "PADB PADinit 2", "SPU2 SPU2init",
                                                   "CDVD CDVDinit"}));
    EXPECT_EQ(needsReset, 1);
    // The ELF mode set above is gone, so the next run doesn't boot that ELF again.
    EXPECT_EQ(bootMode, BootReset);
}

TEST_F(RunControl, ConfigureReloadsOnceAndAFailedReloadStopsRuns)
{
    guiConfigureCommand();
    std::vector<std::string> log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "GS GSshutdown");
    EXPECT_EQ(log.back(), "CDVD CDVDinit");
    EXPECT_EQ(pluginsLoaded, 1);

    setPlugins("test_gs.so", "test_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd_no_tray.so");
    guiConfigureCommand();
    EXPECT_EQ(messages.size(), 1u); // the loader's message, no retry
    EXPECT_EQ(pluginsLoaded, 0);
    needsReset = 0;
    // With no plugins loaded guiRun gives up before the run and shows no further message.
    guiRun(1);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST(RunControlStart, CancelledConfigurationEndsTheProgram)
{
    // The plugins cannot load and the dialog is cancelled: exit code 1.
    snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s", testPlugin("").c_str());
    snprintf(config.GS, sizeof config.GS, "test_not_a_library.so");
    platformSetMessageBoxHook([](const char *, size_t, void *) {}, nullptr);
    platformSetFormHook(cancelEveryForm, nullptr);
    EXPECT_EXIT(guiSystemInit(), ::testing::ExitedWithCode(1), "");
    platformSetFormHook(nullptr, nullptr);
    platformSetMessageBoxHook(nullptr, nullptr);
}

} // namespace
