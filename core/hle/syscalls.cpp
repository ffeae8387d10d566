// The syscall table: numbers, names, guest routines and the host handler
// each reaches; the small syscalls; and the Deci2Call console channel.
#include "core/hle/hle.h"

#include <cstdio>
#include <cstring>

#include "core/ee_machine.h"
#include "core/gs.h"
#include "core/memory.h"
#include "core/r5900/cop0.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tlb.h"
#include "debug/symbols.h"
#include "frontend/console.h"
#include "recompiler/ee/rec_ee.h"

// Ties guest syscall numbers to host code through parallel tables indexed by number: a name for
// the log, the guest routine's address and the host handler. A typical handler here takes its
// arguments from the guest registers through lo(), leaves any result in V0 and ends with ret(),
// which moves the pc to the caller's RA. Deci2Call differs: it is entered as a real exception,
// saves guest state itself and leaves through eeIntERET(). Its open request stores a descriptor
// address that later send requests depend on. The order of entries is the contract, so a row added
// or dropped in one table shifts the meaning of every later number.
const char *const hleSyscallNames[HLE_SYSCALLS] = {
    "RFU000_FullReset",
    "ResetEE",
    "SetGsCrt",
    "RFU003",
    "Exit",
    "RFU005",
    "LoadExecPS2",
    "ExecPS2",
    "RFU008",
    "RFU009",
    "AddSbusIntcHandler",
    "RemoveSbusIntcHandler",
    "Interrupt2Iop",
    "SetVTLBRefillHandler",
    "SetVCommonHandler",
    "SetVInterruptHandler",
    "AddIntcHandler",
    "RemoveIntcHandler",
    "AddDmacHandler",
    "RemoveDmacHandler",
    "_EnableIntc",
    "_DisableIntc",
    "_EnableDmac",
    "_DisableDmac",
    "_SetAlarm",
    "_ReleaseAlarm",
    "_iEnableIntc",
    "_iDisableIntc",
    "_iEnableDmac",
    "_iDisableDmac",
    "_iSetAlarm",
    "_iReleaseAlarm",
    "CreateThread",
    "DeleteThread",
    "StartThread",
    "ExitThread",
    "ExitDeleteThread",
    "TerminateThread",
    "iTerminateThread",
    "DisableDispatchThread",
    "EnableDispatchThread",
    "ChangeThreadPriority",
    "iChangeThreadPriority",
    "RotateThreadReadyQueue",
    "iRotateThreadReadyQueue",
    "ReleaseWaitThread",
    "iReleaseWaitThread",
    "GetThreadId",
    "ReferThreadStatus",
    "iReferThreadStatus",
    "SleepThread",
    "WakeupThread",
    "_iWakeupThread",
    "CancelWakeupThread",
    "iCancelWakeupThread",
    "SuspendThread",
    "iSuspendThread",
    "ResumeThread",
    "iResumeThread",
    "JoinThread",
    "RFU060",
    "RFU061",
    "EndOfHeap",
    "RFU063",
    "CreateSema",
    "DeleteSema",
    "SignalSema",
    "iSignalSema",
    "WaitSema",
    "PollSema",
    "iPollSema",
    "ReferSemaStatus",
    "iReferSemaStatus",
    "RFU073",
    "SetOsdConfigParam",
    "GetOsdConfigParam",
    "GetGsHParam",
    "GetGsVParam",
    "SetGsHParam",
    "SetGsVParam",
    "RFU080_CreateEventFlag",
    "RFU081_DeleteEventFlag",
    "RFU082_SetEventFlag",
    "RFU083_iSetEventFlag",
    "RFU084_ClearEventFlag",
    "RFU085_iClearEventFlag",
    "RFU086_WaitEventFlag",
    "RFU087_PollEventFlag",
    "RFU088_iPollEventFlag",
    "RFU089_ReferEventFlagStatus",
    "RFU090_iReferEventFlagStatus",
    "RFU091_GetEntryAddress",
    "EnableIntcHandler_iEnableIntcHandler",
    "DisableIntcHandler_iDisableIntcHandler",
    "EnableDmacHandler_iEnableDmacHandler",
    "DisableDmacHandler_iDisableDmacHandler",
    "KSeg0",
    "EnableCache",
    "DisableCache",
    "GetCop0",
    "FlushCache",
    "RFU101",
    "CpuConfig",
    "iGetCop0",
    "iFlushCache",
    "RFU105",
    "iCpuConfig",
    "sceSifStopDma",
    "SetCPUTimerHandler",
    "SetCPUTimer",
    "SetOsdConfigParam2",
    "SetOsdConfigParam2",
    "GsGetIMR_iGsGetIMR",
    "GsGetIMR_iGsPutIMR",
    "SetPgifHandler",
    "SetVSyncFlag",
    "RFU116",
    "print",
    "sceSifDmaStat_isceSifDmaStat",
    "sceSifSetDma_isceSifSetDma",
    "sceSifSetDChain_isceSifSetDChain",
    "sceSifSetReg",
    "sceSifGetReg",
    "ExecOSD",
    "Deci2Call",
    "PSMode",
    "MachineType",
    "GetMemorySize"
};

