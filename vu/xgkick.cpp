// VU1's links outside the unit: XTOP reads VIF1's TOP, XGKICK hands a GIF
// packet in data memory to the GS plugin.
#include "frontend/plugins.h"
#include "vu/micro_lower.h"

namespace {

enum : u32 { QUADS = VU1_MEM_SIZE / 16 };

// A rotated copy of data memory for packets that run past its end, with
// room for the closing tag of a packet that has no end within it.
alignas(16) u8 kickBounce[VU1_MEM_SIZE + 16];

// Quadwords of the packet at quadword `start`: with *ended, tags and data
// up to and including the EOP tag's; without (no EOP tag whose data ends
// within one memory's length), those of the whole tags that fit.
u32 packetQuads(u32 start, bool *ended)
{
    u32 len = 0;
    *ended = false;
    while (len < QUADS) {
        u64 tag;
        memcpy(&tag, vu1State.mem + ((start + len) % QUADS) * 16, 8);
        const u32 nloop = tag & 0x7FFF, flg = (tag >> 58) & 3;
        u32 nreg = (u32)(tag >> 60);
        if (nreg == 0) nreg = 16;
        const u32 next = len + 1 + (flg == 0 ? nloop * nreg : flg == 1 ? (nloop * nreg + 1) / 2 : nloop);
        if (next > QUADS) break;
        len = next;
        if (tag & 0x8000) {
            *ended = true;
            break;
        }
    }
    return len;
}

} // namespace

void vu1Xtop() { vuSetVi16(vu1State.regs, vuFt(vu1State.regs.code), vif1Regs.top); }

// The plugin reads the packet from the pointer before the call returns. An
// address past the memory wraps; a packet that would run off the end is
// passed as a copy that continues from the start, and one without an end
// in the memory as a copy of its whole tags closed by an empty EOP tag, so
// the plugin only ever sees data memory and always meets an end.
void vu1Xgkick()
{
    const u32 start = (vu1State.regs.vi[vuFs(vu1State.regs.code)] & 0xFFFF) % QUADS;
    if (!gsPlugin.GSgifTransfer1) return;
    bool ended;
    const u32 quads = packetQuads(start, &ended);
    u8 *packet = vu1State.mem + start * 16;
    if (!ended || start + quads > QUADS) {
        for (u32 q = 0; q < quads; q++) memcpy(kickBounce + q * 16, vu1State.mem + ((start + q) % QUADS) * 16, 16);
        if (!ended) {
            const u64 closing[2] = {0x8000, 0}; // EOP, NLOOP 0
            memcpy(kickBounce + quads * 16, closing, 16);
        }
        packet = kickBounce;
    }
    gsPlugin.GSgifTransfer1((u32 *)packet);
}
