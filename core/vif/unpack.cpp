// UNPACK: packed elements into VU data memory, one loop per format. Values
// land as 32-bit integers. With the code's mask flag, MASK picks for each
// field the data, the ROW or COL register, or nothing; MODE adds ROW to the
// data (and with the difference mode keeps the sum in ROW).
#include "core/vif/unit.h"

#include <cstring>

enum : u32 { VIF_UNPACK_MASKED = 0x10, VIF_MODE_OFFSET = 1, VIF_MODE_DIFFERENCE = 2 };
enum : u32 { VIF_FIELD_DATA, VIF_FIELD_ROW, VIF_FIELD_COL, VIF_FIELD_PROTECT };

// Where consecutive elements land, and the row of the write cycle each
// lands in (the row picks the mask's byte and the COL register).
struct UnpackDest {
    u32 *mem;
    u32 qw, qwMask;
    u32 cl, wl;
    bool filling;   // WL above CL: WL - CL quadwords of each cycle the data does not fill
    bool skipping;  // WL below CL: CL - WL quadwords of each cycle are stepped over
    u32 row;        // row of the next write in its cycle
    u32 written;    // quadwords written or filled so far
    u32 num;        // quadwords the code writes in all
    u32 mask;       // 0 without the mask flag
    VifRegisters *regs;

    u32 *at() const { return mem + (qw & qwMask) * 4; }
    u32 maskRow() const { return row < 3 ? row : 3; }
    u32 rowMask() const { return (mask >> (maskRow() * 8)) & 0xFF; }

    void advance()
    {
        qw++;
        written++;
        if (!wl) {
            if (row < 3) row++; // no cycle: one that never ends
        } else if (++row == wl) {
            row = 0;
            if (skipping) qw += cl - wl;
        }
    }

    // A quadword the data does not fill takes ROW or COL where the mask
    // says so; the other fields keep what they held.
    void fill()
    {
        u32 *d = at(), m = rowMask();
        for (u32 lane = 0; lane < 4; lane++, m >>= 2) {
            if ((m & 3) == VIF_FIELD_ROW) d[lane] = regs->row[lane];
            else if ((m & 3) == VIF_FIELD_COL) d[lane] = regs->col[maskRow()];
        }
        advance();
    }

    void skipFill()
    {
        while (filling && row >= cl && written < num) {
            if (mask) fill();
            else advance();
        }
    }

    // The next data quadword; `General` applies the mask and the mode.
    template <bool General> void put(const u32 v[4])
    {
        skipFill();
        u32 *d = at();
        if (!General) {
            d[0] = v[0];
            d[1] = v[1];
            d[2] = v[2];
            d[3] = v[3];
        } else {
            u32 m = rowMask();
            for (u32 lane = 0; lane < 4; lane++, m >>= 2) {
                switch (m & 3) {
                case VIF_FIELD_DATA:
                    if (regs->mode == VIF_MODE_OFFSET) {
                        d[lane] = v[lane] + regs->row[lane];
                    } else if (regs->mode == VIF_MODE_DIFFERENCE) {
                        regs->row[lane] += v[lane];
                        d[lane] = regs->row[lane];
                    } else {
                        d[lane] = v[lane];
                    }
                    break;
                case VIF_FIELD_ROW: d[lane] = regs->row[lane]; break;
                case VIF_FIELD_COL: d[lane] = regs->col[maskRow()]; break;
                default: break; // write-protected
                }
            }
        }
        advance();
    }
};

// N components of type T per element. S-formats write the value to every
// lane, V2 repeats x and y in z and w, V3 reads a fourth component (the
// first of what follows) into w, as the hardware's four-lane read does.
template <typename T, int N, bool General>
static void unpackLanes(UnpackDest &dst, const u8 *data, u32 count)
{
    const T *src = (const T *)data;
    for (u32 i = 0; i < count; i++, src += N) {
        u32 v[4];
        if (N == 1) {
            v[0] = v[1] = v[2] = v[3] = (u32)(s32)src[0];
        } else if (N == 2) {
            v[0] = v[2] = (u32)(s32)src[0];
            v[1] = v[3] = (u32)(s32)src[1];
        } else {
            for (int k = 0; k < 4; k++) v[k] = (u32)(s32)src[k];
        }
        dst.put<General>(v);
    }
}

