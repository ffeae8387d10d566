// Thread records, ready queues and context frames in guest RAM. The kernel
// keeps the queues but never switches: the main thread keeps running.
#include "core/hle/hle.h"

#include <cstring>

#include "core/memory.h"
#include "core/r5900/cop0.h"
#include "core/r5900/r5900.h"
#include "frontend/console.h"

namespace {

// Answers the guest's thread syscalls from records, priority queues and register frames that all
// live in guest RAM. hleInitThreads has to run first: it builds the queues and the free list from
// which hleCreateThread takes records. Starting a thread or changing its priority goes through
// hleThreadMakeReady, which sets the state, links the queue and updates the top priority. Some
// calls save the caller with hleSaveThreadContext and leave through exitThroughFrame, which
// reloads that same caller; the rest set v0 and jump to ra.
enum { AT = 1, V0 = 2, V1 = 3, A0 = 4, A1 = 5, A2 = 6, A3 = 7, T0 = 8, GP = 28, SP = 29, FP = 30, RA = 31 };
enum { StateRunning = 1, StateReady = 2, StateSleeping = 4, StateDormant = 16 };
// Ends right after the 32 FPU registers, which start at 512 and take 4 bytes each: 512 + 128 =
// 640.
const u32 FrameSize = 640;

u32 &lo(int reg) { return eeRegs.gpr[reg].UL[0]; }
void setV0(s32 value) { eeRegs.gpr[V0].SD[0] = value; }
void ret() { eeRegs.pc = lo(RA); }

// The stride of 76 has to equal the size of HleThread, since hleInitThreads clears the records by
// sizeof and ids are recovered by dividing by 76.
u32 recordAddress(u32 id) { return HLE_THREAD_RECORDS + 76 * id; }
// Takes 0 to 127 only; each head is 8 bytes, so priority 5 is at offset 40.
u32 queueHead(u32 priority) { return HLE_READY_QUEUES + 8 * priority; }

u32 currentId()
{
    u32 id = hleWord(HLE_CURRENT_THREAD);
    return id < HLE_THREADS ? id : 0; // a corrupted word falls back to the main thread
}
HleThread *current() { return hleThread(currentId()); }

// A frame slot of 16 bytes: the low word and its sign extension, upper zero.
void putSlot(u8 *f, u32 offset, u32 value)
{
    u32 w[4] = {value, (value & 0x80000000) ? 0xFFFFFFFF : 0, 0, 0};
    memcpy(f + offset, w, 16);
}

const u32 GprSlot = 16; // GPR n at 16 + 16 (n - 1), n = 1-25
// v0, register 2, lands at 32 and register 25 at 400, so the block ends at 416, where HI is
// stored. Register 0 has no slot.
u32 gprSlot(int n) { return GprSlot + 16 * (n - 1); }

u8 *frameAt(u32 address)
{
    // The whole frame has to be in memory or the result is null, so callers test it before
    // writing.
    u8 *f = eeMemHostSpan(address, FrameSize);
    if (!f)
        conPrintf("thread frame at 0x%08X is not in memory\n", address);
    return f;
}

// Exit of the syscalls that save the caller's context: the result goes into
// the saved frame, and the caller's registers come back from it.
void exitThroughFrame(s32 result)
{
    u32 frame = hleWord(HLE_SAVED_SP);
    if (u8 *f = frameAt(frame)) {
        // The saved v0 gets the result sign-extended to 64 bits with the upper half cleared,
        // because the restore below loads the full 128 bits.
        s64 r = result;
        memcpy(f + gprSlot(V0), &r, 8);
        memset(f + gprSlot(V0) + 8, 0, 8);
    }
    // EPC and the frame address pass through v0 and v1. The net effect is an unchanged EPC and SP
    // at the frame, which is where hleRestoreThreadContext looks; the restore then brings back the
    // caller's own SP.
    hleSetReturnValues(eeRegs.cp0[14], frame);
    eeRegs.cp0[14] = lo(V0);
    lo(SP) = lo(V1);
    hleRestoreThreadContext();
    // Needed when the frame is not in memory: the restore then does nothing and v0 would still
    // hold EPC.
    setV0(result);
    // Sets interrupt enable, exception level and user mode. With the exception level set, the
    // return goes through EPC and drops back to user mode.
    eeRegs.cp0[12] |= 0x13;
    eeIntERET();
}

s32 changePriority()
{
    u32 id = lo(A0);
    s32 priority = (s32)lo(A1);
    if (id > 255 || priority < 0 || priority > 127)
        return -1;
    // Id 0 stands for the calling thread.
    if (id == 0) {
        if (currentId() != 0)
            conPrintf("iChangeThreadPriority: 0th dummy needed\n");
        id = currentId();
    }
    HleThread *t = hleThread(id);
    if (t->state == 0 || (t->state & StateDormant))
        return -1;
    s32 old = t->currentPriority;
    // Another thread that is not ready only gets the new number; relinking it would wrongly make
    // it ready. The number is used when it is next queued.
    if (id != currentId() && t->state != StateReady) {
        t->currentPriority = (s16)priority;
        return old;
    }
    // Smaller numbers rank higher. With the top at 10, moving a thread to 20 asks for a
    // reschedule, while moving it to 5 does not.
    if ((s32)hleWord(HLE_TOP_PRIORITY) < priority)
        hleWord(HLE_RESCHEDULE) = 1;
    hleThreadUnready(id);
    // Has to sit between the two calls, since hleThreadMakeReady picks the queue from this field.
    // That call also marks the thread ready, even when it is the caller.
    t->currentPriority = (s16)priority;
    hleThreadMakeReady(id);
    return old;
}

} // namespace

