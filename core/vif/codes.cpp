// The VIFcode interpreter both units share: codes set registers, start
// micro programs, or announce data (UNPACK, MPG, STROW/STCOL, STMASK and
// VIF1's DIRECT) that the following words carry.
#include "core/vif/unit.h"

#include <cstring>

#include "core/hw.h"
#include "frontend/console.h"
#include "frontend/plugins.h"
#include "vu/vu.h"

Vif0Registers vif0Regs;
Vif1Registers vif1Regs;

// The largest data of one code: an UNPACK of 255 V4-32 elements on VIF0, a
// DIRECT of 0xFFFF quadwords on VIF1.
static u32 vif0Stage[255 * 4];
static u32 vif1Stage[0xFFFF * 4];

VifUnit vif0Unit = {
    &vif0Regs, nullptr, vu0State.mem, vu0State.micro, VU0_MEM_SIZE, vif0Stage,
    INTC_VIF0, 1u << DMAC_VIF0, vu0RunToStopWithin, vu0StartMicro, {}, {}, {}, 0, 0, 0, 0, 0,
};
VifUnit vif1Unit = {
    &vif1Regs, &vif1Regs, vu1State.mem, vu1State.micro, VU1_MEM_SIZE, vif1Stage,
    INTC_VIF1, 1u << DMAC_VIF1, vu1RunToStopWithin, vu1StartMicro, {}, {}, {}, 0, 0, 0, 0, 0,
};

void vifReset()
{
    std::memset(&vif0Regs, 0, sizeof(vif0Regs));
    std::memset(&vif1Regs, 0, sizeof(vif1Regs));
    VifUnit *units[] = {&vif0Unit, &vif1Unit};
    for (VifUnit *u : units) {
        u->code = VifCodeState();
        u->resume = u->stall = VifResume();
        u->status = u->lastCode = 0;
    }
}

// What the waits of the current transfer may still run, and whether the
// console heard that the bound was spent.
static u32 vifWaitPairs = VU_RUN_TO_STOP_PAIRS;
static bool vifWaitSpentTold;

void vifBeginTransfer()
{
    vifWaitPairs = VU_RUN_TO_STOP_PAIRS;
    vifWaitSpentTold = false;
}

// The unit's program runs to its stop, inside the transfer's bound. Once
// the bound is spent the VIF goes on as it would once the unit were free:
// a program started next takes the unit over from the one still running.
static void vifWaitForUnit(VifUnit &u)
{
    if (u.runToStopWithin(&vifWaitPairs) || vifWaitSpentTold) return;
    vifWaitSpentTold = true;
    conPrintf("VIF%u: VU%u micro program still running after %u pairs in one transfer, no longer waited for\n",
              u.regs1 ? 1u : 0u, u.regs1 ? 1u : 0u, (unsigned)VU_RUN_TO_STOP_PAIRS);
}


// Words of data the pending code takes.
static inline u32 vifDataWords(const VifCodeState &s)
{
    return vifIsUnpack(s.pendingCmd) ? s.size / 4 : s.size;
}

// Copies words into micro memory from byte `address`, wrapping inside it.
static void vifCopyMicro(VifUnit &u, u32 address, const u32 *src, u32 words)
{
    u32 offset = address & (u.memSize - 1) & ~3u;
    u32 bytes = words * 4;
    while (bytes > 0) {
        u32 chunk = u.memSize - offset;
        if (chunk > bytes) chunk = bytes;
        std::memcpy(u.micro + offset, src, chunk);
        src += chunk / 4;
        bytes -= chunk;
        offset = 0;
    }
}

// The pending code's data is whole at `data`; `following` is the stream's
// word after it.
static void vifRunData(VifUnit &u, const u32 *data, u32 following)
{
    VifCodeState &s = u.code;
    if (vifIsUnpack(s.pendingCmd)) {
        u32 format = s.unpackCmd & 0xF;
        if ((format & 3) == 3 && format != 0xF)
            conPrintf("UNPACK %x, %x, UNHANDLED %x\n", s.address, s.size * 4, format);
        else
            vifUnpack(u, {data, s.address, s.elements, s.num, s.unpackCmd, s.unsignedFlag != 0, following});
        return;
    }
    VifRegisters &r = *u.regs;
    switch (s.pendingCmd & 0x7F) {
    case VIF_STMASK: r.mask = data[0]; break;
    case VIF_STROW: std::memcpy(r.row, data, sizeof(r.row)); break;
    case VIF_STCOL: std::memcpy(r.col, data, sizeof(r.col)); break;
    case VIF_MPG: vifCopyMicro(u, s.address, data, s.size); break;
    case VIF_DIRECT:
    case VIF_DIRECTHL: gsPlugin.GSgifTransfer2(const_cast<u32 *>(data), s.size / 4); break;
    default: break;
    }
}

// VIF1's double-buffer flag: TOPS is BASE while clear, BASE + OFFSET while set.

// MSCAL, MSCALF and MSCNT: the running program ends first. The program
// gets the buffer filled last; UNPACK's bit 15 turns to the other one, so
// the next batch cannot overwrite data the started program has not read.
static void vifStartProgram(VifUnit &u, u32 tpc)
{
    vifWaitForUnit(u);
    if (Vif1Registers *r1 = u.regs1) {
        r1->top = r1->tops;
        r1->stat ^= VIF_STAT_DBF;
        r1->tops = (r1->base + (r1->stat & VIF_STAT_DBF ? r1->offset : 0)) & 0x3FF;
    }
    u.regs->itop = u.regs->itops;
    u.startMicro(tpc);
}

