// The built-in kernel on a booted machine: boot state, guest calls, handler
// lists and chains, the INTC entry, syscalls of threads and semaphores, and
// SetGsCrt. Guest routines come from tests/guest/ee/hle_routines.S.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ee_machine.h"
#include "core/elf.h"
#include "core/hle/hle.h"
#include "core/hw.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tlb.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "platform/output.h"
#include "support/paths.h"

namespace {

std::string console;
std::vector<std::pair<u32, u64>> gsWrites;

void captureConsole(const char *text, size_t len, void *) { console.append(text, len); }
void recordGsWrite64(u32 address, u64 value) { gsWrites.emplace_back(address, value); }
void ignoreGsWrite32(u32, u32) {}
u64 readGs64(u32) { return 0; }
u32 readGs32(u32) { return 0; }

// Every named symbol of an ELF file (the loader keeps only functions).
std::map<std::string, u32> readSymbols(const std::string &path)
{
    std::map<std::string, u32> out;
    std::vector<u8> f;
    if (FILE *in = fopen(path.c_str(), "rb")) {
        u8 buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0)
            f.insert(f.end(), buf, buf + n);
        fclose(in);
    }
    if (f.size() < sizeof(ElfHeader))
        return out;
    ElfHeader h;
    memcpy(&h, f.data(), sizeof h);
    auto section = [&](u32 i) {
        ElfSectionHeader s;
        memcpy(&s, f.data() + h.e_shoff + 40 * i, sizeof s);
        return s;
    };
    for (u32 i = 0; i < h.e_shnum; i++) {
        ElfSectionHeader sym = section(i);
        if (sym.sh_type != 2)
            continue;
        ElfSectionHeader str = section(sym.sh_link);
        for (u32 k = 1; k < sym.sh_size / 16; k++) {
            ElfSymbol e;
            memcpy(&e, f.data() + sym.sh_offset + 16 * k, sizeof e);
            out[(const char *)f.data() + str.sh_offset + e.st_name] = e.st_value;
        }
    }
    return out;
}

enum { V0 = 2, A0 = 4, A1 = 5, A2 = 6, A3 = 7, T0 = 8, RA = 31 };

class HleKernel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        config.Cpu = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        ASSERT_EQ(0, eeMachineInit());
    }

    void SetUp() override
    {
        config.PsxOut = 1;
        console.clear();
        gsWrites.clear();
        gsPlugin.GSwrite64 = recordGsWrite64;
        gsPlugin.GSwrite32 = ignoreGsWrite32;
        gsPlugin.GSread64 = readGs64;
        gsPlugin.GSread32 = readGs32;
        platformSetConsoleHook(captureConsole, nullptr);
        memset(hleSemaphores, 0, sizeof hleSemaphores);
        symClear();
        eeMachineReset();
        ExecuteBios();
        ASSERT_EQ(0, elfLoad(guestProgram("ee", "hle_routines").c_str()));
        bootConsole = console;
        console.clear();
    }

    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        hleCallGuestBudget = 200000000;
        symClear();
    }

    static u32 symbol(const char *name)
    {
        static const std::map<std::string, u32> symbols = readSymbols(guestProgram("ee", "hle_routines"));
        auto it = symbols.find(name);
        if (it == symbols.end()) {
            ADD_FAILURE() << "no symbol " << name;
            return 0;
        }
        return it->second;
    }

    // Runs syscall n from guest code with up to four arguments.
    s32 sys(s32 n, u32 a = 0, u32 b = 0, u32 c = 0, u32 d = 0, u32 e = 0)
    {
        eeRegs.gpr[T0 + 1].UD[0] = e; // t1: moved into t0 by the gate
        eeRegs.gpr[A0].SD[0] = n;
        eeRegs.gpr[A1].UD[0] = a;
        eeRegs.gpr[A2].UD[0] = b;
        eeRegs.gpr[A3].UD[0] = c;
        eeRegs.gpr[T0].UD[0] = d;
        eeRegs.cp0[14] = 0; // the last syscall's EPC would end the call early
        EXPECT_EQ(0, hleCallGuest(symbol("do_syscall")));
        return eeRegs.gpr[V0].SL[0];
    }

    // The handlers' record of calls, then emptied.
    std::vector<u32> calls()
    {
        u32 n = hleWord(symbol("call_count"));
        std::vector<u32> v;
        for (u32 i = 0; i < n && i < 16; i++)
            v.push_back(hleWord(symbol("call_log") + 4 * i));
        hleWord(symbol("call_count")) = 0;
        return v;
    }

    // Guest scratch memory for blocks passed to syscalls.
    static u32 scratch(u32 offset = 0) { return 0x00300000 + offset; }
    static void putWords(u32 address, std::vector<u32> words)
    {
        memcpy(eeMemRam + address, words.data(), 4 * words.size());
    }

    std::string bootConsole;
};

