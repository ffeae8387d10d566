// Opcode statistics: what the interpreter counts as it dispatches each
// instruction, and the dump of the counts.
#ifndef VORNA_DEBUG_STATS_H
#define VORNA_DEBUG_STATS_H

#include "platform/types.h"

typedef void (*StatsCounter)();

// The interpreter frame counts the main, SPECIAL and REGIMM forms by the
// slot it dispatches through, one increment each: main by code >> 26
// (SPECIAL words only in the SPECIAL slots), SPECIAL by code & 0x3F, REGIMM
// by bits 20-16. statsCollect folds these into the named counters.
extern u32 statsMainSlots[64];
extern u32 statsSpecialSlots[64];
extern u32 statsRegimmSlots[32];
// MMI words by funct and sa, as the interpreter's flat MMI table indexes
// them: [(code & 0x3F) * 32 + ((code >> 6) & 0x1F)].
extern u32 statsMmiSlots[64 * 32];
// COP1 words by rs and funct as the flat COP1 table indexes them, BC1 (rs 8)
// by rt in place of funct: [rs * 64 + (rs == 8 ? rt : funct)].
extern u32 statsCop1Slots[32 * 64];
// COP2 words: rs 16-31 by funct below 60, the rest of special1 by the
// special2 index (64 + ((code >> 4) & 0x7C | code & 3)); rs 0-15 at
// 192 + rs * 32, BC2 (rs 8) plus rt.
extern u32 statsCop2Slots[192 + 16 * 32];

// Counts the COP0 word in eeRegs.code; the frame calls it as it dispatches
// one.
void statsCountCop0();

// The counters in the order of the dump, section by section.
#define STATS_R5900(X) \
    X(Add) X(Addi) X(Addiu) X(Addu) X(And) X(Andi) X(Beq) X(Beql) X(Bgez) X(Bgezal) X(Bgezall) X(Bgezl) \
    X(Bgtz) X(Bgtzl) X(Blez) X(blezl) X(bltz) X(bltzal) X(bltzall) X(bltzl) X(bne) X(bnel) X(break) X(cache) \
    X(dadd) X(daddi) X(daddiu) X(daddu) X(div) X(divu) X(dsll) X(dsll32) X(dsllv) X(dsra) X(dsra32) X(dsrav) \
    X(dsrl) X(dsr32) X(dsrlv) X(dsub) X(dsubu) X(j) X(jal) X(jalr) X(jr) X(lb) X(lbu) X(ld) X(ldl) X(ldr) \
    X(lh) X(lhu) X(lq) X(lui) X(lw) X(lwl) X(lwr) X(lwu) X(mfhi) X(mflo) X(mfsa) X(movn) X(movz) X(mthi) \
    X(mtlo) X(mtsa) X(mtsab) X(mtsah) X(mult) X(multu) X(nor) X(or) X(ori) X(pref) X(sb) X(sd) X(sdl) X(sdr) \
    X(sh) X(sll) X(sllv) X(slt) X(slti) X(sltiu) X(sltu) X(sq) X(sra) X(srav) X(srl) X(srlv) X(sub) X(subu) \
    X(sw) X(swl) X(swr) X(sync) X(syscall) X(teq) X(teqi) X(tge) X(tgei) X(tgeiu) X(tgeu) X(tlt) X(tlti) \
    X(tltiu) X(tltu) X(tne) X(tnei) X(xor) X(xori)

#define STATS_MMI(X) \
    X(div1) X(divu1) X(madd) X(madd1) X(maddu) X(maddu1) X(mfhi1) X(mflo1) X(mthi1) X(mtlo1) X(mult1) \
    X(multu1) X(pabsh) X(pabsw) X(paddb) X(paddh) X(paddsb) X(paddsh) X(paddsw) X(paddub) X(padduh) X(padduw) \
    X(paddw) X(padsbh) X(pand) X(pceqb) X(pceqh) X(pceqw) X(pcgtb) X(pcgth) X(pcgtw) X(pcpyh) X(pcpyld) \
    X(pcpyud) X(pdivbw) X(pdivuw) X(pdivw) X(pexch) X(pexcw) X(pexeh) X(pexew) X(pext5) X(pextlb) X(pextlh) \
    X(pextlw) X(pextub) X(pextuh) X(pextuw) X(phmadh) X(phmsbh) X(pinteh) X(pinth) X(plzcw) X(pmaddh) \
    X(pmadduw) X(pmaddw) X(pmaxh) X(pmaxw) X(pmfhi) X(pmfhl) X(pmflo) X(pminh) X(pminw) X(pmsubh) X(pmsubw) \
    X(pmthi) X(pmthl) X(pmtlo) X(pmulth) X(pmultuw) X(pmultw) X(pnor) X(por) X(ppac5) X(ppacb) X(ppach) \
    X(ppacw) X(prevh) X(prot3w) X(psllh) X(psllvw) X(psllw) X(psrah) X(psravw) X(psraw) X(psrlh) X(psrlvw) \
    X(psrlw) X(psubb) X(psubh) X(psubsb) X(psubsh) X(psubsw) X(psubub) X(psubuh) X(psubuw) X(psubw) X(pxor) \
    X(qfsrv)

