// FPU (COP1) translators. Arithmetic takes the 3DNow! road where the host
// has it (packed floats in MMX registers, only the low lane used), else the
// SSE road (scalar single precision) where the host has SSE, and the x87
// road otherwise; moves need no floating-point unit. BC1 ends the block
// through the interpreter, and so, without 3DNow!, do MAX.S and MIN.S
// continue through it.
//
// The SSE and x87 roads give the interpreter's results. The interpreter's
// handlers are themselves single SSE operations, so the SSE road emits the
// same ones, with the operands in the order the handlers were compiled
// with (which operand's NaN wins depends on it; probed at start-up). On
// the x87 road single operands widened to 64-bit mantissas round to the
// same single result for +, -, *, / and the square root; only NaN bits
// differ (with two NaN operands the x87 keeps the larger payload), so there
// two infinities or NaNs among the operands go to the interpreter's handler.
#include "recompiler/ee/compile.h"

#include "core/r5900/fpu.h"
#include "recompiler/x86/cpuid.h"

extern "C" {
u32 recMemRead32(u32 a);
void recMemWrite32(u32 a, u32 v);
}

namespace {

const u32 FPU_C = 0x00800000;
alignas(8) const u32 absMask[2] = {0x7FFFFFFF, 0x7FFFFFFF};

struct FpuTables {
    RecTranslator cop1[32];
    RecTranslator s[64];
    RecTranslator w[64];
};
FpuTables fpu;

u32 *fpr(u32 n) { return &eeFpuRegs.fpr[n].ul; }
u32 *fs() { return fpr(REC_RD); }
u32 *ft() { return fpr(REC_RT); }
u32 *fd() { return fpr(REC_SA); }
u32 *acc() { return &eeFpuRegs.acc.ul; }
u32 *fcr31() { return &eeFpuRegs.fcr[31]; }

bool sseRoad() { return !recHas3dnow && (cpuidInfo.features & CPUID_SSE); }

// The x87 stack shares its registers with MMX: empty the MMX state first,
// ahead of any jump, so that every path leaves it empty.
void beginX87()
{
    if (recMmxInUse == 1) x86Emms();
    recMmxInUse = 0;
}
void beginX87Road()
{
    if (!recHas3dnow && !sseRoad()) beginX87();
}

// A jump, to be patched, taken when the word's exponent is all ones (an
// infinity or a NaN); with `other`, only when both words' are.
u8 *jumpIfSpecial(const u32 *word, const u32 *other = nullptr)
{
    x86MovRegMem(EAX, word);
    if (other) x86AndRegMem(EAX, other);
    x86NotReg(EAX);
    x86TestRegImm(EAX, 0x7F800000);
    return x86JeRel8(0);
}

// Ends the native path and lands the rare-case jumps on a call of the
// interpreter's handler. The x87 road has no MMX state, so the call
// flushes nothing and both paths leave the same translation state.
void rareByInterpreter(u8 *const *jumps, int n, void (*handler)())
{
    u8 *done = x86JmpRel8(0);
    for (int i = 0; i < n; i++) x86PatchRel8(jumps[i]);
    recCallInterpreter(handler);
    x86PatchRel8(done);
}

// --- the handlers' operand order ---------------------------------------------

// Which operand an SSE operation keeps when both are NaNs is its first; for
// the commutative ones the compiler chose which that is. Each is asked
// once with two NaNs of different payloads.
struct OperandOrder {
    bool fsFirst[64];     // fs before ft (the product's order for the multiply-adds)
    bool accFirst[64];    // ACC before the product (MADD.S, MADDA.S)
};
OperandOrder order;

const u32 NAN_A = 0x7FC0000A, NAN_B = 0x7FC0000B;

// The handler's result (fd, or ACC for the accumulating forms) for fs, ft
// and ACC as given; the registers are left as they were.
u32 probe(void (*handler)(), u32 funct, bool toAcc, u32 fsBits, u32 ftBits, u32 accBits)
{
    const EeFpuRegisters fpuSaved = eeFpuRegs;
    const u32 codeSaved = eeRegs.code;
    eeRegs.code = 17u << 26 | 16u << 21 | 2u << 16 | 1u << 11 | 3u << 6 | funct;
    eeFpuRegs.fpr[1].ul = fsBits;
    eeFpuRegs.fpr[2].ul = ftBits;
    eeFpuRegs.acc.ul = accBits;
    handler();
    const u32 r = toAcc ? eeFpuRegs.acc.ul : eeFpuRegs.fpr[3].ul;
    eeFpuRegs = fpuSaved;
    eeRegs.code = codeSaved;
    return r;
}

void probeOrders()
{
    struct Probed {
        u32 funct;
        void (*handler)();
        bool toAcc;
    } const ops[] = {{0, eeIntADD_S, false},   {2, eeIntMUL_S, false},   {24, eeIntADDA_S, true},
                     {26, eeIntMULA_S, true},  {28, eeIntMADD_S, false}, {29, eeIntMSUB_S, false},
                     {30, eeIntMADDA_S, true}, {31, eeIntMSUBA_S, true}};
    for (const Probed &p : ops) {
        order.fsFirst[p.funct] = probe(p.handler, p.funct, p.toAcc, NAN_A, NAN_B, 0x3F800000) == NAN_A;
        if (p.funct == 28 || p.funct == 30)
            order.accFirst[p.funct] = probe(p.handler, p.funct, p.toAcc, NAN_A, 0x3F800000, NAN_B) == NAN_B;
    }
    order.fsFirst[1] = order.fsFirst[3] = order.fsFirst[25] = true;
}

// --- loads, stores and moves ---------------------------------------------

void address()
{
    recFlushMmx();
    x86MovRegMem(EAX, recLo(REC_RS));
    if (REC_IMM) x86AddRegImm(EAX, REC_SIMM);
}

void recLWC1()
{
    address();
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemRead32);
    x86MovMemReg(ft(), EAX);
    x86AddRegImm(ESP, 4);
}

