// The VIF register blocks at 0x10003800 (VIF0) and 0x10003C00 (VIF1) as the
// guest's loads and stores see them: one register per 16-byte slot, read
// from the VIF's own state.
#include "core/vif/unit.h"

#include "core/hw.h"

enum : u32 {
    VIF_REG_STAT = 0x00, VIF_REG_FBRST = 0x10, VIF_REG_ERR = 0x20, VIF_REG_MARK = 0x30,
    VIF_REG_CYCLE = 0x40, VIF_REG_MODE = 0x50, VIF_REG_NUM = 0x60, VIF_REG_MASK = 0x70,
    VIF_REG_CODE = 0x80, VIF_REG_ITOPS = 0x90, VIF_REG_BASE = 0xA0, VIF_REG_OFST = 0xB0,
    VIF_REG_TOPS = 0xC0, VIF_REG_ITOP = 0xD0, VIF_REG_TOP = 0xE0, VIF_REG_R0 = 0x100,
    VIF_REG_C0 = 0x140, VIF_REG_END = 0x180,
};

enum : u32 { VIF_FBRST_STC = 1u << 3 };

static inline VifUnit &vifUnitAt(u32 address) { return address & 0x400 ? vif1Unit : vif0Unit; }

// NUM counts the quadwords or pairs of the code whose data is still to come.
static u32 vifNum(const VifUnit &u)
{
    u32 cmd = u.code.pendingCmd;
    return vifIsUnpack(cmd) || (cmd & 0x7F) == VIF_MPG ? u.code.num : 0;
}

u32 vifReadRegister(u32 address)
{
    if (address & 0xC) return 0;
    const VifUnit &u = vifUnitAt(address);
    const VifRegisters &r = *u.regs;
    const Vif1Registers *r1 = u.regs1;
    const u32 offset = address & 0x3F0;
    if (offset >= VIF_REG_R0 && offset < VIF_REG_C0) return r.row[(offset - VIF_REG_R0) >> 4];
    if (offset >= VIF_REG_C0 && offset < VIF_REG_END) return r.col[(offset - VIF_REG_C0) >> 4];
    switch (offset) {
    case VIF_REG_STAT: return u.status | (r1 ? r1->stat & VIF_STAT_DBF : 0);
    case VIF_REG_ERR: return eeHwReg32(address & 0xFFF0) & 7; // as the program set it
    case VIF_REG_MARK: return r1 ? r1->mark : eeHwReg32(address & 0xFFF0) & 0xFFFF;
    case VIF_REG_CYCLE: return (r.cl & 0xFF) | (r.wl & 0xFF) << 8;
    case VIF_REG_MODE: return r.mode & 3;
    case VIF_REG_NUM: return vifNum(u);
    case VIF_REG_MASK: return r.mask;
    case VIF_REG_CODE: return u.lastCode;
    case VIF_REG_ITOPS: return r.itops & 0x3FF;
    case VIF_REG_ITOP: return r.itop & 0x3FF;
    case VIF_REG_BASE: return r1 ? r1->base & 0x3FF : 0;
    case VIF_REG_OFST: return r1 ? r1->offset & 0x3FF : 0;
    case VIF_REG_TOPS: return r1 ? r1->tops & 0x3FF : 0;
    case VIF_REG_TOP: return r1 ? r1->top & 0x3FF : 0;
    default: return 0;
    }
}

bool vifWriteRegister(u32 address, u32 value)
{
    if (address & 0xC) return false;
    VifUnit &u = vifUnitAt(address);
    switch (address & 0x3F0) {
    case VIF_REG_FBRST:
        // Stall cancel: the stall's bits go; the channel goes on at its next start.
        if (value & VIF_FBRST_STC)
            u.status &= ~(VIF_STAT_VSS | VIF_STAT_VFS | VIF_STAT_VIS | VIF_STAT_INT | VIF_STAT_ER0 | VIF_STAT_ER1);
        return true;
    case VIF_REG_MARK:
        u.status &= ~VIF_STAT_MRK;
        if (!u.regs1) return false;
        u.regs1->mark = value & 0xFFFF;
        return true;
    default: return false; // ERR is kept in the block; the rest are read-only
    }
}