// Where each syscall's routine lives; shared routines trap into the slot of
// the highest number that points at them.
const u32 hleSyscallRoutines[HLE_SYSCALLS] = {
    0x80001564, 0x8000AD68, 0x8000A060, 0x80001564, 0x80000D80, 0x80002880, 0x800055A0, 0x80002F80,
    0x80001564, 0x80005B28, 0x80001E78, 0x80001ED0, 0x80001F70, 0x800009C0, 0x80000A00, 0x80000A40,
    0x80001A30, 0x80001A70, 0x80001C78, 0x80001CB8, 0x800008C0, 0x80000900, 0x80000940, 0x80000980,
    0x800022D8, 0x80002570, 0x800008C0, 0x80000900, 0x80000940, 0x80000980, 0x800022D8, 0x80002570,
    0x80003C50, 0x80002FC0, 0x80003040, 0x800030C0, 0x80003100, 0x80003140, 0x80003E00, 0x80004228,
    0x80004258, 0x800035C0, 0x80004288, 0x800031C0, 0x80004388, 0x80003240, 0x800043D0, 0x80004548,
    0x80004558, 0x80004558, 0x800032C0, 0x80003340, 0x800046B0, 0x80004970, 0x80004970, 0x80004808,
    0x80004808, 0x800033C0, 0x800048C0, 0x8000A800, 0x80005198, 0x800052A0, 0x800052D8, 0x80001564,
    0x800049C0, 0x80003540, 0x800034C0, 0x80004BC8, 0x80003440, 0x80004DC8, 0x80004DC8, 0x80004E00,
    0x80004E00, 0x80004A48, 0x8000A9C0, 0x8000A920, 0x8000A768, 0x8000A7D0, 0x8000A820, 0x8000A8F8,
    0x800049B0, 0x80004E58, 0x800027E8, 0x80002040, 0x80001564, 0x80001564, 0x80001564, 0x80001564,
    0x80001564, 0x80001564, 0x80001564, 0x80001564, 0x80001FA0, 0x80001FC8, 0x80001FF0, 0x80002018,
    0xA0002C00, 0xA00028C0, 0xA0002980, 0x80002C40, 0x80002A40, 0x80002B40, 0x80000A80, 0x80002C40,
    0x80002A40, 0x80002B40, 0x80000A80, 0x800062D8, 0x800007C0, 0x80000800, 0x00000000, 0x00000000,
    0x80000D00, 0x80000D40, 0x80000740, 0x80001588, 0x800006C0, 0x80007428, 0x800068B0, 0x800066F8,
    0x800062A0, 0x80006B60, 0x80006C18, 0x800058E8, 0x80001564, 0x80000B80, 0x80000BC0, 0x80000C40,
};

