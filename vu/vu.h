// The vector units as the rest of the machine drives them.
#ifndef VORNA_VU_VU_H
#define VORNA_VU_VU_H

#include "platform/types.h"

enum : u32 { VU0_MEM_SIZE = 0x1000, VU1_MEM_SIZE = 0x4000 };

struct VuRegisters {
    float acc[4];
    float vf[32][4];
    u32 vi[32];
    u32 code;
    u32 microLimit;
};

// One unit: data memory, micro memory and registers. VU0 uses the first
// VU0_MEM_SIZE bytes of each memory.
struct alignas(16) VuState {
    u8 mem[VU1_MEM_SIZE];
    u8 micro[VU1_MEM_SIZE];
    VuRegisters regs;
};

extern VuState vu0State;
extern VuState vu1State;

void vu0Reset();
void vu1Reset();
// Runs a started micro program for a bounded slice (the branch test).
void vu0RunSlice();
void vu1RunSlice();
// Starts the unit's micro program at byte `tpc` of micro memory, or at the
// current TPC when `tpc` is 0xFFFFFFFF; it advances in the slices.
void vu0StartMicro(u32 tpc);
void vu1StartMicro(u32 tpc);
// Runs the unit's current program until it stops.
void vu0RunToStop();
void vu1RunToStop();

#endif
