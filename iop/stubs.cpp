// Least stand-ins for IOP devices that are not built yet; each owner deletes
// its entries when the real one lands.
#include <cstring>

#include "core/memory.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"

// Data archive: not built yet, so it holds no entries.
#include "iop/archive.h"
int arcOpen(const char *, int) { return -1; }                 // stand-in
int arcSeek(int, s32, int) { return -1; }                     // stand-in
int arcRead(int, void *, s32) { return -1; }                  // stand-in
int arcWrite(int, const void *, s32 count) { return count ? -1 : 0; } // stand-in
int arcClose(int) { return 0; }                               // stand-in
