// The built-in EE kernel used when no BIOS image is set: trap words planted
// in guest memory call host functions that answer as the console's kernel
// would, with its tables, lists and threads kept in guest RAM.
#ifndef VORNA_CORE_HLE_HLE_H
#define VORNA_CORE_HLE_HLE_H

#include "platform/types.h"

typedef void (*HleHandler)();

enum {
    HLE_TRAP_SLOTS = 146,
    HLE_SYSCALLS = 128,
    HLE_SEMAPHORES = 256,
    HLE_THREADS = 256,
    HLE_HANDLER_NODES = 128,
};

// Indexed by the low 16 bits of a trap word 0xEC00nnnn; slots 16-143 are the
// syscall handlers. Every slot holds a handler (empty ones report the word).
extern HleHandler hleTrapTable[HLE_TRAP_SLOTS];
extern HleHandler hleSyscallTable[HLE_SYSCALLS];
extern const char *const hleSyscallNames[HLE_SYSCALLS];
extern const u32 hleSyscallRoutines[HLE_SYSCALLS];
extern const char *const hleCauseNames[32]; // INTC causes 0-15, then DMAC channels 0-15

// Guest addresses of the kernel's data (kseg0).
enum : u32 {
    HLE_SAVED_SP = 0x800010C0,
    HLE_SAVED_RA = 0x800010D0,
    HLE_SAVED_AT = 0x800010E0,
    HLE_EXCEPTION_FRAME = 0x80001100,
    HLE_RETURN_SENTINEL = 0x80001000,
    HLE_SYSCALL_TABLE = 0x80011F80,
    HLE_EXCEPTION_VECTORS = 0x80012380,
    HLE_INTERRUPT_VECTORS = 0x800123C0,
    HLE_INTC_DEFAULTS = 0x80012400,
    HLE_DMAC_DEFAULTS = 0x80012440,
    HLE_KERNEL_WORD = 0x800124E4,
    HLE_CURRENT_THREAD = 0x800125EC,
    HLE_TOP_PRIORITY = 0x800125F0,
    HLE_RESCHEDULE = 0x800125F4,
    HLE_TLB_LIST1 = 0x80012708,
    HLE_TLB_LIST2 = 0x800127D8,
    HLE_TLB_LIST3 = 0x800128F8,
    HLE_TLB_CONFIG = 0x80012978,
    HLE_MACHINE_TYPE = 0x80013C00,
    HLE_MEMORY_SIZE = 0x80013C10,
    HLE_KERNEL_STACK = 0x80015C30,
    HLE_VSYNC_FLAG1 = 0x80015C44,
    HLE_VSYNC_FLAG2 = 0x80015C48,
    HLE_NODE_FREE_LIST = 0x80015C50,
    HLE_INTC_LISTS = 0x80015C58,
    HLE_DMAC_LISTS = 0x80015D10,
    HLE_HANDLER_NODE_BASE = 0x80015DD0,
    HLE_HANDLER_CLEARED = 0x800169E8,
    HLE_THREAD_COUNT = 0x80016FE0,
    HLE_THREAD_FREE_LIST = 0x80016FE8,
    HLE_READY_QUEUES = 0x80016FF0,
    HLE_THREAD_RECORDS = 0x80017400,
    HLE_INTC_CHAIN = 0x80001630,
    HLE_DMAC_CHAIN = 0x80001798,
};

// A kernel word in guest RAM: the address is reduced into EE RAM, so even a
// corrupted link read from guest memory stays inside it.
u32 &hleWord(u32 address);
u8 *hleRam(u32 address); // host pointer of a RAM byte, same reduction

// Install and boot.
void hleInstall();
void biosReset();
void hleBootstrap();
void hleInitTlb();

// Runs a guest routine until it returns to the sentinel: 0, or -1 when it
// left through the exception return. A routine that does not return within
// the budget, or a call nested too deep, is given up with one console line
// and counts as returned (pc and ra as before the call).
int hleCallGuest(u32 address);
extern u32 hleCallGuestBudget; // EE cycles one call may run

// Trap handlers.
void hleTrapReturn();
void hleTrapReturnZero();
void hleExceptionVector();
void hleInterruptVector();
void hleSyscallEntry();
void hleIntcInterrupt();
void hleDmacInterrupt();
void hleIntcHandlerChain();
void hleDmacHandlerChain();
void hleSaveExceptionContext();
void hleRestoreExceptionContext();

