// INTC and DMAC handler lists: the kernel's lists in guest RAM, the
// interrupt entries that pick a cause, the chains that call the handlers,
// and the syscalls that add, remove, enable and disable them.
#include "core/hle/hle.h"

#include "core/hw.h"
#include "core/memory.h"
#include "core/r5900/cop0.h"
#include "core/ee_machine.h"
#include "core/r5900/r5900.h"
#include "frontend/console.h"

namespace {

// Keeps interrupt handlers as 24-byte nodes on circular, doubly linked lists in guest memory, one
// list per INTC cause or DMAC channel plus one of free nodes. hleInitHandlers must run first,
// because the other functions expect linked heads. An interrupt entry picks the lowest pending
// bit, clears it, saves the context and calls the default handler for that index through
// interruptCall. The chain functions walk the list of one cause and call its handlers. The
// syscalls take arguments from the guest's registers, answer in V0 and return by setting pc to RA.
enum { A0 = 4, A1 = 5, A2 = 6, A3 = 7, V0 = 2, V1 = 3, GP = 28, SP = 29, RA = 31, AT = 1 };

u32 &lo(int reg) { return eeRegs.gpr[reg].UL[0]; }
// Writes the full 64-bit half, so -1 reaches the guest sign-extended.
void setV0(s32 value) { eeRegs.gpr[V0].SD[0] = value; }

const u32 IntcCauses = 15;
// One per D_STAT status bit, not per real channel: bit 15, the bus error, is handled as index 15.
const u32 DmacChannels = 16;

// A head is three words: first node, last node and count. The head of cause 2 is at HLE_INTC_LISTS
// + 24 and its count at + 32.
u32 intcHead(u32 cause) { return HLE_INTC_LISTS + 12 * cause; }
u32 dmacHead(u32 channel) { return HLE_DMAC_LISTS + 12 * channel; }
u32 &listCount(u32 head) { return hleWord(head + 8); }

// Ids start at 1, so the slot at the base itself is not used and 0 can mean "no node".
u32 nodeAddress(u32 id) { return HLE_HANDLER_NODE_BASE + 24 * id; }
HleHandlerNode *node(u32 id) { return (HleHandlerNode *)&hleWord(nodeAddress(id)); }
HleHandlerNode *nodeAt(u32 address) { return (HleHandlerNode *)&hleWord(address); }

// Node id of a list element, 0 when the address is no node.
u32 nodeId(u32 address)
{
    // Setting bit 31 accepts an address with or without it. An offset of 48 gives id 2, while 50
    // is no multiple of 24 and gives 0; an address below the base wraps to a huge offset and fails
    // the upper limit.
    u32 off = (address | 0x80000000) - HLE_HANDLER_NODE_BASE;
    if (off % 24 || off / 24 < 1 || off / 24 > HLE_HANDLER_NODES)
        return 0;
    return off / 24;
}

// Position 0 puts the handler first, -1 puts it last, and a positive value is the id of the node
// to go in front of. Returns the new node's id, or -1.
s32 addNode(u32 head, u32 handler, s32 position, u32 argument, u32 mode)
{
    // The position is checked before a node is taken, so a bad one leaks none.
    if (position > 0 && (position > HLE_HANDLER_NODES || node((u32)position)->mode == 3))
        return -1;
    if (position < -1)
        return -1;
    HleHandlerNode *n = hleHandlerNodeAlloc();
    if (!n)
        return -1;
    n->handler = handler;
    // The gp of the registering code is kept, so that walkChain can load it for a mode-2 handler.
    n->gp = lo(GP);
    n->argument = argument;
    n->mode = mode;
    // Links hold guest addresses, so the host pointer becomes a RAM offset with bit 31 set.
    u32 x = (u32)((u8 *)n - eeMemRam) | 0x80000000;
    if (position == 0)
        hleListInsert(head, x);
    else if (position == -1)
        hleListInsert(hleWord(head + 4), x); // after the last one
    else
        hleListInsert(node((u32)position)->prev, x);
    listCount(head) += 1;
    return (s32)nodeId(x);
}

// Returns how many handlers the list has left, so 0 is a success. The count is adjusted here
// because hleHandlerNodeFree does not know which list the node was on.
s32 removeNode(u32 head, u32 id)
{
    if (id < 1 || id > HLE_HANDLER_NODES || node(id)->mode == 3)
        return -1;
    hleHandlerNodeFree(id);
    listCount(head) -= 1;
    return (s32)listCount(head);
}

// A node reached through a link that the guest may have written: all of
// its words must lie in EE RAM, else null.
HleHandlerNode *linkedNode(u32 address)
{
    if (address & 3)
        return nullptr;
    u8 *p = eeMemHostSpan(address, sizeof(HleHandlerNode));
    // eeMemHostSpan may answer for memory other than EE RAM, so the host pointer is tested too.
    if (!p || p < eeMemRam || (u32)(p - eeMemRam) >= EE_RAM_SIZE)
        return nullptr;
    return (HleHandlerNode *)p;
}

// Calls the handlers of one list in order; a mode-2 handler returning a
// negative value ends the walk (0 and positive values go on to the next). Walks are bounded: the links live in guest memory, and a
// link to anything but a node in EE RAM ends the walk too.
void walkChain(const char *kind, u32 head, u32 cause)
{
    u32 count = listCount(head);
    u32 x = hleWord(head);
    for (u32 k = 0; k < count && k < HLE_HANDLER_NODES && (x | 0x80000000) != (head | 0x80000000); k++) {
        HleHandlerNode *n = linkedNode(x);
        if (!n) {
            conPrintf("# %s(%d) handler list link %08X is not in EE RAM\n", kind, (s32)cause, x);
            break;
        }
        u32 next = n->next;
        if (n->mode == 2) {
            u128 gp = eeRegs.gpr[GP];
            lo(GP) = n->gp;
            hleCallGuest(n->handler);
            eeRegs.gpr[GP] = gp;
            if ((s32)lo(V0) < 0)
                break;
        } else if (n->mode == 0) {
            lo(A0) = cause;
            hleCallGuest(n->handler);
        }
        x = next;
    }
}

// The tail of both chain entries: the list of cause or channel `index` (one
// out of range, or a list with no handler, says so), then back to the caller.
void callChain(const char *kind, u32 (*headOf)(u32), u32 count, u32 index)
{
    if (index >= count) {
        conPrintf("# %s(%d) Handler does not exist.\n", kind, (s32)index);
    } else {
        const u32 head = headOf(index);
        if ((s32)listCount(head) < 1)
            conPrintf("# %s(%d) Handler does not exist.\n", kind, (s32)index);
        walkChain(kind, head, index);
    }
    eeRegs.pc = lo(RA);
}

// 0x0C gives 2; 16 means that none of the low 16 bits is set.
u32 lowestBit(u32 bits)
{
    for (u32 i = 0; i < 16; i++)
        if (bits & (1u << i))
            return i;
    return 16;
}

// Shared tail of the two interrupt entries.
void interruptCall(u32 defaults, u32 index)
{
    if (index < 16) {
        // Cleared before the call, so a value found afterwards was set while the handler ran.
        hleWord(HLE_RESCHEDULE) = 0;
        lo(A0) = index;
        hleCallGuest(hleWord(defaults + 4 * index));
    } else {
        conPrintf("interrupt entered with nothing pending\n");
    }
    hleRestoreExceptionContext();
    // Takes back the EPC that enterInterrupt stored at HLE_KERNEL_STACK; it must be read before
    // the loop below replaces SP.
    eeRegs.cp0[14] = hleWord(lo(SP));
    // Registers are 128 bits wide, hence four words each.
    for (int i = 0; i < 4; i++) {
        eeRegs.gpr[SP].UL[i] = hleWord(HLE_SAVED_SP + 4 * i);
        eeRegs.gpr[RA].UL[i] = hleWord(HLE_SAVED_RA + 4 * i);
        eeRegs.gpr[AT].UL[i] = hleWord(HLE_SAVED_AT + 4 * i);
    }
    if (hleWord(HLE_RESCHEDULE) == 0) {
        // Sets IE, EXL and user mode. EXL holds interrupts off until ERET clears it.
        eeRegs.cp0[12] |= 0x13;
        eeIntERET();
    } else {
        lo(SP) = 0x80015C40;
        hleWord(HLE_RESCHEDULE) = 0;
    }
}

// Clears IE, EXL and the mode bits, which leaves kernel mode with interrupts off. With EXL clear,
// an exception raised inside a handler overwrites EPC, so the old value goes to the kernel stack
// first.
void enterInterrupt()
{
    eeRegs.cp0[12] &= ~0x1Bu;
    lo(SP) = HLE_KERNEL_STACK;
    hleWord(HLE_KERNEL_STACK) = eeRegs.cp0[14];
    hleSaveExceptionContext();
}

} // namespace

