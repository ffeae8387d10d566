// The main, SPECIAL and REGIMM dispatch tables.
#include "core/r5900/int_ops.h"
#include "vu/macro.h"

// Maps opcode fields to handlers in up to two steps: the main table is indexed by the top six
// bits, and its slots 0 and 1 hold functions that index the SPECIAL and REGIMM tables from the
// same instruction word.
#define N eeIntNull

// Position is the opcode, so unused slots need N to keep later handlers in place and to avoid null
// pointers. Word 0x0000000C goes through main slot 0 to special slot 12, eeIntSYSCALL. Slots 8 and
// 9 share eeIntADDI, so changing it affects both opcodes.
const EeIntTables eeIntTables = {
    {
        // main, by code >> 26
        eeIntSPECIAL, eeIntREGIMM, eeIntJ, eeIntJAL, eeIntBEQ, eeIntBNE, eeIntBLEZ, eeIntBGTZ,
        eeIntADDI, eeIntADDI, eeIntSLTI, eeIntSLTIU, eeIntANDI, eeIntORI, eeIntXORI, eeIntLUI,
        eeIntCOP0, eeIntCOP1, vu0MacroCOP2, N, eeIntBEQL, eeIntBNEL, eeIntBLEZL, eeIntBGTZL,
        eeIntDADDI, eeIntDADDI, eeIntLDL, eeIntLDR, eeIntMMI, N, eeIntLQ, eeIntSQ,
        eeIntLB, eeIntLH, eeIntLWL, eeIntLW, eeIntLBU, eeIntLHU, eeIntLWR, eeIntLWU,
        eeIntSB, eeIntSH, eeIntSWL, eeIntSW, eeIntSDL, eeIntSDR, eeIntSWR, N,
        N, eeIntLWC1, N, N, N, N, vu0MacroLQC2, eeIntLD,
        N, eeIntSWC1, N, eeIntHLE, N, N, vu0MacroSQC2, eeIntSD,
    },
    {
        // SPECIAL, by funct
        eeIntSLL, N, eeIntSRL, eeIntSRA, eeIntSLLV, N, eeIntSRLV, eeIntSRAV,
        eeIntJR, eeIntJALR, eeIntMOVZ, eeIntMOVN, eeIntSYSCALL, N, N, N,
        eeIntMFHI, eeIntMTHI, eeIntMFLO, eeIntMTLO, eeIntDSLLV, N, eeIntDSRLV, eeIntDSRAV,
        eeIntMULT, eeIntMULTU, eeIntDIV, eeIntDIVU, N, N, N, N,
        eeIntADD, eeIntADD, eeIntSUB, eeIntSUB, eeIntAND, eeIntOR, eeIntXOR, eeIntNOR,
        eeIntMFSA, eeIntMTSA, eeIntSLT, eeIntSLTU, eeIntDADD, eeIntDADD, eeIntDSUB, eeIntDSUB,
        eeIntTGE, eeIntTGEU, eeIntTLT, eeIntTLTU, eeIntTEQ, N, eeIntTNE, N,
        eeIntDSLL, N, eeIntDSRL, eeIntDSRA, eeIntDSLL32, N, eeIntDSRL32, eeIntDSRA32,
    },
    {
        // REGIMM, by rt
        eeIntBLTZ, eeIntBGEZ, eeIntBLTZL, eeIntBGEZL, N, N, N, N,
        eeIntTGEI, eeIntTGEIU, eeIntTLTI, eeIntTLTIU, eeIntTEQI, N, eeIntTNEI, N,
        eeIntBLTZAL, eeIntBGEZAL, eeIntBLTZALL, eeIntBGEZALL, N, N, N, N,
        eeIntMTSAB, eeIntMTSAH, N, N, N, N, N, N,
    },
};

#undef N

// The six-bit mask cannot exceed the 64 entries, so no range check is needed.
void eeIntSPECIAL() { eeIntTables.special[eeRegs.code & 0x3F](); }
void eeIntREGIMM() { eeIntTables.regimm[(eeRegs.code >> 16) & 0x1F](); }
