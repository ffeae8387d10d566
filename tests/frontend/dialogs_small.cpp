// The small dialogs as controllers over their control ids: CPU options,
// program arguments, the ELF chooser, the log switches and About.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ee_machine.h"
#include "core/elf.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/console.h"
#include "frontend/dialogs.h"
#include "iop/iop_cpu.h"
#include "recompiler/x86/cpuid.h"
#include "tests/frontend/ui_fixture.h"

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SmallDialogs : public UiFixture {};

TEST_F(SmallDialogs, ClearedArgumentsGiveTheProgramOnlyItsName)
{
    // elfSetupArgs writes its block into guest RAM, so the machine must exist before the call and
    // is shut down at the end.
    ASSERT_EQ(eeMachineInit(), 0);
    snprintf(programArguments, sizeof programArguments, "ez.ipu");
    GuiForm dialog{};
    guiArgumentsBuild(&dialog);
    EXPECT_EQ(guiFormControl(&dialog, 1155)->text, "ez.ipu");
    EXPECT_EQ(guiFormControl(&dialog, 1155)->maxLength, 255u);

    guiFormControl(&dialog, 1155)->text = "";
    guiArgumentsDlgProc(&dialog, 1);
    EXPECT_TRUE(dialog.ended);
    EXPECT_STREQ(programArguments, "");
    // Set by hand, because this test loads no program that would set it.
    elfLowestLoad = 0x00100000;
    u32 block = elfSetupArgs("demo.elf");
    // The result is an offset into eeMemRam, with 0 for failure. The argument count is read 4
    // bytes into the block and must be 1: empty arguments may not add an empty second entry.
    ASSERT_NE(block, 0u);
    u32 argc;
    memcpy(&argc, eeMemRam + block + 4, 4);
    EXPECT_EQ(argc, 1u);
    eeMachineShutdown();
}

TEST_F(SmallDialogs, ArgumentsKeepAtMost255CharactersAndCancelKeepsThem)
{
    GuiForm dialog{};
    guiArgumentsBuild(&dialog);
    // Setting the text directly goes round the field's maxLength, so OK has to apply the limit of
    // 255 itself.
    guiFormControl(&dialog, 1155)->text = std::string(400, 'a');
    guiArgumentsDlgProc(&dialog, 1);
    EXPECT_EQ(std::string(programArguments), std::string(255, 'a'));

    GuiForm again{};
    guiArgumentsBuild(&again);
    guiFormControl(&again, 1155)->text = "other";
    guiArgumentsDlgProc(&again, 2);
    EXPECT_TRUE(again.ended);
    EXPECT_EQ(std::string(programArguments), std::string(255, 'a'));
    // programArguments is global and outlives the test, so the usual text is put back for the
    // tests that follow.
    snprintf(programArguments, sizeof programArguments, "ez.ipu");
}

TEST_F(SmallDialogs, LongArgumentsAreCutAtAWholeCharacter)
{
    // 200 two-byte characters: 400 bytes, cut to the 127 whole ones that fit.
    std::string text;
    for (int i = 0; i < 200; i++) text += "\xC3\xA4";
    GuiForm dialog{};
    guiArgumentsBuild(&dialog);
    guiFormControl(&dialog, 1155)->text = text;
    guiArgumentsDlgProc(&dialog, 1);
    // A plain cut at 255 bytes would keep the first half of the 128th character; the cut falls
    // back to 254, which is 127 times 2.
    EXPECT_EQ(std::string(programArguments), text.substr(0, 254));
    snprintf(programArguments, sizeof programArguments, "ez.ipu");
}

