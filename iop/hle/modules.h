// HLE IRX modules: the IOP HLE opcode table (0xEC0000NN), the export stubs
// in IOP RAM, ioman, and the registry of servers that IOP code registers.
#ifndef VORNA_IOP_HLE_MODULES_H
#define VORNA_IOP_HLE_MODULES_H

#include "iop/hle/bios.h"

extern IopHleHandler iopHleOpTable[256];

enum : u32 {
    IOP_HLE_STUBS = 0x100000,      // one opcode word per emulated export
    IOP_HLE_FILEIO_STUB = 0x100050,
    IOP_HLE_SERVER_AREA = 0x110000, // send data in, reply out
    IOP_HLE_SERVERS = 32,
};

struct SifServerEntry {
    u32 used;
    u32 id;
    u32 entry; // IOP address
};
extern SifServerEntry sifServerTable[IOP_HLE_SERVERS];

// Plants the stubs and registers the fileio server; HLE BIOS only.
void iopHleModulesInit();
void sifAddServer(u32 id, u32 entry);

// Runs the IOP server that IOP code registered for this id, with host views
// of the send data and the receive buffer; an unknown id is logged and the
// receive buffer left alone (false).
bool sifServerCall(u32 id, u32 function, const u8 *send, u32 sendSize, u8 *receive, u32 receiveSize);

// ioman: devices that IOP code adds and files over "host/" or a device.
enum { IOMAN_DEVICES = 32, IOMAN_FILES = 32 };
struct IomanDevice {
    u32 used;
    char name[32];
    u32 type;
    u32 version;
    char description[32];
    u32 operations[16]; // IOP addresses: 3 open, 4 close, 5 read, 6 write, 7 lseek
};
struct IomanFile {
    u32 state; // 0 free, 1 host file, 2 device file
    char path[256];
    char device[256];
    u32 hostFlags;
    s32 handle; // host file slot (-1 none), or the device index
};
enum : u32 { IOMAN_FREE = 0, IOMAN_HOST = 1, IOMAN_DEVICE = 2 };
extern IomanDevice iomanDevices[IOMAN_DEVICES];
extern IomanFile iomanFiles[IOMAN_FILES];
// Clears both tables, closing the host files they hold.
void iomanReset();

#endif
