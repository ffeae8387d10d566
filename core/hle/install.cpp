// Planting the kernel: its tables and trap words at every reset, and the
// boot trap at the reset vector that brings it to life.
#include "core/hle/hle.h"

#include <cstring>

#include "core/disc_boot.h"
#include "core/hle/sif_rpc.h"
#include "core/memory.h"
#include "core/r5900/cop0.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tlb.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "frontend/console.h"

namespace {

// Four words in the order they take in guest RAM, 16 bytes a record. storeTlbRecord and
// writeTlbFromList both count on this order, so a change here must be made in both.
struct TlbRecord {
    u32 pageMask, entryHi, entryLo0, entryLo1;
};

// In an EntryLo word the bits from 6 up are the physical page and the low six are cache mode,
// dirty, valid and global. 0x00400017 thus gives page 0x10000, physical 0x10000000, uncached and
// writable, while 0x00400053 gives page 0x10001 without the dirty bit, so stores to it fault.
const TlbRecord tlbList1[13] = {
    {0x00000000, 0x70000000, 0x80000007, 0x00000007},
    {0x00006000, 0xFFFF8000, 0x00001E1F, 0x00001F1F},
    {0x00000000, 0x10000000, 0x00400017, 0x00400053},
    {0x00000000, 0x10002000, 0x00400097, 0x004000D7},
    {0x00000000, 0x10004000, 0x00400117, 0x00400157},
    {0x00000000, 0x10006000, 0x00400197, 0x004001D7},
    {0x00000000, 0x10008000, 0x00400217, 0x00400257},
    {0x00000000, 0x1000A000, 0x00400297, 0x004002D7},
    {0x00000000, 0x1000C000, 0x00400313, 0x00400357},
    {0x00000000, 0x1000E000, 0x00400397, 0x004003D7},
    {0x0001E000, 0x11000000, 0x00440017, 0x00440415},
    {0x0001E000, 0x12000000, 0x00480017, 0x00480415},
    {0x01FFE000, 0x1E000000, 0x00780017, 0x007C0017},
};

// Main RAM in nine pieces; lists 2 and 3 map it again at other segments
// with other cache attributes.
const TlbRecord ramPieces[9] = {
    {0x0007E000, 0x00080000, 0x0000201F, 0x0000301F},
    {0x0007E000, 0x00100000, 0x0000401F, 0x0000501F},
    {0x0007E000, 0x00180000, 0x0000601F, 0x0000701F},
    {0x001FE000, 0x00200000, 0x0000801F, 0x0000C01F},
    {0x001FE000, 0x00400000, 0x0001001F, 0x0001401F},
    {0x001FE000, 0x00600000, 0x0001801F, 0x0001C01F},
    {0x007FE000, 0x00800000, 0x0002001F, 0x0003001F},
    {0x007FE000, 0x01000000, 0x0004001F, 0x0005001F},
    {0x007FE000, 0x01800000, 0x0006001F, 0x0007001F},
};

// Moves a RAM piece to another segment and swaps its flags. The mask also clears the two lowest
// page bits, which is harmless only because they are zero in every ramPieces record. The first
// piece with 0x20000000 and 0x17 becomes EntryHi 0x20080000, EntryLo0 0x2017 and EntryLo1 0x3017:
// same memory, uncached.
TlbRecord withAttributes(const TlbRecord &r, u32 segment, u32 lowByte)
{
    return {r.pageMask, r.entryHi + segment, (r.entryLo0 & ~0xFFu) | lowByte, (r.entryLo1 & ~0xFFu) | lowByte};
}

void storeTlbRecord(u32 address, const TlbRecord &r)
{
    hleWord(address) = r.pageMask;
    hleWord(address + 4) = r.entryHi;
    hleWord(address + 8) = r.entryLo0;
    hleWord(address + 12) = r.entryLo1;
}

// TLBWI takes its operands from COP0, so Index, PageMask, EntryHi and both EntryLo registers must
// be loaded before it runs. They keep the last entry's values afterwards.
void writeTlbEntry(u32 index, u32 pageMask, u32 entryHi, u32 entryLo0, u32 entryLo1)
{
    eeRegs.cp0[0] = index;
    eeRegs.cp0[5] = pageMask;
    eeRegs.cp0[10] = entryHi;
    eeRegs.cp0[2] = entryLo0;
    eeRegs.cp0[3] = entryLo1;
    eeIntTLBWI();
}

void writeTlbFromList(u32 index, u32 address)
{
    writeTlbEntry(index, hleWord(address), hleWord(address + 4), hleWord(address + 8), hleWord(address + 12));
}

void copyInitialTables()
{
    // Indexed by exception code; code 8 is the syscall exception and gets its own entry, the
    // others share one.
    for (int i = 0; i < 14; i++)
        hleWord(HLE_EXCEPTION_VECTORS + 4 * i) = i == 8 ? 0x80000280 : 0x80011108;
    for (int i = 0; i < 16; i++)
        hleWord(HLE_INTERRUPT_VECTORS + 4 * i) = 0;
    // Slots follow the interrupt pending bits: 2 is INTC, 3 is DMAC, 7 is the COP0 timer.
    // hleInstall plants a trap word at each of these three addresses.
    hleWord(HLE_INTERRUPT_VECTORS + 4 * 2) = 0x80000380;
    hleWord(HLE_INTERRUPT_VECTORS + 4 * 3) = 0x800004C0;
    hleWord(HLE_INTERRUPT_VECTORS + 4 * 7) = 0x80000600;
    for (int n = 0; n < HLE_SYSCALLS; n++)
        hleWord(HLE_SYSCALL_TABLE + 4 * n) = hleSyscallRoutines[n];
    // The three lists lie back to back: 13 records of 16 bytes end at 0x800127D8, where list 2
    // starts, its 18 end at list 3, and the 8 there end at the configuration. A longer list would
    // overwrite what follows it.
    for (int i = 0; i < 13; i++)
        storeTlbRecord(HLE_TLB_LIST1 + 16 * i, tlbList1[i]);
    for (int i = 0; i < 9; i++) {
        storeTlbRecord(HLE_TLB_LIST2 + 16 * i, ramPieces[i]);
        storeTlbRecord(HLE_TLB_LIST2 + 16 * (9 + i), withAttributes(ramPieces[i], 0x20000000, 0x17));
    }
    // Starts at the second piece, so this uncached accelerated view begins at 0x30100000.
    for (int i = 0; i < 8; i++)
        storeTlbRecord(HLE_TLB_LIST3 + 16 * i, withAttributes(ramPieces[1 + i], 0x30000000, 0x3F));
    // Three entry counts, the final Wired value, then the list addresses; hleInitTlb reads them
    // back by these offsets.
    const u32 tlbConfig[7] = {13, 18, 8, 0, HLE_TLB_LIST1, HLE_TLB_LIST2, HLE_TLB_LIST3};
    for (int i = 0; i < 7; i++)
        hleWord(HLE_TLB_CONFIG + 4 * i) = tlbConfig[i];
}

struct BiosSymbol {
    u32 address;
    const char *name;
};

const BiosSymbol biosSymbols[34] = {
    {0x83B10, "set_sreg"}, {0x83B30, "change_addr"}, {0x83B40, "sceSifGetSreg"},
    {0x83B88, "sceSifInitCmd"}, {0x83DE0, "removeSIF0"}, {0x83E38, "sceSifAddCmdHandler"},
    {0x83E90, "_sceSifSendCmd"}, {0x83FD0, "sceSifSendCmd"}, {0x84010, "isceSifSendCmd"},
    {0x84050, "sif0_handler"}, {0x84168, "writeBackDCache"}, {0x84218, "sceSifInitRpc"},
    {0x84378, "deinit_sif"}, {0x843A0, "_rpc_get_packet"}, {0x84490, "_rpc_packet_free"},
    {0x844B0, "_rpc_get_fpacket"}, {0x844E0, "_request_end"}, {0x84590, "_request_rdata"},
    {0x845F0, "sceSifRpcGetOtherData"}, {0x84728, "search_svdata"}, {0x84778, "_request_bind"},
    {0x84828, "sceSifBindRpc"}, {0x84948, "_request_call"}, {0x849D0, "sceSifCallRpc"},
    {0x84D60, "sceSifGetNextRequest"}, {0x84D90, "sceSifExecRequest"}, {0x84F38, "sceSifRpcLoop"},
    {0x84F78, "sceSifResetIop"}, {0x850A8, "sceSifIsAliveIop"}, {0x850D0, "sceSifSyncIop"},
    {0x80006370, "_sceSifDmaSend"}, {0x800065C8, "_sceSifDmaCount"}, {0x80006650, "_sceSifDmaPrepare"},
    {0x800066F8, "sceSifSetDma"},
};

} // namespace

