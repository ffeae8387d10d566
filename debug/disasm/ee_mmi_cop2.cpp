// Assembler-syntax EE disassembler: the MMI and COP2 (VU0 macro) tables.
#include "core/r5900/r5900.h"
#include "debug/disasm/ee_forms.h"

// Turns MMI and COP2 instruction words into assembler text by table lookup. disEeCOP2 and disEeMMI
// are the ways in: each cuts a bit field out of eeRegs.code and passes it to disEeSlot, which
// renders the form found there or goes on into a sub-dispatcher that does the same with another
// field. The word itself is not passed along, so eeRegs.code must hold the instruction before the
// call. The tables are dense, with a slot's position as its encoding, so adding or dropping one
// slot shifts the mnemonic of those after it; the UNK fillers keep the places of encodings without
// a form.
#define UNK2 {"COP2 ??", nullptr}
#define UNKM {"MMI ??", nullptr}
#define UNK2x4 UNK2, UNK2, UNK2, UNK2
#define UNK2x16 UNK2x4, UNK2x4, UNK2x4, UNK2x4

// Broadcast forms: the field letter ends the mnemonic and the ft name.
#define BCAST(m, ops) {m "x.$e" ops "x"}, {m "y.$e" ops "y"}, {m "z.$e" ops "z"}, {m "w.$e" ops "w"}

// Positions follow the index built in disEeCOP2Special2. Conversions and moves write ft, not fd,
// which is why $3 stands before $2 in them. The named slots end at 67, and fifteen UNK2x4 groups
// fill 68 to 127, so a seven-bit index cannot run past the table.
static const DisEeSlot special2Slots[128] = {
    BCAST("vadda", " ACC,$2,$3"), BCAST("vsuba", " ACC,$2,$3"),
    BCAST("vmadda", " ACC,$2,$3"), BCAST("vmsuba", " ACC,$2,$3"),
    {"vitof0.$e  $3, $2"}, {"vitof4.$e  $3, $2"}, {"vitof12.$e  $3, $2"}, {"vitof15.$e  $3, $2"},
    {"vftoi0.$e  $3, $2"}, {"vftoi4.$e  $3, $2"}, {"vftoi12.$e  $3, $2"}, {"vftoi15.$e  $3, $2"},
    BCAST("vmula", " ACC,$2,$3"),
    {"vmulaq.$e ACC $2, Q"}, {"vabs.$e  $3, $2"}, {"vmulai.$e ACC $2, I"}, {"vclip"},
    {"vaddaq.$e ACC $2, Q"}, {"vmaddaq.$e ACC $2, Q"}, {"vaddai.$e ACC $2, I"}, {"vmaddai.$e ACC $2, I"},
    {"vsubaq.$e ACC $2, Q"}, {"vmsubaq.$e ACC $2, Q"}, {"vsubai.$e ACC $2, I"}, {"vmsubai.$e ACC $2, I"},
    {"vadda.$e ACC $2, $3"}, {"vmadda.$e ACC $2, $3"}, {"vmula.$e ACC $2, $3"}, UNK2,
    {"vsuba.$e ACC $2, $3"}, {"vmsuba.$e ACC $2, $3"}, {"vopmula.xyz $2xyz, $3xyz"}, {"vnop"},
    {"vmove.$e, $3, $2"}, {"vmr32.$e, $3, $2"}, UNK2, UNK2,
    {"vlqi"}, {"vsqi"}, {"vlqd"}, {"vsqd"},
    {"vdiv"}, {"vsqrt"}, {"vrsqrt"}, {"vwaitq"},
    {"vmtir"}, {"vmfir"}, {"vilwr"}, {"viswr"},
    {"vrnext"}, {"vrget"}, {"vrinit"}, {"vrxor"},
    UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4, UNK2x4,
};

static void disEeCOP2Special2(char *out)
{
    // The index joins bits 6 to 10 (as its upper five bits) with bits 0 and 1. The mask 0x7C drops
    // bits 4 and 5 of the word, which the shift has moved to the bottom. Low bits 0x33C give 0x33
    // & 0x7C = 48, or 0, so slot 48, vmove.
    disEeSlot(out, special2Slots, ((eeRegs.code >> 4) & 0x7C) | (eeRegs.code & 3));
}

// Fills slots 60 to 63 of the first table, because the two lowest bits of those function codes
// belong to the second index and do not select anything here.
#define SPECIAL2 {nullptr, disEeCOP2Special2}

