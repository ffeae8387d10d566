// The HLE BIOS's kernel calls: heap, executable start, GPU port, root
// counters, events, threads, pads, exception return and the interrupt
// chain. Slots and indexes from the guest are range-checked; a bad one
// answers -1 (0 for the calls whose success is 1).
#include <cstring>
#include <initializer_list>

#include "frontend/console.h"
#include "iop/ps1/gpu.h"
#include "iop/hle/iop_hle.h"
#include "iop/hle/bios.h"
#include "iop/iop_hw.h"

// Carries out BIOS calls on the emulated machine: a handler takes its arguments from the guest
// registers, acts on hardware registers or on the tables below, and usually answers in v0 and
// continues at ra. execCall, changeThCall and returnFromExceptionCall choose another place to
// continue. iopHleInstallKernel enters the handlers in the three call tables. State stays in
// globals between calls, so order matters: malloc needs an earlier InitHeap, and an event must be
// enabled before a delivery has any effect.
IopHleEvent iopHleEventTable[IOP_HLE_EVENT_CLASSES][IOP_HLE_EVENTS];
IopHleThread iopHleThreadTable[IOP_HLE_THREADS];
u32 iopHleThreadCurrent;
u32 iopHleIntrChain[IOP_HLE_INTR_PRIORITIES];
IopHlePads iopHlePads;
u32 iopHleHookBuffer;
// Guest address of the first heap header. It is 0 until an InitHeap call succeeds, and malloc then
// answers 0.
u32 iopHleHeapFirst;