HleThread *hleThread(u32 id)
{
    // Ids often come from the guest, so out-of-range ones give null. Otherwise the pointer goes
    // straight into guest RAM and writes are visible to the guest.
    if (id >= HLE_THREADS)
        return nullptr;
    return (HleThread *)hleRam(recordAddress(id));
}

s32 hleInitThreads()
{
    for (u32 p = 0; p < 128; p++)
        hleListInit(queueHead(p));
    memset(hleRam(HLE_THREAD_RECORDS), 0, HLE_THREADS * sizeof(HleThread));
    hleListInit(HLE_THREAD_FREE_LIST);
    for (u32 id = 0; id < HLE_THREADS; id++)
        hleListInsert(HLE_THREAD_FREE_LIST, recordAddress(id));
    u32 x = hleListPopLast(HLE_THREAD_FREE_LIST);
    // The list holds addresses, so the id is recovered from the record's offset.
    u32 id = (x - HLE_THREAD_RECORDS) / 76;
    HleThread *t = hleThread(id);
    hleWord(HLE_THREAD_COUNT) = 1;
    hleWord(HLE_CURRENT_THREAD) = id;
    hleWord(HLE_TOP_PRIORITY) = 0;
    hleWord(HLE_RESCHEDULE) = 1;
    t->state = StateRunning;
    t->initPriority = t->currentPriority = 0;
    t->status1 = t->status2 = t->wakeupCount = t->status3 = t->status4 = 0;
    t->argc = t->argument = 0;
    // The running thread is linked in its queue too, which is why hleThreadUnready also unlinks
    // threads in the running state.
    hleListInsert(queueHead(0), x);
    return (s32)id;
}

void hleThreadMakeReady(u32 id)
{
    HleThread *t = hleThread(id);
    if (!t)
        return;
    t->state = StateReady;
    // The top only moves towards smaller numbers here: from 10, a thread at 4 makes it 4 and one
    // at 20 leaves it.
    if (t->currentPriority < (s32)hleWord(HLE_TOP_PRIORITY))
        hleWord(HLE_TOP_PRIORITY) = (u32)(s32)t->currentPriority;
    // A priority from a creation block may be out of range: no queue then.
    if (t->currentPriority >= 0 && t->currentPriority < 128)
        hleListInsert(queueHead((u32)t->currentPriority), recordAddress(id));
}

