// The DBGP handler: configuration, registers, memory, breakpoint lists and
// the requests that stop and start the run thread. The reply is the request
// echoed with type + 1 and the nodes swapped; every count, range and length
// taken from the packet is checked against the packet, the reply buffer and
// the memory it names before anything is read or written.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/hle/hle.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/deci2/deci2.h"
#include "debug/deci2/text.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "vu/vu.h"

namespace {

const u32 eeConfig[17] = {3, 0, 0x230, 0, 0x41F, 1, 7, 0x20, 0x20, 1, 0xFF, 0xFF, 0x1F, 0x400, 2, 0x80020C70, 0x100};
const u32 iopConfig[17] = {3, 0, 0x130, 0, 0xF, 1, 5, 0x3E, 0x20, 1, 0, 0, 7, 0x200, 1, 0x1E670, 0x100};

enum : u32 { HEADER = 16, MEM_DATA = 28, EE_ENTRY = 20, IOP_ENTRY = 8, RUN_LENGTHS = 36 };

// The register an entry names: host bytes and width, or null. EPC is the
// pc while stopped, so it is reported through *epc.
u8 *eeRegister(u32 kind, u32 number, u32 *width, bool *epc)
{
    *epc = false;
    if (kind == 1) {
        switch (number) {
        case 0: *width = 8; return (u8 *)&eeRegs.hi.UD[0];
        case 1: *width = 8; return (u8 *)&eeRegs.lo.UD[0];
        case 2: *width = 8; return (u8 *)&eeRegs.hi.UD[1];
        case 3: *width = 8; return (u8 *)&eeRegs.lo.UD[1];
        case 4: *width = 4; return (u8 *)&eeRegs.sa;
        default: return nullptr;
        }
    }
    if (number >= 32) return nullptr;
    switch (kind) {
    case 0: *width = 16; return (u8 *)&eeRegs.gpr[number];
    case 2: *width = 4; *epc = number == EE_CP0_EPC; return (u8 *)&eeRegs.cp0[number];
    case 5: *width = 4; return (u8 *)&eeFpuRegs.fpr[number];
    case 6: *width = 4; return (u8 *)&eeFpuRegs.fcr[number];
    case 7: *width = 16; return (u8 *)vu0State.regs.vf[number];
    case 8: *width = 4; return (u8 *)&vu0State.regs.vi[number];
    case 9: *width = 16; return (u8 *)vu1State.regs.vf[number];
    case 10: *width = 4; return (u8 *)&vu1State.regs.vi[number];
    default: return nullptr;
    }
}

u8 *iopRegister(u32 kind, u32 number, u32 *width, bool *epc)
{
    *epc = false;
    *width = 4;
    if (kind == 1) return number == 0 ? (u8 *)&iopRegs.lo : number == 1 ? (u8 *)&iopRegs.hi : nullptr;
    if (number >= 32) return nullptr;
    switch (kind) {
    case 2: return (u8 *)&iopRegs.gpr[number];
    case 3: *epc = number == IOP_CP0_EPC; return (u8 *)&iopRegs.cp0[number];
    case 6: return (u8 *)&iopRegs.gteData[number];
    case 7: return (u8 *)&iopRegs.gteControl[number];
    default: return nullptr;
    }
}

// Registers that always read zero (or VF0's fixed value) stay as they are:
// the instruction handlers rely on them.
bool fixedRegister(bool iop, u32 kind, u32 number)
{
    if (number != 0) return false;
    if (iop) return kind == 2;
    return kind == 0 || kind == 7 || kind == 8 || kind == 9 || kind == 10;
}

// Each entry of a GETREG or PUTREG; false when the entries run past the
// packet (nothing is touched then).
bool registers(const u8 *rx, u8 *tx, u32 length, bool iop, bool put)
{
    u32 count = rx[13];
    u32 size = iop ? IOP_ENTRY : EE_ENTRY;
    if (HEADER + count * size > length) return false;
    for (u32 i = 0; i < count; i++) {
        u32 at = HEADER + i * size;
        u32 kind = rx[at], number = rx[at + 1], width;
        bool epc;
        u8 *reg = iop ? iopRegister(kind, number, &width, &epc) : eeRegister(kind, number, &width, &epc);
        if (!reg) continue;
        u32 &pc = iop ? iopRegs.pc : eeRegs.pc;
        if (put) {
            if (fixedRegister(iop, kind, number)) continue;
            std::memcpy(reg, rx + at + 4, width);
            if (epc) std::memcpy(&pc, reg, 4);
        } else {
            if (epc) std::memcpy(reg, &pc, 4);
            std::memcpy(tx + at + 4, reg, width);
        }
    }
    return true;
}

// VU data (space 1) or micro (space 2) memory of the unit the id names.
u8 *vuMemory(u32 id, u32 space, u32 *size)
{
    VuState &vu = id == 1 ? vu0State : vu1State;
    *size = id == 1 ? VU0_MEM_SIZE : VU1_MEM_SIZE;
    return space == 1 ? vu.mem : vu.micro;
}

bool inBlock(const u8 *p, const u8 *block, u32 size) { return block && p >= block && p < block + size; }

// Host bytes of a main-memory range, or null when there is no page or the
// range leaves its block. The ROM images are never written, from either side.
u8 *mainMemory(bool iop, u32 address, u32 size, bool write)
{
    address &= 0x1FFFFFFF;
    if (iop) {
        u8 *p = iopMemSpan(address, size);
        if (write && (inBlock(p, eeMemBios, EE_BIOS_SIZE) || inBlock(p, eeMemRom1, EE_ROM1_SIZE))) return nullptr;
        return p;
    }
    if (size == 0) return eeMemLut[address >> 16];
    return write ? eeMemHostSpan(address, size) : const_cast<u8 *>(eeMemHostReadSpan(address, size));
}

struct MemRequest {
    u32 space, align, address, size, data;
};

// The request's memory header; false with " ALIGN ERROR" when the address
// or size does not fit the alignment.
bool memRequest(const u8 *rx, MemRequest *m)
{
    m->space = rx[16];
    m->align = rx[17];
    m->address = rdbgGet32(rx + 20);
    m->size = rdbgGet32(rx + 24);
    u32 a = m->align <= 6 ? 1u << m->align : 1;
    m->data = (MEM_DATA + a - 1) & ~(a - 1);
    return m->align <= 6 && (m->address & (a - 1)) == 0 && (m->size & (a - 1)) == 0;
}

// Copies between the reply or request and the memory the request names.
// Returns the result code.
u8 memAccess(const MemRequest &m, bool iop, u32 id, u8 *packet, bool write)
{
    u8 *host;
    if (iop || m.space == 0) {
        host = mainMemory(iop, m.address, m.size, write);
    } else if (m.space == 1 || m.space == 2) {
        u32 memSize;
        u8 *mem = vuMemory(id, m.space, &memSize);
        u32 offset = m.address & (memSize - 1);
        host = (u64)offset + m.size <= memSize ? mem + offset : nullptr;
    } else {
        return DBGP_OK;
    }
    if (!host) return DBGP_ADDRESS_ERROR;
    if (write) std::memcpy(host, packet + m.data, m.size);
    else std::memcpy(packet + m.data, host, m.size);
    return DBGP_OK;
}

void readMemory(const u8 *rx, u8 *tx, bool iop, u32 id, RdbgText *text)
{
    MemRequest m;
    if (!memRequest(rx, &m)) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " ALIGN ERROR");
        return;
    }
    // The reply's length is 16 bits; the buffer is larger.
    if ((u64)m.data + m.size > 0xFFFF) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " SIZE ERROR");
        return;
    }
    u8 result = memAccess(m, iop, id, tx, false);
    if (result != DBGP_OK) {
        tx[12] = result;
        rdbgTextAdd(text, " ADDRESS ERROR");
        if (iop) return;
    }
    rdbgPut16(tx, m.data + m.size);
}