// Must keep the order of hleSyscallRoutines. Because shared routines trap into their highest slot,
// both sharers should name the same handler: numbers 20 and 26 both point at 0x800008C0, so both
// arrive through slot 26. hleSyscallDummy logs the call, while hleSyscallReturn goes back
// silently.
HleHandler hleSyscallTable[HLE_SYSCALLS] = {
    hleSyscallDummy, // 0
    hleSyscallDummy, // 1
    SetGsCrt, // 2
    hleSyscallDummy, // 3
    hleExit, // 4
    hleSyscallDummy, // 5
    hleSyscallDummy, // 6
    ExecPS2, // 7
    hleSyscallDummy, // 8
    hleSyscallDummy, // 9
    hleSyscallDummy, // 10
    hleSyscallDummy, // 11
    hleSyscallDummy, // 12
    SetVTLBRefillHandler, // 13
    SetVCommonHandler, // 14
    hleSyscallDummy, // 15
    AddIntcHandler, // 16
    RemoveIntcHandler, // 17
    AddDmacHandler, // 18
    RemoveDmacHandler, // 19
    hleEnableIntc, // 20
    hleDisableIntc, // 21
    hleEnableDmac, // 22
    hleDisableDmac, // 23
    hleSyscallDummy, // 24
    hleSyscallDummy, // 25
    hleEnableIntc, // 26
    hleDisableIntc, // 27
    hleEnableDmac, // 28
    hleDisableDmac, // 29
    hleSyscallDummy, // 30
    hleSyscallDummy, // 31
    hleCreateThread, // 32
    hleSyscallDummy, // 33
    hleStartThread, // 34
    hleSyscallDummy, // 35
    hleSyscallDummy, // 36
    hleSyscallDummy, // 37
    hleSyscallDummy, // 38
    hleSyscallDummy, // 39
    hleSyscallDummy, // 40
    ChangeThreadPriority, // 41
    iChangeThreadPriority, // 42
    hleSyscallDummy, // 43
    hleSyscallDummy, // 44
    hleSyscallDummy, // 45
    hleSyscallDummy, // 46
    GetThreadId, // 47
    hleReferThreadStatus, // 48
    hleReferThreadStatus, // 49
    SleepThread, // 50
    WakeupThread, // 51
    _iWakeupThread, // 52
    hleCancelWakeupThread, // 53
    hleCancelWakeupThread, // 54
    hleSyscallDummy, // 55
    hleSyscallDummy, // 56
    hleSyscallDummy, // 57
    hleSyscallDummy, // 58
    hleSyscallDummy, // 59
    RFU060, // 60
    RFU061, // 61
    EndOfHeap, // 62
    hleSyscallDummy, // 63
    CreateSema, // 64
    DeleteSema, // 65
    SignalSema, // 66
    iSignalSema, // 67
    WaitSema, // 68
    hlePollSema, // 69
    hlePollSema, // 70
    hleSyscallReturn, // 71
    hleSyscallReturn, // 72
    hleSyscallReturn, // 73
    hleSyscallReturn, // 74
    hleSyscallReturn, // 75
    hleSyscallReturn, // 76
    hleSyscallReturn, // 77
    hleSyscallReturn, // 78
    hleSyscallReturn, // 79
    hleSyscallDummy, // 80
    hleSyscallDummy, // 81
    hleSyscallDummy, // 82
    hleSyscallDummy, // 83
    hleSyscallDummy, // 84
    hleSyscallDummy, // 85
    hleSyscallDummy, // 86
    hleSyscallDummy, // 87
    hleSyscallDummy, // 88
    hleSyscallDummy, // 89
    hleSyscallDummy, // 90
    hleSyscallDummy, // 91
    hleSyscallDummy, // 92
    hleSyscallDummy, // 93
    hleSyscallDummy, // 94
    hleSyscallDummy, // 95
    hleSyscallDummy, // 96
    hleSyscallDummy, // 97
    hleSyscallDummy, // 98
    hleGetCop0, // 99
    hleSyscallReturn, // 100
    hleSyscallDummy, // 101
    hleSyscallDummy, // 102
    hleGetCop0, // 103
    hleSyscallReturn, // 104
    hleSyscallDummy, // 105
    hleSyscallDummy, // 106
    hleSyscallDummy, // 107
    hleSyscallDummy, // 108
    hleSyscallDummy, // 109
    hleSyscallDummy, // 110
    hleSyscallDummy, // 111
    GsGetIMR_iGsGetIMR, // 112
    GsGetIMR_iGsPutIMR, // 113
    hleSyscallDummy, // 114
    SetVSyncFlag, // 115
    RFU116, // 116
    hleSyscallDummy, // 117
    sceSifDmaStat_isceSifDmaStat, // 118
    sceSifSetDma_isceSifSetDma, // 119
    sceSifSetDChain_isceSifSetDChain, // 120
    sceSifSetReg, // 121
    sceSifGetReg, // 122
    hleSyscallDummy, // 123
    hleSyscallDummy, // 124
    PSMode, // 125
    MachineType, // 126
    GetMemorySize, // 127
};