TEST_F(HleKernel, BootLeavesTheKernelInPlace)
{
    EXPECT_EQ(0xEC000004u, eeMemRead32(0xBFC00000));
    EXPECT_NE(std::string::npos, bootConsole.find("hleBootstrap\nbiosReset\nbiosReset OK\n"));
    eeMachineReset();
    ExecuteBios();
    EXPECT_EQ(0x00200008u, eeRegs.pc);
    EXPECT_EQ(0x70030C01u, eeRegs.cp0[12]);
    EXPECT_EQ(0x73003u, eeRegs.cp0[16]);
    EXPECT_EQ(0x0007E000u, eeTlb[13].pageMask);
    EXPECT_EQ(0x00080000u, eeTlb[13].entryHi);
    EXPECT_EQ(0x0000201Eu, eeTlb[13].entryLo0); // stored without the global bit
    EXPECT_EQ(0x0000301Eu, eeTlb[13].entryLo1);
    EXPECT_EQ(1, eeTlb[13].global);
    EXPECT_EQ(0xE0002000u, eeTlb[47].entryHi); // past the lists
    // The kernel's TLB entry 1 maps its frame page at 0xFFFF8000 to RAM.
    EXPECT_EQ(0x80078000u, eeTlbTranslate(0xFFFF8000));
}

// With a real BIOS the install only names the BIOS's routines.
TEST_F(HleKernel, RealBiosInstallAddsOnlySymbols)
{
    symClear();
    config.HleBios = 0;
    u32 syscallTable = hleWord(HLE_SYSCALL_TABLE);
    hleWord(HLE_SYSCALL_TABLE) = 0;
    hleInstall();
    config.HleBios = 1;
    EXPECT_EQ(34, symCount);
    EXPECT_STREQ("sceSifCallRpc", symLookup(0x849D0));
    EXPECT_STREQ("sceSifSetDma", symLookup(0x800066F8));
    EXPECT_EQ(0u, hleWord(HLE_SYSCALL_TABLE));
    hleWord(HLE_SYSCALL_TABLE) = syscallTable;
}

TEST_F(HleKernel, SharedRoutinesTrapIntoTheHighestSyscall)
{
    const struct {
        u32 syscall;
        u32 slot;
    } cases[] = {{20, 16 + 26}, {26, 16 + 26}, {0, 16 + 124}, {63, 16 + 124}, {2, 16 + 2}, {127, 16 + 127}};
    for (auto c : cases)
        EXPECT_EQ(0xEC000000u + c.slot, hleWord(hleWord(HLE_SYSCALL_TABLE + 4 * c.syscall))) << c.syscall;
    EXPECT_EQ(0xEC000090u, hleWord(HLE_INTC_CHAIN));
    EXPECT_EQ(0x80000280u, hleWord(HLE_EXCEPTION_VECTORS + 4 * 8));
}

