// What the IOP recompiler's differential tests share with its fuzz target:
// a generator of R3000A code that stays inside a code region and a data
// window, an interpreter step, and the state both back ends are compared on.
#ifndef VORNA_TESTS_RECOMPILER_IOP_REC_HARNESS_H
#define VORNA_TESTS_RECOMPILER_IOP_REC_HARNESS_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/recompiler/rec_generator.h"

#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int.h"

namespace ioprec {

using recgen::iType;
using recgen::pickOf;
using recgen::rType;
using recgen::xorshift;

// Loads and stores reach only the data window through the two base
// registers, which nothing generated writes; r31 holds a code address
// (only links write it).
enum : u32 {
    CODE_BASE = 0x00010000,
    DATA_BASE = 0x00040000, // the bases point 32 KiB in, offsets reach +-32 KiB
    DATA_SIZE = 0x00020000,
    BASE_A = 29,
    BASE_B = 30,
    LINK = 31,
};

inline u32 operandValue(u32 &state)
{
    static const u32 specials[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 31, 32, 0xFFFF, 0x8000, 2};
    u32 pick = xorshift(state);
    if ((pick & 3) == 0) return specials[(pick >> 2) % (sizeof specials / sizeof specials[0])];
    return xorshift(state);
}

inline u32 destination(u32 r)
{
    r &= 31;
    return r == BASE_A || r == BASE_B || r == LINK ? r - 8 : r;
}

// SPECIAL functions that compute into rd, or into HI/LO; then the empty
// slots and BREAK.
const u32 specialAlu[] = {0,  2,  3,  4,  6,  7,  16, 17, 18, 19, 24, 25, 26, 27, 32, 33,
                          34, 35, 36, 37, 38, 39, 42, 43, 1,  5,  13, 14, 15, 40, 63};
const u32 immAlu[] = {8, 9, 10, 11, 12, 13, 14, 15};
const u32 loads[] = {32, 33, 34, 35, 36, 37, 38};
const u32 stores[] = {40, 41, 42, 43, 46};
const u32 unused[] = {17, 19, 20, 23, 24, 28, 31, 39, 44, 48, 51, 56, 60};
// GTE commands by their function field.
const u32 gteCommands[] = {0x01, 0x06, 0x0C, 0x10, 0x11, 0x12, 0x13, 0x14, 0x16, 0x1B, 0x1C,
                           0x1E, 0x20, 0x28, 0x29, 0x2A, 0x2D, 0x2E, 0x30, 0x3D, 0x3E, 0x3F};

// One instruction for slot `at` of a region of `words` slots. Branches get
// targets inside the region.
inline u32 generate(u32 &state, u32 at, u32 words, bool branchAllowed)
{
    u32 r = xorshift(state);
    u32 f = xorshift(state);
    u32 rs = f & 31, rt = (f >> 5) & 31, rd = (f >> 10) & 31, sa = (f >> 15) & 31;
    u32 imm = f >> 16;
    u32 base = (f & 0x100000) ? BASE_B : BASE_A;
    s32 offset = (s32)(xorshift(state) % words) - (s32)at - 1;
    u32 kind = r % 100;
    if (!branchAllowed && kind >= 85) kind = 0;
    if (kind < 35) return rType(rs, rt, destination(rd), sa, pickOf(specialAlu, r >> 8));
    if (kind < 52) return iType(pickOf(immAlu, r >> 8), rs, destination(rt), imm);
    if (kind < 62) return iType(pickOf(loads, r >> 8), base, destination(rt), imm);
    if (kind < 70) return iType(pickOf(stores, r >> 8), base, rt, imm);
    if (kind < 75) {
        // COP0 moves (CFC0 and CTC0 alike) and RFE.
        static const u32 moves[] = {0, 2, 4, 6, 16};
        u32 which = pickOf(moves, r >> 8);
        return 16u << 26 | which << 21 | (which < 4 ? destination(rt) : rt) << 16 | (rd << 11) | (which == 16 ? 16 : 0);
    }
    if (kind < 80) {
        // GTE moves, loads and stores, and commands.
        switch ((r >> 8) % 4) {
        case 0: {
            static const u32 moves[] = {0, 2, 4, 6};
            u32 which = pickOf(moves, r >> 10);
            return 18u << 26 | which << 21 | (which < 4 ? destination(rt) : rt) << 16 | rd << 11;
        }
        case 1: return iType((r & 0x400) ? 50 : 58, base, rt, imm);
        default: return 18u << 26 | 1u << 25 | (f & 0x01FFFFC0) | pickOf(gteCommands, r >> 10);
        }
    }
    if (kind < 85) return pickOf(unused, r >> 8) << 26 | (f & 0x03FFFFFF);
    // Branches and jumps.
    u32 target = CODE_BASE + 4 * (xorshift(state) % words);
    switch ((r >> 8) % 11) {
    case 0: return iType(4, rs, rt, (u32)offset);
    case 1: return iType(5, rs, rt, (u32)offset);
    case 2: return iType(6 + ((r >> 12) & 1), rs, 0, (u32)offset); // BLEZ, BGTZ
    case 3: {
        static const u32 regimm[] = {0, 1, 16, 17};
        return iType(1, rs, pickOf(regimm, r >> 12), (u32)offset);
    }
    case 4: return 2u << 26 | ((target >> 2) & 0x03FFFFFF);
    case 5: return 3u << 26 | ((target >> 2) & 0x03FFFFFF);
    case 6: return rType(LINK, 0, 0, 0, 8);                              // JR ra
    case 7: return rType(LINK, 0, (r & 0x1000) ? (u32)LINK : 0u, 0, 9); // JALR
    case 8: return iType(4, 0, 0, (u32)offset);                         // B
    default: return iType(4, rs, rs, (u32)offset);                      // always taken
    }
}

// `words` slots (branches in delay slots allowed), then a jump back.
inline std::vector<u32> generateRegion(u32 &state, u32 words)
{
    std::vector<u32> code;
    for (u32 i = 0; i < words; i++) code.push_back(generate(state, i, words, i + 1 < words));
    code.push_back(2u << 26 | (CODE_BASE >> 2));
    code.push_back(0);
    return code;
}

// Registers, data window and code for one run.
inline void seedMachine(u32 &state, const std::vector<u32> &code)
{
    u32 cycle = iopRegs.cycle;
    std::memset(&iopRegs, 0, sizeof iopRegs);
    iopRegs.cycle = cycle;
    for (int r = 1; r < 32; r++) iopRegs.gpr[r] = operandValue(state);
    iopRegs.gpr[BASE_A] = DATA_BASE + 0x8000;
    iopRegs.gpr[BASE_B] = DATA_BASE + 0x18000;
    iopRegs.gpr[LINK] = CODE_BASE;
    iopRegs.lo = operandValue(state);
    iopRegs.hi = operandValue(state);
    for (int i = 0; i < 32; i++) {
        iopRegs.gteData[i] = operandValue(state);
        iopRegs.gteControl[i] = operandValue(state);
    }
    iopRegs.cp0[IOP_CP0_STATUS] = 0x10900000 | (xorshift(state) & 0x3F);
    iopRegs.cp0[IOP_CP0_PRID] = 0x1F;
    for (u32 i = 0; i < DATA_SIZE; i += 4) {
        u32 w = xorshift(state);
        std::memcpy(iopMemRam + DATA_BASE + i, &w, 4);
    }
    // Through the span helper, which forgets what was translated there.
    iopMemCopyTo(CODE_BASE, code.data(), (u32)code.size() * 4);
    iopRegs.pc = CODE_BASE;
}

// One interpreted instruction (a taken branch takes its delay slot along).
inline void interpretStep()
{
    u32 pc = iopRegs.pc;
    const u8 *host = iopMemReadLut[pc >> 16];
    u32 code = 0;
    if (host) std::memcpy(&code, host + (pc & 0xFFFC), 4);
    iopRegs.code = code;
    iopRegs.pc = pc + 4;
    iopRegs.cycle++;
    iopIntTables.primary[code >> 26]();
}

struct MachineState {
    IopRegisters regs;
    std::vector<u8> data;
};

inline void captureInto(MachineState &s)
{
    s.regs = iopRegs;
    s.data.assign(iopMemRam + DATA_BASE, iopMemRam + DATA_BASE + DATA_SIZE);
}

// The first difference, or "" when the two agree. The instruction word is
// left out: translated code stores it only for fall-backs.
inline std::string difference(const MachineState &a, const MachineState &b)
{
    char text[96];
    auto w = [&](const char *what, int i, u32 x, u32 y) {
        if (x == y) return false;
        std::snprintf(text, sizeof text, "%s%d: %08x vs %08x", what, i, x, y);
        return true;
    };
    for (int r = 0; r < 32; r++)
        if (w("gpr", r, a.regs.gpr[r], b.regs.gpr[r]) || w("cp0 ", r, a.regs.cp0[r], b.regs.cp0[r]) ||
            w("gte data ", r, a.regs.gteData[r], b.regs.gteData[r]) ||
            w("gte control ", r, a.regs.gteControl[r], b.regs.gteControl[r]))
            return text;
    if (w("lo", 0, a.regs.lo, b.regs.lo) || w("hi", 0, a.regs.hi, b.regs.hi) || w("pc", 0, a.regs.pc, b.regs.pc) ||
        w("cycle", 0, a.regs.cycle, b.regs.cycle))
        return text;
    for (u32 i = 0; i < DATA_SIZE; i += 4) {
        u32 x, y;
        std::memcpy(&x, &a.data[i], 4);
        std::memcpy(&y, &b.data[i], 4);
        if (w("memory ", (int)(DATA_BASE + i), x, y)) return text;
    }
    return "";
}

} // namespace ioprec

#endif
