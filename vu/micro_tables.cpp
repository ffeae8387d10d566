// The micro-mode dispatch tables of both units: one layout, built for each
// unit; only VU1 has XTOP and XGKICK.
#include "vu/float_table.h"
#include "vu/micro_lower.h"

namespace {

// Second and third decoding steps. U::ops() names the finished table of the unit, which is read
// only when a handler runs; building the table just takes this function's address, so the circular
// reference does no harm.
template <class U> void lowerSpecial() { U::ops().lowerSpecial[U::code() & 0x3F](); }
template <class U, int B> void lowerSub() { U::ops().lowerSub[B][(U::code() >> 6) & 0x1F](); }
template <class U, int B> void upperSub() { U::ops().upperSub[B][(U::code() >> 6) & 0x1F](); }

template <class U> constexpr VuMicroOpTables makeTables()
{
    VuMicroOpTables t{};
    for (VuHandler &h : t.lower) h = eeIntNull;
    for (auto &row : t.lowerSub)
        for (VuHandler &h : row) h = eeIntNull;
    for (VuHandler &h : t.lowerSpecial) h = eeIntNull;
    for (VuHandler &h : t.upper) h = eeIntNull;
    for (auto &row : t.upperSub)
        for (VuHandler &h : row) h = eeIntNull;

    // The floating-point handlers come from one shared layout, instantiated here for U. Slots
    // 48-59 of the upper table keep eeIntNull.
    const VuFloatOps f = vuFloatOps<U>();
    for (int i = 0; i < 48; i++) t.upper[i] = f.upper[i];
    // Only columns 0-11 are copied; any later column stays eeIntNull.
    for (int b = 0; b < 4; b++)
        for (int j = 0; j < 12; j++) t.upperSub[b][j] = f.sub[b][j];
    // Opcodes 60-63 carry the row in their low two bits, so each gets its own instantiation with
    // the row fixed at compile time.
    t.upper[60] = upperSub<U, 0>;
    t.upper[61] = upperSub<U, 1>;
    t.upper[62] = upperSub<U, 2>;
    t.upper[63] = upperSub<U, 3>;

    VuHandler *l = t.lower;
    l[0] = vuLq<U>;
    l[1] = vuSq<U>;
    l[4] = vuIlw<U>;
    l[5] = vuIsw<U>;
    l[8] = vuIaddiu<U, false>;
    l[9] = vuIaddiu<U, true>;
    l[16] = vuFcFlag<U, VU_FLAG_EQ>;
    l[17] = vuFcset<U>;
    l[18] = vuFcFlag<U, VU_FLAG_AND>;
    l[19] = vuFcFlag<U, VU_FLAG_OR>;
    l[20] = vuFsFlag<U, VU_FLAG_EQ>;
    l[21] = vuFsset<U>;
    l[22] = vuFsFlag<U, VU_FLAG_AND>;
    l[23] = vuFsFlag<U, VU_FLAG_OR>;
    l[24] = vuFmFlag<U, VU_FLAG_EQ>;
    l[26] = vuFmFlag<U, VU_FLAG_AND>;
    l[27] = vuFmFlag<U, VU_FLAG_OR>;
    l[28] = vuFcget<U>;
    l[32] = vuBranch<U, VU_B_ALWAYS>;
    l[33] = vuBal<U>;
    l[36] = vuJump<U, false>;
    l[37] = vuJump<U, true>;
    l[40] = vuBranch<U, VU_B_EQ>;
    l[41] = vuBranch<U, VU_B_NE>;
    l[44] = vuBranch<U, VU_B_LTZ>;
    l[45] = vuBranch<U, VU_B_GTZ>;
    l[46] = vuBranch<U, VU_B_LEZ>;
    l[47] = vuBranch<U, VU_B_GEZ>;
    l[64] = lowerSpecial<U>;

    // Slots 48-53 match the integer operations in the macro-mode special1 table. The slots below
    // 48, floating-point operations there, stay eeIntNull here.
    VuHandler *s = t.lowerSpecial;
    s[48] = vuIntOp<U, VU_INT_ADD>;
    s[49] = vuIntOp<U, VU_INT_SUB>;
    s[50] = vuIaddi<U>;
    s[52] = vuIntOp<U, VU_INT_AND>;
    s[53] = vuIntOp<U, VU_INT_OR>;
    s[60] = lowerSub<U, 0>;
    s[61] = lowerSub<U, 1>;
    s[62] = lowerSub<U, 2>;
    s[63] = lowerSub<U, 3>;

    const VuHandler rows[][4] = {
        {vuMove<U>, vuMr32<U>, eeIntNull, eeIntNull},                                     // 12
        {vuLoadStep<U, false>, vuStoreStep<U, false>, vuLoadStep<U, true>, vuStoreStep<U, true>}, // 13
        {vuDiv<U>, vuSqrt<U, false>, vuSqrt<U, true>, eeIntNull},                         // 14
        {vuMtir<U>, vuMfir<U>, vuIlwr<U>, vuIswr<U>},                                     // 15
        {vuRnext<U>, vuRget<U>, vuRinit<U>, vuRxor<U>},                                   // 16
    };
    // The rows are written by column number, so the indexes swap on copying: rows[1][2], a
    // vuLoadStep, lands in lowerSub[2][13]. Macro mode has the same operation, VLQD, at 13 * 4 + 2
    // = 54.
    for (int j = 0; j < 5; j++)
        for (int b = 0; b < 4; b++) t.lowerSub[b][12 + j] = rows[j][b];
    t.lowerSub[0][25] = vuMfp<U>;
    t.lowerSub[1][26] = vuXitop<U>;
    // Both instantiations compile this block, but only VU1's executes it; in VU0's table these two
    // slots keep eeIntNull.
    if (U::index == 1) {
        t.lowerSub[0][26] = vu1Xtop;
        t.lowerSub[0][27] = vu1Xgkick;
    }
    const VuHandler efu[][4] = {
        {vuEfu<U, VU_EFU_ESADD>, vuEfu<U, VU_EFU_ERSADD>, vuEfu<U, VU_EFU_ELENG>, vuEfu<U, VU_EFU_ERLENG>}, // 28
        {vuEfu<U, VU_EFU_EATANXY>, vuEfu<U, VU_EFU_EATANXZ>, vuEfu<U, VU_EFU_ESUM>, eeIntNull},           // 29
        {vuEfu<U, VU_EFU_ESQRT>, vuEfu<U, VU_EFU_ERSQRT>, vuEfu<U, VU_EFU_ERCPR>, eeIntNull},             // 30
        {vuEfu<U, VU_EFU_ESIN>, vuEfu<U, VU_EFU_EATAN>, vuEfu<U, VU_EFU_EEXP>, eeIntNull},                // 31
    };
    // Same swap as above, from column 28: efu[2][1], ERSQRT, goes to lowerSub[1][30].
    for (int j = 0; j < 4; j++)
        for (int b = 0; b < 4; b++) t.lowerSub[b][28 + j] = efu[j][b];
    return t;
}

} // namespace

// Each unit needs its own table because the handlers differ: the same slot holds an instantiation
// that reads that unit's own code and registers. Both tables are built at compile time, so they
// are ready before any start-up code runs.
constexpr VuMicroOpTables vu0MicroOps = makeTables<Vu0Micro>();
constexpr VuMicroOpTables vu1MicroOps = makeTables<Vu1Micro>();
