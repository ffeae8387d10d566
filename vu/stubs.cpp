// Least stand-ins for the vector units until they are built; each owner
// deletes its entries when the real one lands.
#include "core/r5900/tables.h"
#include "vu/vu.h"

// Units: nothing to reset, no micro program ever runs.
VuState vu0State; // stand-in: storage until the units land
VuState vu1State; // stand-in
void vu0Reset() {}
void vu1Reset() {}
void vu0RunSlice() {}
void vu1RunSlice() {}
void vu0StartMicro(u32) {}
void vu1StartMicro(u32) {}
void vu0RunToStop() {}
void vu1RunToStop() {}

// COP2 macro instructions and their loads/stores do nothing yet.
void eeIntCOP2() {}
void eeIntLQC2() {}
void eeIntSQC2() {}