// Five bits each of red, green and blue, then one of alpha.
template <bool General>
static void unpackV45(UnpackDest &dst, const u8 *data, u32 count)
{
    const u16 *src = (const u16 *)data;
    for (u32 i = 0; i < count; i++) {
        u32 v = src[i];
        u32 q[4] = {(v & 0x1F) << 3, (v >> 2) & 0xF8, (v >> 7) & 0xF8, (v >> 8) & 0x80};
        dst.put<General>(q);
    }
}

template <bool General> static void unpackNone(UnpackDest &, const u8 *, u32) {}

using UnpackLoop = void (*)(UnpackDest &dst, const u8 *data, u32 count);

// By format, then signed (0) or unsigned (1) values.
template <bool G>
static constexpr UnpackLoop unpackLoops[16][2] = {
    {unpackLanes<u32, 1, G>, unpackLanes<u32, 1, G>}, {unpackLanes<s16, 1, G>, unpackLanes<u16, 1, G>},
    {unpackLanes<s8, 1, G>, unpackLanes<u8, 1, G>},   {unpackNone<G>, unpackNone<G>},
    {unpackLanes<u32, 2, G>, unpackLanes<u32, 2, G>}, {unpackLanes<s16, 2, G>, unpackLanes<u16, 2, G>},
    {unpackLanes<s8, 2, G>, unpackLanes<u8, 2, G>},   {unpackNone<G>, unpackNone<G>},
    {unpackLanes<u32, 3, G>, unpackLanes<u32, 3, G>}, {unpackLanes<s16, 3, G>, unpackLanes<u16, 3, G>},
    {unpackLanes<s8, 3, G>, unpackLanes<u8, 3, G>},   {unpackNone<G>, unpackNone<G>},
    {unpackLanes<u32, 4, G>, unpackLanes<u32, 4, G>}, {unpackLanes<s16, 4, G>, unpackLanes<u16, 4, G>},
    {unpackLanes<s8, 4, G>, unpackLanes<u8, 4, G>},   {unpackV45<G>, unpackV45<G>},
};

void vifUnpack(VifUnit &u, const VifUnpackJob &job)
{
    if (!job.data || job.elements == 0) return;
    VifRegisters &r = *u.regs;
    const u32 cl = r.cl, wl = r.wl;
    const bool cycles = cl && wl && cl != wl;
    const u32 mask = job.cmd & VIF_UNPACK_MASKED ? r.mask : 0;
    const bool general = mask || r.mode == VIF_MODE_OFFSET || r.mode == VIF_MODE_DIFFERENCE;
    UnpackDest dst = {(u32 *)u.mem, job.address / 16, u.memSize / 16 - 1, cl, wl, cycles && wl > cl,
                      cycles && wl < cl, 0, 0, job.num, mask, &r};
    const u32 format = job.cmd & 0xF;
    const UnpackLoop loop = (general ? unpackLoops<true> : unpackLoops<false>)[format][job.unsignedValues];
    const u8 *data = (const u8 *)job.data;
    u32 elements = job.elements;
    u32 tail[8] = {};
    if ((format >> 2) == 2) {
        // V3: the last element's w lies past its own three values, in the
        // data's padding or in the stream's next word.
        const u32 size = 4u >> (format & 3), stride = 3 * size;
        const u32 bytes = (stride * elements + 3) / 4 * 4;
        const u32 last = stride * (elements - 1);
        std::memcpy(tail, data + last, bytes - last);
        std::memcpy((u8 *)tail + (bytes - last), &job.following, 4);
        loop(dst, data, elements - 1);
        data = (const u8 *)tail;
        elements = 1;
    }
    loop(dst, data, elements);
    dst.skipFill(); // the cycle's last rows the data does not fill
}

void vif0Unpack(const VifUnpackJob &job) { vifUnpack(vif0Unit, job); }
void vif1Unpack(const VifUnpackJob &job) { vifUnpack(vif1Unit, job); }