void hleThreadUnready(u32 id)
{
    HleThread *t = hleThread(id);
    // Only unlinks; the state and the top priority are left for the caller to settle.
    if (t && (t->state == StateRunning || t->state == StateReady || t->state == 0))
        hleListRemove(recordAddress(id));
}

s32 hleThreadStart(u32 id, u32 argument)
{
    HleThread *t = hleThread(id);
    // Only a dormant thread other than the caller can start, so a second start is refused with -1.
    if (!t || id == currentId() || t->state != StateDormant)
        return -1;
    t->argument = argument;
    // The argument goes into the saved a0, so the entry function would receive it once the frame
    // is loaded. A missing frame does not stop the start.
    if (u8 *f = frameAt(t->savedSp)) {
        u32 w[2] = {argument, 0};
        memcpy(f + gprSlot(A0), w, 8);
    }
    hleThreadMakeReady(id);
    return (s32)id;
}

void hleSaveThreadContext()
{
    // Register 1, SP and RA are taken from kernel words where their values were put aside, not
    // from the live registers.
    for (int i = 0; i < 4; i++)
        eeRegs.gpr[AT].UL[i] = hleWord(HLE_SAVED_AT + 4 * i);
    // The frame goes directly below the caller's stack pointer: 0x01FFF000 gives 0x01FFED80.
    u32 frame = hleWord(HLE_SAVED_SP) - FrameSize;
    if (u8 *f = frameAt(frame)) {
        for (int n = 1; n <= 25; n++)
            memcpy(f + gprSlot(n), &eeRegs.gpr[n], 16);
        memcpy(f + 448, &eeRegs.gpr[GP], 16);
        putSlot(f, 464, hleWord(HLE_SAVED_SP));
        putSlot(f, 496, hleWord(HLE_SAVED_RA));
        memcpy(f + 480, &eeRegs.gpr[FP], 16);
        memcpy(f + 416, &eeRegs.hi, 16);
        memcpy(f + 432, &eeRegs.lo, 16);
        memcpy(f + 0, &eeRegs.sa, 4);
        memcpy(f + 4, &eeFpuRegs.fcr[31], 4);
        memcpy(f + 8, &eeFpuRegs.acc, 4);
        for (int n = 0; n < 32; n++)
            memcpy(f + 512 + 4 * n, &eeFpuRegs.fpr[n], 4);
    }
    // Moved only after the old SP is in its slot. It moves even without a frame, so
    // exitThroughFrame looks at the same address.
    hleWord(HLE_SAVED_SP) = frame;
}

void hleRestoreThreadContext()
{
    u8 *f = frameAt(lo(SP));
    if (!f)
        return;
    for (int n = 1; n <= 25; n++)
        memcpy(&eeRegs.gpr[n], f + gprSlot(n), 16);
    memcpy(&eeRegs.gpr[GP], f + 448, 16);
    memcpy(&eeRegs.gpr[SP], f + 464, 16);
    memcpy(&eeRegs.gpr[FP], f + 480, 16);
    memcpy(&eeRegs.gpr[RA], f + 496, 16);
    memcpy(&eeRegs.hi, f + 416, 16);
    memcpy(&eeRegs.lo, f + 432, 16);
    memcpy(&eeRegs.sa, f + 0, 4);
    memcpy(&eeFpuRegs.fcr[31], f + 4, 4);
    memcpy(&eeFpuRegs.acc, f + 8, 4);
    for (int n = 0; n < 32; n++)
        memcpy(&eeFpuRegs.fpr[n], f + 512 + 4 * n, 4);
}

void hleSetReturnValues(u32 v0, u32 v1)
{
    lo(V0) = v0;
    lo(V1) = v1;
}

