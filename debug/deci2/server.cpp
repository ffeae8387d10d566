// The remote-debugging server's sockets and threads. The run thread steps
// the EE while the run flag is set and parks on the "RunState" event while
// it is clear. The serve thread stops it and waits until it has parked
// before a handler touches the machine, so the two never run the machine at
// once and no wake-up is lost: the run thread resets the event before it
// says it has parked, and the serve thread signals it only after that.
#include "debug/deci2/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "iop/iop_cpu.h"
#include "debug/deci2/text.h"
#include "platform/output.h"

struct RdbgEvent {
    const char *name;
    std::mutex lock;
    std::condition_variable changed;
    bool signalled;
};

RdbgEvent rdbgRunStateEvent = {"RunState", {}, {}, false};
std::atomic<u32> rdbgRunFlag{0};
u32 rdbgStepMode = 0;
u32 rdbgStepCount = 1;
std::atomic<u32> rdbgBreakAt{0};
std::atomic<u32> rdbgBreakAfter{0};
RdbgBreakpoint rdbgEeBreakpoints[RDBG_MAX_BREAKPOINTS];
u32 rdbgEeBreakpointCount = 0;
RdbgBreakpoint rdbgIopBreakpoints[RDBG_MAX_BREAKPOINTS];
u32 rdbgIopBreakpointCount = 0;
u32 rdbgTarget = 0;
u32 rdbgPort = 8510;

void rdbgEventReset(RdbgEvent *event)
{
    std::lock_guard<std::mutex> hold(event->lock);
    event->signalled = false;
}

bool rdbgEventIsSet(RdbgEvent *event)
{
    std::lock_guard<std::mutex> hold(event->lock);
    return event->signalled;
}