void recSWC1()
{
    address();
    x86PushMem(ft());
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemWrite32);
    x86AddRegImm(ESP, 8);
}

// CFC1 reads only FCR0 and FCR31; any other leaves rt as it was.
template <bool control> void moveFrom()
{
    u32 rt = REC_RT;
    if (!rt) return;
    if (control && REC_RD != 0 && REC_RD != 31) return;
    x86MovRegMem(EAX, control ? &eeFpuRegs.fcr[REC_RD] : fs());
    x86Cdq();
    x86MovMemReg(recLo(rt), EAX);
    x86MovMemReg(recHi(rt), EDX);
}

// CTC1 writes FCR31 only: FCR0 is the revision word.
template <bool control> void moveTo()
{
    if (control && REC_RD != 31) return;
    x86MovRegMem(EAX, recLo(REC_RT));
    x86MovMemReg(control ? &eeFpuRegs.fcr[REC_RD] : fs(), EAX);
}

void recMOV()
{
    x86MovRegMem(EAX, fs());
    x86MovMemReg(fd(), EAX);
}

template <void (*op)(int, u32), u32 mask> void signOp()
{
    x86MovRegMem(EAX, fs());
    op(EAX, mask);
    x86MovMemReg(fd(), EAX);
}

// --- arithmetic ------------------------------------------------------------

typedef void (*SsMem)(int, const void *);

u32 funct() { return eeRegs.code & 0x3F; }

// fs op ft into `to` (fd or ACC).
template <void (*pf)(int, const void *), SsMem ss, void (*fop)(const void *), u32 *(*to)(), void (*handler)()>
void binary()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        pf(0, ft());
        x86MovdMemMm(to(), 0);
        recMmxInUse = 1;
    } else if (sseRoad()) {
        const bool fsFirst = order.fsFirst[funct()];
        x86MovssXmmMem(0, fsFirst ? fs() : ft());
        ss(0, fsFirst ? ft() : fs());
        x86MovssMemXmm(to(), 0);
    } else {
        beginX87();
        u8 *rare = jumpIfSpecial(fs(), ft());
        x86FldMem(fs());
        fop(ft());
        x86FstpMem(to());
        rareByInterpreter(&rare, 1, handler);
    }
}

// ACC plus or minus the product, the product rounded to single first, as
// the instruction does (the x87 stack would otherwise keep 64 bits). A NaN
// product needs a special fs or ft, so on the x87 road an ordinary ACC, or
// an ordinary fs or ft, leaves at most one NaN in play.
template <bool subtracts, u32 *(*to)(), void (*handler)()> void multiplyAccumulate()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        x86PfmulMmMem(0, ft());
        if (subtracts) {
            x86MovdMmMem(1, acc());
            x86PfsubMmMm(1, 0);
            x86MovdMemMm(to(), 1);
        } else {
            x86PfaddMmMem(0, acc());
            x86MovdMemMm(to(), 0);
        }
        recMmxInUse = 1;
    } else if (sseRoad()) {
        const bool fsFirst = order.fsFirst[funct()];
        x86MovssXmmMem(0, fsFirst ? fs() : ft());
        x86MulssXmmMem(0, fsFirst ? ft() : fs());
        if (subtracts || order.accFirst[funct()]) {
            x86MovssXmmMem(1, acc());
            if (subtracts)
                x86SubssXmmXmm(1, 0);
            else
                x86AddssXmmXmm(1, 0);
            x86MovssMemXmm(to(), 1);
        } else {
            x86AddssXmmMem(0, acc());
            x86MovssMemXmm(to(), 0);
        }
    } else {
        beginX87();
        u8 *rare[2] = {jumpIfSpecial(fs(), ft()), jumpIfSpecial(acc())};
        x86FldMem(fs());
        x86FmulMem(ft());
        x86FstpMem(&recFpuTemp);
        x86FldMem(acc());
        if (subtracts)
            x86FsubMem(&recFpuTemp);
        else
            x86FaddMem(&recFpuTemp);
        x86FstpMem(to());
        rareByInterpreter(rare, 2, handler);
    }
}