void hleListInit(u32 head)
{
    // An empty list points at itself, which spares insertion and removal a null case.
    hleWord(head) = head;
    hleWord(head + 4) = head;
}

// Puts x right after head, which may be a list head or any linked node; addNode appends by passing
// the last one. The count is left to the caller.
void hleListInsert(u32 head, u32 x)
{
    u32 next = hleWord(head);
    hleWord(x) = next;
    hleWord(x + 4) = head;
    hleWord(next + 4) = x;
    hleWord(head) = x;
}

u32 hleListPopLast(u32 head)
{
    u32 x = hleWord(head + 4);
    if ((x | 0x80000000) == (head | 0x80000000))
        return 0;
    hleListRemove(x);
    return x;
}

void hleListRemove(u32 x)
{
    u32 next = hleWord(x), prev = hleWord(x + 4);
    if (!next || !prev)
        return; // never linked
    hleWord(prev) = next;
    hleWord(next + 4) = prev;
    // Linked to itself, the node can be removed again without touching its old neighbours.
    hleWord(x) = x;
    hleWord(x + 4) = x;
}

void hleSetDefaultIntcHandler(u32 cause, u32 address)
{
    if (cause < 16)
        hleWord(HLE_INTC_DEFAULTS + 4 * cause) = address;
}

