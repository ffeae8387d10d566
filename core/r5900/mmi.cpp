// MMI dispatch, the HI/LO moves and the empty-slot handler.
#include <initializer_list>

#include "core/r5900/mmi.h"
#include "core/r5900/mmi_lanes.h"
#include "core/r5900/tables.h"
#include "frontend/console.h"

void eeIntUnknownMMI() { conPrintf("Unknown MMI opcode called\n"); }

// Copies all 128 bits. Register 0 must keep reading as zero, so a zero rd skips the write.
void eeIntPMFHI()
{
    if (const u32 rd = MMI_RD)
        eeRegs.gpr[rd] = eeRegs.hi;
}
void eeIntPMFLO()
{
    if (const u32 rd = MMI_RD)
        eeRegs.gpr[rd] = eeRegs.lo;
}
// No register-0 test is needed: the destination is HI, and register 0 is a valid source.
void eeIntPMTHI() { eeRegs.hi = eeRegs.gpr[MMI_RS]; }
void eeIntPMTLO() { eeRegs.lo = eeRegs.gpr[MMI_RS]; }

// The sa field picks the form; forms 5-31 do nothing.
void eeIntPMFHL()
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 &hi = eeRegs.hi, &lo = eeRegs.lo;
    // Built apart from rd so that the default case can return with rd untouched.
    u128 d;
    switch (MMI_SA) {
    case 0: // LW
    case 1: // UW
    {
        // The form number is also the word index: form 0 gathers lo0, hi0, lo2, hi2 and form 1
        // gathers lo1, hi1, lo3, hi3.
        const int w = MMI_SA;
        d.UL[0] = lo.UL[w];
        d.UL[1] = hi.UL[w];
        d.UL[2] = lo.UL[w + 2];
        d.UL[3] = hi.UL[w + 2];
        break;
    }
    case 2: // SLW: HI:LO words as one signed 64-bit value, saturated to 32 bits
        for (int lane = 0; lane < 2; lane++) {
            // HI 0 with LO 0x80000000 is +2147483648 and clamps to 0x7FFFFFFF; HI 0xFFFFFFFF with
            // the same LO is -2147483648, which fits and is stored sign-extended as
            // 0xFFFFFFFF80000000.
            const u64 v = ((u64)hi.UL[2 * lane] << 32) | lo.UL[2 * lane];
            d.SD[lane] = mmiClampS32(mmiS64(v));
        }
        break;
    case 3: // LH
        for (int i = 0; i < 2; i++) {
            // Even-numbered halfwords are the low halves of the words, so this truncates:
            // 0x00012345 gives 0x2345.
            d.US[4 * i + 0] = lo.US[4 * i + 0];
            d.US[4 * i + 1] = lo.US[4 * i + 2];
            d.US[4 * i + 2] = hi.US[4 * i + 0];
            d.US[4 * i + 3] = hi.US[4 * i + 2];
        }
        break;
    case 4: // SH
        for (int i = 0; i < 2; i++) {
            // Takes the same words as form 3 in a different way: each whole word is clamped, so
            // 0x00012345 gives 0x7FFF.
            d.SS[4 * i + 0] = mmiClampS16(lo.SL[2 * i]);
            d.SS[4 * i + 1] = mmiClampS16(lo.SL[2 * i + 1]);
            d.SS[4 * i + 2] = mmiClampS16(hi.SL[2 * i]);
            d.SS[4 * i + 3] = mmiClampS16(hi.SL[2 * i + 1]);
        }
        break;
    default:
        return;
    }
    eeRegs.gpr[rd] = d;
}

// The reverse of PMFHL form 0. Words 1 and 3 of HI and LO keep their values, and any other sa
// value does nothing.
void eeIntPMTHL()
{
    if (MMI_SA != 0)
        return;
    const u128 s = eeRegs.gpr[MMI_RS];
    eeRegs.lo.UL[0] = s.UL[0];
    eeRegs.hi.UL[0] = s.UL[1];
    eeRegs.lo.UL[2] = s.UL[2];
    eeRegs.hi.UL[2] = s.UL[3];
}

