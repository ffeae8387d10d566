// The debugger, its dialogs, the memory viewer and the register sheet,
// driven through their controls without a display.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/debugger.h"
#include "debug/disasm/disasm.h"
#include "support/ee_guest.h"
#include "support/paths.h"
#include "vu/vu.h"

namespace {

// Calls the debugger's dialog functions with control ids, as clicks and typing would, and reads
// the results back from control texts, eeRegs and globals such as dbgListTop and dbgBreakpoints.
// The Debugger fixture loads a small guest program, points the pc at it, then builds and
// initialises the main dialog; the order matters because the first listing is taken from the pc.
// MemoryViewer does the same for the memory window, over bytes it places in guest RAM. CPU state,
// breakpoints, the CPU pointer and the read handler table are global, so tests that swap one of
// the last two put it back.
class Debugger : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eeGuestRunProgram("debugger_loop", &program));
        eeRegs.pc = sym("steps");
        // GPR 8 and 9 are the registers the guest program counts in. They start from zero so that
        // the tests can expect exact totals.
        eeRegs.gpr[8] = eeRegs.gpr[9] = u128{};
        dbgDebuggerBuild(&dialog);
        dbgDebuggerInit(&dialog, nullptr);
    }
    void TearDown() override { dbgDebuggerCommand(&dialog, 1029); }

    u32 sym(const char *name) { return eeGuestSymbol(program, name); }
    const std::vector<GuiComboItem> &lines() { return guiFormControl(&dialog, 1010)->items; }
    std::string marker(int id) { return guiFormControl(&dialog, id)->text; }
    // The line that shows address a, or -1.
    int lineOf(u32 a)
    {
        char prefix[16];
        snprintf(prefix, sizeof prefix, "%08X:", a);
        // rfind with position 0 can match only at the start of the text, so an address that
        // appears as an operand further along the line does not count.
        for (size_t i = 0; i < lines().size(); i++)
            if (lines()[i].text.rfind(prefix, 0) == 0)
                return (int)i;
        return -1;
    }
    void press(int id) { dbgDebuggerCommand(&dialog, id); }

    EeGuestProgram program;
    GuiForm dialog{};
};

TEST_F(Debugger, TheListingFollowsThePcWithItsMarkers)
{
    ASSERT_EQ(lines().size(), 29u);
    // The first check compares with whatever the guest memory holds, the second with the known
    // first instruction word, so a program that failed to load cannot pass by agreeing with
    // itself.
    EXPECT_EQ(lines()[0].text, disEeInstruction(eeGuestRead32(sym("steps")), sym("steps")));
    EXPECT_EQ(lines()[0].text, std::string(disEeInstruction(0x24080001, sym("steps"))));
    EXPECT_EQ(guiFormControl(&dialog, 1010)->selected, 0);
    EXPECT_EQ(marker(1039), ">");
    EXPECT_EQ(marker(1068), "<");
    EXPECT_EQ(marker(1040), "");

    u32 cycle = eeRegs.cycle;
    press(1031); // Skip: the pc moves on, nothing runs
    EXPECT_EQ(eeRegs.pc, sym("steps") + 4);
    EXPECT_EQ(eeRegs.cycle, cycle);
    EXPECT_EQ(eeRegs.gpr[8].UL[0], 0u);
    EXPECT_EQ(lineOf(sym("steps") + 4), 0);

    press(1030); // Step
    EXPECT_EQ(eeRegs.cycle, cycle + 1);
    EXPECT_EQ(eeRegs.gpr[8].UL[0], 1u);
    EXPECT_EQ(lineOf(sym("steps") + 8), 0);
    EXPECT_EQ(marker(1039), ">");
}