namespace {

// Guarded by the event's lock.
bool runThreadActive = false;
bool parked = false;
// The run thread wakes after the request: one that found the machine
// running lets it run on, unless it stopped it; a start wakes it too.
bool resumeAfterRequest = false;
bool stoppedItself = false; // a stop condition of the run loop ended the run

std::atomic<bool> quitting{false};
std::thread serveThread, runThread;
int listenSocket = -1;
int clientSocket = -1;
std::mutex socketLock; // clientSocket and every send on it
u32 boundPort = 0;

RdbgServerHooks hooks = {};

// Stream receive state: bytes of later packets wait here.
u8 stream[RDBG_BUFFER_SIZE];
u32 streamUsed = 0;

u8 rxBuffer[RDBG_BUFFER_SIZE];
u8 txBuffer[RDBG_BUFFER_SIZE];

void logLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char *format, ...)
{
    char line[RDBG_LOG_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (hooks.log) hooks.log(line, hooks.user);
}

u32 socketSend(const u8 *packet, u32 length)
{
    std::lock_guard<std::mutex> hold(socketLock);
    if (clientSocket < 0) return 0;
    u32 sent = 0;
    while (sent < length) {
        ssize_t n = send(clientSocket, packet + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        sent += (u32)n;
    }
    return sent;
}

// The machine stops itself: a request that paused it meanwhile must not
// let it run on afterwards.
void notifyBreak(u8 result, u8 count)
{
    {
        std::lock_guard<std::mutex> hold(rdbgRunStateEvent.lock);
        rdbgRunFlag.exchange(0);
        resumeAfterRequest = false;
        stoppedItself = true;
    }
    rdbgSendBreak(DECI2_NODE_EE, 0, (u8)rdbgStepMode, result, count);
}

// A request finds the machine stopped and parked; it runs on afterwards
// unless the request or the machine itself stops it.
void pauseForRequest()
{
    resumeAfterRequest = rdbgStopRun() != 0;
}

void resumeAfterPause()
{
    std::lock_guard<std::mutex> hold(rdbgRunStateEvent.lock);
    if (!resumeAfterRequest) return;
    resumeAfterRequest = false;
    rdbgRunStateEvent.signalled = true;
    rdbgRunStateEvent.changed.notify_all();
}

// One parked stretch of the run thread; false when the server is leaving.
bool park()
{
    std::unique_lock<std::mutex> hold(rdbgRunStateEvent.lock);
    // While stopped the host sees the pc as EPC.
    eeRegs.cp0[EE_CP0_EPC] = eeRegs.pc;
    iopRegs.cp0[IOP_CP0_EPC] = iopRegs.pc;
    rdbgRunStateEvent.signalled = false;
    parked = true;
    rdbgRunStateEvent.changed.notify_all();
    rdbgRunStateEvent.changed.wait(hold, [] { return rdbgRunStateEvent.signalled || quitting.load(); });
    parked = false;
    if (quitting.load()) return false;
    rdbgRunFlag.store(1);
    return true;
}

void runLoop()
{
    while (!quitting.load()) {
        if (rdbgRunFlag.load() != 1) {
            if (!park()) return;
            continue;
        }
        rdbgRunStep();
    }
}

// One connection, until the host leaves or sends a packet of protocol 0.
void serveClient()
{
    char line[RDBG_LOG_SIZE];
    RdbgStatus status;
    rdbgFillStatus(&status);
    while (rdbgReceive(rxBuffer) != 0) {
        pauseForRequest();
        bool statusChanged;
        bool goOn = rdbgDispatch(rxBuffer, txBuffer, line, &status, &statusChanged);
        resumeAfterPause();
        if (!goOn) break;
        if (line[0]) logLine("%s", line);
        if (statusChanged && hooks.status) hooks.status(&status, hooks.user);
    }
}

// Serves one host after another until the server is stopped: a host that
// leaves has its socket closed and the next one is accepted.
void serveLoop()
{
    for (;;) {
        sockaddr_in peer = {};
        socklen_t peerSize = sizeof peer;
        int client = accept(listenSocket, (sockaddr *)&peer, &peerSize);
        if (client < 0 && errno == EINTR && !quitting.load()) continue;
        if (client < 0 || quitting.load()) {
            if (client >= 0) close(client);
            logLine("[VORNA] Commmunication lost. THE END");
            return;
        }
        {
            std::lock_guard<std::mutex> hold(socketLock);
            clientSocket = client;
        }
        streamUsed = 0;
        const u8 *a = (const u8 *)&peer.sin_addr.s_addr;
        logLine("[VORNA] Connected to %d.%d.%d.%d on remote port %d", a[0], a[1], a[2], a[3], ntohs(peer.sin_port));
        logLine("[VORNA] Start serving...");
        serveClient();
        logLine("[VORNA] Connection closed. THE END");
        {
            std::lock_guard<std::mutex> hold(socketLock);
            close(clientSocket);
            clientSocket = -1;
        }
        if (quitting.load()) return;
        logLine("[VORNA] Listening for a connection to establish...");
    }
}

} // namespace

RdbgSendFn rdbgSendFn = socketSend;

void rdbgSetServerHooks(const RdbgServerHooks &h) { hooks = h; }

u32 rdbgStopRun()
{
    std::unique_lock<std::mutex> hold(rdbgRunStateEvent.lock);
    stoppedItself = false;
    // A start the parked run thread has not woken for yet counts as running.
    bool startPending = rdbgRunStateEvent.signalled && parked;
    u32 was = rdbgRunFlag.exchange(0) != 0 || resumeAfterRequest || startPending;
    resumeAfterRequest = false;
    rdbgRunStateEvent.signalled = false;
    if (runThreadActive) rdbgRunStateEvent.changed.wait(hold, [] { return parked || quitting.load(); });
    // It may have stopped itself while we waited.
    return was && !stoppedItself;
}

void rdbgStartRun(u32 count, u32 mode)
{
    rdbgStopRun();
    std::lock_guard<std::mutex> hold(rdbgRunStateEvent.lock);
    rdbgStepCount = count;
    rdbgStepMode = mode;
    // While serving, the run thread wakes only after the reply has gone, so
    // the host never sees a break notification before it.
    if (runThreadActive) {
        resumeAfterRequest = true;
        return;
    }
    rdbgRunStateEvent.signalled = true;
    rdbgRunStateEvent.changed.notify_all();
}

void rdbgRunStep()
{
    u32 pc = eeRegs.pc, word = 0, cycle = eeRegs.cycle;
    if (!eeMemPeek32(pc, &word)) word = 0;
    // A BREAK in the program stops before it and is not executed.
    if (word == 0x0000000D) {
        notifyBreak(DBGP_BREAKPOINT, (u8)rdbgStepCount);
        return;
    }
    u32 op = word >> 26, function = word & 0x3F;
    bool call = op == 3 || (op == 0 && (function == 9 || function == 12));
    if (rdbgStepMode == 2 && call) {
        // The call and its delay slot are stepped over; a BREAK request or
        // leaving the server ends a call that does not come back.
        u32 back = pc + (function == 12 && op == 0 ? 4 : 8);
        do eeCpu->step();
        while (eeRegs.pc != back && rdbgRunFlag.load() == 1 && !quitting.load());
    } else {
        eeCpu->step();
    }
    if (rdbgStepCount != 0 && --rdbgStepCount == 0) {
        notifyBreak(DBGP_STEPPED, 0);
        return;
    }
    u8 count = (u8)rdbgStepCount;
    u32 at = rdbgBreakAt.load();
    if (at != 0 && at == eeRegs.pc) {
        notifyBreak(DBGP_STOPPED, count);
        return;
    }
    // A branch steps with its delay slot, so the cycle can pass the break
    // cycle without landing on it: reaching or passing it stops.
    u32 after = rdbgBreakAfter.load();
    if (after != 0 && after != cycle && after - cycle <= eeRegs.cycle - cycle) {
        notifyBreak(DBGP_STOPPED, count);
        rdbgBreakAfter.store(0);
        if (hooks.breakAfterCleared) hooks.breakAfterCleared(hooks.user);
        return;
    }
    for (u32 i = 0; i < rdbgEeBreakpointCount; i++) {
        RdbgBreakpoint &b = rdbgEeBreakpoints[i];
        if (b.address != eeRegs.pc || b.count == 0) continue;
        if (b.count == 0xFFFFFFFF || --b.count == 0) notifyBreak(DBGP_BREAKPOINT, count);
        return;
    }
}

u32 rdbgReceive(u8 *buffer)
{
    for (;;) {
        if (streamUsed >= 2) {
            u32 length = rdbgGet16(stream);
            if (length < sizeof(Deci2Header)) {
                logLine("[VORNA] Packet length %d is below the header's", length);
                return 0;
            }
            if (streamUsed >= length) {
                std::memset(buffer, 0, RDBG_BUFFER_SIZE);
                std::memcpy(buffer, stream, length);
                streamUsed -= length;
                std::memmove(stream, stream + length, streamUsed);
                return length;
            }
        }
        // A packet is at most 64 KiB, so the buffer always has room for the
        // rest of the one being received.
        ssize_t n = recv(clientSocket, stream + streamUsed, sizeof stream - streamUsed, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        streamUsed += (u32)n;
    }
}

int rdbgStartServer(const char *address, u32 port)
{
    char text[256];
    const char *host = address && address[0] ? address : "127.0.0.1";
    quitting.store(false);
    streamUsed = 0;
    listenSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (listenSocket < 0) {
        platformMessageBox("", "Could not create socket\n[Is TCP/IP installed? WinSock 1.1 or above?]");
        return 0;
    }
    logLine("[VORNA] POSIX sockets status=Running");
    int yes = 1;
    setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons((u16)port);
    if (inet_pton(AF_INET, host, &local.sin_addr) != 1 || bind(listenSocket, (sockaddr *)&local, sizeof local) != 0) {
        snprintf(text, sizeof text, "Could not bind to port %d\n[Is there another server running on that port?]",
                 (int)port);
        platformMessageBox("", text);
        close(listenSocket);
        listenSocket = -1;
        return 0;
    }
    socklen_t size = sizeof local;
    getsockname(listenSocket, (sockaddr *)&local, &size);
    boundPort = ntohs(local.sin_port);
    char bound[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &local.sin_addr, bound, sizeof bound);
    logLine("[VORNA] Port %d is opened on %s", (int)boundPort, bound);
    if (listen(listenSocket, 5) != 0) {
        platformMessageBox("", "Listening for a connection failed\n[dunno?]");
        close(listenSocket);
        listenSocket = -1;
        return 0;
    }
    logLine("[VORNA] Listening for a connection to establish...");
    eeRegs.cp0[EE_CP0_EPC] = eeRegs.pc;
    iopRegs.cp0[IOP_CP0_EPC] = iopRegs.pc;
    return 1;
}

u32 rdbgBoundPort() { return boundPort; }

int rdbgStartThreads()
{
    rdbgRunFlag.store(0);
    try {
        {
            std::lock_guard<std::mutex> hold(rdbgRunStateEvent.lock);
            rdbgRunStateEvent.signalled = false;
            runThreadActive = true;
            parked = false;
        }
        runThread = std::thread(runLoop);
        serveThread = std::thread(serveLoop);
    } catch (const std::system_error &) {
        rdbgStopServer();
        return 0;
    }
    return 1;
}

void rdbgStopServer()
{
    quitting.store(true);
    {
        std::lock_guard<std::mutex> hold(socketLock);
        if (clientSocket >= 0) shutdown(clientSocket, SHUT_RDWR);
    }
    if (listenSocket >= 0) shutdown(listenSocket, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> hold(rdbgRunStateEvent.lock);
        rdbgRunStateEvent.changed.notify_all();
    }
    if (serveThread.joinable()) serveThread.join();
    if (runThread.joinable()) runThread.join();
    {
        std::lock_guard<std::mutex> hold(rdbgRunStateEvent.lock);
        runThreadActive = false;
        parked = false;
        rdbgRunStateEvent.signalled = false;
    }
    std::lock_guard<std::mutex> hold(socketLock);
    if (clientSocket >= 0) close(clientSocket);
    if (listenSocket >= 0) close(listenSocket);
    clientSocket = listenSocket = -1;
    rdbgRunFlag.store(0);
    streamUsed = 0;
}
