// The interpreter frame counts each instruction in the slot tables that
// match its own dispatch, and the counts are folded here into the named
// counters; only COP0 words go through counting tables of their own.
#include "debug/stats.h"

#include <cstdio>

#include "core/r5900/r5900.h"

// The St_ values index this array. bumpers and statsNames are expanded from the same STATS_ALL
// list, so an instruction added there gets its function and its name together.
u32 statsCounters[STATS_COUNT];

// One function per counter, so a table entry can count without being told which counter it stands
// for.
template <int N> static void bump() { statsCounters[N]++; }
static void statsNothing() {}

static const StatsCounter bumpers[STATS_COUNT] = {
#define STATS_BUMP(name) bump<St_##name>,
    STATS_ALL(STATS_BUMP)
#undef STATS_BUMP
};

// Pairs a decode index with the counter it feeds. The same lists serve both fillCounters, which
// stores the counter number, and fill, which stores the function that increments it.
struct StatsSlot {
    u8 slot;
    u16 counter;
};

// Indexed by the primary opcode, bits 31-26. Opcodes that lead to a further table, such as 0, 1
// and 28, are left out here, because their instructions are counted in the tables of that group.
static const StatsSlot mainSlots[] = {
    {2, St_j}, {3, St_jal}, {4, St_Beq}, {5, St_bne}, {6, St_Blez}, {7, St_Bgtz}, {8, St_Addi}, {9, St_Addiu},
    {10, St_slti}, {11, St_sltiu}, {12, St_Andi}, {13, St_ori}, {14, St_xori}, {15, St_lui}, {20, St_Beql},
    {21, St_bnel}, {22, St_blezl}, {23, St_Bgtzl}, {24, St_daddi}, {25, St_daddiu}, {26, St_ldl},
    {27, St_ldr}, {30, St_lq}, {31, St_sq}, {32, St_lb}, {33, St_lh}, {34, St_lwl}, {35, St_lw}, {36, St_lbu},
    {37, St_lhu}, {38, St_lwr}, {39, St_lwu}, {40, St_sb}, {41, St_sh}, {42, St_swl}, {43, St_sw},
    {44, St_sdl}, {45, St_sdr}, {46, St_swr}, {47, St_cache}, {49, St_lwc1}, {51, St_pref}, {54, St_lqc2},
    {55, St_ld}, {57, St_swc1}, {62, St_sqc2}, {63, St_sd},
};
// Indexed by funct, the low six bits of a word with primary opcode 0.
static const StatsSlot specialSlots[] = {
    {0, St_sll}, {2, St_srl}, {3, St_sra}, {4, St_sllv}, {6, St_srlv}, {7, St_srav}, {8, St_jr}, {9, St_jalr},
    {10, St_movz}, {11, St_movn}, {12, St_syscall}, {13, St_break}, {15, St_sync}, {16, St_mfhi},
    {17, St_mthi}, {18, St_mflo}, {19, St_mtlo}, {20, St_dsllv}, {22, St_dsrlv}, {23, St_dsrav},
    {24, St_mult}, {25, St_multu}, {26, St_div}, {27, St_divu}, {32, St_Add}, {33, St_Addu}, {34, St_sub},
    {35, St_subu}, {36, St_And}, {37, St_or}, {38, St_xor}, {39, St_nor}, {40, St_mfsa}, {41, St_mtsa},
    {42, St_slt}, {43, St_sltu}, {44, St_dadd}, {45, St_daddu}, {46, St_dsub}, {47, St_dsubu}, {48, St_tge},
    {49, St_tgeu}, {50, St_tlt}, {51, St_tltu}, {52, St_teq}, {54, St_tne}, {56, St_dsll}, {58, St_dsrl},
    {59, St_dsra}, {60, St_dsll32}, {62, St_dsr32}, {63, St_dsra32},
};
// Indexed by the rt field, bits 20-16, which selects the operation when the primary opcode is 1.
static const StatsSlot regimmSlots[] = {
    {0, St_bltz}, {1, St_Bgez}, {2, St_bltzl}, {3, St_Bgezl}, {8, St_tgei}, {9, St_tgeiu}, {10, St_tlti},
    {11, St_tltiu}, {12, St_teqi}, {14, St_tnei}, {16, St_bltzal}, {17, St_Bgezal}, {18, St_bltzall},
    {19, St_Bgezall}, {24, St_mtsab}, {25, St_mtsah},
};
// Indexed by rs. Values 8 and 16 are missing because StatsTables gives those slots their own
// decoding functions.
static const StatsSlot cop0Slots[] = {
    {0, St_mfc0}, {4, St_mtc0},
};
static const StatsSlot bc0Slots[] = {
    {0, St_bc0f}, {1, St_bc0t}, {2, St_bc0fl}, {3, St_bc0tl},
};
static const StatsSlot c0Slots[] = {
    {1, St_tlbr}, {2, St_tlbwi}, {6, St_tlbwr}, {8, St_tlbp}, {24, St_eret}, {56, St_ei}, {57, St_di},
};
static const StatsSlot cop1Slots[] = {
    {0, St_mfc1}, {2, St_cfc1}, {4, St_mtc1}, {6, St_ctc1},
};
static const StatsSlot bc1Slots[] = {
    {0, St_bc1f}, {1, St_bc1t}, {2, St_bc1fl}, {3, St_bc1tl},
};
static const StatsSlot cop1SSlots[] = {
    {0, St_add_s}, {1, St_sub_s}, {2, St_mul_s}, {3, St_div_s}, {4, St_sqrt_s}, {5, St_abs_s}, {6, St_mov_s},
    {7, St_neg_s}, {22, St_rsqrt_s}, {24, St_adda_s}, {25, St_suba_s}, {26, St_mula_s}, {28, St_madd_s},
    {29, St_msub_s}, {30, St_madda_s}, {31, St_msuba_s}, {36, St_cvt_w}, {40, St_max_s}, {41, St_min_s},
    {48, St_c_f}, {50, St_c_eq}, {52, St_c_lt}, {54, St_c_le},
};
static const StatsSlot cop1WSlots[] = {
    {32, St_cvt_s},
};
static const StatsSlot cop2Slots[] = {
    {1, St_qmfc2}, {2, St_cfc2}, {5, St_qmtc2}, {6, St_ctc2},
};
static const StatsSlot bc2Slots[] = {
    {0, St_bc2f}, {1, St_bc2t}, {2, St_bc2fl}, {3, St_bc2tl},
};
static const StatsSlot special1Slots[] = {
    {0, St_vaddx}, {1, St_vaddy}, {2, St_vaddz}, {3, St_vaddw}, {4, St_vsubx}, {5, St_vsuby}, {6, St_vsubz},
    {7, St_vsubw}, {8, St_vmaddx}, {9, St_vmaddy}, {10, St_vmaddz}, {11, St_vmaddw}, {12, St_vmsubx},
    {13, St_vmsuby}, {14, St_vmsubz}, {15, St_vmsubw}, {16, St_vmaxx}, {17, St_vmaxy}, {18, St_vmaxz},
    {19, St_vmaxw}, {20, St_vminix}, {21, St_vminiy}, {22, St_vminiz}, {23, St_vminiw}, {24, St_vmulx},
    {25, St_vmuly}, {26, St_vmulz}, {27, St_vmulw}, {28, St_vmulq}, {29, St_vmaxi}, {30, St_vmuli},
    {31, St_vminii}, {32, St_vaddq}, {33, St_vmaddq}, {34, St_vaddi}, {35, St_vmaddi}, {36, St_vsubq},
    {37, St_vmsubq}, {38, St_vsubi}, {39, St_vmsubi}, {40, St_vadd}, {41, St_vmadd}, {42, St_vmul},
    {43, St_vmax}, {44, St_vsub}, {45, St_vmsub}, {46, St_vopmsub}, {47, St_vmini}, {48, St_viadd},
    {49, St_visub}, {50, St_viaddi}, {52, St_viand}, {53, St_vior}, {56, St_vcallms}, {57, St_vcallmsr},
};
// The indexes go past 63, up to 67, which is why fillCopCounters expands this list into 128
// entries and not 64.
static const StatsSlot special2Slots[] = {
    {0, St_vaddax}, {1, St_vadday}, {2, St_vaddaz}, {3, St_vaddaw}, {4, St_vsubax}, {5, St_vsubay},
    {6, St_vsubaz}, {7, St_vsubaw}, {8, St_vmaddax}, {9, St_vmadday}, {10, St_vmaddaz}, {11, St_vmaddaw},
    {12, St_vmsubax}, {13, St_vmsubay}, {14, St_vmsubaz}, {15, St_vmsubaw}, {16, St_vitof0}, {17, St_vitof4},
    {18, St_vitof12}, {19, St_vitof15}, {20, St_vftoi0}, {21, St_vftoi14}, {22, St_vftoi12}, {23, St_vftoi15},
    {24, St_vmulax}, {25, St_vmulay}, {26, St_vmulaz}, {27, St_vmulaw}, {28, St_vmulaq}, {29, St_vabs},
    {30, St_vmulai}, {31, St_vclip}, {32, St_vaddaq}, {33, St_vmaddaq}, {34, St_vaddai}, {35, St_vmaddai},
    {36, St_vsubaq}, {37, St_vmsubaq}, {38, St_vsubai}, {39, St_vmsubai}, {40, St_vadda}, {41, St_vmadda},
    {42, St_vmula}, {44, St_vsuba}, {45, St_vmsuba}, {46, St_vopmula}, {47, St_vnop}, {48, St_vmove},
    {49, St_vmr32}, {52, St_vlqi}, {53, St_vsqi}, {54, St_vlqd}, {55, St_vsqd}, {56, St_vdiv}, {57, St_vsqrt},
    {58, St_vrsqrt}, {59, St_vwaitq}, {60, St_vmtir}, {61, St_vmfir}, {62, St_vilwr}, {63, St_viswr},
    {64, St_vrnext}, {65, St_vrget}, {66, St_vrinit}, {67, St_vrxor},
};
// Functs 8, 9, 40 and 41 are absent: they open the four sub-tables below, where sa picks the
// instruction.
static const StatsSlot mmiSlots[] = {
    {0, St_madd}, {1, St_maddu}, {4, St_plzcw}, {16, St_mfhi1}, {17, St_mthi1}, {18, St_mflo1},
    {19, St_mtlo1}, {24, St_mult1}, {25, St_multu1}, {26, St_div1}, {27, St_divu1}, {32, St_madd1},
    {33, St_maddu1}, {48, St_pmfhl}, {49, St_pmthl}, {52, St_psllh}, {54, St_psrlh}, {55, St_psrah},
    {60, St_psllw}, {62, St_psrlw}, {63, St_psraw},
};
static const StatsSlot mmi0Slots[] = {
    {0, St_paddw}, {1, St_psubw}, {2, St_pcgtw}, {3, St_pmaxw}, {4, St_paddh}, {5, St_psubh}, {6, St_pcgth},
    {7, St_pmaxh}, {8, St_paddb}, {9, St_psubb}, {10, St_pcgtb}, {16, St_paddsw}, {17, St_psubsw},
    {18, St_pextlw}, {19, St_ppacw}, {20, St_paddsh}, {21, St_psubsh}, {22, St_pextlh}, {23, St_ppach},
    {24, St_paddsb}, {25, St_psubsb}, {26, St_pextlb}, {27, St_ppacb}, {30, St_pext5}, {31, St_ppac5},
};
static const StatsSlot mmi1Slots[] = {
    {1, St_pabsw}, {2, St_pceqw}, {3, St_pminw}, {4, St_padsbh}, {5, St_pabsh}, {6, St_pceqh}, {7, St_pminh},
    {10, St_pceqb}, {16, St_padduw}, {17, St_psubuw}, {18, St_pextuw}, {20, St_padduh}, {21, St_psubuh},
    {22, St_pextuh}, {24, St_paddub}, {25, St_psubub}, {26, St_pextub}, {27, St_qfsrv},
};
static const StatsSlot mmi2Slots[] = {
    {0, St_pmaddw}, {2, St_psllvw}, {3, St_psrlvw}, {4, St_pmsubw}, {8, St_pmfhi}, {9, St_pmflo},
    {10, St_pinth}, {12, St_pmultw}, {13, St_pdivw}, {14, St_pcpyld}, {16, St_pmaddh}, {17, St_phmadh},
    {18, St_pand}, {19, St_pxor}, {20, St_pmsubh}, {21, St_phmsbh}, {26, St_pexeh}, {27, St_prevh},
    {28, St_pmulth}, {29, St_pdivbw}, {30, St_pexew}, {31, St_prot3w},
};
static const StatsSlot mmi3Slots[] = {
    {0, St_pmadduw}, {3, St_psravw}, {8, St_pmthi}, {9, St_pmtlo}, {10, St_pinteh}, {12, St_pmultuw},
    {13, St_pdivuw}, {14, St_pcpyud}, {18, St_por}, {19, St_pnor}, {26, St_pexch}, {27, St_pcpyh},
    {30, St_pexcw},
};