TEST_F(Debugger, ScrollingJumpingAndTheEndsOfTheAddressSpace)
{
    u32 top = sym("steps");
    // Each row starts where the one before it ended. A page is the 29 lines of 4 bytes, 116 in
    // all: one line down gives top + 4, a page down top + 120, a page up top + 4 again, a line up
    // top, and GuiScrollOther moves nothing.
    const struct {
        int code;
        u32 top;
    } scrolls[] = {{GuiScrollLineDown, top + 4}, {GuiScrollPageDown, top + 4 + 116}, {GuiScrollPageUp, top + 4},
                   {GuiScrollLineUp, top}, {GuiScrollOther, top}};
    for (const auto &s : scrolls) {
        dbgDebuggerScroll(&dialog, 1034, s.code);
        EXPECT_EQ(dbgListTop, s.top);
        EXPECT_EQ(lineOf(s.top), 0);
    }
    EXPECT_EQ(dbgMarkedLine, 0);
    dbgDebuggerScroll(&dialog, 1034, GuiScrollLineDown);
    EXPECT_EQ(dbgMarkedLine, -1); // the pc is off the listing
    EXPECT_EQ(marker(1039), "");

    GuiForm jump{};
    const struct {
        const char *typed;
        u32 top;
        size_t lines;
    } jumps[] = {
        {"00100000", 0x00100000 - 56, 29},
        {"38", sym("steps"), 29}, // top 0: the listing follows the pc again
        {"10", 0xFFFFFFD8, 0},    // would wrap past the top: nothing listed
        {"zz", 0, 29},            // no number: the pc it showed
    };
    for (const auto &j : jumps) {
        jump = GuiForm();
        dbgJumpBuild(&jump);
        guiFormControl(&jump, 1097)->text = j.typed;
        dbgJumpDlgProc(&jump, 1);
        dbgListingRefresh();
        // A zero in the table means the top is not compared for that row, only the number of
        // lines.
        if (j.top) {
            EXPECT_EQ(dbgListTop, j.top) << j.typed;
        }
        EXPECT_EQ(lines().size(), j.lines) << j.typed;
    }
    jump = GuiForm();
    dbgJumpBuild(&jump);
    guiFormControl(&jump, 1097)->text = "00100000";
    dbgJumpDlgProc(&jump, 1);
    dbgListingRefresh();
    EXPECT_EQ(lineOf(0x00100000), 14);

    dbgListTop = 0x40000000; // no memory there
    dbgListingRefresh();
    EXPECT_EQ(lines()[0].text, "40000000 00000000: NULL MEMORY");
    dbgListTop = 0x70003FF8; // the scratchpad's last words, then past its 16 KiB
    dbgListingRefresh();
    EXPECT_EQ(lines()[1].text.rfind("70003FFC:", 0), 0u);
    EXPECT_EQ(lines()[2].text, "70004000 00000000: NULL MEMORY");
}

TEST_F(Debugger, BreakpointsMatchTheirAddressOrCycle)
{
    // Slot 3 is used rather than the first, so the test also shows that the lookup goes past empty
    // slots.
    dbgBreakpoints[3] = {DbgBpExec, 0x1234};
    EXPECT_EQ(dbgBreakpointHit(0x1234), 1);
    EXPECT_EQ(dbgBreakpointHit(0x1238), 0);
    dbgBreakpoints[3] = {DbgBpCycle, 1000};
    // A cycle breakpoint matches within 10 cycles on either side, both ends included: for 1000
    // that is 990 to 1010. The address passed in plays no part.
    const struct {
        u32 cycle;
        int hit;
    } cycles[] = {{989, 0}, {990, 1}, {1000, 1}, {1010, 1}, {1011, 0}};
    for (const auto &c : cycles) {
        eeRegs.cycle = c.cycle;
        EXPECT_EQ(dbgBreakpointHit(0), c.hit) << c.cycle;
    }
    // 3 - 10 in unsigned arithmetic is 0xFFFFFFF9, and cycle 5 lies below that, so the window is
    // empty for targets under 10.
    dbgBreakpoints[3] = {DbgBpCycle, 3};
    eeRegs.cycle = 5; // the lower bound wraps: no match
    EXPECT_EQ(dbgBreakpointHit(0), 0);
    // The address asked for equals the slot's value here, so the kind alone keeps an unused slot
    // from matching.
    dbgBreakpoints[3] = {DbgBpNone, 0};
    EXPECT_EQ(dbgBreakpointHit(0), 0);
    press(1099);
    for (const DbgBreakpoint &b : dbgBreakpoints)
        EXPECT_EQ(b.kind, 0u);
}

