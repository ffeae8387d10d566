// The floating-point vector operations by their place in the upper micro
// tables. COP2 numbers them alike: special1 slot i is upper slot i, and
// special2 slot 4 * j + b is upperSub table b, entry j.
#ifndef VORNA_VU_FLOAT_TABLE_H
#define VORNA_VU_FLOAT_TABLE_H

#include "core/r5900/tables.h"
#include "vu/upper_ops.h"

// Lays out one unit's float handlers by opcode, so that dispatch is a plain index: upper by the
// low six bits of the upper word, sub by table b and entry j. vuBroadcast4 fills each run of four
// arithmetic handlers that differ only in the ft lane, and vuFloatOps places these runs and sets
// the remaining slots one by one. All 48 upper and 4 * 12 sub entries end up with a handler; upper
// slots from 48 on lie outside this table.
struct VuFloatOps {
    VuHandler upper[48];
    VuHandler sub[4][12]; // [b][j]
};

// One family's x, y, z, w broadcast forms.
template <class U, int OP, bool TO_ACC> constexpr void vuBroadcast4(VuHandler *dst)
{
    dst[0] = vuArith<U, OP, VU_T_X, TO_ACC>;
    dst[1] = vuArith<U, OP, VU_T_Y, TO_ACC>;
    dst[2] = vuArith<U, OP, VU_T_Z, TO_ACC>;
    dst[3] = vuArith<U, OP, VU_T_W, TO_ACC>;
}

template <class U> constexpr VuFloatOps vuFloatOps()
{
    // Value-initialised because a constexpr function before C++20 may not leave a local
    // uninitialised; every entry is overwritten below.
    VuFloatOps t{};
    VuHandler *u = t.upper;
    vuBroadcast4<U, VU_OP_ADD, false>(u + 0);
    vuBroadcast4<U, VU_OP_SUB, false>(u + 4);
    vuBroadcast4<U, VU_OP_MADD, false>(u + 8);
    vuBroadcast4<U, VU_OP_MSUB, false>(u + 12);
    u[16] = vuMinMax<U, true, VU_T_X>;
    u[17] = vuMinMax<U, true, VU_T_Y>;
    u[18] = vuMinMax<U, true, VU_T_Z>;
    u[19] = vuMinMax<U, true, VU_T_W>;
    u[20] = vuMinMax<U, false, VU_T_X>;
    u[21] = vuMinMax<U, false, VU_T_Y>;
    u[22] = vuMinMax<U, false, VU_T_Z>;
    u[23] = vuMinMax<U, false, VU_T_W>;
    vuBroadcast4<U, VU_OP_MUL, false>(u + 24);
    u[28] = vuArith<U, VU_OP_MUL, VU_T_Q, false>;
    u[29] = vuMinMax<U, true, VU_T_I>;
    u[30] = vuArith<U, VU_OP_MUL, VU_T_I, false>;
    u[31] = vuMinMax<U, false, VU_T_I>;
    u[32] = vuArith<U, VU_OP_ADD, VU_T_Q, false>;
    u[33] = vuArith<U, VU_OP_MADD, VU_T_Q, false>;
    u[34] = vuArith<U, VU_OP_ADD, VU_T_I, false>;
    u[35] = vuArith<U, VU_OP_MADD, VU_T_I, false>;
    u[36] = vuArith<U, VU_OP_SUB, VU_T_Q, false>;
    u[37] = vuArith<U, VU_OP_MSUB, VU_T_Q, false>;
    u[38] = vuArith<U, VU_OP_SUB, VU_T_I, false>;
    u[39] = vuArith<U, VU_OP_MSUB, VU_T_I, false>;
    u[40] = vuArith<U, VU_OP_ADD, VU_T_VEC, false>;
    u[41] = vuArith<U, VU_OP_MADD, VU_T_VEC, false>;
    u[42] = vuArith<U, VU_OP_MUL, VU_T_VEC, false>;
    u[43] = vuMinMax<U, true, VU_T_VEC>;
    u[44] = vuArith<U, VU_OP_SUB, VU_T_VEC, false>;
    u[45] = vuArith<U, VU_OP_MSUB, VU_T_VEC, false>;
    u[46] = vuOuter<U, true>;
    u[47] = vuMinMax<U, false, VU_T_VEC>;

    // sub[b][j]: rows 0-3 and 6 are the broadcast ACC forms, lane b.
    VuHandler bc[5][4] = {};
    vuBroadcast4<U, VU_OP_ADD, true>(bc[0]);
    vuBroadcast4<U, VU_OP_SUB, true>(bc[1]);
    vuBroadcast4<U, VU_OP_MADD, true>(bc[2]);
    vuBroadcast4<U, VU_OP_MSUB, true>(bc[3]);
    // MUL comes fifth here but goes to row 6, because rows 4 and 5 hold the conversions.
    vuBroadcast4<U, VU_OP_MUL, true>(bc[4]);
    // Indexed by b like the lanes: vuItof<U, 12> is b = 2 at entry 4, so special2 slot 4 * 4 + 2 =
    // 18.
    const VuHandler itof[4] = {vuItof<U, 0>, vuItof<U, 4>, vuItof<U, 12>, vuItof<U, 15>};
    const VuHandler ftoi[4] = {vuFtoi<U, 0>, vuFtoi<U, 4>, vuFtoi<U, 12>, vuFtoi<U, 15>};
    for (int b = 0; b < 4; b++) {
        // The indexes swap, since bc is [family][lane]: SUB with lane z, bc[1][2], becomes
        // sub[2][1], special2 slot 6.
        for (int j = 0; j < 4; j++) t.sub[b][j] = bc[j][b];
        t.sub[b][4] = itof[b];
        t.sub[b][5] = ftoi[b];
        t.sub[b][6] = bc[4][b];
    }
    // Written as [j - 7][b], the other way round from sub. vuClip is at j = 7, b = 3, so special2
    // slot 31, and sub[3][11] is the place of the NOP that vuRunPair skips. The two gaps hold a
    // callable do-nothing handler, so dispatch needs no null test for them.
    const VuHandler rows7to11[5][4] = {
        {vuArith<U, VU_OP_MUL, VU_T_Q, true>, vuAbs<U>, vuArith<U, VU_OP_MUL, VU_T_I, true>, vuClip<U>},
        {vuArith<U, VU_OP_ADD, VU_T_Q, true>, vuArith<U, VU_OP_MADD, VU_T_Q, true>, vuArith<U, VU_OP_ADD, VU_T_I, true>,
         vuArith<U, VU_OP_MADD, VU_T_I, true>},
        {vuArith<U, VU_OP_SUB, VU_T_Q, true>, vuArith<U, VU_OP_MSUB, VU_T_Q, true>, vuArith<U, VU_OP_SUB, VU_T_I, true>,
         vuArith<U, VU_OP_MSUB, VU_T_I, true>},
        {vuArith<U, VU_OP_ADD, VU_T_VEC, true>, vuArith<U, VU_OP_MADD, VU_T_VEC, true>,
         vuArith<U, VU_OP_MUL, VU_T_VEC, true>, eeIntNull},
        {vuArith<U, VU_OP_SUB, VU_T_VEC, true>, vuArith<U, VU_OP_MSUB, VU_T_VEC, true>, vuOuter<U, false>, eeIntNull},
    };
    for (int j = 7; j < 12; j++)
        for (int b = 0; b < 4; b++) t.sub[b][j] = rows7to11[j - 7][b];
    return t;
}

#endif