// The 16 INTC causes come first and the DMAC channels follow at index 16 + channel, so channel 5
// is entry 21, DMAC_SIF0.
const char *const hleCauseNames[32] = {
    "INTC_GS", "INTC_SBUS", "INTC_VBLANK_S", "INTC_VBLANK_E", "INTC_VIF0", "INTC_VIF1", "INTC_VU0", "INTC_VU1",
    "INTC_IPU", "INTC_TIM0", "INTC_TIM1", "INTC_TIM2", "INTC_TIM3", "INTC_13", "INTC_14", "INTC_15",
    "DMAC_VIF0", "DMAC_VIF1", "DMAC_GIF", "DMAC_FROM_IPU", "DMAC_TO_IPU", "DMAC_SIF0", "DMAC_SIF1", "DMAC_SIF2",
    "DMAC_FROM_SPR", "DMAC_TO_SPR", "DMAC_10", "DMAC_11", "DMAC_12", "DMAC_13", "DMAC_14", "DMAC_15",
};

namespace {

// Indexes into eeRegs.gpr, numbered as in the MIPS calling convention.
enum { V0 = 2, V1 = 3, A0 = 4, A1 = 5, A2 = 6, A3 = 7, SP = 29, RA = 31, K1 = 27 };

// A reference to the low 32 bits of a 128-bit register. Assigning through it leaves the upper 96
// bits as they were, so it does not sign-extend.
u32 &lo(int reg) { return eeRegs.gpr[reg].UL[0]; }
// Sign-extends to 64 bits, as the EE expects of a 32-bit result: -1 sets all of the low
// doubleword. The upper doubleword is left alone.
void setV0(s32 value) { eeRegs.gpr[V0].SD[0] = value; }
// Resumes the guest at the caller's return address, so RA must still hold the guest's value when a
// handler gets here.
void ret() { eeRegs.pc = lo(RA); }

// A guest string for the log, cut to what fits.
const char *guestText(u32 address, char *buffer, u32 size)
{
    // The address stands in only when the read failed and left no characters; a partly read string
    // is still worth showing.
    if (eeMemReadString(address, buffer, size) < 0 && !buffer[0])
        snprintf(buffer, size, "<0x%08X>", address);
    return buffer;
}

} // namespace

// Covers numbers past the table too: 127 is the last with a name, and 128 and up give "unknown",
// so callers need no range check of their own.
const char *hleSyscallName(u32 n)
{
    return n < HLE_SYSCALLS ? hleSyscallNames[n] : "unknown";
}

const char *hleAddressName(u32 address)
{
    // One buffer shared by all calls: the result holds only until the next call, so two results
    // cannot be used in the same print. The size is 32 characters plus the terminator.
    static char text[33];
    if (address == 0)
        return "NULL";
    if (const char *name = symLookup(address)) {
        // strnlen caps the copy, so a 40-character symbol gives its first 32 characters and the
        // terminator lands in the last byte, text[32].
        memcpy(text, name, strnlen(name, 32));
        text[strnlen(name, 32)] = 0;
    } else {
        snprintf(text, sizeof text, "0x%08X", address);
    }
    return text;
}

void hleSyscallDummy()
{
    // The guest passes the syscall number in V1, negated for the interrupt-context variants. The
    // magnitude is taken in unsigned arithmetic so that the most negative value does not overflow:
    // -30 becomes 30 and logs as _iSetAlarm (1e). Masked values from 128 to 255 log as "unknown".
    s32 v1 = (s32)lo(V1);
    u32 m = (v1 < 0 ? 0u - (u32)v1 : (u32)v1) & 0xFF;
    conPrintf("*** Bios dummy call: %s (%x) ***\n", hleSyscallName(m), m);
    ret();
}

// Leaves V0 untouched, so the guest sees as its result whatever that register held before the
// call.
void hleSyscallReturn() { ret(); }

void hleSetGsCrtPokeIop()
{
    eeMemWrite16(0xBF801470, 0);
    eeMemWrite16(0xBF801472, 0);
    eeMemWrite16(0xBF801472, 1);
}