void writeMemory(const u8 *rx, u8 *tx, u32 length, bool iop, u32 id, RdbgText *text)
{
    MemRequest m;
    bool aligned = memRequest(rx, &m);
    if (m.size == 4 && rdbgGet32(rx + m.data) == 0x0000000D) rdbgTextAdd(text, " BREAKPOINT");
    if (!aligned) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " ALIGN ERROR");
        return;
    }
    if ((u64)m.data + m.size > length) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " SIZE ERROR");
    } else {
        u8 result = memAccess(m, iop, id, const_cast<u8 *>(rx), true);
        if (result != DBGP_OK) {
            tx[12] = result;
            rdbgTextAdd(text, " ADDRESS ERROR");
            if (iop) return;
        }
    }
    rdbgPut16(tx, MEM_DATA);
}

void putBreakpoints(const u8 *rx, u8 *tx, u32 length, bool iop, RdbgText *text)
{
    u32 count = rx[13];
    rdbgPut16(tx, HEADER);
    if (count > RDBG_MAX_BREAKPOINTS) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, "TOO MANY");
        return;
    }
    if (HEADER + 8 * count > length) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " COUNT ERROR");
        return;
    }
    RdbgBreakpoint *list = iop ? rdbgIopBreakpoints : rdbgEeBreakpoints;
    for (u32 i = 0; i < count; i++) {
        list[i].address = rdbgGet32(rx + HEADER + 8 * i);
        list[i].count = rdbgGet32(rx + HEADER + 8 * i + 4);
    }
    (iop ? rdbgIopBreakpointCount : rdbgEeBreakpointCount) = count;
    tx[13] = 0;
}

