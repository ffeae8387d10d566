// Loads and stores of every width at addresses on both sides of the
// recompiler's short road to RAM: RAM through each mirror, at its end and
// unaligned, just past it, and the other regions. Each must do what the
// interpreter does, read back through the same back end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "support/ee_guest.h"

namespace {

const u32 BASE = 0x00100000;

u32 iType(u32 op, u32 rs, u32 rt, u32 imm) { return op << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF); }

// r8 holds the address, r9 the value stored; every other register gets a
// result: each load width, then each store width read back as a doubleword.
std::vector<u32> program()
{
    const u32 LB = 32, LH = 33, LW = 35, LBU = 36, LHU = 37, LWU = 39, LD = 55;
    const u32 SB = 40, SH = 41, SW = 43, SD = 63;
    return {
        iType(LB, 8, 2, 0),   iType(LBU, 8, 3, 0),  iType(LH, 8, 4, 0),   iType(LHU, 8, 5, 0),
        iType(LW, 8, 6, 0),   iType(LWU, 8, 7, 0),  iType(LD, 8, 10, 0),  iType(SB, 8, 9, 0),
        iType(LD, 8, 11, 0),  iType(SH, 8, 9, 0),   iType(LD, 8, 12, 0),  iType(SW, 8, 9, 0),
        iType(LD, 8, 13, 0),  iType(SD, 8, 9, 0),   iType(LD, 8, 14, 0),  iType(LB, 8, 0, 0),
        2u << 26 | (BASE >> 2), 0,
    };
}

struct Outcome {
    EeRegisters regs;
    std::vector<u8> ram; // around the address's RAM offset
};

Outcome runAt(int cpu, u32 address)
{
    Outcome o{};
    if (!eeGuestUseCpu(cpu) || !eeGuestReset()) return o;
    std::vector<u32> code = program();
    eeMemCopyTo(BASE, code.data(), (u32)code.size() * 4);
    for (u32 i = 0; i < 0x100; i++) eeMemRam[(0x00180000 + i) & (EE_RAM_SIZE - 1)] = (u8)(i * 37 + 11);
    for (u32 i = 0; i < 8; i++) {
        eeMemRam[EE_RAM_SIZE - 8 + i] = (u8)(0xF0 + i);
        eeMemRam[i] = (u8)(0xE0 + i);
        eeMemScratchpad[EE_SCRATCHPAD_SIZE - 8 + i] = (u8)(0xD0 + i);
    }
    eeRegs.gpr[8].UD[0] = (u64)(s64)(s32)address;
    eeRegs.gpr[9].UD[0] = 0x8899AABBCCDDEEFFull;
    eeRegs.pc = BASE;
    eeCpu->executeBlock();
    o.regs = eeRegs;
    u32 at = (address & (EE_RAM_SIZE - 1)) & ~15u;
    for (u32 i = 0; i < 32; i++) o.ram.push_back(eeMemRam[(at - 8 + i) & (EE_RAM_SIZE - 1)]);
    return o;
}

TEST(EeMemoryRoads, EveryWidthAsTheInterpreterDoes)
{
    const struct {
        u32 address;
        const char *what;
    } cases[] = {
        {0x00180010, "RAM"},
        {0x20180010, "RAM through the 0x20000000 mirror"},
        {0x30180018, "RAM through the 0x30000000 mirror"},
        {0x80180020, "RAM through the cached kernel segment"},
        {0xA0180028, "RAM through the uncached kernel segment"},
        {0x01FFFFF8, "the last doubleword of RAM"},
        {0x01FFFFFC, "the last word of RAM"},
        {0x01FFFFFE, "the last halfword of RAM"},
        {0x01FFFFFF, "the last byte of RAM"},
        {0x00180013, "unaligned inside RAM"},
        {0x00180012, "halfword-aligned inside RAM"},
        {0x02000000, "just past RAM"},
        {0x1FFFFFF8, "the end of the first RAM segment's range"},
        {0x70000010, "the scratchpad"},
        {0x70003FF8, "the scratchpad's end"},
        {0xBFC00010, "the BIOS"},
        {0xBC000010, "IOP RAM"},
        {0x40000000, "a page the TLB does not map"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome interp = runAt(1, c.address);
        Outcome rec = runAt(0, c.address);
        for (int r = 0; r < 32; r++)
            EXPECT_EQ(0, std::memcmp(&interp.regs.gpr[r], &rec.regs.gpr[r], 16))
                << "r" << r << ": " << std::hex << interp.regs.gpr[r].UD[0] << " vs " << rec.regs.gpr[r].UD[0];
        EXPECT_EQ(interp.regs.pc, rec.regs.pc);
        EXPECT_EQ(interp.regs.cycle, rec.regs.cycle);
        EXPECT_EQ(interp.ram, rec.ram);
    }
    eeGuestUseCpu(1);
}

} // namespace
