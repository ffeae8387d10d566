// COP2: VU0 in macro mode, driven by the EE one instruction word at a time.
// Every handler decodes eeRegs.code; eeRegs.pc points past the instruction.
#ifndef VORNA_VU_MACRO_H
#define VORNA_VU_MACRO_H

#include "vu/vu.h"

// Routes each COP2 instruction word through up to four handler tables and declares the handlers
// they hold. The main COP2 entry picks by bits 21-25 and either reaches a transfer directly or
// hands on to the BC2 or first special table; the last four slots of that one lead to the second.
// Handlers take no arguments and return nothing: they share eeRegs and VU0's state, so the
// instruction word must stay in eeRegs.code until the last step has decoded it. One X-macro list
// supplies both the declarations and the definitions of the arithmetic, move and integer
// operations.
struct Vu0MacroOpTables {
    // Slots 16-31 all hold vu0MacroSpecial1, so bit 25 alone selects the operations; slots with no
    // instruction hold eeIntNull.
    VuHandler byRs[32];      // bits 21-25
    // Only slots 0-3 branch: F, T, FL, TL.
    VuHandler bc2[32];       // bits 16-20
    // Slots 60-63 pass on to special2, whose words therefore have bits 2-5 all set.
    VuHandler special1[64];  // bits 0-5
    // Bits 6-10 become index bits 2-6 above code bits 0-1. VDIV ends in 0x3BC: 0x38 | 0 = slot 56.
    VuHandler special2[128]; // ((code >> 4) & 0x7C) | (code & 3)
};
// The extern here gives the constexpr definition external linkage. Every slot is filled, so the
// dispatchers call through without a null check.
extern const Vu0MacroOpTables vu0MacroOps;

// EE main table slots 18, 54 and 62.
void vu0MacroCOP2();
// Makes both 64-bit reads before touching the register. Unlike the register transfers, neither
// this nor SQC2 waits for a running micro program.
void vu0MacroLQC2();
// Copies both halves out of the register before the first write; VF0 is stored like any other
// register.
void vu0MacroSQC2();
// The sub-dispatchers.
void vu0MacroBC2();
// Indexes by bits 0-5, for words with bit 25 set.
void vu0MacroSpecial1();
// Reached only through special1 slots 60-63.
void vu0MacroSpecial2();