// A zero divisor of either sign leaves fd alone: the shift drops the sign.
void recDIV()
{
    beginX87Road();
    x86MovRegMem(EAX, ft());
    x86ShlRegImm(EAX, 1);
    u8 *skip = x86JeRel8(0);
    if (recHas3dnow) {
        x86MovdMmMem(0, ft());
        x86PfrcpMmMm(1, 0);
        x86Pfrcpit1MmMm(0, 1);
        x86MovdMmMem(2, fs());
        x86Pfrcpit2MmMm(0, 1);
        x86PfmulMmMm(2, 0);
        x86MovdMemMm(fd(), 2);
        recMmxInUse = 1;
    } else if (sseRoad()) {
        x86MovssXmmMem(0, fs());
        x86DivssXmmMem(0, ft());
        x86MovssMemXmm(fd(), 0);
    } else {
        beginX87();
        u8 *rare = jumpIfSpecial(fs(), ft());
        x86FldMem(fs());
        x86FdivMem(ft());
        x86FstpMem(fd());
        rareByInterpreter(&rare, 1, eeIntDIV_S);
    }
    x86PatchRel8(skip);
}

// MM1 = the refined reciprocal square root of |ft|, MM0 = |ft|.
void reciprocalSqrt3dnow()
{
    x86MovdMmMem(0, ft());
    x86PandMmMem(0, absMask);
    x86PfrsqrtMmMm(1, 0);
    x86MovqMmMm(2, 1);
    x86PfmulMmMm(1, 1);
    x86Pfrsqit1MmMm(1, 0);
    x86Pfrcpit2MmMm(1, 2);
    recMmxInUse = 1;
}

// A negative ft or a NaN leaves fd alone; the root of -0.0 is -0.0.
void recSQRT()
{
    beginX87Road();
    x86MovRegMem(EAX, ft());
    x86CmpRegImm(EAX, 0x7F800001);
    u8 *notPositive = x86JaeRel8(0);
    if (recHas3dnow) {
        reciprocalSqrt3dnow();
        x86PfmulMmMm(0, 1);
        x86MovdMemMm(fd(), 0);
    } else if (sseRoad()) {
        x86SqrtssXmmMem(0, ft());
        x86MovssMemXmm(fd(), 0);
    } else {
        beginX87();
        x86FldMem(ft());
        x86Fsqrt();
        x86FstpMem(fd());
    }
    u8 *done = x86JmpRel8(0);
    x86PatchRel8(notPositive);
    x86CmpRegImm(EAX, 0x80000000);
    u8 *skip = x86JneRel8(0);
    x86MovMemReg(fd(), EAX);
    x86PatchRel8(skip);
    x86PatchRel8(done);
}

// Only an ft above zero (+Inf included) divides: one unsigned compare of
// the bits less one. The root is rounded to single before the division.
// Only fs can be a NaN, so no NaN bits are chosen.
void recRSQRT()
{
    beginX87Road();
    x86MovRegMem(EAX, ft());
    x86AddRegImm(EAX, 0xFFFFFFFF);
    x86CmpRegImm(EAX, 0x7F800000);
    u8 *skip = x86JaeRel8(0);
    if (recHas3dnow) {
        reciprocalSqrt3dnow();
        x86MovdMmMem(0, fs());
        x86PfmulMmMm(0, 1);
        x86MovdMemMm(fd(), 0);
    } else if (sseRoad()) {
        x86SqrtssXmmMem(1, ft());
        x86MovssXmmMem(0, fs());
        x86DivssXmmXmm(0, 1);
        x86MovssMemXmm(fd(), 0);
    } else {
        beginX87();
        x86FldMem(ft());
        x86Fsqrt();
        x86FstpMem(&recFpuTemp);
        x86FldMem(fs());
        x86FdivMem(&recFpuTemp);
        x86FstpMem(fd());
    }
    x86PatchRel8(skip);
}

void recCVT_S_W()
{
    if (recHas3dnow) {
        x86Pi2fdMmMem(0, fs());
        x86MovdMemMm(fd(), 0);
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FildMem(fs());
        x86FstpMem(fd());
    }
}

// 3DNow! truncates and saturates. FISTP would round by the host's mode and
// give 0x80000000 for every value out of range, so without 3DNow! the
// interpreter converts.
void recCVT_W_S()
{
    if (recHas3dnow) {
        x86Pf2idMmMem(0, fs());
        x86MovdMemMm(fd(), 0);
        recMmxInUse = 1;
    } else {
        recCallInterpreter(eeIntCVT_W_S);
    }
}

