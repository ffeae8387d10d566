// R3000A dispatch tables and the dispatchers that index them.
#include "iop/r3000a/iop_int.h"

#include "iop/ps1/gte.h"
#include "iop/hle/modules.h"
#include "iop/r3000a/iop_int_fields.h"
#include "iop/r3000a/iop_int_ops.h"

// Turns the instruction word in iopRegs.code into a handler call by indexing tables with its bit
// fields. The step looks up the primary table by the top six bits; SPECIAL, REGIMM, COP0 and COP2
// go on to a table of their own, and COP2 moves to one more. The dispatchers call without a null
// check, so no slot may ever be left null. The step compares its handler with iopIntSPECIAL to
// skip a call, so primary slot 0 must keep that function.
void iopIntSPECIAL() { iopIntTables.special[iopRegs.code & 0x3F](); }
void iopIntREGIMM() { iopIntTables.regimm[IOP_RT](); }
void iopIntCOP0() { iopIntTables.cop0[IOP_RS](); }
void iopIntCOP2() { iopIntTables.cop2[iopRegs.code & 0x3F](); }
void iopIntCOP2Move() { iopIntTables.cop2Move[IOP_RS](); }
void iopIntHLE()
{
    IopHleHandler handler = iopHleOpTable[iopRegs.code & 0xFF];
    if (handler)
        handler();
    // Most HLE words leave through pc = ra: the block ends as at a jump.
    iopIntBranchDone = 1;
}

// Slots are filled at static-initialisation time; empty ones do nothing.
static IopIntTables buildTables()
{
    IopIntTables t;
    // t starts out uninitialised, so the fills come before the first assignment; later lines only
    // overwrite.
    for (auto &h : t.primary) h = iopIntNull;
    for (auto &h : t.special) h = iopIntNull;
    for (auto &h : t.regimm) h = iopIntNull;
    for (auto &h : t.cop0) h = iopIntNull;
    for (auto &h : t.cop2) h = iopIntNull;
    for (auto &h : t.cop2Move) h = iopIntNull;

    IopIntHandler *p = t.primary;
    p[0x00] = iopIntSPECIAL; p[0x01] = iopIntREGIMM; p[0x02] = iopIntJ; p[0x03] = iopIntJAL;
    p[0x04] = iopIntBEQ; p[0x05] = iopIntBNE; p[0x06] = iopIntBLEZ; p[0x07] = iopIntBGTZ;
    p[0x08] = iopIntADDI; p[0x09] = iopIntADDIU; p[0x0A] = iopIntSLTI; p[0x0B] = iopIntSLTIU;
    p[0x0C] = iopIntANDI; p[0x0D] = iopIntORI; p[0x0E] = iopIntXORI; p[0x0F] = iopIntLUI;
    p[0x10] = iopIntCOP0; p[0x12] = iopIntCOP2;
    p[0x20] = iopIntLB; p[0x21] = iopIntLH; p[0x22] = iopIntLWL; p[0x23] = iopIntLW;
    p[0x24] = iopIntLBU; p[0x25] = iopIntLHU; p[0x26] = iopIntLWR;
    p[0x28] = iopIntSB; p[0x29] = iopIntSH; p[0x2A] = iopIntSWL; p[0x2B] = iopIntSW;
    p[0x2E] = iopIntSWR;
    p[0x32] = gteLWC2; p[0x3A] = gteSWC2; p[0x3B] = iopIntHLE;

    IopIntHandler *s = t.special;
    s[0x00] = iopIntSLL; s[0x02] = iopIntSRL; s[0x03] = iopIntSRA;
    s[0x04] = iopIntSLLV; s[0x06] = iopIntSRLV; s[0x07] = iopIntSRAV;
    s[0x08] = iopIntJR; s[0x09] = iopIntJALR; s[0x0C] = iopIntSYSCALL;
    s[0x10] = iopIntMFHI; s[0x11] = iopIntMTHI; s[0x12] = iopIntMFLO; s[0x13] = iopIntMTLO;
    s[0x18] = iopIntMULT; s[0x19] = iopIntMULTU; s[0x1A] = iopIntDIV; s[0x1B] = iopIntDIVU;
    // ADD (0x20) shares a handler with ADDU (0x21), and SUB with SUBU, so the trapping forms
    // behave just like the others.
    s[0x20] = iopIntADDU; s[0x21] = iopIntADDU; s[0x22] = iopIntSUBU; s[0x23] = iopIntSUBU;
    s[0x24] = iopIntAND; s[0x25] = iopIntOR; s[0x26] = iopIntXOR; s[0x27] = iopIntNOR;
    s[0x2A] = iopIntSLT; s[0x2B] = iopIntSLTU;

    t.regimm[0x00] = iopIntBLTZ; t.regimm[0x01] = iopIntBGEZ;
    t.regimm[0x10] = iopIntBLTZAL; t.regimm[0x11] = iopIntBGEZAL;

    t.cop0[0x00] = iopIntMFC0; t.cop0[0x02] = iopIntMFC0;
    t.cop0[0x04] = iopIntMTC0; t.cop0[0x06] = iopIntMTC0;
    // Only rs is looked up, so a COP0 word with rs 0x10 runs RFE whatever its function field
    // holds.
    t.cop0[0x10] = iopIntRFE;

    // Register moves have zeros in their low six bits, so they land in slot 0 and are then told
    // apart by rs.
    t.cop2[0x00] = iopIntCOP2Move;
#define VORNA_GTE_SLOT(name, slot) t.cop2[slot] = gte##name;
    VORNA_GTE_COMMANDS(VORNA_GTE_SLOT)
#undef VORNA_GTE_SLOT
    t.cop2Move[0x00] = gteMFC2; t.cop2Move[0x02] = gteCFC2;
    t.cop2Move[0x04] = gteMTC2; t.cop2Move[0x06] = gteCTC2;
    return t;
}

// Filled at run time, so static constructors in other files must not count on finding it ready.
IopIntTables iopIntTables = buildTables();
