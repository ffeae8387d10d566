// Integer loads and stores, with the unaligned left/right forms. Every
// access goes through the memory map; nothing checks alignment.
#include "core/memory.h"
#include "core/r5900/int_ops.h"

namespace {

inline u32 effectiveAddress() { return EE_UL(EE_RS) + (u32)EE_SIMM; }

// Per byte offset k: what the register (loads) or memory (stores) keeps,
// and the shift applied to the other side.
const u32 lwlMask[4] = {0x00FFFFFF, 0x0000FFFF, 0x000000FF, 0};
const u32 lwlShift[4] = {24, 16, 8, 0};
const u32 lwrMask[4] = {0, 0xFF000000, 0xFFFF0000, 0xFFFFFF00};
const u32 lwrShift[4] = {0, 8, 16, 24};
const u32 swlMask[4] = {0xFFFFFF00, 0xFFFF0000, 0xFF000000, 0};
const u32 swlShift[4] = {24, 16, 8, 0};
const u32 swrMask[4] = {0, 0x000000FF, 0x0000FFFF, 0x00FFFFFF};
const u32 swrShift[4] = {0, 8, 16, 24};

// Low 8k+8 bits set (k = 0..7), and low 8k bits set.
inline u64 lowBytes(u32 n) { return n >= 8 ? ~0ull : (1ull << (8 * n)) - 1; }

} // namespace

void eeIntLB()
{
    u32 v = eeMemRead8(effectiveAddress());
    eeSetGpr64(EE_RT, (u64)(s64)(s8)v);
}
void eeIntLBU()
{
    u32 v = eeMemRead8(effectiveAddress());
    eeSetGpr64(EE_RT, v & 0xFF);
}
void eeIntLH()
{
    u32 v = eeMemRead16(effectiveAddress());
    eeSetGpr64(EE_RT, (u64)(s64)(s16)v);
}
void eeIntLHU()
{
    u32 v = eeMemRead16(effectiveAddress());
    eeSetGpr64(EE_RT, v & 0xFFFF);
}
void eeIntLW()
{
    u32 v = eeMemRead32(effectiveAddress());
    eeSetGpr32(EE_RT, v);
}
void eeIntLWU()
{
    u32 v = eeMemRead32(effectiveAddress());
    eeSetGpr64(EE_RT, v);
}
void eeIntLD()
{
    u64 v = eeMemRead64(effectiveAddress());
    eeSetGpr64(EE_RT, v);
}

void eeIntLQ()
{
    u32 a = effectiveAddress() & ~15u;
    u32 rt = EE_RT;
    if (rt) {
        eeMemRead128(a, eeRegs.gpr[rt].UD);
    } else {
        eeMemRead64(a);
        eeMemRead64(a + 8);
    }
}

// LWL sign-extends the merged word; LWR does when it replaced the whole word
// and otherwise keeps bits 32-63, so either order of a pair gives LW's result.
void eeIntLWL()
{
    u32 a = effectiveAddress();
    u32 k = a & 3;
    u32 w = eeMemRead32(a & ~3u);
    u32 rt = EE_RT;
    if (rt) eeSetGpr32(rt, (w << lwlShift[k]) | (EE_UL(rt) & lwlMask[k]));
}
void eeIntLWR()
{
    u32 a = effectiveAddress();
    u32 k = a & 3;
    u32 w = eeMemRead32(a & ~3u);
    u32 rt = EE_RT;
    if (!rt) return;
    u32 merged = (w >> lwrShift[k]) | (EE_UL(rt) & lwrMask[k]);
    if (k == 0)
        eeSetGpr32(rt, merged);
    else
        EE_UL(rt) = merged;
}
void eeIntLDL()
{
    u32 a = effectiveAddress();
    u32 k = a & 7;
    u64 d = eeMemRead64(a & ~7u);
    u32 rt = EE_RT;
    u32 shift = 56 - 8 * k;
    if (rt) EE_UD(rt) = (d << shift) | (EE_UD(rt) & lowBytes(7 - k));
}
void eeIntLDR()
{
    u32 a = effectiveAddress();
    u32 k = a & 7;
    u64 d = eeMemRead64(a & ~7u);
    u32 rt = EE_RT;
    if (rt) EE_UD(rt) = (d >> (8 * k)) | (EE_UD(rt) & ~lowBytes(8 - k));
}

void eeIntSB() { eeMemWrite8(effectiveAddress(), EE_UL(EE_RT) & 0xFF); }
void eeIntSH() { eeMemWrite16(effectiveAddress(), EE_UL(EE_RT) & 0xFFFF); }
void eeIntSW() { eeMemWrite32(effectiveAddress(), EE_UL(EE_RT)); }
void eeIntSD() { eeMemWrite64(effectiveAddress(), EE_UD(EE_RT)); }
void eeIntSQ()
{
    u32 a = effectiveAddress() & ~15u;
    eeMemWrite64(a, eeRegs.gpr[EE_RT].UD[0]);
    eeMemWrite64(a + 8, eeRegs.gpr[EE_RT].UD[1]);
}

void eeIntSWL()
{
    u32 a = effectiveAddress();
    u32 k = a & 3;
    u32 w = eeMemRead32(a & ~3u);
    eeMemWrite32(a & ~3u, (EE_UL(EE_RT) >> swlShift[k]) | (w & swlMask[k]));
}
void eeIntSWR()
{
    u32 a = effectiveAddress();
    u32 k = a & 3;
    u32 w = eeMemRead32(a & ~3u);
    eeMemWrite32(a & ~3u, (EE_UL(EE_RT) << swrShift[k]) | (w & swrMask[k]));
}
void eeIntSDL()
{
    u32 a = effectiveAddress();
    u32 k = a & 7;
    u64 d = eeMemRead64(a & ~7u);
    eeMemWrite64(a & ~7u, (EE_UD(EE_RT) >> (56 - 8 * k)) | (d & ~lowBytes(k + 1)));
}
void eeIntSDR()
{
    u32 a = effectiveAddress();
    u32 k = a & 7;
    u64 d = eeMemRead64(a & ~7u);
    eeMemWrite64(a & ~7u, (EE_UD(EE_RT) << (8 * k)) | (d & lowBytes(k)));
}