void getBreakpoints(u8 *tx, bool iop)
{
    const RdbgBreakpoint *list = iop ? rdbgIopBreakpoints : rdbgEeBreakpoints;
    u32 count = iop ? rdbgIopBreakpointCount : rdbgEeBreakpointCount;
    tx[13] = (u8)count;
    for (u32 i = 0; i < count; i++) {
        rdbgPut32(tx + HEADER + 8 * i, list[i].address);
        rdbgPut32(tx + HEADER + 8 * i + 4, list[i].count);
    }
    rdbgPut16(tx, HEADER + 8 * count);
}

// RUN: a new entry, gp and arguments, then an unlimited run. Arguments that
// do not lie inside the packet or would not fit EE RAM refuse it whole.
void run(const u8 *rx, u8 *tx, u32 length, RdbgText *text)
{
    rdbgPut16(tx, HEADER);
    u32 entry = rdbgGet32(rx + 16), gp = rdbgGet32(rx + 20), argc = rdbgGet32(rx + 32);
    u64 strings = RUN_LENGTHS + (u64)argc * 4, total = 0;
    if (strings > length) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " ARGUMENT ERROR");
        return;
    }
    for (u32 i = 0; i < argc; i++) total += rdbgGet32(rx + RUN_LENGTHS + 4 * i);
    if (total > length - strings || total > EE_RAM_SIZE) {
        tx[12] = DBGP_ERROR;
        rdbgTextAdd(text, " ARGUMENT ERROR");
        return;
    }
    rdbgStopRun();
    eeRegs.pc = entry;
    eeRegs.cp0[EE_CP0_EPC] = entry;
    eeRegs.gpr[28].UL[0] = gp;
    if (config.HleBios) hleSetMainThreadArgs(argc, 0);
    eeMemCopyTo(0, rx + strings, (u32)total);
    rdbgStartRun(0, 255);
}

const char *unitLabel(u32 id) { return id == 0 ? "CPU" : id == 1 ? "VU0" : "VU1"; }

const char *continueCode(u32 code) { return code == 0 ? "CONT" : code == 1 ? "STEP" : "NEXT"; }

} // namespace

void rdbgSwapNodes(u8 *packet)
{
    u8 source = packet[6];
    packet[6] = packet[7];
    packet[7] = source;
}

void rdbgFillStatus(RdbgStatus *status)
{
    snprintf(status->eePc, sizeof status->eePc, "%08X", eeRegs.pc);
    snprintf(status->iopPc, sizeof status->iopPc, "%08X", iopRegs.pc);
    snprintf(status->eeCycle, sizeof status->eeCycle, "%u", eeRegs.cycle);
    snprintf(status->iopCycle, sizeof status->iopCycle, "%u", iopRegs.cycle);
}