TEST_F(SmallDialogs, CpuOkStoresConsoleOutput)
{
    // Cpu 1 means the interpreter and shows as box 1015 checked; PsxOut is box 1014.
    config.Cpu = 1;
    config.PsxOut = 0;
    cfgSetDefaults();
    setPlugins("test_gs.so", "test_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
    GuiForm dialog{};
    guiCpuBuild(&dialog);
    EXPECT_EQ(guiFormControl(&dialog, 1014)->checked, 0);
    EXPECT_EQ(guiFormControl(&dialog, 1015)->checked, 1);
    // Remembered to show that OK leaves the running back end in place when only the console box
    // changed.
    CpuInterface *before = eeCpu;
    guiFormControl(&dialog, 1014)->checked = 1;
    guiCpuDlgProc(&dialog, 1);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(config.PsxOut, 1);
    EXPECT_EQ(eeCpu, before); // the mode did not change
    // Changed in memory only, so that the 1 read back must come from what OK saved.
    config.PsxOut = 0;
    ASSERT_EQ(cfgLoad(), 0);
    EXPECT_EQ(config.PsxOut, 1);
    EXPECT_EQ(config.Cpu, 1);

    GuiForm cancelled{};
    guiCpuBuild(&cancelled);
    guiFormControl(&cancelled, 1014)->checked = 0;
    guiCpuDlgProc(&cancelled, 2);
    EXPECT_EQ(cancelled.result, 0);
    EXPECT_EQ(config.PsxOut, 1);
}

// A recompiler that cannot start (here: a host without MMX) ends the
// program with 1.
TEST_F(SmallDialogs, ARecompilerThatFailsToStartEndsTheProgram)
{
    // In this style the child runs the test program anew up to the statement, instead of going on
    // from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the replaced cpuidSource and CPU settings do not reach
    // other tests. Reaching exit(7) would mean that the dialog returned, and 7 cannot be mistaken
    // for the expected 1.
    EXPECT_EXIT(
        {
            cpuidSource = [](u32, u32 out[4]) {
                // With all registers zero no feature bit is set, MMX included.
                out[0] = out[1] = out[2] = out[3] = 0;
                return 0;
            };
            config.Cpu = 1;
            eeCpu = &eeCpuInterpreter;
            GuiForm dialog{};
            guiCpuBuild(&dialog);
            guiFormControl(&dialog, 1015)->checked = 0;
            guiCpuDlgProc(&dialog, 1);
            exit(7);
        },
        ::testing::ExitedWithCode(1), "");
}

// Unchecking "Enable Interpreter Cpu" starts the recompilers of both
// processors in place of the interpreters, and checking it again goes back.
TEST_F(SmallDialogs, TheCpuBoxSwitchesBetweenTheBackEnds)
{
    config.Cpu = 1;
    eeCpu = &eeCpuInterpreter;
    iopCpu = &iopCpuInterpreter;
    // The order matters: 0 switches from the interpreters set above to the recompilers, and 1
    // switches back, so the CPU pointers end as they began.
    for (int interpreter : {0, 1}) {
        GuiForm dialog{};
        guiCpuBuild(&dialog);
        guiFormControl(&dialog, 1015)->checked = interpreter;
        guiCpuDlgProc(&dialog, 1);
        EXPECT_EQ(config.Cpu, interpreter);
        EXPECT_EQ(eeCpu, interpreter ? &eeCpuInterpreter : &eeCpuRecompiler);
        EXPECT_EQ(iopCpu, interpreter ? &iopCpuInterpreter : &iopCpuRecompiler);
    }
}

TEST_F(SmallDialogs, LoggingBoxesAreTheBitsOfVarLog)
{
    // A box's id is 1500 plus its bit. Set here are bits 0 and 2 (boxes 1500 and 1502), 24 to 27
    // (1524 to 1527), 31 (1531) and 17, whose id 1517 has no control.
    varLog = 0x80000000u | 0x0F000000u | (1u << 17) | 0x5u;
    GuiForm dialog{};
    guiLoggingBuild(&dialog);
    EXPECT_EQ(guiFormControl(&dialog, 1500)->text, "Cpu log");
    EXPECT_EQ(guiFormControl(&dialog, 1511)->text, "Stratch pad log");
    EXPECT_EQ(guiFormControl(&dialog, 1527)->text, "CDR log");
    EXPECT_EQ(guiFormControl(&dialog, 1531)->text, "Log to STDOUT");
    EXPECT_EQ(guiFormControl(&dialog, 1517), nullptr);
    EXPECT_EQ(guiFormControl(&dialog, 1500)->checked, 1);
    EXPECT_EQ(guiFormControl(&dialog, 1501)->checked, 0);
    EXPECT_EQ(guiFormControl(&dialog, 1502)->checked, 1);
    EXPECT_EQ(guiFormControl(&dialog, 1524)->checked, 1);
    EXPECT_EQ(guiFormControl(&dialog, 1531)->checked, 1);

    // Clearing bit 0 turns the low 0x5 into 0x4, and box 1516 adds 1 << 16.
    guiFormControl(&dialog, 1500)->checked = 0;
    guiFormControl(&dialog, 1516)->checked = 1;
    guiLoggingDlgProc(&dialog, 1);
    // Bit 17 has no box and is dropped.
    EXPECT_EQ(varLog, 0x80000000u | 0x0F000000u | (1u << 16) | 0x4u);
    // Zeroed, so that the same value after cfgLoad proves it was saved.
    varLog = 0;
    ASSERT_EQ(cfgLoad(), 0);
    EXPECT_EQ(varLog, 0x80000000u | 0x0F000000u | (1u << 16) | 0x4u);
}

TEST_F(SmallDialogs, OpenElfAcceptsOnlyAnExistingFile)
{
    std::string elf = guestProgram("ee", "gui_hello");
    const struct {
        std::string answer;
        int result;
    } cases[] = {
        {"", 0},                              // cancelled
        {elf + ".missing", 0},                // does not exist
        {"/" + std::string(300, 'x'), 0},     // would not fit
        {elf, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        chooserAnswer = c.answer;
        // The marker text shows that a refused answer leaves the caller's buffer untouched. The
        // 301-character answer is longer than these 256 bytes.
        char path[256] = "before";
        EXPECT_EQ(guiOpenElfDialog(path), c.result);
        EXPECT_EQ(std::string(path), c.result ? elf : "before");
    }
}

TEST_F(SmallDialogs, AboutShowsTheProgramName)
{
    GuiForm dialog{};
    guiAboutBuild(&dialog);
    EXPECT_EQ(dialog.title, "About");
    // Ids belong to their dialog: 1014 is a text here and the console output box in the CPU
    // dialog.
    EXPECT_EQ(guiFormControl(&dialog, 1014)->text, "VORNA EMU\n");
    EXPECT_NE(guiFormControl(&dialog, 1163), nullptr);
    EXPECT_NE(guiFormControl(&dialog, 1164), nullptr);
    guiAboutDlgProc(&dialog, 1);
    EXPECT_TRUE(dialog.ended);
}

} // namespace