// Bits per element of an UNPACK format.
static inline u32 vifElementBits(u32 cmd)
{
    u32 vn = (cmd >> 2) & 3, vl = cmd & 3;
    return (32u >> vl) * (vn + 1);
}

static void vifBeginUnpack(VifUnit &u, u32 code)
{
    VifCodeState &s = u.code;
    VifRegisters &r = *u.regs;
    u32 c = code >> 24;
    u32 num = (code >> 16) & 0xFF;
    s.address = (code & 0x3FF) * 16;
    if (u.regs1 && (code & 0x8000)) s.address += u.regs1->tops * 16;
    s.unsignedFlag = (code >> 14) & 1;
    s.unpackCmd = c;
    u32 e = num;
    if (r.wl > r.cl) {
        u32 rest = num % r.wl;
        e = (num / r.wl) * r.cl + (rest < r.cl ? rest : r.cl);
    }
    s.elements = e;
    s.num = num;
    s.size = (vifElementBits(c) * e + 31) / 32 * 4;
    s.pendingCmd = s.size ? c : 0;
}

static void vifExecCode(VifUnit &u, u32 code)
{
    VifCodeState &s = u.code;
    VifRegisters &r = *u.regs;
    Vif1Registers *r1 = u.regs1;
    u32 c = code >> 24;
    u32 imm = code & 0xFFFF;
    s.pendingCmd = 0;
    if (vifIsUnpack(c)) {
        vifBeginUnpack(u, code);
        return;
    }
    switch (c & 0x7F) {
    case VIF_STCYCL:
        r.cl = code & 0xFF;
        r.wl = (code >> 8) & 0xFF;
        break;
    case VIF_OFFSET:
        if (!r1) break;
        r1->offset = code & 0x3FF;
        r1->stat &= ~VIF_STAT_DBF;
        r1->tops = r1->base;
        break;
    case VIF_BASE:
        if (r1) r1->base = code & 0x3FF;
        break;
    case VIF_ITOP: r.itops = code & 0x3FF; break;
    case VIF_STMOD: r.mode = code & 3; break;
    case VIF_MSKPATH3:
        if (r1) r1->mskpath3 = (code >> 15) & 1;
        break;
    case VIF_MARK:
        if (!r1) break;
        r1->mark = imm;
        u.status |= VIF_STAT_MRK;
        break;
    case VIF_FLUSHE:
    case VIF_FLUSH:
    case VIF_FLUSHA: vifWaitForUnit(u); break; // the unit's program ends before what follows
    case VIF_MSCAL:
    case VIF_MSCALF: vifStartProgram(u, imm * 8); break;
    case VIF_MSCNT: vifStartProgram(u, 0xFFFFFFFF); break;
    case VIF_STMASK:
        s.pendingCmd = c;
        s.size = 1;
        break;
    case VIF_STROW:
    case VIF_STCOL:
        s.pendingCmd = c;
        s.size = 4;
        break;
    case VIF_MPG:
        vifWaitForUnit(u); // never over a program that has yet to run
        s.pendingCmd = c;
        s.address = imm * 8;
        s.num = (code >> 16) & 0xFF;
        s.size = (((code >> 16) & 0xFF) ? (code >> 16) & 0xFF : 256) * 2;
        break;
    case VIF_DIRECT:
    case VIF_DIRECTHL:
        if (!r1) break;
        s.pendingCmd = c;
        s.size = (imm ? imm : 0x4000) * 4;
        break;
    default: break; // NOP and every code without a meaning
    }
}

u32 vifRun(VifUnit &u, const u32 *words, u32 count, bool canStall, bool *stalled)
{
    VifCodeState &s = u.code;
    *stalled = false;
    u32 i = 0;
    while (i < count) {
        if (s.pendingCmd) {
            u32 need = vifDataWords(s);
            u32 avail = count - i;
            if (s.staged == 0 && avail >= need) {
                vifRunData(u, words + i, avail > need ? words[i + need] : 0);
                i += need;
            } else {
                // The data runs past this call: gather it until it is whole.
                u32 take = need - s.staged < avail ? need - s.staged : avail;
                std::memcpy(u.stage + s.staged, words + i, take * 4);
                s.staged += take;
                i += take;
                if (s.staged < need) break;
                vifRunData(u, u.stage, i < count ? words[i] : 0);
                s.staged = 0;
            }
            s.pendingCmd = 0;
            continue;
        }
        u32 code = words[i];
        u.lastCode = code;
        if ((code & 0x80000000) && !s.irqHeld) {
            eeHwReg32(EE_HW_INTC_STAT) |= u.intcBit;
            u.status |= VIF_STAT_INT;
            if (canStall) {
                u.status |= VIF_STAT_VIS;
                s.irqHeld = true;
                *stalled = true;
                return i;
            }
        }
        if (s.irqHeld) u.status &= ~VIF_STAT_VIS; // the stall is over; INT stays until a stall cancel
        s.irqHeld = false;
        i++;
        vifExecCode(u, code);
    }
    return i;
}

static int vifProcessCodes(VifUnit &u, const u32 *words, int count)
{
    if (!words || count <= 0) return 0;
    vifBeginTransfer();
    bool stalled;
    vifRun(u, words, (u32)count, true, &stalled);
    return stalled ? -1 : 0;
}

int vif0ProcessCodes(const u32 *words, int count) { return vifProcessCodes(vif0Unit, words, count); }
int vif1ProcessCodes(const u32 *words, int count) { return vifProcessCodes(vif1Unit, words, count); }