// Block: word 0 the count, words 1-16 the string addresses (RAM offsets),
// the strings from byte 68; the strings get the 256 bytes after that.
void hleCopyArgs(u32 source, u32 block, u32 n)
{
    const u32 MaxArgs = 16, TextRoom = 256, SourceRoom = 512;
    // The full 324 bytes have to be in memory, or nothing is written, not even the count.
    u8 *out = eeMemHostSpan(block, 68 + TextRoom);
    if (!out) {
        conPrintf("argument block at 0x%08X is not in memory\n", block);
        return;
    }
    if (n > MaxArgs)
        n = MaxArgs;
    u32 base = (block & 0x1FFFFFFF) + 68;
    u32 k = 0, used = 0;
    bool inToken = false;
    for (u32 i = 0; i < SourceRoom && k < n; i++) {
        const u8 *p = eeMemHostReadSpan(source + i, 1);
        u8 c = p ? *p : 0;
        if (!p)
            i = SourceRoom; // ran out of memory: ends the last token
        // Zero bytes and spaces both separate, so a command line and a run of C strings both work,
        // and repeated separators give no empty arguments. "a  bc" with n = 2 stores "a" at byte
        // 68, "bc" at byte 70 and a count of 2.
        bool separator = c == 0 || c == ' ';
        if (!separator && !inToken) {
            // A new token needs room for a character and its terminator. One that reaches the last
            // byte is cut there and still counted.
            if (used >= TextRoom - 1)
                break;
            u32 address = base + used;
            memcpy(out + 4 + 4 * k, &address, 4);
            inToken = true;
        }
        if (inToken) {
            if (separator || used >= TextRoom - 1) {
                out[68 + used++] = 0;
                inToken = false;
                k++;
            } else {
                out[68 + used++] = c;
            }
        }
    }
    // The 512-byte source window ended inside a token, which still needs its terminator and its
    // place in the count.
    if (inToken) {
        out[68 + used] = 0;
        k++;
    }
    memcpy(out, &k, 4);
}

void hleSetMainThreadArgs(u32 argc, u32 text)
{
    HleThread *t = hleThread(0);
    t->argc = argc;
    t->argument = text;
}

// Syscalls.
void hleCreateThread()
{
    u32 block[6];
    if (!eeMemCopyFrom(block, lo(A0), sizeof block)) {
        conPrintf("CreateThread: block at 0x%08X is not in memory\n", lo(A0));
        setV0(-1);
        ret();
        return;
    }
    u32 x = hleListPopLast(HLE_THREAD_FREE_LIST);
    if (!x) {
        setV0(-1);
        ret();
        return;
    }
    // The link may lack the KSEG0 bit, so it is set before the subtraction.
    u32 off = (x | 0x80000000) - HLE_THREAD_RECORDS;
    u32 id = off / 76;
    HleThread *t = hleThread(id);
    if (!t || off % 76) { // the free list's links live in guest memory
        setV0(-1);
        ret();
        return;
    }
    HleThread *cur = current();
    u32 top = block[2] + block[3];
    // 672 is the 640-byte frame plus 32 bytes kept free at the stack's top. A stack at 0x00200000
    // of 0x1000 bytes starts with SP at 0x00200FE0 and its frame at 0x00200D60.
    u32 f = top - 672;
    hleWord(HLE_THREAD_COUNT) += 1;
    t->state = StateDormant;
    t->entry = t->entryCopy = block[1];
    t->savedSp = f;
    t->gp = block[4];
    t->initPriority = t->currentPriority = (s16)block[5];
    t->status1 = t->status2 = t->wakeupCount = t->argc = t->argument = 0;
    t->stackBase = block[2];
    t->stackSize = block[3];
    // The exit address and heap end come from the creator, so RFU060 and RFU061 have to run before
    // it creates threads that need them.
    t->exitAddress = cur->exitAddress;
    t->heapEnd = cur->heapEnd;
    if (u8 *fr = frameAt(f)) {
        putSlot(fr, 448, block[4]);
        memset(fr + 448 + 4, 0, 12);
        u32 sp[4] = {top - 32, 0, 0, 0};
        memcpy(fr + 464, sp, 16);
        memcpy(fr + 480, sp, 16);
        // The initial ra, so an entry function that returns lands at the exit address.
        u32 ra[4] = {cur->exitAddress, 0, 0, 0};
        memcpy(fr + 496, ra, 16);
    }
    setV0((s32)id);
    ret();
}

