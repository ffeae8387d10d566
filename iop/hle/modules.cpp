// The IOP HLE opcodes (0xEC0000NN): the BIOS call tables and, through the
// export stubs planted in IOP RAM, the emulated IRX modules; the registry
// of the servers that IOP code registers and the EE's calls into them.
#include "iop/hle/modules.h"

#include <cstring>
#include <initializer_list>

#include "frontend/console.h"
#include "iop/hle/iop_hle.h"

SifServerEntry sifServerTable[IOP_HLE_SERVERS];

namespace {

void hleReturn()
{
    iopHleToRa();
    iopBranchTest();
}

void callTable(IopHleHandler (&table)[256])
{
    if (IopHleHandler h = table[iopRegs.gpr[IOP_R_T1] & 0xFF])
        h();
    iopBranchTest();
}

void callA0() { callTable(iopBiosTableA0); }
void callB0() { callTable(iopBiosTableB0); }
void callC0() { callTable(iopBiosTableC0); }
void nothing() {}

// Undoes the A0 call Exec from the executable header at s0.
void execRet()
{
    u32 h = iopRegs.gpr[IOP_R_S0];
    conPrintf("ExecRet %x: %x\n", h, iopHleWord(h + 52));
    const int regs[5] = {IOP_R_RA, IOP_R_SP, IOP_R_FP, IOP_R_GP, IOP_R_S0};
    const u32 at[5] = {52, 40, 44, 48, 56};
    for (int i = 0; i < 5; i++)
        iopRegs.gpr[regs[i]] = iopHleWord(h + at[i]);
    iopHleAnswer(1);
}

// No thread is made; the answer says whether the parameters would do.
void createThread()
{
    conPrintf("thbase: CreateThread\n");
    u32 p = iopHleArg(0);
    u32 v = 1;
    if (iopHleWord(p) & 0x2000000)
        v = 0xFE6F;
    else if (iopHleWord(p + 16) >= 126)
        v = 0xFE6D;
    else if (iopHleWord(p + 8) & 3)
        v = 0xFE6E;
    else if (iopHleWord(p + 12) < 0x130)
        v = 0xFE6C;
    iopHleAnswer(v);
}

void deleteThread() { conPrintf("thbase: DeleteThread\n"); iopHleToRa(); }
void startThread() { conPrintf("thbase: StartThread\n"); iopHleToRa(); }
void startThreadArgs() { conPrintf("thbase: StartThreadArgs\n"); iopHleToRa(); }

void registerRpc()
{
    conPrintf("sifcmd: sceSifRegisterRpc\n");
    sifAddServer(iopHleArg(1), iopHleArg(2));
    iopHleToRa();
}

void rpcLoop()
{
    conPrintf("sifcmd: sceSifRpcLoop\n");
    iopRegs.pc = IOP_HLE_RETURN_ROM;
}

void sysclibStrcpy()
{
    char text[1024];
    u32 to = iopHleArg(0), from = iopHleArg(1);
    int n = iopMemReadString(from, text, sizeof text);
    conPrintf("strcpy: %s\n", text);
    if (n < 0)
        conPrintf("strcpy: the text at %x does not end in IOP memory within %u characters; cut\n", from,
                  (unsigned)sizeof text - 1);
    if (!iopMemCopyTo(to, text, (u32)strlen(text) + 1))
        conPrintf("strcpy: the destination %x is not in IOP memory\n", to);
    iopHleAnswer(to);
}

void sifCheckInit() { iopHleAnswer(1); }

void cpuResumeIntr()
{
    iopMemWrite32(0xBF801078, iopHleArg(0));
    iopHleAnswer(0);
}

// The IOP-side fileio server: request words at a1, the result in word 0.
void fileioServer()
{
    u32 function = iopHleArg(0), request = iopHleArg(1);
    u32 w0 = iopHleWord(request), w1 = iopHleWord(request + 4), w2 = iopHleWord(request + 8);
    IopHleHandler call;
    switch (function) {
    case 0: call = iomanOpen; iopRegs.gpr[IOP_R_A0] = 0; iopRegs.gpr[IOP_R_A1] = request + 4; iopRegs.gpr[IOP_R_A2] = w0; break;
    case 1: call = iomanClose; iopRegs.gpr[IOP_R_A0] = w0; break;
    case 2: case 3:
        call = function == 2 ? iomanRead : iomanWrite;
        iopRegs.gpr[IOP_R_A0] = w0;
        iopRegs.gpr[IOP_R_A1] = w1 | 0x40000000; // EE RAM as the IOP sees it
        iopRegs.gpr[IOP_R_A2] = w2;
        break;
    case 4: call = iomanLseek; iopRegs.gpr[IOP_R_A0] = w0; iopRegs.gpr[IOP_R_A1] = w1; iopRegs.gpr[IOP_R_A2] = w2; break;
    case 255: call = nullptr; iopHleSetV0(0x30303032); break; // "2000"
    default: iopHleToRa(); return;
    }
    u32 ra = iopRegs.gpr[IOP_R_RA];
    if (call)
        call();
    iopHleSetWord(request, iopRegs.gpr[IOP_R_V0]);
    iopRegs.pc = ra;
}

} // namespace