TEST_F(Debugger, GoRunsToTheBreakpointAndOneStepPast)
{
    eeRegs.gpr[10].UL[0] = 300; // the spin loop's count
    GuiForm bp{};
    dbgBpExecBuild(&bp);
    char typed[16];
    snprintf(typed, sizeof typed, "%x", sym("after"));
    guiFormControl(&bp, 1001)->text = typed;
    dbgBpExecDlgProc(&bp, 1);
    ASSERT_EQ(dbgBreakpoints[0].kind, DbgBpExec);
    // Go looks for a hit before it runs an instruction and takes one more step once it finds one.
    // That is why the pc ends at after + 4, and why pressing Go again on a breakpoint still makes
    // progress.
    press(1032);
    EXPECT_EQ(eeRegs.pc, sym("after") + 4);
    EXPECT_EQ(eeRegs.gpr[9].UL[0], 300u);
    EXPECT_EQ(eeRegs.gpr[8].UL[0], 8u);
    EXPECT_EQ(lineOf(sym("after") + 4), 0);

    // On the breakpoint already: exactly one step.
    eeRegs.pc = sym("after");
    u32 cycle = eeRegs.cycle;
    press(1032);
    EXPECT_EQ(eeRegs.cycle, cycle + 1);
    // A cycle breakpoint at the current cycle: one step too.
    dbgBreakpoints[0] = {};
    // The typed value is the current cycle, which is inside the match window at once, so Go does
    // no more than its final step. Slot 0 was emptied first so that the address breakpoint cannot
    // be the cause.
    GuiForm count{};
    dbgBpCountBuild(&count);
    snprintf(typed, sizeof typed, "%X", eeRegs.cycle);
    guiFormControl(&count, 1002)->text = typed;
    dbgBpCountDlgProc(&count, 1);
    cycle = eeRegs.cycle;
    press(1032);
    EXPECT_EQ(eeRegs.cycle, cycle + 1);
}

// The recompiler's step does nothing, so Step and Go are off there and
// pressing them changes nothing (Go would otherwise step for ever).
TEST_F(Debugger, StepAndGoAreOffUnderTheRecompiler)
{
    // eeCpu is shared with the other tests. The checks up to the restore are EXPECTs, which carry
    // on after a failure, so the saved pointer is always put back.
    CpuInterface *saved = eeCpu;
    eeCpu = &eeCpuRecompiler;
    GuiForm other{};
    dbgDebuggerBuild(&other);
    EXPECT_EQ(guiFormControl(&other, 1030)->enabled, 0);
    EXPECT_EQ(guiFormControl(&other, 1032)->enabled, 0);
    u32 pc = eeRegs.pc, cycle = eeRegs.cycle;
    // press acts on `dialog`, built before the switch with its buttons still enabled, so the
    // command itself has to check the CPU; greying the buttons is not enough.
    press(1030);
    press(1032);
    EXPECT_EQ(eeRegs.pc, pc);
    EXPECT_EQ(eeRegs.cycle, cycle);
    press(1031); // Skip needs no CPU
    EXPECT_EQ(eeRegs.pc, pc + 4);
    eeCpu = saved;
    EXPECT_EQ(guiFormControl(&dialog, 1030)->enabled, 1);
}

TEST_F(Debugger, BreakpointDialogsReadHexadecimal)
{
    // The order of the rows matters: "not hex" leaves the 16 that the row before it stored. Input
    // longer than eight digits keeps the first eight, so 123456789 becomes 0x12345678.
    const struct {
        bool exec;
        const char *typed;
        u32 value;
    } cases[] = {
        {true, "00100abc", 0x00100ABC}, {true, "00100ABC", 0x00100ABC}, {true, "123456789", 0x12345678},
        {false, "10", 16}, {false, "not hex", 16},
    };
    for (const auto &c : cases) {
        GuiForm form{};
        (c.exec ? dbgBpExecBuild : dbgBpCountBuild)(&form);
        guiFormControl(&form, c.exec ? 1001 : 1002)->text = c.typed;
        (c.exec ? dbgBpExecDlgProc : dbgBpCountDlgProc)(&form, 1);
        // The execution dialog stores into slot 0 and the cycle dialog into slot 1, so the two can
        // be set side by side.
        EXPECT_EQ(dbgBreakpoints[c.exec ? 0 : 1].value, c.value) << c.typed;
        EXPECT_EQ(dbgBreakpoints[c.exec ? 0 : 1].kind, c.exec ? DbgBpExec : DbgBpCycle);
    }
    GuiForm shown{};
    // The build fills the edit with the stored value as eight hexadecimal digits, 16 as 00000010.
    // Cancel must then drop the typed 99.
    dbgBpCountBuild(&shown);
    EXPECT_EQ(guiFormControl(&shown, 1002)->text, "00000010");
    guiFormControl(&shown, 1002)->text = "99";
    dbgBpCountDlgProc(&shown, 2); // Cancel
    EXPECT_EQ(dbgBreakpoints[1].value, 16u);
}