TEST_F(HleKernel, GuestCallResults)
{
    eeRegs.pc = 0x12345678;
    eeRegs.gpr[RA].UD[0] = 0x00100ABC;
    EXPECT_EQ(0, hleCallGuest(symbol("return_seven")));
    EXPECT_EQ(7, eeRegs.gpr[V0].SL[0]);
    EXPECT_EQ(0x12345678u, eeRegs.pc);
    EXPECT_EQ(0x00100ABCu, eeRegs.gpr[RA].UL[0]);

    // Leaving through ERET to the interrupted code: -1, pc there.
    eeRegs.cp0[14] = symbol("idle");
    EXPECT_EQ(-1, hleCallGuest(symbol("leave_by_eret")));
    EXPECT_EQ(symbol("idle"), eeRegs.pc);
    // A routine at the captured EPC counts as left at once.
    EXPECT_EQ(-1, hleCallGuest(symbol("idle")));
}

TEST_F(HleKernel, GuestCallsThatNeverReturnAreGivenUp)
{
    hleCallGuestBudget = 100000;
    eeRegs.pc = 0x00100000;
    EXPECT_EQ(0, hleCallGuest(symbol("never_returns")));
    EXPECT_EQ(0x00100000u, eeRegs.pc);
    EXPECT_NE(std::string::npos, console.find("did not return"));

    // The caller's frame is found again where it was.
    eeRegs.gpr[29].UD[0] = 0x01E00000;
    EXPECT_EQ(0, hleCallGuest(symbol("never_returns_with_frame")));
    EXPECT_EQ(0x01E00000u, eeRegs.gpr[29].UL[0]);
    EXPECT_EQ(0x00100000u, eeRegs.pc);

    // A syscall whose routine calls itself again: nesting stops at a depth.
    console.clear();
    hleWord(HLE_SYSCALL_TABLE + 4 * 5) = symbol("nest");
    EXPECT_EQ(0, hleCallGuest(symbol("nest")));
    EXPECT_EQ(0x00100000u, eeRegs.pc);
    EXPECT_NE(std::string::npos, console.find("nested too deep"));
}

TEST_F(HleKernel, HandlerOrderByPosition)
{
    const u32 a = symbol("handler_a"), b = symbol("handler_b");
    // Position 0 puts a handler first, -1 last, k right before node k.
    EXPECT_EQ(1, hleAddIntcHandlerNode(2, a, 0, 0, 2));
    EXPECT_EQ(2, hleAddIntcHandlerNode(2, b, 0, 0, 2));
    EXPECT_EQ(3, hleAddIntcHandlerNode(2, b, -1, 0, 2));
    EXPECT_EQ(4, hleAddIntcHandlerNode(2, symbol("handler_cause"), 1, 0, 0));
    eeRegs.gpr[A0].UD[0] = 2;
    EXPECT_EQ(0, hleCallGuest(HLE_INTC_CHAIN));
    EXPECT_EQ((std::vector<u32>{0xB, 2, 0xA, 0xB}), calls());
}

TEST_F(HleKernel, AModeTwoHandlerReturningANegativeValueEndsTheChain)
{
    hleAddDmacHandlerNode(5, symbol("handler_a"), -1, 0, 2);
    hleAddDmacHandlerNode(5, symbol("handler_zero"), -1, 0, 2);
    hleAddDmacHandlerNode(5, symbol("handler_stop"), -1, 0, 2);
    hleAddDmacHandlerNode(5, symbol("handler_b"), -1, 0, 2);
    eeRegs.gpr[A0].UD[0] = 5;
    EXPECT_EQ(0, hleCallGuest(HLE_DMAC_CHAIN));
    EXPECT_EQ((std::vector<u32>{0xA, 0xC, 0x5}), calls()) << "0 goes on, -1 ends";

    // An empty list says so.
    eeRegs.gpr[A0].UD[0] = 6;
    EXPECT_EQ(0, hleCallGuest(HLE_DMAC_CHAIN));
    EXPECT_NE(std::string::npos, console.find("# DMAC(6) Handler does not exist.\n"));
}