void hleSetDefaultDmacHandler(u32 channel, u32 address)
{
    if (channel < 16)
        hleWord(HLE_DMAC_DEFAULTS + 4 * channel) = address;
}

// The free list lies in guest memory, so the address is tested before use. The node still has mode
// 3, meaning free, until the caller sets another.
HleHandlerNode *hleHandlerNodeAlloc()
{
    u32 x = hleListPopLast(HLE_NODE_FREE_LIST);
    return x && nodeId(x) ? nodeAt(x) : nullptr;
}

void hleHandlerNodeFree(u32 id)
{
    if (id < 1 || id > HLE_HANDLER_NODES)
        return;
    HleHandlerNode *n = node(id);
    n->mode = 3;
    n->handler = 0;
    // Unlinks the node from whichever list holds it before it joins the free list.
    hleListRemove(nodeAddress(id));
    hleListInsert(HLE_NODE_FREE_LIST, nodeAddress(id));
}

int hleInitHandlers()
{
    for (u32 c = 0; c < IntcCauses; c++) {
        listCount(intcHead(c)) = 0;
        hleListInit(intcHead(c));
        hleSetDefaultIntcHandler(c, HLE_INTC_CHAIN);
    }
    for (u32 i = 0; i < 128; i += 4)
        hleWord(HLE_HANDLER_CLEARED + i) = 0;
    for (u32 c = 0; c < DmacChannels; c++) {
        listCount(dmacHead(c)) = 0;
        hleListInit(dmacHead(c));
        hleSetDefaultDmacHandler(c, HLE_DMAC_CHAIN);
    }
    hleListInit(HLE_NODE_FREE_LIST);
    // Inserting at the front leaves id 1 last, and allocation takes from the end, so ids are first
    // handed out as 1, 2, 3. Freed nodes go to the front and are reused last.
    for (u32 id = 1; id <= HLE_HANDLER_NODES; id++) {
        node(id)->handler = 0;
        node(id)->mode = 3;
        hleListInsert(HLE_NODE_FREE_LIST, nodeAddress(id));
    }
    return 129;
}

s32 hleAddIntcHandlerNode(s32 cause, u32 handler, s32 position, u32 argument, u32 mode)
{
    // Cause 1 accepts mode 0 alone, so the AddIntcHandler syscall, which passes mode 2, gets -1
    // for it.
    if (cause < 0 || (u32)cause >= IntcCauses || (cause == 1 && mode != 0))
        return -1;
    return addNode(intcHead((u32)cause), handler, position, argument, mode);
}

s32 hleAddDmacHandlerNode(s32 channel, u32 handler, s32 position, u32 argument, u32 mode)
{
    if (channel < 0 || (u32)channel >= DmacChannels)
        return -1;
    return addNode(dmacHead((u32)channel), handler, position, argument, mode);
}