// A file that cannot be opened gives an empty vector, which the callers notice because even an
// empty dump has three header lines.
std::vector<std::string> fileLines(const std::string &path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST_F(Debugger, TheCodeDumpWritesItsRange)
{
    std::string dir = makeTempDir("dump");
    u32 base = sym("steps");
    dbgBreakpoints[0] = {DbgBpExec, base + 8};
    // The dump must leave eeRegs.code as it found it, so a recognisable value is planted here and
    // compared after the dump.
    u32 code = eeRegs.code = 0xDEADBEEF;
    GuiForm form{};
    dbgDumpCodeBuild(&form);
    EXPECT_EQ(guiFormControl(&form, 1099)->text, "disasm.txt");
    char start[16], end[16];
    snprintf(start, sizeof start, "%x", base + 1); // the low bits go
    snprintf(end, sizeof end, "%X", base + 12);
    guiFormControl(&form, 1172)->text = start;
    guiFormControl(&form, 1098)->text = end;
    guiFormControl(&form, 1099)->text = dir + "/code.txt";
    dbgDumpCodeDlgProc(&form, 1);
    std::vector<std::string> lines = fileLines(dir + "/code.txt");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "----------------------------------");
    EXPECT_EQ(lines[1], "DISASM TEXT DOCUMENT BY VORNA     ");
    char expected[64];
    snprintf(expected, sizeof expected, "%08X 24080001: addiu\tt0, zero, 0x0001", base);
    EXPECT_EQ(lines[3], expected);
    snprintf(expected, sizeof expected, "*%08X 25080001: addiu\tt0, t0, 0x0001", base + 8);
    EXPECT_EQ(lines[5], expected);
    EXPECT_EQ(eeRegs.code, code);

    // An end below the start writes the header alone. The range at the top of the address space
    // must stop after two instructions, although the next address would wrap to 0.
    EXPECT_TRUE(dbgDumpCode(base + 4, base, (dir + "/none.txt").c_str()));
    EXPECT_EQ(fileLines(dir + "/none.txt").size(), 3u);
    EXPECT_TRUE(dbgDumpCode(0xFFFFFFF8, 0xFFFFFFFC, (dir + "/top.txt").c_str()));
    EXPECT_EQ(fileLines(dir + "/top.txt").size(), 5u);
    EXPECT_FALSE(dbgDumpCode(base, base, "/nonexistent-dir/x.txt"));
}

TEST_F(Debugger, TheRegisterSheetWritesShownPagesOnly)
{
    GuiForm *sheet = dbgRegisterSheet();
    sheet->pageShown.assign(7, 0);
    sheet->pageShown[0] = sheet->pageShown[3] = 1; // R5900 and COP2F
    eeRegs.gpr[1] = u128{};
    eeRegs.gpr[1].UL[0] = 1;
    eeRegs.pc = 0x00100ABC;
    const float v[4] = {1, 2, 3, 4};
    memcpy(vu0State.regs.vf[5], v, sizeof v);
    vu1State.regs.vi[3] = 0xABC;
    // All texts are emptied first, so a page that the refresh skips can be told from one it
    // filled.
    for (GuiControl &c : sheet->controls)
        c.text = "";
    dbgRegistersRefresh();
    auto text = [&](int page, int id) {
        for (GuiControl &c : sheet->controls)
            if (c.page == page && c.id == id && c.kind == GuiEdit)
                return c.text;
        return std::string("<none>");
    };
    // Registers are shown with the highest part first: the 1 in the lowest word comes last, and
    // the vector 1, 2, 3, 4 reads 4, 3, 2, 1.
    EXPECT_EQ(text(0, 1048), "0x00000000_00000000_00000000_00000001");
    EXPECT_EQ(text(0, 1089), "100abc");
    EXPECT_EQ(text(3, 1010), "4.000000_3.000000_2.000000_1.000000");
    EXPECT_EQ(text(6, 1106), ""); // VU1C never shown
    sheet->pageShown[6] = 1;
    dbgRegistersRefresh();
    EXPECT_EQ(text(6, 1106), "abc");
    EXPECT_EQ(text(1, 1094), ""); // COP0 still not shown
}

class MemoryViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eeGuestReset());
        static const char text[] = "Hello, viewer!\x01\x7F\x80";
        // The fourteen characters plus 0x01 and 0x7F fill the first line of sixteen, and 0x80
        // opens the second. None of these three bytes is printable ASCII, so they appear as dots
        // in the text column.
        memcpy(eeMemRam + 0x00100000, text, sizeof text);
        eeRegs.pc = 0x00100000;
        dbgMemoryBuild(&dialog);
        dbgMemoryInit(&dialog);
    }
    void TearDown() override { dbgMemoryCommand(&dialog, 1036); }
    const std::vector<GuiComboItem> &lines() { return guiFormControl(&dialog, 1038)->items; }
    GuiForm dialog{};
};

TEST_F(MemoryViewer, LinesOfSixteenBytes)
{
    ASSERT_EQ(lines().size(), 21u);
    EXPECT_EQ(guiFormControl(&dialog, 1037)->text, "00100000");
    EXPECT_EQ(lines()[0].text, "00100000:  48 65 6C 6C 6F 2C 20 76  69 65 77 65 72 21 01 7F  Hello, viewer!..");
    EXPECT_EQ(lines()[1].text.substr(0, 14), "00100010:  80 ");
    EXPECT_EQ(lines()[1].text.substr(lines()[1].text.size() - 16), "................");
    EXPECT_EQ(lines()[20].text.substr(0, 9), "00100140:");

    guiFormControl(&dialog, 1037)->text = "100010"; // typed: the edit keeps what was typed
    dbgMemoryEdited(&dialog, 1037);
    EXPECT_EQ(dbgMemoryAddress, 0x00100010u);
    EXPECT_EQ(guiFormControl(&dialog, 1037)->text, "100010");
    EXPECT_EQ(lines()[0].text.substr(0, 14), "00100010:  80 ");
    // A page is 21 lines of 16 bytes, 0x150, so 0x00100010 moves to 0x00100160. Scrolling rewrites
    // the address edit with eight digits, whereas typing leaves it alone.
    dbgMemoryScroll(&dialog, 1001, GuiScrollPageDown);
    EXPECT_EQ(dbgMemoryAddress, 0x00100160u);
    EXPECT_EQ(guiFormControl(&dialog, 1037)->text, "00100160");
    dbgMemoryScroll(&dialog, 1001, GuiScrollLineUp);
    EXPECT_EQ(dbgMemoryAddress, 0x00100150u);

    // Here the addresses wrap to 0 after the top, unlike the code listing, which shows nothing
    // when it would wrap.
    guiFormControl(&dialog, 1037)->text = "FFFFFFF0";
    dbgMemoryEdited(&dialog, 1037);
    EXPECT_EQ(lines()[0].text.substr(0, 9), "FFFFFFF0:");
    EXPECT_EQ(lines()[1].text.substr(0, 9), "00000000:");
}

// A read that faults shows as 0 and the viewer goes on: this handler reads
// a page that may not be touched.
volatile u8 *forbidden;
// Stands in for a page's read handler and ignores the address. The pointer is to volatile, so the
// compiler has to make the load even though its value is of no interest.
u32 faultingRead(u32)
{
    return *forbidden;
}

TEST_F(MemoryViewer, AFaultingReadShowsZero)
{
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    forbidden = static_cast<volatile u8 *>(page);
    // The handler table is indexed by the upper 16 bits of the address, so entry 0x1234 serves
    // 0x12340000 to 0x1234FFFF. The 21 lines shown lie inside that range, and each of their bytes
    // faults.
    EeMemReadFn saved = eeMemRead8Handlers->page[0x1234];
    eeMemRead8Handlers->page[0x1234] = faultingRead;
    EXPECT_EQ(dbgSafeRead8(0x12340000), 0);
    guiFormControl(&dialog, 1037)->text = "12340000";
    dbgMemoryEdited(&dialog, 1037);
    // The handler goes back before the page is unmapped, so no later read can reach it through the
    // table. The read of 'H' below shows that ordinary reads still work after the faults.
    eeMemRead8Handlers->page[0x1234] = saved;
    EXPECT_EQ(lines()[0].text, "12340000:  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ................");
    EXPECT_EQ(dbgSafeRead8(0x00100000), 'H');
    munmap(page, 4096);
}

} // namespace