// Raw counts since the last statsCollect, one array for each way of decoding. The index layouts
// must stay in step with fillMmiCounters and fillCopCounters: MMI is funct * 32 + sa, and COP1 is
// rs * 64 plus a low part. COP2 holds special1 at 0 to 63, special2 at 64 to 191, and rs * 32 + rt
// from 192 on.
u32 statsMainSlots[64];
u32 statsSpecialSlots[64];
u32 statsRegimmSlots[32];
u32 statsMmiSlots[64 * 32];
u32 statsCop1Slots[32 * 64];
u32 statsCop2Slots[192 + 16 * 32];

// The counter of each slot (STATS_COUNT: none, or a sub-table's entry).
static u16 mainCounter[64], specialCounter[64], regimmCounter[32], mmiCounter[64 * 32];
// Each map must have the same length as its count array; fold takes both with one N, so a mismatch
// does not compile.
static u16 cop1Counter[32 * 64], cop2Counter[192 + 16 * 32];

// COP0 words are counted through tables that decode them as the
// interpreter's tables do and end in one increment.
static StatsCounter cop0Table[32], bc0Table[4], c0Table[64];

// Bits 17-16 alone choose among the four branches.
static void statsBc0() { bc0Table[(eeRegs.code >> 16) & 3](); }
static void statsC0() { c0Table[eeRegs.code & 0x3F](); }
// Decodes eeRegs.code, so that must hold the word to be counted when this is called. For
// 0x42000018 bits 25-21 are 16, which leads to statsC0; the low six bits are 24, and St_eret goes
// up by one.
void statsCountCop0() { cop0Table[(eeRegs.code >> 21) & 31](); }