// Circular doubly linked lists in guest RAM; a head is a node {next, prev}.
void hleListInit(u32 head);
void hleListInsert(u32 head, u32 x);
u32 hleListPopLast(u32 head); // 0 when empty
void hleListRemove(u32 x);

// Handler lists.
struct HleHandlerNode {
    u32 next, prev, handler, gp, argument, mode; // mode 0, 2 in use; 3 free
};
int hleInitHandlers();
void hleSetDefaultIntcHandler(u32 cause, u32 address);
void hleSetDefaultDmacHandler(u32 channel, u32 address);
s32 hleAddIntcHandlerNode(s32 cause, u32 handler, s32 position, u32 argument, u32 mode);
s32 hleAddDmacHandlerNode(s32 channel, u32 handler, s32 position, u32 argument, u32 mode);
HleHandlerNode *hleHandlerNodeAlloc();
void hleHandlerNodeFree(u32 id);

// Threads (records in guest RAM).
struct HleThread {
    u32 next, prev;
    u32 state; // 1 running, 2 ready, 4 sleeping, 16 dormant, 0 unused
    u32 entry;
    u32 savedSp;
    u32 gp;
    s16 initPriority;
    s16 currentPriority;
    u32 status1, status2;
    u32 wakeupCount;
    u32 status3, status4;
    u32 entryCopy;
    u32 argc;
    u32 argument;
    u32 stackBase, stackSize;
    u32 exitAddress;
    u32 heapEnd;
};
static_assert(sizeof(HleThread) == 76, "HleThread is a guest-visible record");

HleThread *hleThread(u32 id); // null for an id past the table
s32 hleInitThreads();
void hleThreadMakeReady(u32 id);
void hleThreadUnready(u32 id);
s32 hleThreadStart(u32 id, u32 argument);
void hleSaveThreadContext();
void hleRestoreThreadContext();
void hleSetReturnValues(u32 v0, u32 v1);
void hleCopyArgs(u32 source, u32 block, u32 n);
// The ELF loader's argument count and text for the main thread.
void hleSetMainThreadArgs(u32 argc, u32 text);

// Semaphores (host records).
struct HleSemaphore {
    u32 used;
    s32 block[6]; // the creation block; block[0] is the count
};
extern HleSemaphore hleSemaphores[HLE_SEMAPHORES];
// Count + 1 for the kernel's calls and the SIF servers alike; ids outside
// the table are ignored.
void hleSemaphoreCountUp(u32 id);

// Console channel.
void hleDeci2CallEntry();
s32 hleDeci2Call(u32 type, u32 block);
void hleSetGsCrtPokeIop();

// Syscall handlers (no arguments: a0-a3 and t0 in, v0 out, pc = ra).
void hleSyscallDummy();
void hleSyscallReturn();
void SetGsCrt();
void hleExit();
void ExecPS2();
void SetVTLBRefillHandler();
void SetVCommonHandler();
void AddIntcHandler();
void RemoveIntcHandler();
void AddDmacHandler();
void RemoveDmacHandler();
void hleEnableIntc();
void hleDisableIntc();
void hleEnableDmac();
void hleDisableDmac();
void hleCreateThread();
void hleStartThread();
void ChangeThreadPriority();
void iChangeThreadPriority();
void GetThreadId();
void hleReferThreadStatus();
void SleepThread();
void WakeupThread();
void _iWakeupThread();
void hleCancelWakeupThread();
void RFU060();
void RFU061();
void EndOfHeap();
void CreateSema();
void DeleteSema();
void SignalSema();
void iSignalSema();
void WaitSema();
void hlePollSema();
void hleGetCop0();
void GsGetIMR_iGsGetIMR();
void GsGetIMR_iGsPutIMR();
void SetVSyncFlag();
void RFU116();
void PSMode();
void MachineType();
void GetMemorySize();
// SIF syscalls 118-122 (the EE side of SIF RPC).
void sceSifDmaStat_isceSifDmaStat();
void sceSifSetDma_isceSifSetDma();
void sceSifSetDChain_isceSifSetDChain();
void sceSifSetReg();
void sceSifGetReg();

// Name of syscall number n, "unknown" past the table.
const char *hleSyscallName(u32 n);

// The debugger's name for a handler address, else "0x%08X", "NULL" for 0.
const char *hleAddressName(u32 address);

#endif