// Both chain entries name a cause or channel that is out of range or has no
// handler, and still return to the caller.
TEST_F(HleKernel, ChainEntriesNameAListWithNoHandler)
{
    const struct {
        u32 chain, index;
        const char *line;
    } cases[] = {
        {HLE_INTC_CHAIN, 3, "# INTC(3) Handler does not exist.\n"},
        {HLE_INTC_CHAIN, 15, "# INTC(15) Handler does not exist.\n"},
        {HLE_DMAC_CHAIN, 16, "# DMAC(16) Handler does not exist.\n"},
    };
    for (const auto &c : cases) {
        console.clear();
        eeRegs.gpr[A0].UD[0] = c.index;
        EXPECT_EQ(0, hleCallGuest(c.chain)) << c.line;
        EXPECT_EQ(c.line, console) << c.line;
        EXPECT_TRUE(calls().empty()) << c.line;
    }
}

TEST_F(HleKernel, HandlerListRefusals)
{
    const u32 a = symbol("handler_a");
    EXPECT_EQ(-1, hleAddIntcHandlerNode(15, a, 0, 0, 2));
    EXPECT_EQ(-1, hleAddIntcHandlerNode(-1, a, 0, 0, 2));
    EXPECT_EQ(-1, hleAddIntcHandlerNode(1, a, 0, 0, 2)); // SBUS takes mode 0 only
    EXPECT_EQ(1, hleAddIntcHandlerNode(1, a, 0, 0, 0));
    EXPECT_EQ(-1, hleAddDmacHandlerNode(16, a, 0, 0, 2));
    EXPECT_EQ(-1, hleAddIntcHandlerNode(2, a, 129, 0, 2));
    EXPECT_EQ(-1, hleAddIntcHandlerNode(2, a, 7, 0, 2)); // node 7 is free
    EXPECT_EQ(-1, hleAddIntcHandlerNode(2, a, -2, 0, 2));
    // Refused positions take no node: the next add still gets id 2.
    EXPECT_EQ(2, hleAddIntcHandlerNode(2, a, 0, 0, 2));
    for (int i = 3; i <= 128; i++)
        ASSERT_EQ(i, hleAddIntcHandlerNode(3, a, -1, 0, 2));
    EXPECT_EQ(-1, hleAddIntcHandlerNode(3, a, -1, 0, 2));

    // RemoveIntcHandler through the syscall: the new count, then -1.
    EXPECT_EQ(125, sys(17, 3, 128));
    EXPECT_EQ(-1, sys(17, 3, 128));
    EXPECT_EQ(-1, sys(17, 3, 0));
    EXPECT_EQ(-1, sys(17, 99, 5));
    // The freed node is the next one handed out.
    EXPECT_EQ(128, hleAddIntcHandlerNode(4, a, 0, 0, 2));
}

TEST_F(HleKernel, IntcInterruptTakesTheLowestPendingCause)
{
    hleAddIntcHandlerNode(2, symbol("handler_cause"), 0, 0, 0);
    hleAddIntcHandlerNode(3, symbol("handler_cause"), 0, 0, 0);
    eeHwReg32(EE_HW_INTC_STAT) = 0x0C;
    eeHwReg32(EE_HW_INTC_MASK) = 0x0C;
    eeRegs.cp0[14] = symbol("idle");
    eeRegs.pc = 0x80000380;
    for (int i = 0; i < 10 && eeRegs.pc != symbol("idle"); i++)
        eeCpu->executeBlock();
    EXPECT_EQ(symbol("idle"), eeRegs.pc);
    EXPECT_EQ((std::vector<u32>{2}), calls());
    EXPECT_EQ(0x08u, eeHwReg32(EE_HW_INTC_STAT));
}

TEST_F(HleKernel, SyscallsOfHandlersAndMasks)
{
    eeHwReg32(EE_HW_INTC_MASK) = 0;
    EXPECT_EQ(1, sys(20, 2)); // _EnableIntc: was off
    EXPECT_EQ(0, sys(20, 2)); // already on
    EXPECT_EQ(1, sys(21, 2)); // _DisableIntc
    EXPECT_EQ(0, sys(21, 2));
    EXPECT_EQ(1, sys(16, 2, symbol("handler_a"), 0, 0));
    EXPECT_NE(std::string::npos, console.find("AddIntcHandler: INTC_VBLANK_S, handler_a"));
    EXPECT_EQ(2, sys(18, 2, symbol("handler_a"), 0, 0)); // node ids are shared by both kinds
}