void hleStartThread()
{
    hleSaveThreadContext();
    // The save changes only register 1 among the live registers, so a0 and a1 still hold the
    // arguments.
    exitThroughFrame(hleThreadStart(lo(A0), lo(A1)));
}

void ChangeThreadPriority()
{
    hleSaveThreadContext();
    exitThroughFrame(changePriority());
}

void iChangeThreadPriority()
{
    setV0(changePriority());
    ret();
}

void GetThreadId()
{
    setV0((s32)currentId());
    ret();
}

void hleReferThreadStatus()
{
    u32 id = lo(A0) ? lo(A0) : currentId();
    HleThread *t = hleThread(id);
    if (!t) {
        setV0(-1);
        ret();
        return;
    }
    if (lo(A1)) {
        // A null or unmapped buffer is skipped without an error; the state is still returned in
        // v0.
        if (u8 *out = eeMemHostSpan(lo(A1), 48)) {
            u32 w[12] = {t->state, t->entry, t->stackBase, t->stackSize, t->gp,
                         (u32)(s32)t->initPriority, (u32)(s32)t->currentPriority,
                         t->status3, t->status4, t->status1, t->status2, t->wakeupCount};
            memcpy(out, w, sizeof w);
        }
    }
    setV0((s32)t->state);
    ret();
}

void SleepThread()
{
    // Only marks the record: the caller carries on, and the wakeup count is neither tested nor
    // reduced.
    current()->state = StateSleeping;
    setV0((s32)currentId());
    ret();
}

void WakeupThread()
{
    hleSaveThreadContext();
    // No record is touched; the answer is the low byte of a0, so 0x105 returns 5.
    exitThroughFrame((s32)(lo(A0) & 0xFF));
}

void _iWakeupThread()
{
    eeRegs.gpr[V0].UD[0] = lo(A0) & 0xFF;
    ret();
}

void hleCancelWakeupThread()
{
    u32 id = lo(A0) ? lo(A0) : currentId();
    HleThread *t = hleThread(id);
    if (!t) {
        setV0(-1);
    } else {
        // The count is returned before it is cleared, so a second call gives 0.
        setV0((s32)t->wakeupCount);
        t->wakeupCount = 0;
    }
    ret();
}

void RFU060()
{
    u32 size = lo(A2);
    // A base of -1 puts the stack at the end of memory, below a 4096-byte gap: 0x02000000 bytes of
    // memory and a stack of 0x10000 give 0x01FEF000.
    u32 base = lo(A1) == 0xFFFFFFFF ? hleWord(HLE_MEMORY_SIZE) - size - 4096 : lo(A1);
    u32 f = base + size - 672;
    if (u8 *fr = frameAt(f)) {
        putSlot(fr, 448, lo(A0));
        putSlot(fr, 496, lo(T0));
        putSlot(fr, 464, f + 640);
        putSlot(fr, 480, f + 640);
    }
    HleThread *t = current();
    t->stackBase = base;
    t->gp = lo(A0);
    t->stackSize = size;
    t->savedSp = f;
    t->exitAddress = lo(T0);
    // Reads the old argument text, so it has to come before the field is pointed at the new block.
    hleCopyArgs(t->argument, lo(A3), t->argc);
    t->argument = lo(A3);
    setV0((s32)f);
    ret();
}

void RFU061()
{
    HleThread *t = current();
    // A negative size lets the heap run up to the stack base, which RFU060 has to have set.
    // Otherwise the end is start plus size: 0x00300000 and 0x00100000 give 0x00400000.
    u32 value = (s32)lo(A1) < 0 ? t->stackBase : lo(A0) + lo(A1);
    t->heapEnd = value;
    lo(V0) = value;
    ret();
}

void EndOfHeap()
{
    setV0((s32)current()->heapEnd);
    ret();
}