static const DisEeSlot special1Slots[64] = {
    BCAST("vadd", "  $1, $2, $3"), BCAST("vsub", "  $1, $2, $3"),
    BCAST("vmadd", "  $1, $2, $3"), BCAST("vmsub", "  $1, $2, $3"),
    BCAST("vmax", "  $1, $2, $3"), BCAST("vmini", "  $1, $2, $3"),
    BCAST("vmul", "  $1,$2,$3"),
    {"vmulq.$e  $1,$2,Q"}, {"vmaxi.$e  $1,$2,I"}, {"vmuli.$e  $1,$2,I"}, {"vminii.$e  $1,$2,I"},
    {"vaddq.$e  $1,$2,Q"}, {"vmaddq.$e  $1,$2,Q"}, {"vaddi.$e  $1,$2,I"}, {"vmaddi.$e  $1,$2,I"},
    {"vsubq.$e  $1,$2,Q"}, {"vmsubq.$e  $1,$2,Q"}, {"vsubi.$e  $1,$2,I"}, {"vmsubi.$e  $1,$2,I"},
    {"vadd.$e  $1, $2, $3"}, {"vmadd.$e  $1, $2, $3"}, {"vmul.$e  $1, $2, $3"}, {"vmax.$e  $1, $2, $3"},
    {"vsub.$e  $1, $2, $3"}, {"vmsub.$e  $1, $2, $3"}, {"vopmsub.xyz  $1, $2, $3"}, {"vmini.$e  $1, $2, $3"},
    {"viadd"}, {"visub"}, {"viaddi"}, UNK2, {"viand"}, {"vior"}, UNK2, UNK2,
    {"vcallms"}, {"vcallmsr"}, UNK2, UNK2, SPECIAL2, SPECIAL2, SPECIAL2, SPECIAL2,
};

static void disEeCOP2Special1(char *out) { disEeSlot(out, special1Slots, eeRegs.code & 0x3F); }

static const DisEeSlot bc2Slots[4] = {{"bc2f\t$b"}, {"bc2t\t$b"}, {"bc2fl\t$b"}, {"bc2tl\t$b"}};
// Bit 16 chooses between false and true, bit 17 adds the likely form: 3 gives bc2tl. Masking to
// two bits keeps the index inside the four slots whatever the rest of the rt field holds.
static void disEeBC2(char *out) { disEeSlot(out, bc2Slots, (eeRegs.code >> 16) & 3); }

#define SPECIAL1 {nullptr, disEeCOP2Special1}
#define SPECIAL1x4 SPECIAL1, SPECIAL1, SPECIAL1, SPECIAL1

// From 16 up, bit 25 of the word is set and the other four bits of this field are the destination
// mask, not an opcode. All sixteen slots therefore lead to the same table: a .x operation arrives
// as 24 and a .xyzw one as 31.
static const DisEeSlot cop2Slots[32] = {
    UNK2, {"qmfc2\t$t, $2"}, {"cfc2\t$t, $v"}, UNK2, UNK2, {"qmtc2\t$t, $2"}, {"ctc2\t$t, $v"}, UNK2,
    {nullptr, disEeBC2}, UNK2, UNK2, UNK2, UNK2, UNK2, UNK2, UNK2,
    SPECIAL1x4, SPECIAL1x4, SPECIAL1x4, SPECIAL1x4,
};

void disEeCOP2(char *out) { disEeSlot(out, cop2Slots, (eeRegs.code >> 21) & 31); }

// The operand order is the assembler's, destination first, and not the order of the fields in the
// word.
#define RST(m) {m "\t$d, $s, $t"}
#define RT(m) {m "\t$d, $t"}

static const DisEeSlot mmi0Slots[32] = {
    RST("paddw"), RST("psubw"), RST("pcgtw"), RST("pmaxw"), RST("paddh"), RST("psubh"), RST("pcgth"), RST("pmaxh"),
    RST("paddb"), RST("psubb"), RST("pcgtb"), UNKM, UNKM, UNKM, UNKM, UNKM,
    RST("paddsw"), RST("psubsw"), RST("pextlw"), RST("ppacw"), RST("paddsh"), RST("psubsh"), RST("pextlh"), RST("ppach"),
    RST("paddsb"), RST("psubsb"), RST("pextlb"), RST("ppacb"), UNKM, UNKM, RT("pext5"), RT("ppac5"),
};