IopHleHandler iopHleOpTable[256];

// Slots are filled at static-initialisation time; empty ones do nothing.
static bool fillOpTable()
{
    IopHleHandler *t = iopHleOpTable;
    for (int i : {16, 17, 18, 19, 20, 22, 30, 72, 77, 78, 79, 80})
        t[i] = iopHleNop;
    for (int i = 32; i <= 69; i++)
        t[i] = iopHleNop;
    t[0] = hleReturn;
    t[1] = callA0;
    t[2] = callB0;
    t[3] = callC0;
    t[4] = nothing;
    t[5] = execRet;
    t[8] = iopHleStdioPrintf;
    t[12] = createThread;
    t[13] = deleteThread;
    t[14] = startThread;
    t[15] = startThreadArgs;
    t[21] = registerRpc;
    t[23] = rpcLoop;
    t[24] = iomanOpen;
    t[25] = iomanClose;
    t[26] = iomanRead;
    t[27] = iomanWrite;
    t[28] = iomanLseek;
    t[29] = iomanAddDevice;
    t[31] = fileioServer;
    t[51] = sysclibStrcpy;
    t[73] = t[76] = sifCheckInit;
    t[84] = cpuResumeIntr;
    return true;
}
static const bool opTableFilled = fillOpTable();

void iopHleModulesInit()
{
    memset(sifServerTable, 0, sizeof sifServerTable);
    // One word per export, in the modules' order: stdio, thbase, sifcmd,
    // ioman, the fileio server, sysclib, sifman, thsemap, intrman.
    static const struct {
        u32 first, last;
    } runs[] = {{0x08, 0x08}, {0x0C, 0x45}, {0x48, 0x49}, {0x4C, 0x50}, {0x54, 0x54}};
    u32 at = IOP_HLE_STUBS;
    for (const auto &r : runs)
        for (u32 code = r.first; code <= r.last; code++, at += 4)
            iopHleSetWord(at, 0xEC000000 | code);
    sifAddServer(0x80000001, IOP_HLE_FILEIO_STUB);
}

void sifAddServer(u32 id, u32 entry)
{
    for (SifServerEntry &e : sifServerTable)
        if (!e.used) {
            e = SifServerEntry{1, id, entry};
            return;
        }
    conPrintf("sifAddServer reached max!!!\n");
}

bool sifServerCall(u32 id, u32 function, const u8 *send, u32 sendSize, u8 *receive, u32 receiveSize)
{
    const SifServerEntry *server = nullptr;
    for (const SifServerEntry &e : sifServerTable)
        if (e.used && e.id == id) {
            server = &e;
            break;
        }
    if (!server) {
        conPrintf("UNHANDLED SERVER %x call %x\n", id, function);
        return false;
    }
    // Code that is on its way to its RPC loop gets there first; an idle IOP
    // has nothing to finish.
    if (iopRegs.pc != IOP_HLE_IDLE)
        iopHleRunUntil(IOP_HLE_RETURN_ROM, IOP_HLE_WAIT_BUDGET, "code before a server call");
    conPrintf("sifServerCall found %x call %x\n", id, function);
    const u32 room = IOP_RAM_SIZE - IOP_HLE_SERVER_AREA;
    if (sendSize > room || receiveSize > room)
        conPrintf("sifServerCall: %u bytes sent, %u received; the server's area holds %u\n", sendSize, receiveSize,
                  room);
    u8 *area = iopMemRamHost(IOP_HLE_SERVER_AREA);
    if (send && sendSize)
        memcpy(area, send, sendSize < room ? sendSize : room);
    iopRegs.gpr[IOP_R_A0] = function;
    iopRegs.gpr[IOP_R_A1] = IOP_HLE_SERVER_AREA;
    iopRegs.gpr[IOP_R_A2] = sendSize;
    iopRegs.gpr[IOP_R_RA] = IOP_HLE_RETURN_ROM;
    iopRegs.pc = server->entry;
    if (!iopHleRunUntil(IOP_HLE_RETURN_ROM, IOP_HLE_CALL_BUDGET, "server"))
        iopRegs.pc = IOP_HLE_RETURN_ROM;
    if (receive && receiveSize)
        memcpy(receive, area, receiveSize < room ? receiveSize : room);
    return true;
}
