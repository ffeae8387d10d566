// The remote-debugging server: a listener for one TCP connection, the serve
// thread that answers its packets and the run thread that steps the EE.
// Neither thread touches the window: what they show goes through the hooks,
// which the window turns into work for the GUI thread.
#ifndef VORNA_DEBUG_DECI2_SERVER_H
#define VORNA_DEBUG_DECI2_SERVER_H

#include "debug/deci2/deci2.h"

struct RdbgServerHooks {
    void (*log)(const char *line, void *user);
    void (*status)(const RdbgStatus *status, void *user);
    void (*breakAfterCleared)(void *user); // the break cycle was reached and is off now
    void *user;
};
// Hooks for what the server shows (null members: not shown).
void rdbgSetServerHooks(const RdbgServerHooks &hooks);

// Listens on address (dotted IPv4; null or empty means 127.0.0.1) and port
// (0: one the system chooses). 1 on success; 0 after the message box that
// says why.
int rdbgStartServer(const char *address, u32 port);
// The port actually bound (after rdbgStartServer).
u32 rdbgBoundPort();
// Starts the run thread (parked) and then the serve thread; 0 when they
// could not be made (the listener is closed then).
int rdbgStartThreads();
// Shuts the sockets, wakes and joins both threads, closes everything. Safe
// to call when nothing was started.
void rdbgStopServer();

// One received packet in buffer (zero beyond it): its length, 0 at the end
// of the connection, a failed receive or a length below the header's.
// Bytes after the packet stay for the next call.
u32 rdbgReceive(u8 *buffer);

// The run loop's one round: the stop tests of a running machine around one
// step (or a stepped-over call). Exposed for the serve-less tests.
void rdbgRunStep();

#endif
