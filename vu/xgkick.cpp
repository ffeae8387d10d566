// VU1's links outside the unit: XTOP reads VIF1's TOP, XGKICK hands a GIF
// packet in data memory to the GS plugin.
#include "frontend/plugins.h"
#include "vu/micro_lower.h"

namespace {

enum : u32 { QUADS = VU1_MEM_SIZE / 16 };

// A rotated copy of data memory for packets that run past its end.
alignas(16) u8 kickBounce[VU1_MEM_SIZE];

// Quadwords of the packet at quadword `start`, tags and data up to and
// including the EOP tag's; QUADS + 1 when no EOP comes within the memory.
u32 packetQuads(u32 start)
{
    u32 len = 0;
    while (len < QUADS) {
        u64 tag;
        memcpy(&tag, vu1State.mem + ((start + len) % QUADS) * 16, 8);
        const u32 nloop = tag & 0x7FFF, flg = (tag >> 58) & 3;
        u32 nreg = (u32)(tag >> 60);
        if (nreg == 0) nreg = 16;
        len += 1 + (flg == 0 ? nloop * nreg : flg == 1 ? (nloop * nreg + 1) / 2 : nloop);
        if (tag & 0x8000) return len;
    }
    return QUADS + 1;
}

} // namespace

void vu1Xtop() { vuSetVi16(vu1State.regs, vuFt(vu1State.regs.code), vif1Regs.top); }

// The plugin reads the packet from the pointer before the call returns. An
// address past the memory wraps; a packet that would run off the end is
// passed as a copy that continues from the start, so the plugin only ever
// sees data memory.
void vu1Xgkick()
{
    const u32 start = (vu1State.regs.vi[vuFs(vu1State.regs.code)] & 0xFFFF) % QUADS;
    if (!gsPlugin.GSgifTransfer1) return;
    u8 *packet = vu1State.mem + start * 16;
    if (start + packetQuads(start) > QUADS) {
        const u32 head = VU1_MEM_SIZE - start * 16;
        memcpy(kickBounce, packet, head);
        memcpy(kickBounce + head, vu1State.mem, start * 16);
        packet = kickBounce;
    }
    gsPlugin.GSgifTransfer1((u32 *)packet);
}