static const DisEeSlot mmi1Slots[32] = {
    UNKM, RT("pabsw"), RST("pceqw"), RST("pminw"), RST("padsbh"), RT("pabsh"), RST("pceqh"), RST("pminh"),
    UNKM, UNKM, RST("pceqb"), UNKM, UNKM, UNKM, UNKM, UNKM,
    RST("padduw"), RST("psubuw"), RST("pextuw"), UNKM, RST("padduh"), RST("psubuh"), RST("pextuh"), UNKM,
    RST("paddub"), RST("psubub"), RST("pextub"), RST("qfsrv"), UNKM, UNKM, UNKM, UNKM,
};

static const DisEeSlot mmi2Slots[32] = {
    RST("pmaddw"), UNKM, RST("psllvw"), RST("psrlvw"), RST("pmsubw"), UNKM, UNKM, UNKM,
    {"pmfhi\t$d"}, {"pmflo\t$d"}, RST("pinth"), UNKM, RST("pmultw"), {"pdivw\t$s, $t"}, RST("pcpyld"), UNKM,
    RST("pmaddh"), RST("phmadh"), RST("pand"), RST("pxor"), RST("pmsubh"), RST("phmsbh"), UNKM, UNKM,
    UNKM, UNKM, RT("pexeh"), RT("prevh"), RST("pmulth"), {"pdivbw\t$s, $t"}, RT("pexew"), RT("prot3w"),
};

static const DisEeSlot mmi3Slots[32] = {
    {"pmadduw\t$d, $t, $s"}, UNKM, UNKM, {"psravw\t$d, $t, $s"}, UNKM, UNKM, UNKM, UNKM,
    {"pmthi\t$s"}, {"pmtlo\t$s"}, RST("pinteh"), UNKM, RST("pmultuw"), {"pdivuw\t$s, $t"}, RST("pcpyud"), UNKM,
    UNKM, UNKM, RST("por"), RST("pnor"), UNKM, UNKM, UNKM, UNKM,
    UNKM, UNKM, RT("pexch"), RT("pcpyh"), UNKM, UNKM, RT("pexcw"), UNKM,
};

// The four MMI groups keep their sub-opcode in bits 6 to 10, the place of the shift amount in
// other forms. Low bits 0x208 give function 8 in disEeMMI, which leads here, and then 0x208 >> 6 =
// 8, paddb.
static void disEeMMI0(char *out) { disEeSlot(out, mmi0Slots, (eeRegs.code >> 6) & 31); }
static void disEeMMI1(char *out) { disEeSlot(out, mmi1Slots, (eeRegs.code >> 6) & 31); }
static void disEeMMI2(char *out) { disEeSlot(out, mmi2Slots, (eeRegs.code >> 6) & 31); }
static void disEeMMI3(char *out) { disEeSlot(out, mmi3Slots, (eeRegs.code >> 6) & 31); }

#define SHIFT(m) {m "   \t$d, $t, $a"}

// The groups are not in numeric order: 8 and 9 lead to MMI0 and MMI2, 40 and 41 to MMI1 and MMI3.
// That is how the function codes are assigned, so the slots must not be sorted.
static const DisEeSlot mmiSlots[64] = {
    RST("madd"), RST("maddu"), UNKM, UNKM, {"plzcw\t$d, $s"}, UNKM, UNKM, UNKM,
    {nullptr, disEeMMI0}, {nullptr, disEeMMI2}, UNKM, UNKM, UNKM, UNKM, UNKM, UNKM,
    {"mfhi1\t$d"}, {"mthi1\t$s"}, {"mflo1\t$d"}, {"mtlo1\t$s"}, UNKM, UNKM, UNKM, UNKM,
    RST("mult1"), RST("multu1"), {"div1\t$s, $t"}, {"divu1\t$s, $t"}, UNKM, UNKM, UNKM, UNKM,
    RST("madd1"), RST("maddu1"), UNKM, UNKM, UNKM, UNKM, UNKM, UNKM,
    {nullptr, disEeMMI1}, {nullptr, disEeMMI3}, UNKM, UNKM, UNKM, UNKM, UNKM, UNKM,
    {"pmfhl.? \t$d"}, {"pmthl.? \t$s"}, UNKM, UNKM, SHIFT("psllh"), UNKM, SHIFT("psrlh"), SHIFT("psrah"),
    UNKM, UNKM, UNKM, UNKM, SHIFT("psllw"), UNKM, SHIFT("psrlw"), SHIFT("psraw"),
};

void disEeMMI(char *out) { disEeSlot(out, mmiSlots, eeRegs.code & 0x3F); }