// Marks every entry as having no counter before entering the listed ones. STATS_COUNT serves as
// the mark because 0 is itself a valid counter. If a slot were listed twice, the later pair would
// win.
template <size_t N, size_t M> static void fillCounters(u16 (&table)[N], const StatsSlot (&slots)[M])
{
    for (u16 &slot : table)
        slot = STATS_COUNT;
    for (const StatsSlot &s : slots)
        table[s.slot] = s.counter;
}

// Adds the raw counts to the named counters and zeroes them, so collecting twice does not count
// anything twice. Several slots may feed one counter, and counts in slots without a counter are
// dropped.
template <size_t N> static void fold(u32 (&slots)[N], const u16 (&counters)[N])
{
    for (size_t i = 0; i < N; i++) {
        if (counters[i] < STATS_COUNT)
            statsCounters[counters[i]] += slots[i];
        slots[i] = 0;
    }
}

// Call this before reading statsCounters, which otherwise lack whatever was counted since the last
// call. COP0 has no fold here because its functions increment the named counters directly.
void statsCollect()
{
    fold(statsMainSlots, mainCounter);
    fold(statsSpecialSlots, specialCounter);
    fold(statsRegimmSlots, regimmCounter);
    fold(statsMmiSlots, mmiCounter);
    fold(statsCop1Slots, cop1Counter);
    fold(statsCop2Slots, cop2Counter);
}

