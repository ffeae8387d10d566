// The recompiler as the desktop program runs it: a run through the run
// control with the recompiler chosen, and the fatal-error exit leaving such
// a run for the main window with the machine reset and the plugins closed.
#include <algorithm>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/gui.h"
#include "frontend/run_control.h"
#include "tests/frontend/plugin_fixture.h"

namespace {

class RecRunControl : public PluginFixture {
protected:
    char window = 0, menu = 0, status = 0; // stand-ins for the widgets

    void SetUp() override
    {
        PluginFixture::SetUp();
        config.Cpu = 0;
        config.PsxOut = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        ASSERT_EQ(systemInitialised ? pluginLoadAll() : guiSystemInit(), 0);
        ASSERT_EQ(eeCpu, &eeCpuRecompiler) << "the recompiler started";
        guiMainWindow = (GtkWidget *)&window;
        guiMainMenu = (GtkWidget *)&menu;
        guiStatusBar = (GtkWidget *)&status;
        guiWindowSwitching = 0;
    }

    void TearDown() override
    {
        pluginCloseAll();
        guiMainWindow = guiMainMenu = guiStatusBar = nullptr;
        config.Cpu = 1;
        eeCpu = &eeCpuInterpreter;
        PluginFixture::TearDown();
    }
};

TEST_F(RecRunControl, CodeWithoutSlotsEndsTheRunThroughTheFatalExit)
{
    needsReset = 1;
    bootMode = BootReset;
    guiRun(0); // reset, open the plugins, run the built-in BIOS
    takeLog();
    // Code in the scratchpad: its page has no block slots.
    eeRegs.pc = 0x70000000;
    guiRun(1);
    EXPECT_EQ(0, guiRunning) << "guiRun returned";
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(),
                                        std::string("Unrecoverable error while running recompiler")));
    EXPECT_EQ(0xBFC00000u, eeRegs.pc) << "the machine was reset";
    std::vector<std::string> log = takeLog();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "GS GSclose")) << "the plugins were closed";
}

} // namespace
