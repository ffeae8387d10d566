// COP0 instruction handlers (no arguments; fields from eeRegs.code).
// eeIntTLBWI and eeIntERET are also called by the built-in kernel.
#ifndef VORNA_CORE_R5900_COP0_H
#define VORNA_CORE_R5900_COP0_H

// Sub-dispatchers below the main table's COP0 slot (eeIntCOP0).
void eeIntBC0();
void eeIntC0();

void eeIntMFC0();
void eeIntMTC0();
void eeIntBC0T(); // BC0T and BC0TL
void eeIntBC0FL();
void eeIntTLBWI();
void eeIntTLBWR();
void eeIntERET();
void eeIntEI();
void eeIntDI();

#endif