void SetGsCrt()
{
    u32 interlace = lo(A0) & 0xFFFF, mode = lo(A1) & 0xFFFF, field = lo(A2) & 0xFFFF;
    // The messages only log. Whatever the mode, the same register sequence follows, and mode 0
    // prints both lines.
    if (mode == 0)
        conPrintf("unhandled arg1 == 0 on SetGsCrt!!\n");
    if (mode != 2)
        conPrintf("unhandled case on SetGsCrt!!\n");
    // This value and the last one written to 0x12000010 differ only in bit 17: it is set while the
    // other display registers are loaded and cleared afterwards, so the final write has to stay
    // behind them.
    gsRegWrite64(0x12000010, 0x0000000740834504ull);
    gsRegWrite64(0x12000040, 0x0007F5B61F06F040ull);
    gsRegWrite64(0x12000050, 0x000000000033A4D8ull);
    gsRegWrite64(0x12000060, interlace ? 0x00C7800601A01801ull : 0x00C7800601A01802ull);
    gsRegWrite64(0x12000020, interlace ? 1 | ((u64)field << 33) : 0);
    gsRegWrite64(0x12000030, 8);
    gsRegWrite64(0x12000010, 0x0000000740814504ull);
    hleSetGsCrtPokeIop();
    ret();
}

// The program has ended. The usual start-up answers a returning Exit by
// trying the thread exits and Exit again for ever, so the run stops here:
// the machine stops at the end of this block and whoever runs it ends the
// run.
void hleExit()
{
    eeProgramExitStatus = (s32)lo(A0);
    eeProgramEnded = 1;
    recRequestStop();
    conPrintf("Exit: the program ended with status %d\n", eeProgramExitStatus);
    ret();
}

void ExecPS2()
{
    // A3 points at the argument array, so reaching the text takes two reads: the pointer in the
    // first element, then the string it names. If the array cannot be read, the logged name is
    // empty.
    u32 argv0 = 0;
    char name[256];
    name[0] = 0;
    if (eeMemCopyFrom(&argv0, lo(A3), 4))
        guestText(argv0, name, sizeof name);
    conPrintf("ExecPS2: %s\n", name);
}

namespace {
// Stores A1 as the handler for cause A0 if the cause lies in the caller's range. The two ranges
// used, 1 to 3 and 4 to 13, do not overlap, so neither syscall can replace the other's handlers.
// Cause 8 through SetVCommonHandler writes the word at HLE_EXCEPTION_VECTORS + 32 and returns the
// new handler; through SetVTLBRefillHandler it changes nothing and returns 0.
void setVector(u32 first, u32 last)
{
    u32 n = lo(A0);
    if (n >= first && n <= last) {
        hleWord(HLE_EXCEPTION_VECTORS + 4 * n) = lo(A1);
        lo(V0) = lo(A1);
    } else {
        lo(V0) = 0;
    }
    ret();
}
} // namespace

void SetVTLBRefillHandler() { setVector(1, 3); }
void SetVCommonHandler() { setVector(4, 13); }

void hleGetCop0()
{
    // The register index comes straight from the guest, so it is checked before it indexes cp0; 32
    // and up return -1.
    if (lo(A0) < 32)
        eeRegs.gpr[V0].UD[0] = eeRegs.cp0[lo(A0)];
    else
        setV0(-1);
    ret();
}

void GsGetIMR_iGsGetIMR()
{
    eeRegs.gpr[V0].UD[0] = gsRegRead64(0x12001010);
    ret();
}

// Stores all 64 bits of A0 into the GS interrupt mask. V0 is not written, so the earlier mask has
// to be fetched with the get call first.
void GsGetIMR_iGsPutIMR()
{
    gsRegWrite64(0x12001010, eeRegs.gpr[A0].UD[0]);
    ret();
}

void SetVSyncFlag()
{
    // Only records the two guest words; nothing is written through them here.
    hleWord(HLE_VSYNC_FLAG1) = lo(A0);
    hleWord(HLE_VSYNC_FLAG2) = lo(A1);
    ret();
}

void RFU116()
{
    // Patches the guest's own table, not hleSyscallTable: number 60 changes the word at
    // HLE_SYSCALL_TABLE + 240. A number outside the table returns -1, while a successful call
    // leaves V0 as it was.
    if (lo(A0) < HLE_SYSCALLS)
        hleWord(HLE_SYSCALL_TABLE + 4 * lo(A0)) = lo(A1);
    else
        setV0(-1);
    ret();
}

void PSMode()
{
    // The bit stays set in guest memory, so later MachineType calls report it.
    hleWord(HLE_MACHINE_TYPE) |= 0x8000;
    ret();
}