#define STATS_COP0(X) \
    X(bc0f) X(bc0fl) X(bc0t) X(bc0tl) X(di) X(ei) X(eret) X(mtc0) X(tlbp) X(tlbr) X(tlbwi) X(tlbwr) X(mfc0)

#define STATS_COP1(X) \
    X(lwc1) X(swc1) X(abs_s) X(add_s) X(adda_s) X(bc1f) X(bc1fl) X(bc1t) X(bc1tl) X(c_eq) X(c_f) X(c_le) \
    X(c_lt) X(cfc1) X(ctc1) X(cvt_s) X(cvt_w) X(div_s) X(madd_s) X(madda_s) X(max_s) X(mfc1) X(min_s) X(mov_s) \
    X(msub_s) X(msuba_s) X(mtc1) X(mul_s) X(mula_s) X(neg_s) X(rsqrt_s) X(sqrt_s) X(sub_s) X(suba_s)

#define STATS_COP2(X) \
    X(lqc2) X(sqc2) X(bc2f) X(bc2fl) X(bc2t) X(bc2tl) X(cfc2) X(ctc2) X(qmfc2) X(qmtc2) X(vabs) X(vadd) \
    X(vadda) X(vaddai) X(vaddaq) X(vaddaw) X(vaddax) X(vadday) X(vaddaz) X(vaddi) X(vaddq) X(vaddw) X(vaddx) \
    X(vaddy) X(vaddz) X(vcallms) X(vcallmsr) X(vclip) X(vdiv) X(vftoi0) X(vftoi12) X(vftoi15) X(vftoi14) \
    X(viadd) X(viaddi) X(viand) X(vilwr) X(vior) X(visub) X(viswr) X(vitof0) X(vitof12) X(vitof15) X(vitof4) \
    X(vlqd) X(vlqi) X(vmadd) X(vmadda) X(vmaddai) X(vmaddaq) X(vmaddaw) X(vmaddax) X(vmadday) X(vmaddaz) \
    X(vmaddi) X(vmaddq) X(vmaddw) X(vmaddx) X(vmaddy) X(vmaddz) X(vmax) X(vmaxi) X(vmaxw) X(vmaxx) X(vmaxy) \
    X(vmaxz) X(vmfir) X(vmini) X(vminii) X(vminiw) X(vminix) X(vminiy) X(vminiz) X(vmove) X(vmr32) X(vmsub) \
    X(vmsuba) X(vmsubai) X(vmsubaq) X(vmsubaw) X(vmsubax) X(vmsubay) X(vmsubaz) X(vmsubi) X(vmsubq) X(vmsubw) \
    X(vmsubx) X(vmsuby) X(vmsubz) X(vmtir) X(vmul) X(vmula) X(vmulai) X(vmulaq) X(vmulaw) X(vmulax) X(vmulay) \
    X(vmulaz) X(vmuli) X(vmulq) X(vmulw) X(vmulx) X(vmuly) X(vmulz) X(vnop) X(vopmsub) X(vopmula) X(vrget) \
    X(vrinit) X(vrnext) X(vrsqrt) X(vrxor) X(vsqd) X(vsqi) X(vsqrt) X(vsub) X(vsuba) X(vsubai) X(vsubaq) \
    X(vsubaw) X(vsubax) X(vsubay) X(vsubaz) X(vsubi) X(vsubq) X(vsubw) X(vsubx) X(vsuby) X(vsubz) X(vwaitq)

#define STATS_ALL(X) STATS_R5900(X) STATS_MMI(X) STATS_COP0(X) STATS_COP1(X) STATS_COP2(X)

// Numbering starts at 0 with St_Add and has no gaps, so STATS_COUNT, coming last, equals the
// number of counters and sizes the arrays.
enum StatsCounterId {
// The St_ prefix keeps names such as break, div and or from colliding with keywords and library
// functions.
#define STATS_ENUM(name) St_##name,
    STATS_ALL(STATS_ENUM)
#undef STATS_ENUM
    STATS_COUNT
};

// Since program start, never reset; they wrap. Up to date after
// statsCollect.
extern u32 statsCounters[STATS_COUNT];

// Adds the slot counts into statsCounters and zeroes them.
void statsCollect();

// Write "cpuops.txt" in the working directory (statsDumpTo: at path, and
// says whether it could be opened), after collecting.
void statsDump();
// Leaves the counters untouched, so a second dump includes what the first one reported.
bool statsDumpTo(const char *path);

#endif