namespace {

// ---- Heap ----

struct HeapBlock {
    // This 16-byte header sits in guest memory right before the bytes it describes. next and prev
    // are guest addresses; next 0 marks the last block.
    u32 used, size, next, prev;
};

// No more separate headers than this fit in IOP RAM, so the limit ends a walk whose guest-written
// links form a loop.
const u32 HEAP_WALK_MAX = IOP_RAM_SIZE / sizeof(HeapBlock);

void initHeapCall()
{
    u32 at = iopHleArg(0), size = iopHleArg(1);
    // The sum is 64-bit so that a huge size cannot wrap past the test. With at 0x80010000 and size
    // 0x200000, size becomes 0x1FFFFC - 0x10000 = 0x1EFFFC.
    if ((at & 0x1FFFFF) + (u64)size > 0x1FFFFF)
        size = 0x1FFFFC - (at & 0x1FFFFF);
    HeapBlock first = {0, size, 0, 0};
    if (iopMemCopyTo(at, &first, sizeof first))
        iopHleHeapFirst = at;
    else
        conPrintf("InitHeap: the header at %x is not in IOP memory\n", at);
    conPrintf("InitHeap %x,%x : %x\n", iopHleArg(0), iopHleArg(1), size);
    iopHleToRa();
}

// Blocks are only cut from the last one, which must be free and large
// enough; the new header after the block must lie in IOP RAM too.
void mallocCall()
{
    u32 want = iopHleArg(0);
    u32 at = iopHleHeapFirst;
    HeapBlock b;
    for (u32 steps = 0; at && steps < HEAP_WALK_MAX; steps++) {
        if (!iopMemCopyFrom(&b, at, sizeof b))
            break;
        if (!b.next) {
            // Two headers count: this block's own and the one written after it. For a free block
            // at 0x80010000 with size 0x1000 and want 0x100, the next header goes to 0x80010110
            // with size 0xF00, and the answer is 0x80010010.
            u64 end = (u64)(at & 0x1FFFFF) + 2 * sizeof b + want;
            if (b.used || b.size < want || end > IOP_RAM_SIZE)
                break;
            u32 after = at + (u32)sizeof b + want;
            HeapBlock rest = {b.used, b.size - want, b.next, at};
            HeapBlock taken = {1, want, after, b.prev};
            // The new header is written first: if that fails, the old last block is still intact
            // and the call answers 0.
            if (!iopMemCopyTo(after, &rest, sizeof rest) || !iopMemCopyTo(at, &taken, sizeof taken))
                break;
            iopHleAnswer(((at & 0x1FFFFF) + (u32)sizeof b) | 0x80000000);
            return;
        }
        at = b.next;
    }
    iopHleAnswer(0);
}

// ---- Executable start ----

void execCall()
{
    // h is the executable's header in guest memory. Five registers go to h + 40 up to h + 56
    // before they are overwritten, in the layout from which execRet loads them back; s0 then holds
    // h because execRet finds the header through it.
    u32 h = iopHleArg(0);
    const int saved[5] = {IOP_R_SP, IOP_R_FP, IOP_R_GP, IOP_R_RA, IOP_R_S0};
    for (int i = 0; i < 5; i++)
        iopHleSetWord(h + 40 + 4 * i, iopRegs.gpr[saved[i]]);
    u32 stack = iopHleWord(h + 32);
    if (stack)
        iopRegs.gpr[IOP_R_SP] = iopRegs.gpr[IOP_R_FP] = stack + iopHleWord(h + 36);
    iopRegs.gpr[IOP_R_GP] = iopHleWord(h + 4);
    iopRegs.gpr[IOP_R_S0] = h;
    iopRegs.gpr[IOP_R_A0] = iopHleArg(1);
    iopRegs.gpr[IOP_R_A1] = iopHleArg(2);
    iopRegs.gpr[IOP_R_RA] = 0x8000;
    iopRegs.pc = iopHleWord(h);
}

// ---- GPU port ----

// The image block command words, then what the pixel block needs.
u32 imageBlock()
{
    // Two 16-bit pixels share a word and an odd count is rounded up: 3 by 3 pixels need (9 + 1) /
    // 2 = 5 words.
    u32 x = iopHleArg(0), y = iopHleArg(1), w = iopHleArg(2), h = iopHleArg(3);
    iopGpuWriteData(0xA0000000);
    iopGpuWriteData((y << 16) | (x & 0xFFFF));
    iopGpuWriteData((h << 16) | (w & 0xFFFF));
    return (u32)(((u64)w * h + 1) / 2);
}

// The pixel address is the fifth argument, the caller's stack word at +16.
u32 pixelAddress() { return iopHleWord(iopRegs.gpr[IOP_R_SP] + 16); }

void writeWords(const char *call, u32 from, u32 words)
{
    if (!words)
        return;
    // The size is tested in 64 bits first, since words * 4 can wrap in 32: 0x40000001 words would
    // ask for only 4 bytes.
    const u8 *p = (u64)words * 4 <= IOP_RAM_SIZE ? iopMemSpan(from, words * 4) : nullptr;
    if (!p) {
        conPrintf("%s: %u words at %x are not in IOP memory\n", call, words, from);
        return;
    }
    for (u32 i = 0; i < words; i++) {
        u32 w;
        memcpy(&w, p + 4 * i, 4);
        iopGpuWriteData(w);
    }
}

void gpuDwCall()
{
    u32 words = imageBlock();
    writeWords("GPU_dw", pixelAddress(), words);
    iopHleToRa();
}

void gpuDma(u32 madr, u32 bcr, u32 chcr)
{
    iopGpuWriteStatus(0x04000002);
    iopMemWrite32(0x1F8010F4, 0);
    iopMemWrite32(0x1F8010F0, iopMemRead32(0x1F8010F0) | 0x800);
    // Address and block count have to be in place before the last write, because the control word
    // starts the transfer.
    iopMemWrite32(0x1F8010A0, madr);
    iopMemWrite32(0x1F8010A4, bcr);
    iopMemWrite32(0x1F8010A8, chcr);
}

void mem2vramCall()
{
    // Here x and y are the image's width and height. Blocks are 0x10 words, or 32 pixels, long: 64
    // by 32 gives 2049 >> 5 = 64 blocks, so bcr is 0x400010.
    u32 x = iopHleArg(2), y = iopHleArg(3);
    imageBlock();
    gpuDma(pixelAddress(), (u32)((((u64)x * y + 1) >> 5) << 16) | 0x10, 0x01000201);
    iopHleToRa();
}

void sendGpuStatusCall()
{
    iopGpuWriteStatus(iopHleArg(0));
    iopHleToRa();
}

void gpuCwCall()
{
    iopGpuWriteData(iopHleArg(0));
    iopHleToRa();
}

void gpuCwbCall()
{
    writeWords("GPU_cwb", iopHleArg(0), iopHleArg(1));
    iopHleToRa();
}

void sendPacketsCall()
{
    gpuDma(iopHleArg(0), 0, 0x01000401);
    iopHleToRa();
}

void sysA04cCall()
{
    iopMemWrite32(0x1F8010A8, 0x401);
    iopGpuWriteData(0x400000);
    iopGpuWriteData(0x200000);
    iopGpuWriteData(0x100000);
    iopHleToRa();
}

void getGpuStatusCall() { iopHleAnswer(iopGpuReadStatus()); }

// ---- Root counters (3 is the vblank) ----

u32 counterRegister(u32 n, u32 offset) { return 0x1F801100 + 0x10 * n + offset; }

void setCounterCall()
{
    u32 n = iopHleArg(0) & 3, mode = iopHleArg(2);
    if (n < 3) {
        // Translates the call's flags into the counter's mode bits. Mode 0x1001 gives 0x150 on
        // counter 0 but 0x250 on counter 2, where flag 1 has another bit.
        u32 m = (mode & 0x1000 ? 0x50 : 0) | (mode & 0x100 ? 8 : 0) | (mode & 0x10 ? 1 : 0);
        if (mode & 1)
            m |= n < 2 ? 0x100 : 0x200;
        iopMemWrite32(counterRegister(n, 8), iopHleArg(1));
        iopMemWrite32(counterRegister(n, 4), m);
    }
    iopHleToRa();
}

void getCounterCall()
{
    u32 n = iopHleArg(0) & 3;
    iopHleAnswer(n < 3 ? iopMemRead32(counterRegister(n, 0)) : 0);
}

// Counters 0 to 2 own bits 4 to 6 of the interrupt mask and the vblank owns bit 0, so counter 2
// gives 0x40.
u32 counterMaskBit() { u32 n = iopHleArg(0) & 3; return n == 3 ? 1 : 1u << (n + 4); }

void enableCounterCall()
{
    iopMemWrite32(0x1F801074, iopMemRead32(0x1F801074) | counterMaskBit());
    iopHleAnswer(1);
}

void disableCounterCall()
{
    iopMemWrite32(0x1F801074, iopMemRead32(0x1F801074) & ~counterMaskBit());
    iopHleToRa();
}

void resetCounterCall()
{
    u32 n = iopHleArg(0) & 3;
    if (n < 3)
        for (u32 offset : {0u, 4u, 8u})
            iopMemWrite32(counterRegister(n, offset), 0);
    iopHleToRa();
}

// ---- Events ----

// The event of an id (class slot | index << 8).
IopHleEvent *eventById(u32 id)
{
    u32 e = (id >> 8) & 0xFF;
    return e < IOP_HLE_EVENTS ? &iopHleEventTable[id & 0xFF][e] : nullptr;
}

void deliverEventCall()
{
    iopHleEventDeliver(iopHleEventFind(iopHleArg(0), iopHleArg(1)));
    iopHleToRa();
}

void openEventCall()
{
    u32 c = iopHleArg(0), s = iopHleArg(1);
    // Opening the same class and spec again finds the same slot, so the later call replaces mode
    // and handler and answers the same id.
    IopHleEvent *e = iopHleEventFind(c, s);
    if (!e) {
        conPrintf("OpenEvent: class %x has no slot\n", c);
        iopHleAnswer((u32)-1);
        return;
    }
    e->state = IOP_EVENT_DISABLED;
    e->mode = iopHleArg(2);
    e->handler = iopHleArg(3);
    u32 slot = (u32)(e - &iopHleEventTable[0][0]);
    iopHleAnswer((slot / IOP_HLE_EVENTS) | ((slot % IOP_HLE_EVENTS) << 8));
}

void setEventState(u32 state)
{
    IopHleEvent *e = eventById(iopHleArg(0));
    if (e)
        e->state = state;
    iopHleAnswer(e ? 1 : 0);
}

void closeEventCall() { setEventState(IOP_EVENT_CLOSED); }
void enableEventCall() { setEventState(IOP_EVENT_ENABLED); }
void disableEventCall() { setEventState(IOP_EVENT_DISABLED); }

void testEventCall()
{
    IopHleEvent *e = eventById(iopHleArg(0));
    bool ready = e && e->state == IOP_EVENT_READY;
    // Testing a ready event uses it up and arms it again, so several deliveries before one test
    // count as one.
    if (ready)
        e->state = IOP_EVENT_ENABLED;
    iopHleAnswer(ready ? 1 : 0);
}

void undeliverEventCall()
{
    IopHleEvent *e = iopHleEventFind(iopHleArg(0), iopHleArg(1));
    if (e && e->state == IOP_EVENT_READY && e->mode == IOP_EVENT_MODE_READY)
        e->state = IOP_EVENT_ENABLED;
    iopHleToRa();
}

// ---- Threads ----

void openThCall()
{
    // State 0 is a free slot, 1 a thread waiting to be switched to and 2 the running one. Slot 0
    // is never handed out, and registers other than sp and gp keep what the slot last held.
    for (u32 i = 1; i < IOP_HLE_THREADS; i++) {
        IopHleThread &t = iopHleThreadTable[i];
        if (t.state != 0)
            continue;
        t.state = 1;
        t.pc = iopHleArg(0);
        t.gpr[IOP_R_SP] = iopHleArg(1);
        t.gpr[IOP_R_GP] = iopHleArg(2);
        iopHleAnswer(i);
        return;
    }
    iopHleAnswer((u32)-1);
}

void closeThCall()
{
    u32 i = iopHleArg(0) & 0xFF;
    bool open = i < IOP_HLE_THREADS && iopHleThreadTable[i].state == 1;
    if (open)
        iopHleThreadTable[i].state = 0;
    iopHleAnswer(open ? 1 : 0);
}

void changeThCall()
{
    u32 i = iopHleArg(0) & 0xFF;
    if (i >= IOP_HLE_THREADS || iopHleThreadTable[i].state != 1 || i == iopHleThreadCurrent) {
        iopHleAnswer(0);
        return;
    }
    // v0 is set before the registers are saved, so the thread being left sees 1 as its answer when
    // it is resumed at its ra.
    iopHleSetV0(1);
    IopHleThread &now = iopHleThreadTable[iopHleThreadCurrent % IOP_HLE_THREADS];
    if (now.state == 2) {
        now.state = 1;
        memcpy(now.gpr, iopRegs.gpr, sizeof now.gpr);
        now.pc = iopRegs.gpr[IOP_R_RA];
    }
    IopHleThread &to = iopHleThreadTable[i];
    memcpy(iopRegs.gpr, to.gpr, sizeof to.gpr);
    iopRegs.gpr[0] = 0;
    iopRegs.pc = to.pc;
    to.state = 2;
    iopHleThreadCurrent = i;
}

// ---- Pads ----

void padInterruptsOn()
{
    iopMemWrite16(0x1F801074, (u16)(iopMemRead16(0x1F801074) | 1));
    iopRegs.cp0[IOP_CP0_STATUS] |= 0x401;
}

void initPadCall()
{
    iopHlePads.buffer[0] = iopHleArg(0);
    iopHlePads.size[0] = iopHleArg(1);
    iopHlePads.buffer[1] = iopHleArg(2);
    iopHlePads.size[1] = iopHleArg(3);
    iopHleAnswer(1);
}

void startPadCall()
{
    padInterruptsOn();
    iopHleToRa();
}

void stopPadCall()
{
    iopHlePads.buffer[0] = iopHlePads.buffer[1] = 0;
    iopHleToRa();
}

void padInitCall()
{
    padInterruptsOn();
    iopHlePads.word = iopHleArg(1);
    iopHleSetWord(iopHlePads.word, 0xFFFFFFFF);
    iopHleToRa();
}

void padDrCall() { iopHleAnswer((u32)-1); }

// ---- Exceptions ----

void returnFromExceptionCall()
{
    iopHleRestoreRegisters();
    u32 epc = iopRegs.cp0[IOP_CP0_EPC];
    iopRegs.pc = (iopRegs.cp0[IOP_CP0_CAUSE] & 0x80000000) ? epc + 4 : epc;
    // For example, Status 0x404 becomes 0x401, which puts back the interrupt enable from before
    // the exception.
    iopHleStatusPop();
}

void resetEntryIntCall()
{
    iopHleHookBuffer = 0;
    iopHleToRa();
}

void hookEntryIntCall()
{
    iopHleHookBuffer = iopHleArg(0);
    iopHleToRa();
}

void getC0TableCall() { iopHleAnswer(0x674); }
void getB0TableCall() { iopHleAnswer(0x874); }

// ---- Interrupt chain ----

void setChain(u32 record)
{
    u32 priority = iopHleArg(0);
    if (priority >= IOP_HLE_INTR_PRIORITIES) {
        conPrintf("interrupt chain: priority %u is past the last (7)\n", priority);
        iopHleAnswer((u32)-1);
        return;
    }
    // A priority holds one record: enqueueing replaces the one there, and dequeueing stores 0
    // whichever record was named.
    iopHleIntrChain[priority] = record;
    iopHleAnswer(0);
}

void sysEnqIntRpCall() { setChain(iopHleArg(1)); }
void sysDeqIntRpCall() { setChain(0); }

void changeClearRCntCall()
{
    iopRegs.cp0[IOP_CP0_STATUS] |= 0x404;
    iopHleToRa();
}

} // namespace