template <void (*pf)(int, const void *), void (*handler)()> void extreme()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        pf(0, ft());
        x86MovdMemMm(fd(), 0);
        recMmxInUse = 1;
    } else {
        recCallInterpreter(handler);
    }
}

// --- compares ---------------------------------------------------------------

void recC_F() { x86AndMemImm(fcr31(), ~FPU_C); }

// The 3DNow! compare's all-ones or zero lane gives C (inverted for the
// greater-or-equal forms); on the x87 road a status-word mask with none of
// its bits set clears C. An unordered x87 compare (a NaN) sets C3, C2 and
// C0: C2 alone tells it, and clears C as every ordered compare would.
template <void (*pf)(int, const void *), bool invert, u32 mask> void compare()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        pf(0, ft());
        x86MovdRegMm(EAX, 0);
        x86AndRegImm(EAX, FPU_C);
        if (invert) x86XorRegImm(EAX, FPU_C);
        x86MovRegMem(ECX, fcr31());
        x86AndRegImm(ECX, ~FPU_C);
        x86OrRegReg(ECX, EAX);
        x86MovMemReg(fcr31(), ECX);
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FldMem(fs());
        x86FcompMem(ft());
        x86FnstswAx();
        x86TestRegImm(EAX, 0x0400);
        u8 *unordered = x86JneRel8(0);
        x86TestRegImm(EAX, mask);
        u8 *clear = x86JeRel8(0);
        x86OrMemImm(fcr31(), FPU_C);
        u8 *done = x86JmpRel8(0);
        x86PatchRel8(unordered);
        x86PatchRel8(clear);
        x86AndMemImm(fcr31(), ~FPU_C);
        x86PatchRel8(done);
    }
}

void cop1() { fpu.cop1[REC_RS](); }
void single() { fpu.s[eeRegs.code & 0x3F](); }
void word() { fpu.w[eeRegs.code & 0x3F](); }

} // namespace

void recFillFpuTables(EeRecTables &t)
{
    for (RecTranslator &e : fpu.cop1) e = recNull;
    for (RecTranslator &e : fpu.s) e = recNull;
    for (RecTranslator &e : fpu.w) e = recNull;
    probeOrders();
    t.primary[17] = cop1;
    t.primary[49] = recLWC1;
    t.primary[57] = recSWC1;

    fpu.cop1[0] = moveFrom<false>;
    fpu.cop1[2] = moveFrom<true>;
    fpu.cop1[4] = moveTo<false>;
    fpu.cop1[6] = moveTo<true>;
    fpu.cop1[8] = recTerminating<eeIntBC1>;
    fpu.cop1[16] = single;
    fpu.cop1[20] = word;

    RecTranslator *s = fpu.s;
    s[0] = binary<x86PfaddMmMem, x86AddssXmmMem, x86FaddMem, fd, eeIntADD_S>;
    s[1] = binary<x86PfsubMmMem, x86SubssXmmMem, x86FsubMem, fd, eeIntSUB_S>;
    s[2] = binary<x86PfmulMmMem, x86MulssXmmMem, x86FmulMem, fd, eeIntMUL_S>;
    s[3] = recDIV;
    s[4] = recSQRT;
    s[5] = signOp<x86AndRegImm, 0x7FFFFFFF>;
    s[6] = recMOV;
    s[7] = signOp<x86XorRegImm, 0x80000000>;
    s[22] = recRSQRT;
    s[24] = binary<x86PfaddMmMem, x86AddssXmmMem, x86FaddMem, acc, eeIntADDA_S>;
    s[25] = binary<x86PfsubMmMem, x86SubssXmmMem, x86FsubMem, acc, eeIntSUBA_S>;
    s[26] = binary<x86PfmulMmMem, x86MulssXmmMem, x86FmulMem, acc, eeIntMULA_S>;
    s[28] = multiplyAccumulate<false, fd, eeIntMADD_S>;
    s[29] = multiplyAccumulate<true, fd, eeIntMSUB_S>;
    s[30] = multiplyAccumulate<false, acc, eeIntMADDA_S>;
    s[31] = multiplyAccumulate<true, acc, eeIntMSUBA_S>;
    s[36] = recCVT_W_S;
    s[40] = extreme<x86PfmaxMmMem, eeIntMAX_S>;
    s[41] = extreme<x86PfminMmMem, eeIntMIN_S>;
    s[48] = recC_F;
    s[50] = compare<x86PfcmpeqMmMem, false, 0x4000>;
    s[52] = compare<x86PfcmpgeMmMem, true, 0x0100>;
    s[54] = compare<x86PfcmpgtMmMem, true, 0x4100>;
    fpu.w[32] = recCVT_S_W;
}
