// Run CD end to end: an xorriso image with SYSTEM.CNF and a guest program,
// the test CDVD plugin serving it, the built-in BIOS and the run control.
// The run is replaced by one that runs to the program's end and returns.
#include <cstdio>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/gui.h"
#include "frontend/run_control.h"
#include "support/files.h"
#include "tests/frontend/plugin_fixture.h"
#include "tests/frontend/run_stand_in.h"

namespace {

// Boots discs through guiRun, with the CPU's run replaced by a loop that interprets blocks until
// the program counter equals runEnd, so that control comes back to the test. A test builds an
// image with xorriso, names it in the environment variable the CDVD plugin uses, sets runEnd,
// needsReset and bootMode, and only then calls guiRun. Afterwards it inspects the registers, guest
// memory and the captured console text. A runEnd of 0 means no guest block is executed.
u32 runEnd;
int executeCalls;

// The end address is compared only between blocks, so it must be one where a block starts. The
// limit of 2000000 blocks turns a guest that never gets there into a failed test instead of a
// hang.
void runToEnd()
{
    executeCalls++;
    for (int blocks = 0; runEnd && eeRegs.pc != runEnd && blocks < 2000000; blocks++)
        eeCpuInterpreter.executeBlock();
}

class DiscBootRun : public PluginFixture {
protected:
    CpuInterface running = {};
    CpuInterface *saved = nullptr;
    std::string console;
    char window = 0, menu = 0, status = 0;  // stand-ins for the widgets

    void SetUp() override
    {
        PluginFixture::SetUp();
        config.Cpu = 1;
        config.PsxOut = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        platformSetConsoleHook(
            [](const char *text, size_t len, void *user) { static_cast<DiscBootRun *>(user)->console.append(text, len); },
            this);
        // The system is initialised once per process; later tests only load the plugins again,
        // since TearDown closes them.
        ASSERT_EQ(systemInitialised ? pluginLoadAll() : guiSystemInit(), 0);
        saved = eeCpu;
        running = standInCpu(runToEnd);
        eeCpu = &running;
        guiMainWindow = (GtkWidget *)&window;
        guiMainMenu = (GtkWidget *)&menu;
        guiStatusBar = (GtkWidget *)&status;
    }

    void TearDown() override
    {
        pluginCloseAll();
        // The replacement CPU and the hook's user pointer both lie inside this fixture, so the
        // globals must let go of them before it is destroyed.
        eeCpu = saved;
        platformSetConsoleHook(nullptr, nullptr);
        guiMainWindow = guiMainMenu = guiStatusBar = nullptr;
        PluginFixture::TearDown();
    }
};

TEST_F(DiscBootRun, RunCdBootsTheProgramOnTheDisc)
{
    std::string elf = guestProgram("ee", "disc_hello");
    runEnd = guestElfSymbol(elf, "vorna_end");
    // With a missing symbol runEnd would be 0 and the program would not run at all.
    ASSERT_NE(0u, runEnd);
    std::string dir = makeTempDir("discrun");
    // Filler files push the program's record past the root's first sector.
    std::string cmd = "mkdir -p '" + dir + "/tree' && cd '" + dir + "/tree' && for i in $(seq 10 70); do echo $i > " +
                      "FILLER$i.DAT; done && cp '" + elf + "' HELLO.ELF && printf 'BOOT2 = cdrom0:\\\\HELLO.ELF;1\\r\\n" +
                      "VER = 1.00\\r\\n' > SYSTEM.CNF && xorriso -as mkisofs -quiet -J -V VORNA_DISC -o '" + dir +
                      "/disc.iso' . 2>/dev/null";
    // Of the four backslashes in the source, C++ leaves two and printf writes one, giving
    // cdrom0:\HELLO.ELF;1.
    ASSERT_EQ(0, system(cmd.c_str()));
    setenv("VORNA_TEST_CDVD_ISO", (dir + "/disc.iso").c_str(), 1);

    executeCalls = 0;
    needsReset = 1;
    bootMode = BootCd;
    guiRun(1);

    EXPECT_EQ(1, executeCalls);
    EXPECT_STREQ("cdrom0:\\HELLO.ELF;1", bootFilePath);
    EXPECT_EQ(runEnd, eeRegs.pc);
    // The mask turns the symbol's address into an offset within the 32 MiB of RAM, whichever
    // segment it was linked in.
    EXPECT_EQ(0x5Du, *(u32 *)(eeMemRam + (guestElfSymbol(elf, "vorna_exit_code") & 0x01FFFFFF)));
    EXPECT_NE(std::string::npos, console.find("ELF name: 'cdrom0:\\HELLO.ELF;1'\n")) << console;
    EXPECT_NE(std::string::npos, console.find("disc hello: HELLO.ELF;1\n")) << console;
}

TEST_F(DiscBootRun, DiscWithoutBootProgramLoadsNothing)
{
    std::string dir = makeTempDir("discrun");
    std::string cmd = "mkdir -p '" + dir + "/tree' && printf 'BOOT = cdrom:\\\\SLUS_000.00;1\\n' > '" + dir +
                      "/tree/SYSTEM.CNF' && xorriso -as mkisofs -quiet -o '" + dir + "/disc.iso' '" + dir +
                      "/tree' 2>/dev/null";
    ASSERT_EQ(0, system(cmd.c_str()));
    setenv("VORNA_TEST_CDVD_ISO", (dir + "/disc.iso").c_str(), 1);
    // Nothing is interpreted, so the program counter checked below is the one the boot left.
    runEnd = 0;
    needsReset = 1;
    bootMode = BootCd;
    guiRun(0);
    EXPECT_NE(std::string::npos, console.find("This is not a PS2 game!\n")) << console;
    EXPECT_TRUE(eeRegs.pc == 0x00200008u || eeRegs.pc == 0x00100008u) << std::hex << eeRegs.pc;
}

} // namespace
