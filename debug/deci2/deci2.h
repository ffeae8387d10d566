// Remote debugging over DECI2: the packet layouts, the protocol handlers
// (DBGP, ILOADP, NETMP, control), the run-thread state they steer, and the
// server that receives packets on one TCP connection.
#ifndef VORNA_DEBUG_DECI2_DECI2_H
#define VORNA_DEBUG_DECI2_DECI2_H

#include <atomic>

#include "platform/types.h"

enum : u32 {
    RDBG_BUFFER_SIZE = 0x20000, // receive and reply buffers
    RDBG_LOG_SIZE = 1024,       // one log line, longer text is cut
    RDBG_TEXT_SIZE = 960,       // a request's text, with room for the line's head
    RDBG_MAX_BREAKPOINTS = 32,
};

// Nodes and protocols of the DECI2 header.
enum : u8 { DECI2_NODE_HOST = 'H', DECI2_NODE_EE = 'E', DECI2_NODE_IOP = 'I' };
enum : u16 {
    DECI2_PROTO_CONTROL = 0x0001,
    DECI2_PROTO_DBGP_IOP = 0x0130,
    DECI2_PROTO_DBGP_EE = 0x0230,
    DECI2_PROTO_ILOADP = 0x0150,
    DECI2_PROTO_NETMP = 0x0400,
};

// Every packet starts with this (little-endian fields).
struct Deci2Header {
    u16 length; // whole packet, header included
    u16 reserved;
    u16 protocol;
    u8 source;
    u8 destination;
};
static_assert(sizeof(Deci2Header) == 8, "wire layout");

struct DbgpHeader {
    u16 id; // 0 CPU, 1 VU0, 2 VU1
    u8 type;
    u8 code;
    u8 result;
    u8 count;
    u16 reserved;
};
static_assert(sizeof(DbgpHeader) == 8, "wire layout");

enum : u8 {
    DBGP_GETCONF = 0,
    DBGP_GETREG = 4,
    DBGP_PUTREG = 6,
    DBGP_RDMEM = 8,
    DBGP_WRMEM = 10,
    DBGP_GETBRKPT = 16,
    DBGP_PUTBRKPT = 18,
    DBGP_BREAK = 20,
    DBGP_CONTINUE = 22,
    DBGP_RUN = 24,
    DBGP_BREAK_NOTIFY = 21,
};

enum : u8 {
    DBGP_OK = 0,
    DBGP_ERROR = 1,         // alignment, too many breakpoints, a refused size or count
    DBGP_ADDRESS_ERROR = 0x11,
    DBGP_WAS_STOPPED = 0x20,
    DBGP_STOPPED = 0x21,    // BREAK stopped it; or the break address or cycle was reached
    DBGP_BREAKPOINT = 0x22, // a BREAK instruction or a breakpoint
    DBGP_STEPPED = 0x23,    // the step count ran out
};

struct RdbgBreakpoint {
    u32 address;
    u32 count; // 0xFFFFFFFF every hit; else hits until a stop, 0 spent
};

// The four texts shown beside the log after each request.
struct RdbgStatus {
    char eePc[16];
    char iopPc[16];
    char eeCycle[16];
    char iopCycle[16];
};

// Run-thread state (the server's run loop; the handlers steer it).
extern std::atomic<u32> rdbgRunFlag; // 1 stepping, 0 stopped; cleared only by exchange
extern u32 rdbgStepMode;             // 0 CONT, 1 STEP, 2 NEXT, 255 after RUN
extern u32 rdbgStepCount;            // steps left, 0 no limit
extern std::atomic<u32> rdbgBreakAt;    // 0 off; the window changes it while running
extern std::atomic<u32> rdbgBreakAfter; // EE cycle, 0 off
extern RdbgBreakpoint rdbgEeBreakpoints[RDBG_MAX_BREAKPOINTS];
extern u32 rdbgEeBreakpointCount;
extern RdbgBreakpoint rdbgIopBreakpoints[RDBG_MAX_BREAKPOINTS];
extern u32 rdbgIopBreakpointCount;
extern u32 rdbgTarget; // 0 EE, 1 IOP
extern u32 rdbgPort;   // 8510 at start

// A manual-reset event: stays signalled until reset; wait returns at once
// while it is signalled.
struct RdbgEvent;
extern RdbgEvent rdbgRunStateEvent;
void rdbgEventReset(RdbgEvent *event);
bool rdbgEventIsSet(RdbgEvent *event);

// Stops the run thread and waits until it has parked; returns 1 when it was
// running. Starting sets the step count and mode, then wakes it. Without a
// run thread both only change the state.
u32 rdbgStopRun();
void rdbgStartRun(u32 count, u32 mode);

// Where the handlers' packets go: the client socket while serving; tests
// may take them instead. Returns the bytes sent, 0 on failure.
typedef u32 (*RdbgSendFn)(const u8 *packet, u32 length);
extern RdbgSendFn rdbgSendFn;
u32 rdbgSend(const u8 *packet); // sends the packet's own length

// Little-endian fields of a packet.
static inline u16 rdbgGet16(const u8 *p) { return (u16)(p[0] | p[1] << 8); }
static inline u32 rdbgGet32(const u8 *p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
static inline void rdbgPut16(u8 *p, u32 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
static inline void rdbgPut32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; i++) p[i] = (u8)(v >> (8 * i));
}

void rdbgSwapNodes(u8 *packet);
void rdbgSendBreak(u8 source, u16 id, u8 code, u8 result, u8 count);
void rdbgSendControl(u16 protocol, u8 source, u8 destination, u8 type, u8 code, const u8 *data, u32 n);

// The handlers: rx is a whole RDBG_BUFFER_SIZE buffer holding one packet
// (zero beyond it), tx a buffer of the same size for the reply. Each writes
// its log line (empty when there is none) and sends what it answers.
void rdbgHandleDbgp(const u8 *rx, u8 *tx, char *logLine, RdbgStatus *status);
void rdbgHandleIloadp(const u8 *rx, u8 *tx, char *logLine);
void rdbgHandleNetmp(const u8 *rx, u8 *tx, char *logLine);
void rdbgHandleControl(const u8 *rx, u8 *tx, char *logLine);
// One received packet by its protocol: the handler's log line, or the
// unknown protocol's; false for protocol 0 (the host ends the service).
bool rdbgDispatch(const u8 *rx, u8 *tx, char *logLine, RdbgStatus *status, bool *statusChanged);

#endif
