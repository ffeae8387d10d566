// The vector units as the rest of the machine drives them.
#ifndef VORNA_VU_VU_H
#define VORNA_VU_VU_H

#include "platform/types.h"

enum : u32 { VU0_MEM_SIZE = 0x1000, VU1_MEM_SIZE = 0x4000 };

// VI slots past the sixteen integer registers.
enum : u32 {
    VU_STATUS = 16,
    VU_MAC = 17,
    VU_CLIP = 18,
    VU_R = 20,
    VU_I = 21,
    VU_Q = 22,
    VU_P = 23,
    VU_TPC = 26,
    VU_CMSAR0 = 27,
    VU_FBRST = 28,
    VU_VPU_STAT = 29,
    VU_CMSAR1 = 31,
};

// Status flag bits: the four from the MAC flag, invalid, divide, and their
// sticky copies.
enum : u32 {
    VU_STATUS_Z = 1u << 0,
    VU_STATUS_S = 1u << 1,
    VU_STATUS_U = 1u << 2,
    VU_STATUS_O = 1u << 3,
    VU_STATUS_I = 1u << 4,
    VU_STATUS_D = 1u << 5,
    VU_STATUS_ZS = 1u << 6,
    VU_STATUS_SS = 1u << 7,
    VU_STATUS_US = 1u << 8,
    VU_STATUS_OS = 1u << 9,
    VU_STATUS_IS = 1u << 10,
    VU_STATUS_DS = 1u << 11,
};

// VPU-STAT bit 0: the unit is stopped.
enum : u32 { VU_STOPPED = 1 };

struct VuRegisters {
    float acc[4];
    float vf[32][4];
    u32 vi[32];
    u32 code;       // the instruction word being executed
    u32 microLimit; // a pair runs only while TPC is below this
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

// Each handler works on its unit's state and `code`.
typedef void (*VuHandler)();

struct VuMicroOpTables {
    VuHandler lower[128];       // lower >> 25
    VuHandler lowerSub[4][32];  // [code & 3][(code >> 6) & 0x1F]
    VuHandler lowerSpecial[64]; // code & 0x3F
    VuHandler upper[64];        // upper & 0x3F
    VuHandler upperSub[4][32];  // [code & 3][(code >> 6) & 0x1F]
};
extern const VuMicroOpTables vu0MicroOps;
extern const VuMicroOpTables vu1MicroOps;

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
// The same within a bound shared by several waits: runs while the unit
// runs and *pairs is not spent, taking what it ran off *pairs. True when
// the unit has stopped; false leaves it running where it is.
bool vu0RunToStopWithin(u32 *pairs);
bool vu1RunToStopWithin(u32 *pairs);
// One instruction pair at TPC.
void vu0ExecPair();
void vu1ExecPair();

// Pairs a run to stop allows before it gives up on a program that never
// stops: it says so on the console and marks the unit stopped.
enum : u32 { VU_RUN_TO_STOP_PAIRS = 1u << 24 };

// The flag helpers: set one lane's four MAC bits from a result and return
// it; the status update after an arithmetic operation; the sticky update
// after DIV, SQRT and RSQRT.
double vu0UpdateMacX(double r);
double vu0UpdateMacY(double r);
double vu0UpdateMacZ(double r);
double vu0UpdateMacW(double r);
void vu0UpdateStatus();
void vu0UpdateStatusSticky();
double vu1UpdateMacX(double r);
double vu1UpdateMacY(double r);
double vu1UpdateMacZ(double r);
double vu1UpdateMacW(double r);
void vu1UpdateStatus();
void vu1UpdateStatusSticky();

#endif
