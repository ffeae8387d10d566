// Least stand-ins for IOP devices that are not built yet; each owner deletes
// its entries when the real one lands.
#include <cstring>

#include "core/memory.h"
#include "frontend/config.h"
#include "iop/cdrom.h"
#include "iop/iop_cpu.h"

// CD-ROM controller.
u8 cdromRead0() { return 0; }
u8 cdromRead1() { return 0; }
u8 cdromRead2() { return 0; }
u8 cdromRead3() { return 0; }
void cdromWrite0(u8) {}
void cdromWrite1(u8) {}
void cdromWrite2(u8) {}
void cdromWrite3(u8) {}
void cdromCommandInterrupt() {}
void cdromReadInterrupt() {}
void cdromReset() {}
void cdromDma3(u32, u32, u32) {}

// Data archive: not built yet, so it holds no entries.
#include "iop/archive.h"
int arcOpen(const char *, int) { return -1; }                 // stand-in
int arcSeek(int, s32, int) { return -1; }                     // stand-in
int arcRead(int, void *, s32) { return -1; }                  // stand-in
int arcWrite(int, const void *, s32 count) { return count ? -1 : 0; } // stand-in
int arcClose(int) { return 0; }                               // stand-in
