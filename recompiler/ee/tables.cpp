// The EE translator tables, their dispatchers, and the fall-backs that call
// the interpreter's handlers from a block.
#include "core/ee_machine.h"
#include "core/r5900/cop0.h"
#include "core/r5900/fpu.h"
#include "core/r5900/int_ops.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/ee/compile.h"
#include "vu/macro.h"

// Routes each EE instruction word to a translator and supplies the helpers that translators use to
// call interpreter handlers, flush MMX state and patch short jumps. recBuildTables must run before
// the first dispatch. A dispatcher then picks the next table from the fields of eeRegs.code, so
// that word has to be in place before primary is indexed. State such as recMmxInUse and
// recInDelaySlot describes the code being translated and changes as code is emitted, not as it
// runs.
EeRecTables eeRecTables;
u32 recInDelaySlot;

void recNull() {}

void recFlushMmx()
{
    if (recMmxInUse != 1) return;
    if (recHas3dnow)
        x86Femms();
    else
        x86Emms();
    // Cleared in emission order, which suits straight-line code. A flush emitted on just one of
    // two joining paths must put the flag back, as slowRoad in memory.cpp does.
    recMmxInUse = 0;
}

// Host code may use the x87 unit, so the MMX state is always emptied first.
void recCallInterpreter(void (*handler)())
{
    recFlushMmx();
    // The instruction word and recCompilePc are stored as immediates: the handler decodes
    // eeRegs.code at run time, when translation has long moved on to other words.
    x86MovMemImm(&eeRegs.code, eeRegs.code);
    x86MovMemImm(&eeRegs.pc, recCompilePc);
    x86CallAbs((const void *)handler);
}

void recTerminate(void (*handler)())
{
    recCallInterpreter(handler);
    // Set while translating, to mark that the block ends with this instruction.
    recBranchFlag = 2;
}

void recPatchPending()
{
    // Points each pending jump at the current output position. Empty places are skipped, as a byte
    // access in ramRoad fills just the first, and patched ones are cleared so that a later call
    // leaves them alone.
    for (u8 *&at : recJumpPatch)
        if (at) {
            x86PatchRel8(at);
            at = nullptr;
        }
}

void recCompileDelaySlot()
{
    u32 word = recFetch(recCompilePc);
    // Replaces the branch's own word, so a branch translator must have taken its fields out before
    // calling this.
    eeRegs.code = word;
    // Moved on before the translator runs, so an interpreter call in the slot stores the address
    // after the slot's word.
    recCompilePc += 4;
    recInDelaySlot = 1;
    eeRecTables.primary[word >> 26]();
    recInDelaySlot = 0;
}

namespace {

void special() { eeRecTables.special[eeRegs.code & 0x3F](); }
void regimm() { eeRecTables.regimm[(eeRegs.code >> 16) & 0x1F](); }
void cop0() { eeRecTables.cop0[(eeRegs.code >> 21) & 0x1F](); }
void bc0() { eeRecTables.bc0[(eeRegs.code >> 16) & 3](); }
void c0() { eeRecTables.c0[eeRegs.code & 0x3F](); }

void fillFrame(EeRecTables &t)
{
    // Resets every table, so this has to come before the other fill functions, whose entries
    // replace the fall-backs set here.
    for (RecTranslator &e : t.primary) e = recNull;
    for (RecTranslator &e : t.special) e = recNull;
    for (RecTranslator &e : t.regimm) e = recNull;
    for (RecTranslator &e : t.cop0) e = recNull;
    for (RecTranslator &e : t.bc0) e = recNull;
    for (RecTranslator &e : t.c0) e = recNull;
    t.primary[0] = special;
    t.primary[1] = regimm;
    t.primary[16] = cop0;
    t.primary[47] = recTerminating<eeIntNull>; // CACHE
    t.primary[51] = recTerminating<eeIntNull>; // PREF
    t.primary[54] = recTerminating<vu0MacroLQC2>;
    t.primary[62] = recTerminating<vu0MacroSQC2>;

    t.special[12] = recTerminating<eeIntSYSCALL>;
    t.special[15] = recTerminating<eeIntNull>; // SYNC
    t.special[40] = recTerminating<eeIntMFSA>;
    t.special[41] = recTerminating<eeIntMTSA>;
    t.special[48] = recTerminating<eeIntTGE>;
    t.special[49] = recTerminating<eeIntTGEU>;
    t.special[50] = recTerminating<eeIntTLT>;
    t.special[51] = recTerminating<eeIntTLTU>;
    t.special[52] = recTerminating<eeIntTEQ>;
    t.special[54] = recTerminating<eeIntTNE>;

    const RecTranslator regimmFallBacks[32] = {
        recTerminating<eeIntBLTZ>,   recTerminating<eeIntBGEZ>,   recTerminating<eeIntBLTZL>,   recTerminating<eeIntBGEZL>,
        recNull,                  recNull,                  recNull,                   recNull,
        recTerminating<eeIntTGEI>,   recTerminating<eeIntTGEIU>,  recTerminating<eeIntTLTI>,    recTerminating<eeIntTLTIU>,
        recTerminating<eeIntTEQI>,   recNull,                  recTerminating<eeIntTNEI>,    recNull,
        recTerminating<eeIntBLTZAL>, recTerminating<eeIntBGEZAL>, recTerminating<eeIntBLTZALL>, recTerminating<eeIntBGEZALL>,
        recNull,                  recNull,                  recNull,                   recNull,
        recTerminating<eeIntMTSAB>,  recTerminating<eeIntMTSAH>,  recNull,                   recNull,
        recNull,                  recNull,                  recNull,                   recNull,
    };
    for (int i = 0; i < 32; i++) t.regimm[i] = regimmFallBacks[i];

    t.cop0[0] = recTerminating<eeIntMFC0>;
    t.cop0[4] = recTerminating<eeIntMTC0>;
    t.cop0[8] = bc0;
    t.cop0[16] = c0;
    t.bc0[0] = recTerminating<eeIntNull>; // BC0F never branches
    t.bc0[1] = recTerminating<eeIntBC0T>;
    t.bc0[2] = recTerminating<eeIntBC0FL>;
    t.bc0[3] = recTerminating<eeIntBC0T>;
    t.c0[1] = recTerminating<eeIntNull>; // TLBR
    t.c0[2] = recTerminating<eeIntTLBWI>;
    t.c0[6] = recTerminating<eeIntTLBWR>;
    t.c0[8] = recTerminating<eeIntNull>; // TLBP
    t.c0[24] = recTerminating<eeIntERET>;
    t.c0[56] = recTerminating<eeIntEI>;
    t.c0[57] = recTerminating<eeIntDI>;
}

// SWC1 as the FPU translators have it, then the store's check for code.
RecTranslator fpuStore;
void storeFloat()
{
    // Calls the saved translator, which emits the store; the check for overwritten code must be
    // emitted after it.
    fpuStore();
    recEndIfCodeWritten();
}

} // namespace

void recBuildTables()
{
    fillFrame(eeRecTables);
    recFillAluTables(eeRecTables);
    recFillMemoryTables(eeRecTables);
    recFillBranchTables(eeRecTables);
    recFillFpuTables(eeRecTables);
    recFillMmiTables(eeRecTables);
    recFillCop2Tables(eeRecTables);
    // Has to follow recFillFpuTables. On a rebuild fillFrame has already reset the slot, so
    // storeFloat cannot save itself and recurse.
    fpuStore = eeRecTables.primary[57];
    eeRecTables.primary[57] = storeFloat;
}
