// Bounded text for the DECI2 handlers' log lines: appends stop at the end of
// the buffer, which stays terminated.
#ifndef VORNA_DEBUG_DECI2_TEXT_H
#define VORNA_DEBUG_DECI2_TEXT_H

#include <cstddef>

#include "debug/deci2/deci2.h"

struct RdbgText {
    char *buffer;
    size_t size;
    size_t used;
};

void rdbgTextAdd(RdbgText *text, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A string from a packet: at most `limit` bytes, ending at a zero.
void rdbgTextAddBytes(RdbgText *text, const u8 *bytes, size_t limit);

// The four status texts from the machine as it is now.
void rdbgFillStatus(RdbgStatus *status);

#endif