void rdbgHandleDbgp(const u8 *rx, u8 *tx, char *logLine, RdbgStatus *status)
{
    std::memcpy(tx, rx, RDBG_BUFFER_SIZE);
    u32 length = rdbgGet16(rx);
    u32 id = rdbgGet16(rx + 8), type = rx[10], code = rx[11], count = rx[13];
    bool iop = rx[7] == DECI2_NODE_IOP;
    const char *unit = unitLabel(id);
    tx[10] = (u8)(type + 1);
    tx[12] = DBGP_OK;
    rdbgSwapNodes(tx);

    char textBuffer[RDBG_TEXT_SIZE];
    RdbgText text = {textBuffer, sizeof textBuffer, 0};
    textBuffer[0] = 0;
    switch (type) {
    case DBGP_GETCONF:
        rdbgTextAdd(&text, "%s/GETCONF", unit);
        if (iop || id <= 2)
            for (int i = 0; i < 17; i++) rdbgPut32(tx + HEADER + 4 * i, iop ? iopConfig[i] : eeConfig[i]);
        break;
    case 2:
        rdbgTextAdd(&text, "%s/2", unit);
        break;
    case DBGP_GETREG:
    case DBGP_PUTREG: {
        bool put = type == DBGP_PUTREG;
        rdbgTextAdd(&text, "%s/%s count=%d kind[0]=%d number[0]=%d", unit, put ? "PUTREG" : "GETREG", count,
                    rx[16], rx[17]);
        if (put) {
            u64 low, high;
            std::memcpy(&low, rx + 20, 8);
            std::memcpy(&high, rx + 28, 8);
            rdbgTextAdd(&text, " value=%016llX_%016llX", (unsigned long long)high, (unsigned long long)low);
        }
        if (!registers(rx, tx, length, iop, put)) {
            tx[12] = DBGP_ERROR;
            rdbgTextAdd(&text, " COUNT ERROR");
        }
        break;
    }
    case DBGP_RDMEM:
    case DBGP_WRMEM:
        rdbgTextAdd(&text, "%s/%s %08X/%X", unit, type == DBGP_RDMEM ? "RDMEM" : "WRMEM", rdbgGet32(rx + 20),
                    rdbgGet32(rx + 24));
        if (type == DBGP_RDMEM) readMemory(rx, tx, iop, id, &text);
        else writeMemory(rx, tx, length, iop, id, &text);
        break;
    case DBGP_GETBRKPT:
        rdbgTextAdd(&text, "%s/GETBRKPT count=%d", unit, count);
        getBreakpoints(tx, iop);
        break;
    case DBGP_PUTBRKPT:
        rdbgTextAdd(&text, "%s/PUTBRKPT count=%d", unit, count);
        putBreakpoints(rx, tx, length, iop, &text);
        break;
    case DBGP_BREAK:
        rdbgTextAdd(&text, "%s/BREAK count=%d", unit, count);
        if (!iop) {
            tx[12] = rdbgStopRun() ? DBGP_STOPPED : DBGP_WAS_STOPPED;
            tx[11] = 0xFF;
        }
        break;
    case DBGP_CONTINUE:
        rdbgTextAdd(&text, "%s/CONTINUE code=%s count=%d", unit, continueCode(code), count);
        if (!iop) rdbgStartRun(count, code);
        break;
    case DBGP_RUN:
        rdbgTextAdd(&text, "%s/RUN code=%d count=%d entry=0x%08X gp=0x%08X argc=%d", unit, code, count,
                    rdbgGet32(rx + 16), rdbgGet32(rx + 20), rdbgGet32(rx + 32));
        run(rx, tx, length, &text);
        break;
    default:
        rdbgTextAdd(&text, "type=0x%02X code=%d count=%d [unknown]", type, code, count);
        break;
    }
    snprintf(logLine, RDBG_LOG_SIZE, "[DBGP %c->%c/%04X] %s", rx[6], rx[7], length, textBuffer);
    rdbgFillStatus(status);
    rdbgSend(tx);
}
