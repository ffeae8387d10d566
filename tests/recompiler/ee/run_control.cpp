// The recompiler as the desktop program runs it: a run through the run
// control with the recompiler chosen.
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

// Code where no block slots are runs through the interpreter in the
// desktop program's run: a routine in the scratchpad ends the program.
TEST_F(RecRunControl, CodeWithoutSlotsRunsThroughTheInterpreter)
{
    needsReset = 1;
    bootMode = BootReset;
    guiRun(0); // reset, open the plugins, run the built-in BIOS
    takeLog();
    const u32 routine[] = {
        0x24030004, // addiu v1, zero, 4 (Exit)
        0x24040005, // addiu a0, zero, 5
        0x0000000C, // syscall
        0x00000000,
    };
    for (u32 i = 0; i < 4; i++) eeMemWrite32(0x70000000 + 4 * i, routine[i]);
    eeRegs.pc = 0x70000000;
    guiRun(1);
    EXPECT_EQ(0, guiRunning) << "guiRun returned";
    EXPECT_EQ(1, eeProgramEnded);
    EXPECT_EQ(5, eeProgramExitStatus);
    EXPECT_EQ(messages.end(), std::find(messages.begin(), messages.end(),
                                        std::string("Unrecoverable error while running recompiler")));
}

} // namespace