// The operations, each named after its mnemonic (X(name, implementation)).
#define VU0_MACRO_OPS(X)                                                                                           \
    X(VADDx, (vuArith<M, VU_OP_ADD, VU_T_X, false>)) X(VADDy, (vuArith<M, VU_OP_ADD, VU_T_Y, false>))              \
    X(VADDz, (vuArith<M, VU_OP_ADD, VU_T_Z, false>)) X(VADDw, (vuArith<M, VU_OP_ADD, VU_T_W, false>))              \
    X(VSUBx, (vuArith<M, VU_OP_SUB, VU_T_X, false>)) X(VSUBy, (vuArith<M, VU_OP_SUB, VU_T_Y, false>))              \
    X(VSUBz, (vuArith<M, VU_OP_SUB, VU_T_Z, false>)) X(VSUBw, (vuArith<M, VU_OP_SUB, VU_T_W, false>))              \
    X(VMADDx, (vuArith<M, VU_OP_MADD, VU_T_X, false>)) X(VMADDy, (vuArith<M, VU_OP_MADD, VU_T_Y, false>))          \
    X(VMADDz, (vuArith<M, VU_OP_MADD, VU_T_Z, false>)) X(VMADDw, (vuArith<M, VU_OP_MADD, VU_T_W, false>))          \
    X(VMSUBx, (vuArith<M, VU_OP_MSUB, VU_T_X, false>)) X(VMSUBy, (vuArith<M, VU_OP_MSUB, VU_T_Y, false>))          \
    X(VMSUBz, (vuArith<M, VU_OP_MSUB, VU_T_Z, false>)) X(VMSUBw, (vuArith<M, VU_OP_MSUB, VU_T_W, false>))          \
    X(VMAXx, (vuMinMax<M, true, VU_T_X>)) X(VMAXy, (vuMinMax<M, true, VU_T_Y>))                                    \
    X(VMAXz, (vuMinMax<M, true, VU_T_Z>)) X(VMAXw, (vuMinMax<M, true, VU_T_W>))                                    \
    X(VMINIx, (vuMinMax<M, false, VU_T_X>)) X(VMINIy, (vuMinMax<M, false, VU_T_Y>))                                \
    X(VMINIz, (vuMinMax<M, false, VU_T_Z>)) X(VMINIw, (vuMinMax<M, false, VU_T_W>))                                \
    X(VMULx, (vuArith<M, VU_OP_MUL, VU_T_X, false>)) X(VMULy, (vuArith<M, VU_OP_MUL, VU_T_Y, false>))              \
    X(VMULz, (vuArith<M, VU_OP_MUL, VU_T_Z, false>)) X(VMULw, (vuArith<M, VU_OP_MUL, VU_T_W, false>))              \
    X(VMULq, (vuArith<M, VU_OP_MUL, VU_T_Q, false>)) X(VMAXi, (vuMinMax<M, true, VU_T_I>))                         \
    X(VMULi, (vuArith<M, VU_OP_MUL, VU_T_I, false>)) X(VMINIi, (vuMinMax<M, false, VU_T_I>))                       \
    X(VADDq, (vuArith<M, VU_OP_ADD, VU_T_Q, false>)) X(VMADDq, (vuArith<M, VU_OP_MADD, VU_T_Q, false>))            \
    X(VADDi, (vuArith<M, VU_OP_ADD, VU_T_I, false>)) X(VMADDi, (vuArith<M, VU_OP_MADD, VU_T_I, false>))            \
    X(VSUBq, (vuArith<M, VU_OP_SUB, VU_T_Q, false>)) X(VMSUBq, (vuArith<M, VU_OP_MSUB, VU_T_Q, false>))            \
    X(VSUBi, (vuArith<M, VU_OP_SUB, VU_T_I, false>)) X(VMSUBi, (vuArith<M, VU_OP_MSUB, VU_T_I, false>))            \
    X(VADD, (vuArith<M, VU_OP_ADD, VU_T_VEC, false>)) X(VMADD, (vuArith<M, VU_OP_MADD, VU_T_VEC, false>))          \
    X(VMUL, (vuArith<M, VU_OP_MUL, VU_T_VEC, false>)) X(VMAX, (vuMinMax<M, true, VU_T_VEC>))                       \
    X(VSUB, (vuArith<M, VU_OP_SUB, VU_T_VEC, false>)) X(VMSUB, (vuArith<M, VU_OP_MSUB, VU_T_VEC, false>))          \
    X(VOPMSUB, (vuOuter<M, true>)) X(VMINI, (vuMinMax<M, false, VU_T_VEC>))                                        \
    X(VIADD, (vuIntOp<M, VU_INT_ADD>)) X(VISUB, (vuIntOp<M, VU_INT_SUB>)) X(VIADDI, (vuIaddi<M>))                  \
    X(VIAND, (vuIntOp<M, VU_INT_AND>)) X(VIOR, (vuIntOp<M, VU_INT_OR>))                                            \
    X(VADDAx, (vuArith<M, VU_OP_ADD, VU_T_X, true>)) X(VADDAy, (vuArith<M, VU_OP_ADD, VU_T_Y, true>))              \
    X(VADDAz, (vuArith<M, VU_OP_ADD, VU_T_Z, true>)) X(VADDAw, (vuArith<M, VU_OP_ADD, VU_T_W, true>))              \
    X(VSUBAx, (vuArith<M, VU_OP_SUB, VU_T_X, true>)) X(VSUBAy, (vuArith<M, VU_OP_SUB, VU_T_Y, true>))              \
    X(VSUBAz, (vuArith<M, VU_OP_SUB, VU_T_Z, true>)) X(VSUBAw, (vuArith<M, VU_OP_SUB, VU_T_W, true>))              \
    X(VMADDAx, (vuArith<M, VU_OP_MADD, VU_T_X, true>)) X(VMADDAy, (vuArith<M, VU_OP_MADD, VU_T_Y, true>))          \
    X(VMADDAz, (vuArith<M, VU_OP_MADD, VU_T_Z, true>)) X(VMADDAw, (vuArith<M, VU_OP_MADD, VU_T_W, true>))          \
    X(VMSUBAx, (vuArith<M, VU_OP_MSUB, VU_T_X, true>)) X(VMSUBAy, (vuArith<M, VU_OP_MSUB, VU_T_Y, true>))          \
    X(VMSUBAz, (vuArith<M, VU_OP_MSUB, VU_T_Z, true>)) X(VMSUBAw, (vuArith<M, VU_OP_MSUB, VU_T_W, true>))          \
    X(VITOF0, (vuItof<M, 0>)) X(VITOF4, (vuItof<M, 4>)) X(VITOF12, (vuItof<M, 12>)) X(VITOF15, (vuItof<M, 15>))    \
    X(VFTOI0, (vuFtoi<M, 0>)) X(VFTOI4, (vuFtoi<M, 4>)) X(VFTOI12, (vuFtoi<M, 12>)) X(VFTOI15, (vuFtoi<M, 15>))    \
    X(VMULAx, (vuArith<M, VU_OP_MUL, VU_T_X, true>)) X(VMULAy, (vuArith<M, VU_OP_MUL, VU_T_Y, true>))              \
    X(VMULAz, (vuArith<M, VU_OP_MUL, VU_T_Z, true>)) X(VMULAw, (vuArith<M, VU_OP_MUL, VU_T_W, true>))              \
    X(VMULAq, (vuArith<M, VU_OP_MUL, VU_T_Q, true>)) X(VABS, (vuAbs<M>))                                           \
    X(VMULAi, (vuArith<M, VU_OP_MUL, VU_T_I, true>)) X(VCLIP, (vuClip<M>))                                         \
    X(VADDAq, (vuArith<M, VU_OP_ADD, VU_T_Q, true>)) X(VMADDAq, (vuArith<M, VU_OP_MADD, VU_T_Q, true>))            \
    X(VADDAi, (vuArith<M, VU_OP_ADD, VU_T_I, true>)) X(VMADDAi, (vuArith<M, VU_OP_MADD, VU_T_I, true>))            \
    X(VSUBAq, (vuArith<M, VU_OP_SUB, VU_T_Q, true>)) X(VMSUBAq, (vuArith<M, VU_OP_MSUB, VU_T_Q, true>))            \
    X(VSUBAi, (vuArith<M, VU_OP_SUB, VU_T_I, true>)) X(VMSUBAi, (vuArith<M, VU_OP_MSUB, VU_T_I, true>))            \
    X(VADDA, (vuArith<M, VU_OP_ADD, VU_T_VEC, true>)) X(VMADDA, (vuArith<M, VU_OP_MADD, VU_T_VEC, true>))          \
    X(VMULA, (vuArith<M, VU_OP_MUL, VU_T_VEC, true>)) X(VSUBA, (vuArith<M, VU_OP_SUB, VU_T_VEC, true>))            \
    X(VMSUBA, (vuArith<M, VU_OP_MSUB, VU_T_VEC, true>)) X(VOPMULA, (vuOuter<M, false>))                            \
    X(VMOVE, (vuMove<M>)) X(VMR32, (vuMr32<M>))                                                                    \
    X(VLQI, (vuLoadStep<M, false>)) X(VSQI, (vuStoreStep<M, false>))                                               \
    X(VLQD, (vuLoadStep<M, true>)) X(VSQD, (vuStoreStep<M, true>))                                                 \
    X(VDIV, (vuDiv<M>)) X(VSQRT, (vuSqrt<M, false>)) X(VRSQRT, (vuSqrt<M, true>))                                  \
    X(VMTIR, (vuMtir<M>)) X(VMFIR, (vuMfir<M>)) X(VILWR, (vuIlwr<M>)) X(VISWR, (vuIswr<M>))                        \
    X(VRNEXT, (vuRnext<M>)) X(VRGET, (vuRget<M>)) X(VRINIT, (vuRinit<M>)) X(VRXOR, (vuRxor<M>))

