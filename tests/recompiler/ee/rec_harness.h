// What the recompiler's differential tests share with its fuzz target: a
// generator of R5900 code that stays inside a fixed code region and data
// window, and the machine state both back ends are compared on.
#ifndef VORNA_TESTS_RECOMPILER_EE_REC_HARNESS_H
#define VORNA_TESTS_RECOMPILER_EE_REC_HARNESS_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/recompiler/rec_generator.h"

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "vu/vu.h"

namespace eerec {

using recgen::iType;
using recgen::pickOf;
using recgen::rType;
using recgen::xorshift;

// Generated code runs from CODE_BASE; loads and stores reach only the data
// window through the two base registers, which nothing generated writes,
// with offsets of +-2 KiB (memOffset); r31 always holds an address inside
// the code (only links write it).
enum : u32 {
    CODE_BASE = 0x00100000,
    DATA_BASE = 0x00178000,
    DATA_SIZE = 0x00002000,
    BASE_A = 29,
    BASE_B = 30,
    LINK = 31,
};

// Operand values that reach the translations' special cases.
// A float of either sign between 2^-7 and 2^8: sums, products and
// quotients of a few stay ordinary numbers, where every back end rounds
// alike.
inline u32 ordinaryFloat(u32 &state)
{
    u32 v = xorshift(state);
    return (v & 0x807FFFFF) | (120 + (v >> 23) % 16) << 23;
}

// An FPU operand: mostly ordinary, else one of the IEEE edges (NaNs of
// either kind and sign with payloads, infinities, zeros, denormals, the
// largest and smallest normals), on which both back ends must agree too.
inline u32 fpuOperand(u32 &state)
{
    static const u32 edges[] = {
        0x7FC00000, 0xFFC00000, 0x7FC12345, 0xFFFFFFFF, 0x7F800001, 0xFF800001, 0x7FBFFFFF, // NaNs
        0x7F800000, 0xFF800000, 0x00000000, 0x80000000,                                    // Inf, zero
        0x00000001, 0x80000001, 0x007FFFFF, 0x807FFFFF, 0x00400000,                        // denormals
        0x7F7FFFFF, 0xFF7FFFFF, 0x00800000, 0x80800000, 0x3F800000, 0xBF800000,            // extremes, 1
        0x4F000000, 0xCF000000, 0x4EFFFFFF,                                                // around 2^31
    };
    u32 pick = xorshift(state);
    if ((pick & 7) < 3) return edges[(pick >> 3) % (sizeof edges / sizeof edges[0])];
    return ordinaryFloat(state);
}

// A VI slot: the 16-bit edges, small values, or a slot whose upper half a
// CTC2 filled.
inline u32 viValue(u32 &state)
{
    static const u32 edges[] = {0, 1, 2, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF, 0xFFFF8000, 0x12340001};
    u32 pick = xorshift(state);
    if (pick & 1) return edges[(pick >> 1) % (sizeof edges / sizeof edges[0])];
    return xorshift(state) & 0x3FF;
}

inline u64 operandValue(u32 &state)
{
    static const u64 specials[] = {
        0, 1, 0xFFFFFFFFFFFFFFFFull, 0x7FFFFFFFull, 0x80000000ull, 0xFFFFFFFF80000000ull, 0x7FFFFFFFFFFFFFFFull,
        0x8000000000000000ull, 0x00000000FFFFFFFFull, 0xFFFFFFFF00000000ull, 31, 32, 63, 64,
    };
    u32 pick = xorshift(state);
    if ((pick & 3) == 0) return specials[(pick >> 2) % (sizeof specials / sizeof specials[0])];
    u64 v = (u64)xorshift(state) << 32 | xorshift(state);
    // Half the 64-bit values are sign-extended words, as 32-bit code has them.
    if (pick & 4) v = (u64)(s64)(s32)(u32)v;
    return v;
}

// A load or store offset from 16 random bits: -2048 to 2047, any alignment.
inline u32 memOffset(u32 bits) { return (u32)((s32)(s16)bits >> 4) & 0xFFFF; }

inline u32 destination(u32 r)
{
    r &= 31;
    return r == BASE_A || r == BASE_B || r == LINK ? r - 8 : r;
}

// SPECIAL functions that compute into rd (the rest are branches, traps,
// SYSCALL/BREAK or SYNC, generated apart).
const u32 specialAlu[] = {0, 2, 3, 4, 6, 7, 10, 11, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35,
                          36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 56, 58, 59, 60, 62, 63, 1, 5, 13, 15};
const u32 immAlu[] = {8, 9, 10, 11, 12, 13, 14, 15, 24, 25};
const u32 loads[] = {32, 33, 34, 35, 36, 37, 38, 39, 26, 27, 30, 55, 49, 54};
const u32 stores[] = {40, 41, 42, 43, 44, 45, 46, 31, 63, 57, 62};
const u32 unused[] = {19, 29, 48, 50, 52, 53, 56, 58, 60, 61, 47, 51};

// A COP2 word: the transfers (CFC2, CTC2 into the integer registers), the
// vector operations and moves, the VI arithmetic, logic, loads and stores,
// and R's VRINIT, VRXOR and VRGET; not VRNEXT, whose draw comes from the
// host's generator (two runs draw different numbers), or the
// micro-program calls, which start VU0 programs.
inline u32 cop2Word(u32 r, u32 f, u32 rs, u32 rtDest, u32 rd)
{
    const u32 lanes = (f & 0x01E00000);
    switch ((r >> 8) % 6) {
    case 0: return 18u << 26 | 1u << 21 | rtDest << 16 | rd << 11;                    // QMFC2
    case 1: return 18u << 26 | 5u << 21 | (rs & 31) << 16 | rd << 11;                // QMTC2
    case 2: return 18u << 26 | 6u << 21 | (rs & 31) << 16 | (1 + rd % 15) << 11;     // CTC2
    case 3: return 18u << 26 | 2u << 21 | rtDest << 16 | (rd & 15) << 11;            // CFC2
    case 4: {
        static const u32 special1[] = {0,  1,  2,  3,  4,  7,  8,  10, 12, 15, 16, 19, 20, 22, 24, 27, 28, 29, 30, 31,
                                       32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 52,
                                       53, 48, 49, 50};
        u32 funct = pickOf(special1, r >> 11);
        // The VI operations on the integer registers only (VIADDI's
        // immediate keeps its sign bit).
        u32 fields = funct == 50 ? f & 0x000F7FC0 : funct >= 48 ? f & 0x000F7BC0 : f & 0x001FFFC0;
        return 18u << 26 | 1u << 25 | lanes | fields | funct;
    }
    default: {
        static const u32 special2[] = {0,  3,  5,  8,  13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 28, 29, 30, 31, 32,
                                       35, 37, 40, 41, 42, 44, 45, 46, 47, 48, 49, 52, 53, 54, 55, 56, 57, 58, 59,
                                       60, 61, 62, 63, 65, 66, 67};
        u32 idx = pickOf(special2, r >> 11);
        // As for special1: the VI fields of the load/store and move forms
        // name the integer registers only. A VI field of 16 or more names a
        // control slot such as VPU-STAT, whose stop bit the VU0 slices set
        // at a moment that differs between the back ends by design.
        u32 fields = f & 0x001FF800;
        if (idx == 52 || idx == 54) fields &= ~0x8000u;   // VLQI, VLQD: is
        if (idx == 53 || idx == 55) fields &= ~0x100000u; // VSQI, VSQD: it
        if (idx == 60 || idx == 61) fields &= ~0x8000u;   // VMTIR, VMFIR: is
        if (idx == 62 || idx == 63) fields &= ~0x108000u; // VILWR, VISWR: it and is
        return 18u << 26 | 1u << 25 | lanes | fields | (idx >> 2) << 6 | 0x3C | (idx & 3);
    }
    }
}

// One instruction for slot `at` of a region of `words` slots. Branches get
// targets inside the region; `branchAllowed` is false in a delay slot.
inline u32 generate(u32 &state, u32 at, u32 words, bool branchAllowed)
{
    u32 r = xorshift(state);
    u32 f = xorshift(state);
    u32 rs = f & 31, rt = (f >> 5) & 31, rd = (f >> 10) & 31, sa = (f >> 15) & 31;
    u32 imm = f >> 16;
    u32 base = (f & 0x100000) ? BASE_B : BASE_A;
    // Word offset to a slot of the region: target = at + 1 + offset.
    s32 offset = (s32)(xorshift(state) % words) - (s32)at - 1;
    u32 kind = r % 100;
    if (!branchAllowed && kind >= 80) kind = 0;
    if (kind < 30) return rType(rs, rt, destination(rd), sa, pickOf(specialAlu, r >> 8));
    if (kind < 45) return iType(pickOf(immAlu, r >> 8), rs, destination(rt), imm);
    if (kind < 55) {
        u32 op = pickOf(loads, r >> 8);
        return iType(op, base, op == 49 || op == 54 ? rt : destination(rt), memOffset(imm));
    }
    if (kind < 63) return iType(pickOf(stores, r >> 8), base, rt, memOffset(imm));
    if (kind < 68) {
        // MMI: the destination is rd; the sub-tables come with their fields.
        // Half of them are the immediate shifts, with every amount 0-31.
        static const u32 shifts[] = {52, 54, 55, 60, 62, 63};
        u32 funct = (r & 0x80) ? pickOf(shifts, r >> 8) : (r >> 8) & 63;
        return 28u << 26 | rType(rs, rt, destination(rd), sa, funct);
    }
    if (kind < 71) {
        // COP1 moves (into a destination GPR) and arithmetic, every S
        // function and a few empty slots; the control moves mostly on FCR31,
        // else on any control register.
        static const u32 fmt[] = {0, 2, 4, 6, 16, 16, 16, 20};
        static const u32 single[] = {0,  1,  2,  3,  4,  5,  6,  7,  22, 24, 25, 26, 28, 29,
                                     30, 31, 36, 40, 41, 48, 50, 52, 54, 8,  33, 0,  2,  3};
        u32 which = fmt[(r >> 8) & 7];
        u32 t = which < 4 ? destination(rt) : rt;
        u32 low = f & 0xFFFF;
        if ((which == 2 || which == 6) && (r & 0x80)) low = (low & ~0xF800u) | 31u << 11;
        if (which == 16) low = (low & ~0x3Fu) | pickOf(single, r >> 11);
        if (which == 20) low = (low & ~0x3Fu) | 32;
        return 17u << 26 | which << 21 | t << 16 | low;
    }
    if (kind < 73) return cop2Word(r, f, rs, destination(rt), rd);
    if (kind < 76) {
        // COP0 reads of the registers time does not move; BC0x.
        static const u32 readable[] = {12, 13, 14, 15, 16, 0, 2, 3, 5, 10};
        if ((r & 0x100) || !branchAllowed) return 16u << 26 | destination(rt) << 16 | pickOf(readable, r >> 9) << 11;
        return 16u << 26 | 8u << 21 | ((r >> 9) & 3) << 16 | ((u32)offset & 0xFFFF);
    }
    if (kind < 78) return rType(rs, rt, rd, sa, (r & 0x100) ? 13 : 15); // BREAK, SYNC
    if (kind < 80) return pickOf(unused, r >> 8) << 26 | (f & 0x03FFFFFF);
    // Branches and jumps.
    u32 b = (r >> 8) % 13;
    u32 target = CODE_BASE + 4 * (xorshift(state) % words);
    switch (b) {
    case 0: return iType(4, rs, rt, (u32)offset);  // BEQ
    case 1: return iType(5, rs, rt, (u32)offset);  // BNE
    case 2: return iType(20, rs, rt, (u32)offset); // BEQL
    case 3: return iType(21, rs, rt, (u32)offset); // BNEL
    case 4: return iType(6 + ((r >> 12) & 1) + ((r >> 13) & 1) * 16, rs, 0, (u32)offset); // BLEZ, BGTZ (L)
    case 5: {
        static const u32 regimm[] = {0, 1, 2, 3, 16, 17, 18, 19};
        return iType(1, rs, pickOf(regimm, r >> 12), (u32)offset);
    }
    case 6: return 2u << 26 | ((target >> 2) & 0x03FFFFFF); // J
    case 7: return 3u << 26 | ((target >> 2) & 0x03FFFFFF); // JAL
    case 8: return rType(LINK, 0, 0, 0, 8);                   // JR ra
    case 9: return rType(LINK, 0, (r & 0x1000) ? (u32)LINK : 0u, 0, 9); // JALR
    case 10: return iType(4, 0, 0, (u32)offset);           // B
    case 11: return iType((r & 0x20000) ? 17 : 18, 8, (r >> 12) & 31, (u32)offset); // BC1/BC2, any rt
    default: return iType(4, rs, rs, (u32)offset);          // always taken
    }
}

inline bool isRelativeBranch(u32 w)
{
    u32 op = w >> 26, rs = (w >> 21) & 31, rt = (w >> 16) & 31;
    return (op >= 4 && op <= 7) || (op >= 20 && op <= 23) || (op == 1 && (rt & 0x0C) == 0) ||
           (op >= 16 && op <= 18 && rs == 8);
}

// Branches (BC0-BC2 of any rt too), jumps and register jumps.
inline bool setsPc(u32 w)
{
    u32 funct = w & 63;
    return isRelativeBranch(w) || (w >> 26) == 2 || (w >> 26) == 3 || (w >> 26 == 0 && (funct == 8 || funct == 9));
}

// The slot a relative branch at `at`, or a J/JAL, lands on; -1 for others.
inline s32 branchSlot(u32 w, u32 at)
{
    if (isRelativeBranch(w)) return (s32)at + 1 + (s16)(w & 0xFFFF);
    if ((w >> 26) == 2 || (w >> 26) == 3) return (s32)(((w & 0x03FFFFFF) << 2) - (CODE_BASE & 0x0FFFFFFF)) / 4;
    return -1;
}

// Self-modifying stores in a region (the last two words, the jump back,
// excepted): now and then four words build an instruction word and a code
// address and store the word 0-8 words past the store, which may be a
// delay slot or past the block's end:
//   LUI k, hi(word); ORI k, k, lo(word); LUI k2, 0x0010; SW k, 4t(k2)
// The word stored is a generated one that sets no pc. No such sequence
// starts in a delay slot, no branch lands inside one (those targets move to
// its first word), and no store's target lies inside another sequence, so
// its registers always hold what it built. Links only land past a jump's
// delay slot, never inside a sequence.
inline void addSelfModifyingStores(u32 &state, std::vector<u32> &code)
{
    if (code.size() < 2) return;
    const u32 words = (u32)code.size() - 2;
    static const u32 temps[] = {8, 9, 10, 11, 12, 13, 14, 15, 24, 25};
    std::vector<u8> role(words, 0); // 1 a sequence's first word, 2 inside one, 3 a store's target
    for (u32 i = 0; i + 4 <= words; i++) {
        u32 r = xorshift(state);
        if (r % 16 != 0 || (i > 0 && setsPc(code[i - 1]))) continue;
        bool free = true;
        for (u32 k = i; k < i + 4; k++) free = free && role[k] == 0;
        u32 target = i + 3 + (r >> 8) % 9;
        if (!free || target >= words || (target > i + 3 && role[target] != 0)) continue;
        u32 word;
        do word = generate(state, target, words, false);
        while (setsPc(word));
        u32 k = pickOf(temps, r >> 12), k2 = pickOf(temps, (r >> 16) + 1);
        if (k2 == k) k2 = k == 8 ? 9 : 8;
        code[i] = iType(15, 0, k, word >> 16);
        code[i + 1] = iType(13, k, k, word & 0xFFFF);
        code[i + 2] = iType(15, 0, k2, CODE_BASE >> 16);
        code[i + 3] = iType(43, k2, k, 4 * target);
        role[i] = 1;
        role[i + 1] = role[i + 2] = role[i + 3] = 2;
        if (target > i + 3) role[target] = 3;
        i += 3;
    }
    for (u32 j = 0; j < words; j++) {
        s32 t = branchSlot(code[j], j);
        if (t < 0 || t >= (s32)words || role[t] != 2) continue;
        s32 start = t;
        while (role[start] != 1) start--;
        if ((code[j] >> 26) == 2 || (code[j] >> 26) == 3)
            code[j] = (code[j] & 0xFC000000) | (((CODE_BASE + 4 * (u32)start) >> 2) & 0x03FFFFFF);
        else
            code[j] = (code[j] & 0xFFFF0000) | ((u32)(start - (s32)j - 1) & 0xFFFF);
    }
}

// A region of generated code: `words` slots, no branch in the last slot
// (branches in delay slots are allowed), then a jump back to the start;
// with self-modifying stores among them.
inline std::vector<u32> generateRegion(u32 &state, u32 words)
{
    std::vector<u32> code;
    for (u32 i = 0; i < words; i++) {
        bool allowed = i + 1 < words;
        code.push_back(generate(state, i, words, allowed));
    }
    code.push_back(2u << 26 | (CODE_BASE >> 2));
    code.push_back(0);
    addSelfModifyingStores(state, code);
    return code;
}

// Registers, memory window and code for one run.
inline void seedMachine(u32 &state, const std::vector<u32> &code)
{
    for (int r = 1; r < 32; r++)
        for (int half = 0; half < 2; half++) eeRegs.gpr[r].UD[half] = operandValue(state);
    eeRegs.gpr[BASE_A].UD[0] = DATA_BASE + 0x800;
    eeRegs.gpr[BASE_B].UD[0] = DATA_BASE + 0x1800;
    eeRegs.gpr[LINK].UD[0] = CODE_BASE;
    for (int half = 0; half < 2; half++) {
        eeRegs.hi.UD[half] = operandValue(state);
        eeRegs.lo.UD[half] = operandValue(state);
    }
    std::memset(&eeFpuRegs, 0, sizeof eeFpuRegs);
    for (int i = 0; i < 32; i++) eeFpuRegs.fpr[i].ul = fpuOperand(state);
    eeFpuRegs.acc.ul = fpuOperand(state);
    VuRegisters &vu = vu0State.regs;
    std::memset(&vu, 0, sizeof vu);
    for (int i = 0; i < 4; i++) vu.vf[0][i] = i == 3 ? 1.0f : 0.0f;
    for (int n = 1; n < 32; n++)
        for (int i = 0; i < 4; i++) {
            u32 v = ordinaryFloat(state);
            std::memcpy(&vu.vf[n][i], &v, 4);
        }
    for (int i = 0; i < 4; i++) {
        u32 a = ordinaryFloat(state);
        std::memcpy(&vu.acc[i], &a, 4);
    }
    for (int n = 1; n < 16; n++) vu.vi[n] = viValue(state);
    vu.vi[VU_VPU_STAT] = VU_STOPPED;
    vu.vi[VU_I] = ordinaryFloat(state);
    vu.vi[VU_Q] = ordinaryFloat(state);
    eeFpuRegs.fcr[0] = 0x00002E00;
    eeFpuRegs.fcr[31] = 0x01000001;
    for (u32 i = 0; i < DATA_SIZE; i += 4) {
        u32 w = xorshift(state);
        std::memcpy(eeMemRam + DATA_BASE + i, &w, 4);
    }
    // VU0's data memory, which VLQI/VSQD/VILWR/VISWR reach: each run starts
    // from the same bytes, drawn from a copy of the state so the caller's
    // draws stay as they were.
    u32 vuState = state ^ 0x5BD1E995u;
    for (u32 i = 0; i < VU0_MEM_SIZE; i += 4) {
        u32 w = xorshift(vuState);
        std::memcpy(vu0State.mem + i, &w, 4);
    }
    // Through the span helper, which forgets what was compiled from there.
    eeMemCopyTo(CODE_BASE, code.data(), (u32)code.size() * 4);
    eeRegs.pc = CODE_BASE;
}

struct MachineState {
    EeRegisters regs;
    EeFpuRegisters fpu;
    VuRegisters vu;
    std::vector<u8> data;
    std::vector<u8> vuData;
};

inline void captureInto(MachineState &s)
{
    s.regs = eeRegs;
    s.fpu = eeFpuRegs;
    s.vu = vu0State.regs;
    s.data.assign(eeMemRam + DATA_BASE, eeMemRam + DATA_BASE + DATA_SIZE);
    s.vuData.assign(vu0State.mem, vu0State.mem + VU0_MEM_SIZE);
}

inline MachineState capture()
{
    MachineState s;
    captureInto(s);
    return s;
}

// The first difference, or "" when the two agree (memory: the data windows
// captured, if any). eeRegs.code is left out:
// translated code stores the word only for fall-backs.
inline std::string difference(const MachineState &a, const MachineState &b)
{
    char text[160];
    auto q = [&](const char *what, int i, const u128 &x, const u128 &y) {
        if (std::memcmp(&x, &y, 16) == 0) return false;
        std::snprintf(text, sizeof text, "%s%d: %016llx_%016llx vs %016llx_%016llx", what, i,
                      (unsigned long long)x.UD[1], (unsigned long long)x.UD[0], (unsigned long long)y.UD[1],
                      (unsigned long long)y.UD[0]);
        return true;
    };
    auto w = [&](const char *what, int i, u32 x, u32 y) {
        if (x == y) return false;
        std::snprintf(text, sizeof text, "%s%d: %08x vs %08x", what, i, x, y);
        return true;
    };
    for (int r = 0; r < 32; r++)
        if (q("gpr", r, a.regs.gpr[r], b.regs.gpr[r])) return text;
    if (q("hi", 0, a.regs.hi, b.regs.hi) || q("lo", 0, a.regs.lo, b.regs.lo)) return text;
    for (int r = 0; r < 32; r++)
        if (w("cp0 ", r, a.regs.cp0[r], b.regs.cp0[r])) return text;
    if (w("pc", 0, a.regs.pc, b.regs.pc) || w("cycle", 0, a.regs.cycle, b.regs.cycle) ||
        w("sa", 0, a.regs.sa, b.regs.sa))
        return text;
    for (int r = 0; r < 32; r++)
        if (w("fpr", r, a.fpu.fpr[r].ul, b.fpu.fpr[r].ul) || w("fcr", r, a.fpu.fcr[r], b.fpu.fcr[r])) return text;
    if (w("acc", 0, a.fpu.acc.ul, b.fpu.acc.ul)) return text;
    for (int n = 0; n < 32; n++)
        for (int i = 0; i < 4; i++) {
            u32 x, y;
            std::memcpy(&x, &a.vu.vf[n][i], 4);
            std::memcpy(&y, &b.vu.vf[n][i], 4);
            if (w("vf", n * 10 + i, x, y)) return text;
        }
    for (int i = 0; i < 4; i++) {
        u32 x, y;
        std::memcpy(&x, &a.vu.acc[i], 4);
        std::memcpy(&y, &b.vu.acc[i], 4);
        if (w("vu acc ", i, x, y)) return text;
    }
    for (int n = 0; n < 32; n++)
        if (w("vi", n, a.vu.vi[n], b.vu.vi[n])) return text;
    if (a.data.size() != b.data.size()) return "memory windows of different sizes";
    for (u32 i = 0; i + 4 <= a.data.size(); i += 4) {
        u32 x, y;
        std::memcpy(&x, &a.data[i], 4);
        std::memcpy(&y, &b.data[i], 4);
        if (x == y) continue;
        std::snprintf(text, sizeof text, "memory %08x: %08x vs %08x", DATA_BASE + i, x, y);
        return text;
    }
    if (a.vuData.size() != b.vuData.size()) return "VU0 memories of different sizes";
    for (u32 i = 0; i + 4 <= a.vuData.size(); i += 4) {
        u32 x, y;
        std::memcpy(&x, &a.vuData[i], 4);
        std::memcpy(&y, &b.vuData[i], 4);
        if (x == y) continue;
        std::snprintf(text, sizeof text, "VU0 memory %04x: %08x vs %08x", i, x, y);
        return text;
    }
    return "";
}

} // namespace eerec

#endif