void hleInstall()
{
    // The kernel's host-side tables start empty at every reset, as its
    // tables in RAM do: a program booted again gets the ids of a first boot.
    memset(hleSemaphores, 0, sizeof hleSemaphores);
    sifRegister4 = sifRegister4Toggle = 0;
    // With a real BIOS, guest memory is left alone and only names for its routines are registered.
    if (!config.HleBios) {
        for (const BiosSymbol &s : biosSymbols)
            symAdd(s.address, s.name);
        return;
    }
    hleWord(HLE_MACHINE_TYPE) = 0;
    hleWord(HLE_MEMORY_SIZE) = 0x2000000;
    copyInitialTables();
    *(u32 *)eeMemBios = 0xEC000004;
    const u32 planted[][2] = {
        {0x80002650, 0xEC000003}, {0x80000180, 0xEC000005}, {0x80000200, 0xEC000006},
        {0x80011108, 0xEC000008}, {0x80000280, 0xEC000009}, {0x80000380, 0xEC00000A},
        {0x800004C0, 0xEC00000B}, {0x80000600, 0xEC00000C},
    };
    for (const auto &p : planted)
        hleWord(p[0]) = p[1];
    // A routine shared by several syscalls keeps the word of the highest.
    for (u32 n = 0; n < HLE_SYSCALLS; n++)
        hleWord(hleWord(HLE_SYSCALL_TABLE + 4 * n)) = 0xEC000010 + n;
    // Slots 144 and 145 follow the last syscall slot, 0x10 + 127 = 143. hleInitHandlers makes
    // these two addresses the default handlers, so a dispatched interrupt lands on the trap words.
    hleWord(HLE_INTC_CHAIN) = 0xEC000090;
    hleWord(HLE_DMAC_CHAIN) = 0xEC000091;
}

