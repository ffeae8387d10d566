// Where the recompiler differs from the interpreter by design, each shown
// on a fixture: what each back end does, side by side. Only timing differs
// (when Count moves and when a pending interrupt is taken) and how wide an
// access a hardware page sees; every result must agree (ee_differential,
// ee_programs, ee_coprocessor_differences).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/hw.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "support/ee_guest.h"

namespace {

const u32 BASE = 0x00100000;

// What the page 0x1234 handlers were asked to do.
std::string accesses;
u32 onRead32(u32) { return 0; }
u64 onRead64(u32 a)
{
    accesses += "r64:" + std::to_string(a & 0xFFFF) + " ";
    return 0;
}
void onRead128(u32 a, u64 *out)
{
    accesses += "r128:" + std::to_string(a & 0xFFFF) + " ";
    out[0] = out[1] = 0;
}
void onWrite64(u32 a, u64)
{
    accesses += "w64:" + std::to_string(a & 0xFFFF) + " ";
}
void onWrite128(u32 a, const u64 *)
{
    accesses += "w128:" + std::to_string(a & 0xFFFF) + " ";
}

// One executeBlock: the interpreter's runs to its next taken branch, the
// recompiler's to its next branch of any kind.
struct Outcome {
    u32 v0;
    u32 pc;
    std::string accesses;
    u32 count;
};

Outcome runUnder(int cpu, const std::vector<u32> &code, const std::function<void()> &setup)
{
    Outcome o{};
    if (!eeGuestUseCpu(cpu) || !eeGuestReset()) return o;
    eeMemCopyTo(BASE, code.data(), (u32)code.size() * 4);
    eeRegs.pc = BASE;
    setup();
    EeMemReadFn r32 = eeMemRead32Handlers->page[0x1234];
    EeMemRead64Fn r64 = eeMemRead64Handlers->page[0x1234];
    EeMemRead128Fn r128 = eeMemRead128Handlers->page[0x1234];
    EeMemWrite64Fn w64 = eeMemWrite64Handlers->page[0x1234];
    EeMemWrite128Fn w128 = eeMemWrite128Handlers->page[0x1234];
    eeMemRead32Handlers->page[0x1234] = onRead32;
    eeMemRead64Handlers->page[0x1234] = onRead64;
    eeMemRead128Handlers->page[0x1234] = onRead128;
    eeMemWrite64Handlers->page[0x1234] = onWrite64;
    eeMemWrite128Handlers->page[0x1234] = onWrite128;
    accesses.clear();
    eeCpu->executeBlock();
    eeMemRead32Handlers->page[0x1234] = r32;
    eeMemRead64Handlers->page[0x1234] = r64;
    eeMemRead128Handlers->page[0x1234] = r128;
    eeMemWrite64Handlers->page[0x1234] = w64;
    eeMemWrite128Handlers->page[0x1234] = w128;
    o.v0 = eeRegs.gpr[2].UL[0];
    o.pc = eeRegs.pc;
    o.accesses = accesses;
    o.count = eeRegs.cp0[EE_CP0_COUNT];
    return o;
}

const u32 NOP = 0;
const u32 ADDIU_V0 = 0x24420001;   // addiu v0, v0, 1
const u32 MFC0_COUNT = 0x40024800; // mfc0 v0, Count
const u32 MTC0_COUNT = 0x40824800; // mtc0 v0, Count
const u32 BNE_NEVER = 0x14000004;  // bne zero, zero, +4: never taken
const u32 J_BASE = 0x08040000;     // j BASE
const u32 SQ_T0 = 0x7D080000;      // sq t0, 0(t0)
const u32 LQ_ZERO = 0x79000000;    // lq zero, 0(t0)

TEST(EeExpectedDifferences, TheTable)
{
    struct Case {
        const char *what;
        std::vector<u32> code;
        std::function<void()> setup;
        Outcome interp, rec;
    } const cases[] = {
        {"a block adds its cycles at its end: Count read inside it has not moved yet",
         {ADDIU_V0, ADDIU_V0, MFC0_COUNT, J_BASE, NOP},
         [] { eeRegs.cp0[EE_CP0_COUNT] = 100; },
         {106, BASE, "", 110},
         {100, BASE + 12, "", 106}},
        {"a block adds its cycles at its end: a Count written inside it moves on by the whole block",
         {MTC0_COUNT, J_BASE, NOP},
         [] { eeRegs.gpr[2].UD[0] = 500; },
         {500, BASE, "", 504},
         {500, BASE + 4, "", 502}},
        {"the branch test follows every translated branch, taken or not: a pending interrupt is taken at "
         "an untaken one",
         {BNE_NEVER, NOP, ADDIU_V0, J_BASE, NOP},
         [] {
             eeRegs.cp0[EE_CP0_STATUS] = 0x10010401; // EIE, IE, INT0 (INTC)
             eeHwReg32(EE_HW_INTC_MASK) = 1;
             eeHwReg32(EE_HW_INTC_STAT) = 1;
         },
         {1, 0x80000200, "", 10},
         {0, 0x80000200, "", 4}},
        {"SQ is one quadword write, not two doubleword writes",
         {SQ_T0, J_BASE, NOP},
         [] { eeRegs.gpr[8].UD[0] = 0x12340010; },
         {0, BASE, "w64:16 w64:24 ", 6},
         {0, BASE, "w128:16 ", 6}},
        {"LQ into r0 is one quadword read, not two doubleword reads",
         {LQ_ZERO, J_BASE, NOP},
         [] { eeRegs.gpr[8].UD[0] = 0x12340020; },
         {0, BASE, "r64:32 r64:40 ", 6},
         {0, BASE, "r128:32 ", 6}},
    };
    for (const Case &c : cases) {
        for (int cpu : {1, 0}) {
            Outcome got = runUnder(cpu, c.code, c.setup);
            const Outcome &want = cpu ? c.interp : c.rec;
            const char *who = cpu ? "interpreter: " : "recompiler: ";
            EXPECT_EQ(want.v0, got.v0) << who << c.what;
            EXPECT_EQ(want.pc, got.pc) << who << c.what;
            EXPECT_EQ(want.accesses, got.accesses) << who << c.what;
            EXPECT_EQ(want.count, got.count) << who << c.what;
        }
    }
    eeGuestUseCpu(1);
    config.Cpu = 1;
    eeCpu = &eeCpuInterpreter;
}

} // namespace