// The counterpart of fillCounters for tables of functions. Unlisted entries get statsNothing, so
// the dispatch can call any entry without a null test.
template <size_t N, size_t M> static void fill(StatsCounter (&table)[N], const StatsSlot (&slots)[M])
{
    for (StatsCounter &slot : table)
        slot = statsNothing;
    for (const StatsSlot &s : slots)
        table[s.slot] = bumpers[s.counter];
}

// MMI by funct, and MMI0-MMI3 (funct 8, 40, 9, 41) by sa.
static void fillMmiCounters()
{
    u16 byFunct[64], bySa[4][32];
    fillCounters(byFunct, mmiSlots);
    fillCounters(bySa[0], mmi0Slots);
    fillCounters(bySa[1], mmi1Slots);
    fillCounters(bySa[2], mmi2Slots);
    fillCounters(bySa[3], mmi3Slots);
    for (int funct = 0; funct < 64; funct++)
        for (int sa = 0; sa < 32; sa++) {
            // The sub-tables follow funct in the order 8, 40, 9, 41, not in ascending order. Funct
            // 40 with sa 18 goes to entry 1298 and takes St_pextuw from mmi1Slots. For any other
            // funct all 32 sa entries share one counter, so the sa bits do not matter.
            int sub = funct == 8 ? 0 : funct == 40 ? 1 : funct == 9 ? 2 : funct == 41 ? 3 : -1;
            mmiCounter[funct * 32 + sa] = sub < 0 ? byFunct[funct] : bySa[sub][sa];
        }
}