// Reads its configuration from guest RAM, so hleInstall must have stored the tables first.
void hleInitTlb()
{
    eeRegs.cp0[6] = 0; // Wired
    // Zero EntryLo words have the valid bit clear, so entries 1 to 47 translate nothing until a
    // list fills them. Entry 0 is not written.
    writeTlbEntry(1, 0, 0xE0000000, 0, 0);
    for (u32 i = 2; i < 48; i++)
        writeTlbEntry(i, 0, 0xE0002000, 0, 0);
    const u32 c = hleWord(HLE_TLB_CONFIG);
    const u32 n2 = hleWord(HLE_TLB_CONFIG + 4);
    const u32 n3 = hleWord(HLE_TLB_CONFIG + 8);
    const u32 list1 = hleWord(HLE_TLB_CONFIG + 16);
    const u32 list2 = hleWord(HLE_TLB_CONFIG + 20);
    const u32 list3 = hleWord(HLE_TLB_CONFIG + 24);
    // The configuration lives in guest RAM: entries past 48 are not written.
    if (c > 48)
        conPrintf("# TLB over flow (1)\n");
    for (u32 i = 1; i < c && i < 48; i++)
        writeTlbFromList(i, list1 + 16 * i);
    // With the stored counts list 2 fills entries 13 to 30 and list 3 fills 31 to 38, leaving 39
    // to 47 invalid. An overflow only prints a line; the loop bounds do the clipping.
    u32 i = c;
    u32 e = i + n2;
    if (e > 48)
        conPrintf("# TLB over flow (2)\n");
    if (n2) {
        for (u32 k = 0; i + k < e && i + k < 48; k++)
            writeTlbFromList(i + k, list2 + 16 * k);
        i = e;
    }
    eeRegs.cp0[6] = hleWord(HLE_TLB_CONFIG + 12);
    e = i + n3;
    if (e > 48)
        conPrintf("# TLB over flow (3)\n");
    for (u32 k = 0; i + k < e && i + k < 48; k++)
        writeTlbFromList(i + k, list3 + 16 * k);
}

void biosReset()
{
    conPrintf("biosReset\n");
    eeRegs.cp0[12] = 0x70030C01;
    eeRegs.cp0[16] = 0x73003;
    hleInitTlb();
    hleInitHandlers();
    hleInitThreads();
    hleWord(HLE_KERNEL_WORD) = 0x81FE0;
    // A nonzero flag is an address that hleIntcHandlerChain writes through, so a leftover one
    // would overwrite guest memory at the next INTC interrupt.
    hleWord(HLE_VSYNC_FLAG1) = 0;
    hleWord(HLE_VSYNC_FLAG2) = 0;
    eeRegs.cp0[12] |= 0x401;
    eeRegs.pc = 0x00200008;
    conPrintf("biosReset OK\n");
}

void hleBootstrap()
{
    conPrintf("hleBootstrap\n");
    biosReset();
    bootReadCdromId();
    conPrintf("CdromId: \"%s\": PC = %8.8lx (SP = %8.8lx)\n", bootCdromId, (unsigned long)eeRegs.pc,
              (unsigned long)eeRegs.gpr[29].UL[0]);
}