// Drops the implementation, so users of this header need neither the templates nor the type M. The
// parentheses around each implementation keep its template commas from splitting the macro
// arguments.
#define VU0_MACRO_DECLARE(name, impl) void vu0Macro##name();
// VADDx becomes void vu0MacroVADDx(). A new entry here also needs a slot in makeTables, or no
// instruction reaches it.
VU0_MACRO_OPS(VU0_MACRO_DECLARE)
#undef VU0_MACRO_DECLARE

// The transfers, branches and micro-program calls.
void vu0MacroQMFC2();
// Sign-extends the slot: 0x80000000 reads as 0xFFFFFFFF80000000.
void vu0MacroCFC2();
// Copies 16 raw bytes with no float conversion; a write to VF0 is dropped, but the interlock still
// applies.
void vu0MacroQMTC2();
// Writing CMSAR1 first runs VU1's current program to its stop, then starts the new one: 0x10 gives
// byte address 0x80.
void vu0MacroCTC2();
// The interlock (bit 0) of the four transfers: VU0's micro program runs to
// its stop before the transfer is made.
void vu0MacroInterlock();
// Taken while VU0 is still running. The test only samples the stop bit and does not advance VU0.
void vu0MacroBC2F();
void vu0MacroBC2T();
// When not taken, the likely forms skip the delay slot. For a branch at 0x1000 with immediate 3,
// pc is 0x1004: taken goes to 0x1010, not taken resumes at 0x1008.
void vu0MacroBC2FL();
void vu0MacroBC2TL();
// The old program must finish first, since starting overwrites TPC and would abandon it. Immediate
// 0x20 starts at byte 0x100.
void vu0MacroVCALLMS();
// Takes its start from CMSAR0, in pairs, read after the old program has stopped. A CTC2 to CMSAR0
// merely stores the value; this call is what starts VU0.
void vu0MacroVCALLMSR();

#endif
