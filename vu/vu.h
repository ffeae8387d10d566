// The vector units as the rest of the machine drives them.
#ifndef VORNA_VU_VU_H
#define VORNA_VU_VU_H

void vu0Reset();
void vu1Reset();
// Runs a started micro program for a bounded slice (the branch test).
void vu0RunSlice();
void vu1RunSlice();

#endif