void hleIntcInterrupt()
{
    u32 pending = eeHwReg32(EE_HW_INTC_STAT) & eeHwReg32(EE_HW_INTC_MASK);
    enterInterrupt();
    u32 i = lowestBit(pending);
    // Other pending causes keep their bits and are taken by later interrupts.
    if (i < 16)
        eeHwReg32(EE_HW_INTC_STAT) &= ~(1u << i);
    interruptCall(HLE_INTC_DEFAULTS, i);
}

void hleDmacInterrupt()
{
    u32 stat = eeHwReg32(EE_HW_D_STAT);
    // The upper half of D_STAT holds the masks for the lower half; bit 15 counts as unmasked. For
    // 0x00040104 the result is 4, channel 2, while the unmasked-out bit 8 stays pending.
    u32 a = ((stat >> 16) | 0x8000) & stat;
    enterInterrupt();
    if (a & 0x80)
        conPrintf("__exception1!!\n");
    u32 i = lowestBit(a);
    if (i < 16)
        eeHwReg32(EE_HW_D_STAT) &= ~(1u << i);
    interruptCall(HLE_DMAC_DEFAULTS, i);
}

void hleIntcHandlerChain()
{
    u32 cause = lo(A0);
    u32 flag = hleWord(HLE_VSYNC_FLAG1);
    if (flag) {
        // The flag address serves once: it is zeroed below even when it has no host memory and
        // nothing was written.
        if (u8 *p = eeMemHostSpan(flag, 4))
            *(u32 *)p = 1;
        hleWord(HLE_VSYNC_FLAG1) = 0;
    }
    flag = hleWord(HLE_VSYNC_FLAG2);
    if (flag) {
        u64 csr = eeMemRead64(0xB2001000);
        if (u8 *p = eeMemHostSpan(flag, 8))
            *(u64 *)p = csr;
        hleWord(HLE_VSYNC_FLAG2) = 0;
    }
    callChain("INTC", intcHead, IntcCauses, cause);
}

void hleDmacHandlerChain() { callChain("DMAC", dmacHead, DmacChannels, lo(A0)); }

// Syscalls 16-23 and their interrupt-context twins.
void AddIntcHandler()
{
    u32 cause = lo(A0);
    conPrintf("%s: %s, %s\n", hleSyscallNames[lo(V1) & 0x7F], cause < 16 ? hleCauseNames[cause] : "?",
              hleAddressName(lo(A1)));
    setV0(hleAddIntcHandlerNode((s32)lo(A0), lo(A1), (s32)lo(A2), lo(A3), 2));
    eeRegs.pc = lo(RA);
}

void AddDmacHandler()
{
    setV0(hleAddDmacHandlerNode((s32)lo(A0), lo(A1), (s32)lo(A2), lo(A3), 2));
    eeRegs.pc = lo(RA);
}

void RemoveIntcHandler()
{
    u32 cause = lo(A0);
    // The comparison is unsigned, so a negative cause is refused as well.
    setV0(cause < IntcCauses ? removeNode(intcHead(cause), lo(A1)) : -1);
    eeRegs.pc = lo(RA);
}

void RemoveDmacHandler()
{
    u32 channel = lo(A0);
    setV0(channel < DmacChannels ? removeNode(dmacHead(channel), lo(A1)) : -1);
    eeRegs.pc = lo(RA);
}

namespace {
// The mask registers toggle the bits written to them.
void maskBit(u32 address, u32 bit, bool enable)
{
    bool set = (eeMemRead32(address) & bit) != 0;
    bool change = enable ? !set : set;
    // Writing a bit that is already as wanted would flip it the wrong way. The guest gets 1 if the
    // mask changed and 0 if not.
    if (change)
        eeMemWrite32(address, bit);
    eeRegs.gpr[V0].UD[0] = change ? 1 : 0;
    eeRegs.pc = lo(RA);
}
} // namespace

void hleEnableIntc() { maskBit(0xB000F010, 1u << (lo(A0) & 31), true); }
void hleDisableIntc() { maskBit(0xB000F010, 1u << (lo(A0) & 31), false); }
// DMAC mask bits sit 16 above the status bits: channel 2 uses 0x40000.
void hleEnableDmac() { maskBit(0xB000E010, 0x10000u << (lo(A0) & 31), true); }
void hleDisableDmac() { maskBit(0xB000E010, 0x10000u << (lo(A0) & 31), false); }