IopHleEvent *iopHleEventFind(u32 c, u32 s)
{
    // The class number gives the low five bits of the slot and the group k the bits above: class
    // 0xF2000003 has k = 2 and slot 3 | 0x40 = 0x43.
    u32 k = (c >> 24) & 0xF;
    if (k == 0xF)
        k = 5;
    u32 slot = (c & 0x1F) | (k << 5);
    if (slot >= IOP_HLE_EVENT_CLASSES)
        return nullptr;
    // 0x301 and 0x302 have columns of their own; otherwise the lowest set bit decides, so 4 gives
    // 2 and 6 gives 1. A spec of 0 shares column 0 with 1.
    u32 e = 0;
    if (s == 0x301)
        e = 16;
    else if (s == 0x302)
        e = 17;
    else
        for (u32 bit = 0; bit < 16; bit++)
            if (s & (1u << bit)) {
                e = bit;
                break;
            }
    return &iopHleEventTable[slot][e];
}

void iopHleEventDeliver(IopHleEvent *e)
{
    // A null from a failed lookup is accepted. In call mode the guest handler runs at once and no
    // ready state is set; otherwise the event becomes ready and ignores further deliveries until
    // it is enabled again.
    if (!e || e->state != IOP_EVENT_ENABLED)
        return;
    if (e->mode == IOP_EVENT_MODE_CALL)
        iopHleCallGuestKeepRa(e->handler);
    else
        e->state = IOP_EVENT_READY;
}

