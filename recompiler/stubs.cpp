// Least stand-ins for recompiler pieces that are not built yet; each owner
// deletes its entries when the real one lands.
#include "iop/iop_cpu.h"
#include "iop/r3000a/iop_int.h"

// IOP recompiler: until it exists, choosing it runs the interpreter.
IopCpuInterface iopCpuRecompiler = {
    [] { return 0; }, [] {}, iopIntExecute, iopIntExecuteBlock, [](u32, u32) {}, [] {},
};

// EE recompiler: until it exists its init fails, so the machine falls back to
// the interpreter; no block slots exist to clear.
#include "core/r5900/r5900.h"
#include "recompiler/rec_ee.h"

u8 **recBlockLut;
CpuInterface eeCpuRecompiler = {
    [] { return -1; }, [] {}, [] {}, eeIntExecute, eeIntExecuteBlock, [](u32, u32) {}, [] {},
};