TEST_F(HleKernel, DummySyscallsNameThemselves)
{
    sys(0);
    sys(63);
    EXPECT_NE(std::string::npos, console.find("*** Bios dummy call: RFU000_FullReset (0) ***\n"));
    EXPECT_NE(std::string::npos, console.find("*** Bios dummy call: RFU063 (3f) ***\n"));
}

TEST_F(HleKernel, ThreadsAreCreatedAndStartedButNeverRun)
{
    const u32 block = scratch(), status = scratch(0x100);
    putWords(block, {0, symbol("return_seven"), 0x00380000, 0x1000, 0x00108000, 20});
    EXPECT_EQ(1, sys(32, block));
    EXPECT_EQ(16, sys(48, 1, status)); // dormant
    EXPECT_EQ(-1, sys(34, 0, 0));      // the current thread
    EXPECT_EQ(-1, sys(34, 256, 0));
    EXPECT_EQ(1, sys(34, 1, 0xABCD));
    EXPECT_EQ(2, sys(48, 1, status)); // ready, and the main thread runs on
    EXPECT_EQ(-1, sys(34, 1, 0));     // no longer dormant
    EXPECT_EQ(0, sys(47));
    const u32 *w = (const u32 *)(eeMemRam + status);
    EXPECT_EQ(symbol("return_seven"), w[1]);
    EXPECT_EQ(0x00380000u, w[2]);
    EXPECT_EQ(20u, w[6]);
    EXPECT_EQ(-1, sys(48, 300, status));
    // The started thread's frame holds its argument in a0.
    HleThread *t = hleThread(1);
    EXPECT_EQ(0xABCDu, hleWord(t->savedSp + 16 + 16 * 3));
    EXPECT_EQ(0x00380000u + 0x1000 - 672, t->savedSp);
}

TEST_F(HleKernel, MainThreadSetUpCopiesTheLoaderArguments)
{
    const u32 block = scratch();
    s32 frame = sys(60, 0x00108000, 0xFFFFFFFF, 0x10000, block, symbol("idle"));
    EXPECT_EQ(0x2000000 - 0x10000 - 4096 + 0x10000 - 672, frame);
    const u32 *w = (const u32 *)(eeMemRam + block);
    ASSERT_EQ(2u, w[0]);
    EXPECT_STREQ("hle_routines.elf", (const char *)eeMemRam + w[1]);
    EXPECT_STREQ("ez.ipu", (const char *)eeMemRam + w[2]);
    EXPECT_EQ(block + 68, w[1]);
    EXPECT_EQ(0x00200000, sys(61, 0x00100000, 0x00100000));
    EXPECT_EQ(0x00200000, sys(62));
}

TEST_F(HleKernel, SemaphoresCountWithoutBlocking)
{
    const u32 block = scratch();
    putWords(block, {0, 1, 0, 0, 0, 0});
    s32 id = sys(64, block);
    ASSERT_EQ(0, id);
    EXPECT_EQ(-1, sys(69, id));    // PollSema on zero
    EXPECT_EQ(id, sys(68, id));    // WaitSema on zero returns at once
    EXPECT_EQ(0, hleSemaphores[id].block[0]);
    EXPECT_EQ(id, sys(66, id));    // SignalSema
    EXPECT_EQ(id, sys(69, id));
    EXPECT_EQ(-1, sys(69, id));
    // A negative fourth word: signalling only logs.
    putWords(block, {0, 1, 0, 0xFFFFFFFF, 0, 0});
    s32 quiet = sys(64, block);
    EXPECT_EQ(quiet, sys(66, quiet));
    EXPECT_EQ(0, hleSemaphores[quiet].block[0]);
    EXPECT_NE(std::string::npos, console.find("signal from 1\n"));
    // Ids past the table are refused.
    for (s32 call : {65, 66, 67, 68, 69})
        EXPECT_EQ(-1, sys(call, 256)) << call;
    EXPECT_EQ(-1, sys(64, 0xDEAD0000)); // block not in memory
}