void MachineType()
{
    eeRegs.gpr[V0].UD[0] = hleWord(HLE_MACHINE_TYPE);
    ret();
}

void GetMemorySize()
{
    setV0((s32)hleWord(HLE_MEMORY_SIZE));
    ret();
}

// Deci2Call: only the console side (send and kputs) does anything.
namespace {
// Set by request 1 and used by request 3. There is a single channel: opening again replaces the
// earlier descriptor.
u32 deci2Descriptor = 0;
u32 deci2Word2 = 0;

bool peek(u32 address, u32 *out)
{
    return eeMemCopyFrom(out, address, 4);
}

// Prints the payload of the packet the open descriptor names. The word at +4 is the packet's
// length including a 12-byte header, and the word at +16 is its address, so length 20 prints the 8
// bytes from packet + 12.
void deci2Send()
{
    u32 length = 0, packet = 0;
    if (!peek(deci2Descriptor + 4, &length) || !peek(deci2Descriptor + 16, &packet)) {
        conPrintf("Deci2Call: send descriptor at 0x%08X is not in memory\n", deci2Descriptor);
        return;
    }
    if (length > 12) {
        char text[256];
        // Caps the payload at 255 characters, which leaves room for the terminator at text[n]. A
        // length of 400 would ask for 388 and is cut.
        u32 n = length - 12 > 255 ? 255 : length - 12;
        memset(text, 0, sizeof text);
        if (!eeMemCopyFrom(text, packet + 12, n)) {
            // Take what the block holds of it.
            for (u32 i = 0; i < n && eeMemCopyFrom(text + i, packet + 12 + i, 1); i++) {
            }
        }
        text[n] = 0;
        // Guest text goes in as an argument, never as the format, so a percent sign in it prints
        // literally.
        conPrintf("%s", text);
    }
    // The word at +12 is cleared even when the packet was too short to print anything; only an
    // unreadable descriptor returns before this.
    u32 zero = 0;
    eeMemCopyTo(deci2Descriptor + 12, &zero, 4);
}
} // namespace

// Carries out one request and gives the guest's result: 1 for those handled or merely accepted, 0
// for type 0 and 7 to 15, and -1 for a type above 16 or an open block that cannot be read.
s32 hleDeci2Call(u32 type, u32 block)
{
    if (type > 16)
        return -1;
    switch (type) {
    case 1: {
        // The block is copied whole before the stored descriptor changes, so a failed open keeps
        // the earlier one.
        u32 w[3];
        if (!eeMemCopyFrom(w, block, sizeof w))
            return -1;
        deci2Descriptor = w[1];
        deci2Word2 = w[2];
        return 1;
    }
    case 2:
    case 4:
    case 5:
    case 6:
        return 1;
    // Reports 1 even if the descriptor could not be read; that case shows up only in the log.
    case 3:
        deci2Send();
        return 1;
    case 16: {
        // The block holds the address of the string, not the string itself. With text[0] preset to
        // zero, an unreadable block prints nothing.
        u32 address = 0;
        char text[1024];
        text[0] = 0;
        if (peek(block, &address))
            eeMemReadString(address, text, sizeof text);
        conPrintf("%s", text);
        return 1;
    }
    default:
        return 0;
    }
}

namespace {
// The register frame at 0xFFFF8000, reached through the kernel's TLB entry.
u8 *deci2Frame()
{
    // Null if the address has no translation or the host span cannot be had. The span has to cover
    // the last saved word, at 0x224 + 4 * 7 = 0x240.
    u32 physical = eeTlbTranslate(0xFFFF8000);
    return physical == 0xFFFFFFFF ? nullptr : eeMemHostSpan(physical, 0x250);
}

// These helpers go through memcpy, so no offset needs host alignment and no pointer cast breaks
// the aliasing rules.
void put64(u8 *f, u32 offset, u64 v) { memcpy(f + offset, &v, 8); }
void put32(u8 *f, u32 offset, u32 v) { memcpy(f + offset, &v, 4); }
void get128(const u8 *f, u32 offset, u128 &v) { memcpy(&v, f + offset, 16); }
u32 get32(const u8 *f, u32 offset)
{
    u32 v;
    memcpy(&v, f + offset, 4);
    return v;
}

// The order fixes the frame layout: EPC, register 14, is at index 3 and so lands at 0x224 + 12 =
// 0x230, the word the entry code overwrites with the resume address.
const int SavedCop0[] = {8, 12, 13, 14, 24, 25, 26, 30}; // at +0x224 on
} // namespace

