// Least stand-ins for recompiler pieces that are not built yet; each owner
// deletes its entries when the real one lands.
#include "iop/iop_cpu.h"
#include "iop/r3000a/iop_int.h"

// IOP recompiler: until it exists, choosing it runs the interpreter.
IopCpuInterface iopCpuRecompiler = {
    [] { return 0; }, [] {}, iopIntExecute, iopIntExecuteBlock, [](u32, u32) {}, [] {},
};
