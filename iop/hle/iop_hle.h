// What the HLE BIOS calls and the module exports share: their registers in
// and out, and guest memory through the checked spans only.
#ifndef VORNA_IOP_HLE_IOP_HLE_H
#define VORNA_IOP_HLE_IOP_HLE_H

#include <cstring>

#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"

enum {
    IOP_R_V0 = 2, IOP_R_A0 = 4, IOP_R_A1 = 5, IOP_R_A2 = 6, IOP_R_A3 = 7, IOP_R_T1 = 9,
    IOP_R_S0 = 16, IOP_R_GP = 28, IOP_R_SP = 29, IOP_R_FP = 30, IOP_R_RA = 31,
};

static inline u32 iopHleArg(int n) { return iopRegs.gpr[IOP_R_A0 + n]; }
static inline void iopHleSetV0(u32 value) { iopRegs.gpr[IOP_R_V0] = value; }
static inline void iopHleToRa() { iopRegs.pc = iopRegs.gpr[IOP_R_RA]; }
static inline void iopHleAnswer(u32 value)
{
    iopHleSetV0(value);
    iopHleToRa();
}

// Word at address, 0 where nothing is mapped.
static inline u32 iopHleWord(u32 address)
{
    u32 w = 0;
    iopMemPeek32(address, &w);
    return w;
}
static inline void iopHleSetWord(u32 address, u32 value) { iopMemCopyTo(address & ~3u, &value, 4); }

// Guest text at address into out, cut at outSize - 1 characters; "" where
// it starts in unmapped memory.
static inline void iopHleText(u32 address, char *out, u32 outSize) { iopMemReadString(address, out, outSize); }

// Registers of the code an exception interrupted.
struct IopHleSaveArea {
    u32 gpr[32];
    u32 lo, hi, pc;
};
extern IopHleSaveArea iopHleSaveArea;
static inline void iopHleRestoreRegisters()
{
    memcpy(iopRegs.gpr, iopHleSaveArea.gpr, sizeof iopRegs.gpr);
    iopRegs.lo = iopHleSaveArea.lo;
    iopRegs.hi = iopHleSaveArea.hi;
}
// One pop of Status's interrupt-enable stack.
static inline void iopHleStatusPop()
{
    u32 &status = iopRegs.cp0[IOP_CP0_STATUS];
    status = (status & ~0xFu) | ((status >> 2) & 0xF);
}

// The ioman exports (also called by the IOP-side fileio server).
void iomanOpen();
void iomanClose();
void iomanRead();
void iomanWrite();
void iomanLseek();
void iomanAddDevice();

// The console calls that a real BIOS keeps too.
void iopHlePuts();
void iopHlePutchar();

#endif
