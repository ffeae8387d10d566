// The R5900 register files and the EE back-end interface.
#ifndef VORNA_CORE_R5900_R5900_H
#define VORNA_CORE_R5900_R5900_H

#include "platform/types.h"

// COP0 register numbers that mean something here.
enum {
    EE_CP0_INDEX = 0,
    EE_CP0_RANDOM = 1,
    EE_CP0_ENTRYLO0 = 2,
    EE_CP0_ENTRYLO1 = 3,
    EE_CP0_PAGEMASK = 5,
    EE_CP0_COUNT = 9,
    EE_CP0_ENTRYHI = 10,
    EE_CP0_COMPARE = 11,
    EE_CP0_STATUS = 12,
    EE_CP0_CAUSE = 13,
    EE_CP0_EPC = 14,
    EE_CP0_PRID = 15,
    EE_CP0_CONFIG = 16,
    EE_CP0_ERROREPC = 30,
};

// Read with aligned SSE moves by generated code, so 16-byte aligned.
struct alignas(16) EeRegisters {
    u128 gpr[32];   // bits 64-127 only touched by MMI and quadword forms
    u128 hi, lo;    // upper halves are HI1/LO1
    u32 cp0[32];
    u32 pc;         // next instruction to fetch
    u32 code;       // instruction being executed
    u32 cycle;      // +1 per executed instruction
    u32 sa;         // shift amount of MFSA/MTSA/QFSRV
};

union EeFpr {
    float f;
    u32 ul;
    s32 sl;
};

struct alignas(16) EeFpuRegisters {
    EeFpr fpr[32];
    u32 fcr[32];    // fcr[0] revision, fcr[31] control/status (C at bit 23)
    EeFpr acc;
};

extern EeRegisters eeRegs;
extern EeFpuRegisters eeFpuRegs;

struct CpuInterface {
    int (*init)();                          // 0 success, -1 failure
    void (*reset)();
    void (*step)();                         // exactly one instruction
    void (*execute)();                      // never returns
    void (*executeBlock)();                 // up to and including the next block end
    void (*clear)(u32 address, u32 words);  // forget translated code
    void (*shutdown)();
};

extern CpuInterface eeCpuInterpreter;
extern CpuInterface eeCpuRecompiler;
extern CpuInterface *eeCpu;

// Interpreter back end.
void eeIntReset();
void eeIntStep();
void eeIntExecute();
void eeIntExecuteBlock();

#endif
