// GTE (coprocessor 2) handlers reached through the interpreter's tables.
#ifndef VORNA_IOP_PS1_GTE_H
#define VORNA_IOP_PS1_GTE_H

#include "platform/types.h"

// Passes operands and results through the shared iopRegs instead of arguments; iopRegs.code must
// already hold the current instruction, because transfers and several commands decode fields from
// it.
void gteMFC2();
void gteCFC2();
void gteMTC2();
void gteCTC2();
void gteLWC2();
void gteSWC2();

#define VORNA_GTE_COMMANDS(X) \
    X(RTPS, 0x01) X(NCLIP, 0x06) X(OP, 0x0C) X(DPCS, 0x10) X(INTPL, 0x11) \
    X(MVMVA, 0x12) X(NCDS, 0x13) X(CDP, 0x14) X(NCDT, 0x16) X(NCCS, 0x1B) \
    X(CC, 0x1C) X(NCS, 0x1E) X(NCT, 0x20) X(SQR, 0x28) X(DCPL, 0x29) \
    X(DPCT, 0x2A) X(AVSZ3, 0x2D) X(AVSZ4, 0x2E) X(RTPT, 0x30) X(GPF, 0x3D) \
    X(GPL, 0x3E) X(NCCT, 0x3F)

// Ignores slot and pastes the name, so X(RTPS, 0x01) becomes void gteRTPS();
#define VORNA_GTE_DECLARE(name, slot) void gte##name();
VORNA_GTE_COMMANDS(VORNA_GTE_DECLARE)
#undef VORNA_GTE_DECLARE

#endif
