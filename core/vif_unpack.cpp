// UNPACK: packed elements into VU data memory, one loop per format. Values
// land as 32-bit integers; the lanes a format does not name keep theirs.
#include "core/vif_unit.h"

// Where consecutive elements land: `run` quadwords one after another, then
// a step to the next cycle `stride` quadwords on from the run's start.
struct UnpackDest {
    u32 *mem;
    u32 qw, qwMask, run, stride, left;
    u32 *next()
    {
        u32 *d = mem + (qw & qwMask) * 4;
        qw++;
        if (--left == 0) {
            qw += stride - run;
            left = run;
        }
        return d;
    }
};

// N components of type T per element; N = 1 writes the value to all lanes.
template <typename T, int N>
static void unpackLanes(UnpackDest &dst, const u8 *data, u32 count)
{
    const T *src = (const T *)data;
    for (u32 i = 0; i < count; i++, src += N) {
        u32 *d = dst.next();
        if (N == 1) {
            u32 v = (u32)(s32)src[0];
            d[0] = d[1] = d[2] = d[3] = v;
        } else {
            for (int k = 0; k < N; k++) d[k] = (u32)(s32)src[k];
        }
    }
}

// Five bits each of red, green and blue, then one of alpha.
static void unpackV45(UnpackDest &dst, const u8 *data, u32 count)
{
    const u16 *src = (const u16 *)data;
    for (u32 i = 0; i < count; i++) {
        u32 v = src[i];
        u32 *d = dst.next();
        d[0] = (v & 0x1F) << 3;
        d[1] = (v >> 2) & 0xF8;
        d[2] = (v >> 7) & 0xF8;
        d[3] = (v >> 8) & 0x80;
    }
}

static void unpackNone(UnpackDest &, const u8 *, u32) {}

using UnpackLoop = void (*)(UnpackDest &dst, const u8 *data, u32 count);

// By format, then signed (0) or unsigned (1) values.
static const UnpackLoop unpackLoops[16][2] = {
    {unpackLanes<u32, 1>, unpackLanes<u32, 1>}, {unpackLanes<s16, 1>, unpackLanes<u16, 1>},
    {unpackLanes<s8, 1>, unpackLanes<u8, 1>},   {unpackNone, unpackNone},
    {unpackLanes<u32, 2>, unpackLanes<u32, 2>}, {unpackLanes<s16, 2>, unpackLanes<u16, 2>},
    {unpackLanes<s8, 2>, unpackLanes<u8, 2>},   {unpackNone, unpackNone},
    {unpackLanes<u32, 3>, unpackLanes<u32, 3>}, {unpackLanes<s16, 3>, unpackLanes<u16, 3>},
    {unpackLanes<s8, 3>, unpackLanes<u8, 3>},   {unpackNone, unpackNone},
    {unpackLanes<u32, 4>, unpackLanes<u32, 4>}, {unpackLanes<s16, 4>, unpackLanes<u16, 4>},
    {unpackLanes<s8, 4>, unpackLanes<u8, 4>},   {unpackV45, unpackV45},
};

void vifUnpack(VifUnit &u, const u32 *data, u32 address, u32 elements, u32 cmd, bool unsignedValues)
{
    if (!data || elements == 0) return;
    // Cycles: WL below CL writes WL of every CL quadwords; WL above CL
    // fills CL of every WL from the data. Zero or equal lengths write on.
    const u32 cl = u.regs->cl, wl = u.regs->wl;
    u32 run = elements, stride = elements;
    if (cl && wl && cl != wl) {
        run = wl < cl ? wl : cl;
        stride = wl < cl ? cl : wl;
    }
    UnpackDest dst = {(u32 *)u.mem, address / 16, u.memSize / 16 - 1, run, stride, run};
    unpackLoops[cmd & 0xF][unsignedValues](dst, (const u8 *)data, elements);
}

void vif0Unpack(const u32 *data, u32 address, u32 elements, u32 cmd, bool unsignedValues)
{
    vifUnpack(vif0Unit, data, address, elements, cmd, unsignedValues);
}

void vif1Unpack(const u32 *data, u32 address, u32 elements, u32 cmd, bool unsignedValues)
{
    vifUnpack(vif1Unit, data, address, elements, cmd, unsignedValues);
}
