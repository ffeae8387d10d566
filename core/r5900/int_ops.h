// The integer, branch, trap and load/store handlers, and the register
// helpers they share. Each handler decodes eeRegs.code; pc already points
// at the next instruction (for a branch: its delay slot).
#ifndef VORNA_CORE_R5900_INT_OPS_H
#define VORNA_CORE_R5900_INT_OPS_H

#include "core/r5900/tables.h"

// Bits 0-63 of a GPR, unsigned and signed.
#define EE_UD(r) (eeRegs.gpr[r].UD[0])
#define EE_SD(r) (eeRegs.gpr[r].SD[0])
#define EE_UL(r) (eeRegs.gpr[r].UL[0])

static inline u64 eeSext32(u32 v) { return (u64)(s64)(s32)v; }
// Register 0 is never written; bits 64-127 are left alone.
static inline void eeSetGpr64(u32 r, u64 v)
{
    if (r) eeRegs.gpr[r].UD[0] = v;
}
static inline void eeSetGpr32(u32 r, u32 v)
{
    if (r) eeRegs.gpr[r].UD[0] = eeSext32(v);
}

#define EE_INT_HANDLERS(X)                                                                          \
    X(SPECIAL) X(REGIMM)                                                                            \
    X(ADDI) X(DADDI) X(SLTI) X(SLTIU) X(ANDI) X(ORI) X(XORI) X(LUI)                                \
    X(ADD) X(SUB) X(DADD) X(DSUB) X(AND) X(OR) X(XOR) X(NOR) X(SLT) X(SLTU) X(MOVZ) X(MOVN)        \
    X(MFSA) X(MTSA) X(MTSAB) X(MTSAH)                                                               \
    X(SLL) X(SRL) X(SRA) X(SLLV) X(SRLV) X(SRAV) X(DSLL) X(DSRL) X(DSRA) X(DSLL32) X(DSRL32)       \
    X(DSRA32) X(DSLLV) X(DSRLV) X(DSRAV)                                                            \
    X(MULT) X(MULTU) X(DIV) X(DIVU) X(MFHI) X(MTHI) X(MFLO) X(MTLO)                                \
    X(J) X(JAL) X(JR) X(JALR) X(BEQ) X(BNE) X(BLEZ) X(BGTZ) X(BEQL) X(BNEL) X(BLEZL) X(BGTZL)      \
    X(BLTZ) X(BGEZ) X(BLTZL) X(BGEZL) X(BLTZAL) X(BGEZAL) X(BLTZALL) X(BGEZALL)                    \
    X(TGE) X(TGEU) X(TLT) X(TLTU) X(TEQ) X(TNE) X(TGEI) X(TGEIU) X(TLTI) X(TLTIU) X(TEQI) X(TNEI)  \
    X(SYSCALL) X(HLE)                                                                               \
    X(LB) X(LBU) X(LH) X(LHU) X(LW) X(LWU) X(LD) X(LQ) X(LWL) X(LWR) X(LDL) X(LDR)                 \
    X(SB) X(SH) X(SW) X(SD) X(SQ) X(SWL) X(SWR) X(SDL) X(SDR)

#define EE_DECLARE_HANDLER(name) void eeInt##name();
EE_INT_HANDLERS(EE_DECLARE_HANDLER)
#undef EE_DECLARE_HANDLER

#endif