namespace {

// Filled slot by slot at start-up: every slot not named reports itself.
struct MmiTables {
    EeIntHandler mmi[64]; // by funct
    EeIntHandler mmi0[32], mmi1[32], mmi2[32], mmi3[32]; // by the sa field
    // funct and sa together, so that MMI0-MMI3 instructions need one
    // look-up below the main table.
    EeIntHandler flat[64][32];
    // The order matters: defaults first, then the named slots, and flat last because it copies the
    // finished tables.
    MmiTables()
    {
        // Dispatch calls through the slot without a null test, so each one needs a callable
        // default.
        for (EeIntHandler &h : mmi)
            h = eeIntUnknownMMI;
        for (EeIntHandler *t : {mmi0, mmi1, mmi2, mmi3})
            for (int i = 0; i < 32; i++)
                t[i] = eeIntUnknownMMI;

        mmi[0] = eeIntMADD;
        mmi[1] = eeIntMADDU;
        mmi[4] = eeIntPLZCW;
        mmi[8] = eeIntMMI0;
        mmi[9] = eeIntMMI2;
        mmi[16] = eeIntMFHI1;
        mmi[17] = eeIntMTHI1;
        mmi[18] = eeIntMFLO1;
        mmi[19] = eeIntMTLO1;
        mmi[24] = eeIntMULT1;
        mmi[25] = eeIntMULTU1;
        mmi[26] = eeIntDIV1;
        mmi[27] = eeIntDIVU1;
        mmi[32] = eeIntMADD1;
        mmi[33] = eeIntMADDU1;
        mmi[40] = eeIntMMI1;
        mmi[41] = eeIntMMI3;
        mmi[48] = eeIntPMFHL;
        mmi[49] = eeIntPMTHL;
        mmi[52] = eeIntPSLLH;
        mmi[54] = eeIntPSRLH;
        mmi[55] = eeIntPSRAH;
        mmi[60] = eeIntPSLLW;
        mmi[62] = eeIntPSRLW;
        mmi[63] = eeIntPSRAW;

        // The position in the list is the sa value, eight to a row; nullptr marks a slot that
        // keeps its default.
        const EeIntHandler m0[32] = {
            eeIntPADDW,  eeIntPSUBW,  eeIntPCGTW,  eeIntPMAXW,  eeIntPADDH,      eeIntPSUBH,      eeIntPCGTH, eeIntPMAXH,
            eeIntPADDB,  eeIntPSUBB,  eeIntPCGTB,  nullptr,     nullptr,         nullptr,         nullptr,    nullptr,
            eeIntPADDSW, eeIntPSUBSW, eeIntPEXTLW, eeIntPPACW,  eeIntPADDSH,     eeIntPSUBSH,     eeIntPEXTLH, eeIntPPACH,
            eeIntPADDSB, eeIntPSUBSB, eeIntPEXTLB, eeIntPPACB,  nullptr,         nullptr,         eeIntPEXT5, eeIntPPAC5,
        };
        const EeIntHandler m1[32] = {
            nullptr,     eeIntPABSW,  eeIntPCEQW,  eeIntPMINW,  eeIntPADSBH,     eeIntPABSH,      eeIntPCEQH, eeIntPMINH,
            nullptr,     nullptr,     eeIntPCEQB,  nullptr,     nullptr,         nullptr,         nullptr,    nullptr,
            eeIntPADDUW, eeIntPSUBUW, eeIntPEXTUW, nullptr,     eeIntPADDUH,     eeIntPSUBUH,     eeIntPEXTUH, nullptr,
            eeIntPADDUB, eeIntPSUBUB, eeIntPEXTUB, eeIntQFSRV,  nullptr,         nullptr,         nullptr,    nullptr,
        };
        const EeIntHandler m2[32] = {
            eeIntPMADDW, nullptr,     eeIntPSLLVW, eeIntPSRLVW, eeIntPMSUBW,     nullptr,         nullptr,    nullptr,
            eeIntPMFHI,  eeIntPMFLO,  eeIntPINTH,  nullptr,     eeIntPMULTW,     eeIntPDIVW,      eeIntPCPYLD, nullptr,
            eeIntPMADDH, eeIntPHMADH, eeIntPAND,   eeIntPXOR,   eeIntPMSUBH,     eeIntPHMSBH,     nullptr,    nullptr,
            nullptr,     nullptr,     eeIntPEXEH,  eeIntPREVH,  eeIntPMULTH,     eeIntPDIVBW,     eeIntPEXEW, eeIntPROT3W,
        };
        const EeIntHandler m3[32] = {
            eeIntPMADDUW, nullptr,    nullptr,     eeIntPSRAVW, nullptr,         nullptr,         nullptr,    nullptr,
            eeIntPMTHI,  eeIntPMTLO,  eeIntPINTEH, nullptr,     eeIntPMULTUW,    eeIntPDIVUW,     eeIntPCPYUD, nullptr,
            nullptr,     nullptr,     eeIntPOR,    eeIntPNOR,   nullptr,         nullptr,         nullptr,    nullptr,
            nullptr,     nullptr,     eeIntPEXCH,  eeIntPCPYH,  nullptr,         nullptr,         eeIntPEXCW, nullptr,
        };
        for (int i = 0; i < 32; i++) {
            if (m0[i])
                mmi0[i] = m0[i];
            if (m1[i])
                mmi1[i] = m1[i];
            if (m2[i])
                mmi2[i] = m2[i];
            if (m3[i])
                mmi3[i] = m3[i];
        }
        // Funct 8, 40, 9 and 41 select mmi0, mmi1, mmi2 and mmi3, in that pairing. Any other funct
        // repeats its handler across all 32 sa values, leaving sa free as an operand: funct 52
        // with sa 5 still reaches eeIntPSLLH, which reads the 5 as its shift count.
        for (int f = 0; f < 64; f++)
            for (int sa = 0; sa < 32; sa++)
                flat[f][sa] = f == 8 ? mmi0[sa] : f == 40 ? mmi1[sa] : f == 9 ? mmi2[sa] : f == 41 ? mmi3[sa] : mmi[f];
    }
};
const MmiTables tables;

} // namespace

// The masks limit the indices to 0-63 and 0-31, so they stay inside the table. Funct 9 with sa 9
// goes straight to eeIntPMFLO without passing through eeIntMMI2.
void eeIntMMI() { tables.flat[eeRegs.code & 0x3F][MMI_SA](); }
void eeIntMMI0() { tables.mmi0[MMI_SA](); }
void eeIntMMI1() { tables.mmi1[MMI_SA](); }
void eeIntMMI2() { tables.mmi2[MMI_SA](); }
void eeIntMMI3() { tables.mmi3[MMI_SA](); }