TEST_F(HleKernel, SemaphoreTableFillsAndReusesIds)
{
    const u32 block = scratch();
    putWords(block, {0, 1, 1, 0, 0, 0});
    for (s32 i = 0; i < 256; i++)
        ASSERT_EQ(i, sys(64, block));
    EXPECT_EQ(-1, sys(64, block));
    EXPECT_NE(std::string::npos, console.find("CreateSema FAILED!!! (sid=256)\n"));
    EXPECT_EQ(5, sys(65, 5));
    EXPECT_EQ(5, sys(64, block));
}

TEST_F(HleKernel, Deci2CallPrintsAndKeepsTheCallersRegisters)
{
    const u32 block = scratch(), text = scratch(0x40);
    putWords(block, {text});
    strcpy((char *)eeMemRam + text, "kputs line\n");
    eeRegs.gpr[16].UD[0] = 0x1122334455667788ull; // s0 survives the register frame
    eeRegs.gpr[27].UD[0] = 0xABCD;                 // and so does k1
    EXPECT_EQ(1, sys(124, 16, block));
    EXPECT_EQ(0x1122334455667788ull, eeRegs.gpr[16].UD[0]);
    EXPECT_EQ(0xABCDu, eeRegs.gpr[27].UL[0]);
    EXPECT_EQ(1, sys(124, (u32)-16, block)); // the interrupt-context form
    EXPECT_EQ(-1, sys(124, 17, block));
    EXPECT_EQ(0, sys(124, 7, block));
    EXPECT_EQ("kputs line\nkputs line\n", console);
}

TEST_F(HleKernel, SetGsCrtProgramsTheDisplay)
{
    sys(2, 1, 2, 1);
    ASSERT_EQ(7u, gsWrites.size());
    EXPECT_EQ(std::make_pair(0x12000020u, (u64)0x0000000200000001ull), gsWrites[4]);
    EXPECT_EQ(std::make_pair(0x12000060u, (u64)0x00C7800601A01801ull), gsWrites[3]);
    gsWrites.clear();
    sys(2, 0, 2, 0);
    ASSERT_EQ(7u, gsWrites.size());
    EXPECT_EQ(std::make_pair(0x12000060u, (u64)0x00C7800601A01802ull), gsWrites[3]);
    EXPECT_EQ(std::make_pair(0x12000020u, (u64)0), gsWrites[4]);
    EXPECT_EQ(std::make_pair(0x12000010u, (u64)0x0000000740814504ull), gsWrites[6]);
}

TEST_F(HleKernel, SmallSyscalls)
{
    EXPECT_EQ(0x2000000, sys(127));
    EXPECT_EQ(0, sys(126));
    sys(125);
    EXPECT_EQ(0x8000, sys(126));
    EXPECT_EQ((s32)0x70030C00, sys(99, 12)); // Status inside the syscall: IE, EXL, KSU clear
    EXPECT_EQ(-1, sys(99, 40));
    EXPECT_EQ(0x1234, sys(13, 2, 0x1234)); // SetVTLBRefillHandler
    EXPECT_EQ(0, sys(13, 4, 0x1234));
    EXPECT_EQ(0x1234u, hleWord(HLE_EXCEPTION_VECTORS + 8));
    // The interrupt-context form (negative numbers), with the caller's stack
    // in the scratchpad.
    eeRegs.gpr[29].UD[0] = 0x70003FF0;
    memset(eeMemRam + 0x3FE0, 0x77, 16);
    EXPECT_EQ(0x2000000, sys(-127));
    EXPECT_EQ(0x70003FF0u, eeRegs.gpr[29].UL[0]);
    EXPECT_EQ(0x77777777u, hleWord(0x80003FE0));
    EXPECT_EQ(-1, sys(-200));
    EXPECT_EQ(-1, sys(0x90)); // past the table
    sys(116, 200, 0x1234); // RFU116 out of range touches nothing
    sys(116, 5, symbol("return_seven"));
    EXPECT_EQ(7, sys(5));
}

} // namespace