// COP1 by rs, with BC1 by rt and S and W by funct; COP2 by rs, with BC2 by
// rt and special1/special2.
static void fillCopCounters()
{
    u16 byRs[32], bc[32], s[64], w[64];
    fillCounters(byRs, cop1Slots);
    fillCounters(bc, bc1Slots);
    fillCounters(s, cop1SSlots);
    fillCounters(w, cop1WSlots);
    // The meaning of low depends on rs. For rs 8 it is the rt field, so entries from 32 up have no
    // counter; for 16 and 20 it is funct; for the rest it is ignored and all 64 entries share the
    // counter of rs. Thus rs 16 with funct 24 is entry 1048, St_adda_s.
    for (int rs = 0; rs < 32; rs++)
        for (int low = 0; low < 64; low++)
            cop1Counter[rs * 64 + low] = rs == 8    ? (low < 32 ? bc[low] : (u16)STATS_COUNT)
                                         : rs == 16 ? s[low]
                                         : rs == 20 ? w[low]
                                                    : byRs[rs];
    u16 special1[64], special2[128];
    // byRs and bc are used again for COP2; fillCounters overwrites every entry, so nothing of COP1
    // remains in them.
    fillCounters(byRs, cop2Slots);
    fillCounters(bc, bc2Slots);
    fillCounters(special1, special1Slots);
    fillCounters(special2, special2Slots);
    for (int i = 0; i < 60; i++)
        cop2Counter[i] = special1[i];
    // In special1 the values 60 to 63 lead on to special2, so they carry no counter of their own.
    for (int i = 60; i < 64; i++)
        cop2Counter[i] = STATS_COUNT;
    // Special2 follows directly after the 64 special1 entries: St_vnop, slot 47, is at 111.
    for (int i = 0; i < 128; i++)
        cop2Counter[64 + i] = special2[i];
    // Only the branch row, rs 8, tells the rt values apart. The other rows hold their counter at
    // rt 0 alone, so a count for them must be made there to reach a name: St_qmfc2, rs 1, is entry
    // 224, while St_bc2t is entry 449.
    for (int rs = 0; rs < 16; rs++)
        for (int rt = 0; rt < 32; rt++)
            cop2Counter[192 + rs * 32 + rt] = rs == 8 ? bc[rt] : rt == 0 ? byRs[rs] : (u16)STATS_COUNT;
}

// The tables are built before main, so before any instruction runs.
static struct StatsTables {
    // The order matters for COP0: fill writes the whole of cop0Table, so entries 8 and 16 can be
    // pointed at their sub-decoders only after it.
    StatsTables()
    {
        fillCounters(mainCounter, mainSlots);
        fillCounters(specialCounter, specialSlots);
        fillCounters(regimmCounter, regimmSlots);
        fillMmiCounters();
        fillCopCounters();
        fill(cop0Table, cop0Slots);
        cop0Table[8] = statsBc0;
        cop0Table[16] = statsC0;
        fill(bc0Table, bc0Slots);
        fill(c0Table, c0Slots);
    }
} statsTables;

// Turns each name of the list into its text, in counter order, for the dump.
static const char *const statsNames[STATS_COUNT] = {
#define STATS_NAME(name) #name,
    STATS_ALL(STATS_NAME)
#undef STATS_NAME
};

// Where each section starts in the counters.
static const struct {
    // A section runs from its first counter up to the first of the next one, and the last runs to
    // STATS_COUNT. The rows must therefore stay in ascending counter order, and the list behind
    // STATS_ALL must keep the instructions of a section together.
    const char *title;
    int first;
} statsSections[] = {
    {"--R5900ops--\n", St_Add},
    {"--MMI  ops--\n", St_div1},
    {"--COP0 ops--\n", St_bc0f},
    {"--COP1 ops--\n", St_lwc1},
    {"--COP2 ops--\n", St_lqc2},
};

// Writes the totals by section, replacing an existing file, and returns false if the file cannot
// be opened. The counters are not reset, so each dump shows the totals so far and not just what is
// new.
bool statsDumpTo(const char *path)
{
    // Collecting comes before the file is opened, so even after a failed open the raw counts are
    // already in the totals and a later dump still has them.
    statsCollect();
    FILE *f = fopen(path, "w");
    if (!f)
        return false;
    const int sections = sizeof statsSections / sizeof statsSections[0];
    for (int s = 0; s < sections; s++) {
        fprintf(f, "------------\n%s------------\n", statsSections[s].title);
        int end = s + 1 < sections ? statsSections[s + 1].first : STATS_COUNT;
        // Counters at zero are left out, so a section without any counted instruction shows only
        // its heading.
        for (int i = statsSections[s].first; i < end; i++)
            if ((s32)statsCounters[i] > 0)
                fprintf(f, "%-7s %d\n", statsNames[i], (s32)statsCounters[i]);
    }
    fclose(f);
    return true;
}

// The name is relative, so the file lands in the current working directory; a failure to open it
// is not reported here.
void statsDump()
{
    statsDumpTo("cpuops.txt");
}