// Serves Deci2Call as the kernel's exception handler would. A negative type is the interrupt
// variant and saves only RA on the guest stack; otherwise the whole register state goes into the
// kernel frame and is restored afterwards. Each path advances EPC past the 4-byte syscall
// instruction, since returning to it would trap again, and leaves with eeIntERET() rather than
// ret().
void hleDeci2CallEntry()
{
    s32 type = (s32)lo(A0);
    if (type < 0) {
        lo(SP) -= 16;
        u32 ra = lo(RA);
        eeMemCopyTo(lo(SP), &ra, 4);
        eeRegs.cp0[14] += 4;
        setV0(hleDeci2Call(0u - (u32)type, lo(A1)));
        if (eeMemCopyFrom(&ra, lo(SP), 4))
            lo(RA) = ra;
        lo(SP) += 16;
        eeIntERET();
        return;
    }
    u8 *f = deci2Frame();
    // Without a frame the request is still served, just with nothing saved or restored around it.
    if (!f) {
        conPrintf("Deci2Call: kernel frame is not mapped\n");
        eeRegs.cp0[14] += 4;
        setV0(hleDeci2Call((u32)type, lo(A1)));
        eeIntERET();
        return;
    }
    // K1 is about to become the frame pointer, so its guest value is parked at the top of the
    // address space first, low half at 0xFFFFFFF0 and high half at 0xFFFFFFE8, and then moved into
    // its frame slot, 16 * 27 = 0x1B0.
    u128 oldK1 = eeRegs.gpr[K1];
    eeMemWrite64(0xFFFFFFF0, oldK1.UD[0]);
    eeMemWrite64(0xFFFFFFE8, oldK1.UD[1]);
    lo(K1) = 0xFFFF8000;
    memcpy(f + 0x1F0, &eeRegs.gpr[RA], 16);
    memcpy(f + 0x20, &eeRegs.gpr[V0], 16);
    put64(f, 0x1B0, eeMemRead64(0xFFFFFFF0));
    put64(f, 0x1B8, eeMemRead64(0xFFFFFFE8));
    // Register n belongs at 16 * n. V0 is already stored, and K1 must be skipped because it now
    // holds 0xFFFF8000, which would overwrite the guest value in its slot.
    for (int n = 0; n < 32; n++)
        if (n != 2 && n != 27)
            memcpy(f + 16 * n, &eeRegs.gpr[n], 16);
    memcpy(f + 0x200, &eeRegs.hi, 16);
    memcpy(f + 0x210, &eeRegs.lo, 16);
    put32(f, 0x220, eeRegs.sa);
    for (int i = 0; i < 8; i++)
        put32(f, 0x224 + 4 * i, eeRegs.cp0[SavedCop0[i]]);
    // Has to follow the loop, which stored the unadvanced EPC in this same word. The restore then
    // loads the address after the syscall.
    put32(f, 0x230, eeRegs.cp0[14] + 4);
    eeRegs.cp0[24] = eeRegs.cp0[25] = 0;
    // Clears IE, EXL, ERL and the mode field: kernel mode with interrupts off while the request
    // runs. The guest's Status comes back from the frame.
    eeRegs.cp0[12] &= ~0x1Fu;
    lo(SP) = 0x8001FF50;
    setV0(hleDeci2Call((u32)type, lo(A1)));
    // Starts at 3 so that V0 keeps the result just set. K1 is skipped here and reloaded last from
    // its own slot.
    for (int n = 3; n < 32; n++)
        if (n != 27)
            get128(f, 16 * n, eeRegs.gpr[n]);
    get128(f, 0x200, eeRegs.hi);
    get128(f, 0x210, eeRegs.lo);
    eeRegs.sa = get32(f, 0x220);
    // Status and EPC must be back before eeIntERET(), which returns through them.
    for (int i = 0; i < 8; i++)
        eeRegs.cp0[SavedCop0[i]] = get32(f, 0x224 + 4 * i);
    get128(f, 0x1F0, eeRegs.gpr[RA]);
    get128(f, 0x1B0, eeRegs.gpr[K1]);
    eeIntERET();
}