void iopHleInstallKernel()
{
    // The indexes are the function numbers that callTable takes from t1. callTable does not set
    // pc, so a handler entered here must do that itself.
    IopHleHandler *a = iopBiosTableA0, *b = iopBiosTableB0, *c = iopBiosTableC0;
    a[0x33] = mallocCall;
    a[0x39] = initHeapCall;
    a[0x43] = execCall;
    a[0x46] = gpuDwCall;
    a[0x47] = mem2vramCall;
    a[0x48] = sendGpuStatusCall;
    a[0x49] = gpuCwCall;
    a[0x4A] = gpuCwbCall;
    a[0x4B] = sendPacketsCall;
    a[0x4C] = sysA04cCall;
    a[0x4D] = getGpuStatusCall;

    b[0x02] = setCounterCall;
    b[0x03] = getCounterCall;
    b[0x04] = enableCounterCall;
    b[0x05] = disableCounterCall;
    b[0x06] = resetCounterCall;
    b[0x07] = deliverEventCall;
    b[0x08] = openEventCall;
    b[0x09] = closeEventCall;
    b[0x0A] = b[0x0C] = enableEventCall;
    b[0x0B] = testEventCall;
    b[0x0D] = disableEventCall;
    b[0x0E] = openThCall;
    b[0x0F] = closeThCall;
    b[0x10] = changeThCall;
    b[0x12] = initPadCall;
    b[0x13] = startPadCall;
    b[0x14] = stopPadCall;
    b[0x15] = padInitCall;
    b[0x16] = padDrCall;
    b[0x17] = returnFromExceptionCall;
    b[0x18] = resetEntryIntCall;
    b[0x19] = hookEntryIntCall;
    b[0x20] = undeliverEventCall;
    b[0x56] = getC0TableCall;
    b[0x57] = getB0TableCall;

    c[0x02] = sysEnqIntRpCall;
    c[0x03] = sysDeqIntRpCall;
    c[0x0A] = changeClearRCntCall;
}
