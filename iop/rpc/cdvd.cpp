// The CDVD servers: drive status answers, sector reads into EE or IOP
// memory with their fix-up records, and the file search.
#include "iop/rpc/cdvd.h"

#include <cstring>

#include "core/memory.h"
#include "frontend/console.h"
#include "iop/files/cdfs.h"
#include "iop/iop_memory.h"
#include "iop/rpc/cdfs.h"

namespace {

// Answers the guest's CDVD calls, with the result in reply word 0. Sector data goes straight into
// a host view of guest memory, while the fix-up record, byte count and search result are written
// through EE addresses that come with the request. A request word missing from the send data reads
// as 0. The mode below is the only state kept here between calls; the disc-changed flag lives with
// the CD file system server.
u32 cdvdMode = 1; // set by S-command 34

enum : u32 {
    REQ_FIRST = 0,
    REQ_COUNT = 1,
    REQ_BUFFER = 2,
    REQ_MODE = 12,  // byte offset of the three-byte read mode
    REQ_FIXUP = 4,
    REQ_BYTES = 5,
    FIXUP_SIZE = 48,
};

// The send data is the caller's memory: results written back into it go
// there through its EE address.
void setSendBytes(const RpcCall &c, u32 offset, const void *bytes, u32 n)
{
    if (c.send && (u64)offset + n <= c.sendSize)
        eeMemCopyTo(c.sendAddress + offset, bytes, n);
}

void setSendWord(const RpcCall &c, u32 k, u32 value) { setSendBytes(c, 4 * k, &value, 4); }

// The fix-up record of a read of total bytes at buffer: the bytes before
// its first 16-byte boundary and after its last one, taken from view (the
// buffer's host view, or null when it has none).
void writeFixup(u32 address, u32 buffer, u32 total, const u8 *view)
{
    // For buffer 0x1009 and total 0x30, head is 7 and tail is 9, with 32 aligned bytes between
    // them ending at 0x1030.
    u32 head = (16 - (buffer & 15)) & 15, tail = (buffer + total) & 15;
    // A read that ends before the first boundary is all head. With buffer 0x1004 and total 8, tail
    // would otherwise be 12 and its copy would start before the view.
    if (head > total)
        head = total, tail = 0;
    u32 words[4] = {head, tail, buffer, (buffer + total) & ~15u};
    // Lengths and addresses sit at byte 0, head bytes at 16 and tail bytes at 32. Each part is at
    // most 15 bytes, so they never overlap, and the unused bytes stay zero.
    u8 record[FIXUP_SIZE] = {};
    memcpy(record, words, sizeof words);
    if (view) {
        memcpy(record + 16, view, head);
        memcpy(record + 32, view + total - tail, tail);
    }
    if (!eeMemCopyTo(address, record, sizeof record))
        conPrintf("[RPC:cdvd] fix-up record address %08X is not in EE memory\n", address);
}

enum ReadKind { READ_EE, READ_DVD, READ_IOP };

void readSectors(const RpcCall &c, ReadKind kind)
{
    static const u32 sectorSizes[3] = {2048, 2328, 2340};
    u32 first = rpcSendWord(c, REQ_FIRST), count = rpcSendWord(c, REQ_COUNT);
    // The mask drops the top three address bits, so 0x80100000 becomes 0x00100000. The caller gets
    // the masked addresses back in its own request.
    u32 buffer = rpcSendWord(c, REQ_BUFFER) & 0x1FFFFFFF;
    u32 fixup = rpcSendWord(c, REQ_FIXUP) & 0x1FFFFFFF;
    u32 bytes = rpcSendWord(c, REQ_BYTES) & 0x1FFFFFFF;
    setSendWord(c, REQ_BUFFER, buffer);
    setSendWord(c, REQ_FIXUP, fixup);
    u8 mode[3] = {};
    if (c.send && c.sendSize >= REQ_MODE + 3)
        memcpy(mode, c.send + REQ_MODE, 3);
    // The third mode byte picks the sector size, and values above 2 fall back to 2048.
    u32 size = kind == READ_DVD ? (u32)CdFsDvdBlockSize : mode[2] <= 2 ? sectorSizes[mode[2]] : 2048;
    u64 total64 = (u64)count * size;
    // Without the 64-bit product, 0x200000 sectors of 2048 bytes would wrap to 0 and slip past the
    // mapping check.
    u32 total = total64 > 0xFFFFFFFFull ? 0xFFFFFFFF : (u32)total64;
    u8 *view = total ? (kind == READ_IOP ? iopMemSpan(buffer, total) : eeMemHostSpan(buffer, total)) : nullptr;
    int ok = 0;
    if (total && !view)
        conPrintf("[RPC:cdvd] read: %u bytes at %08X are not in %s memory\n", total, buffer,
                  kind == READ_IOP ? "IOP" : "EE");
    else if (kind == READ_DVD)
        ok = cdFsReadDvdSector(first, count, view, total, mode);
    else
        ok = cdFsReadSectors(first, count, view, total, mode);
    rpcReply(c, 0, ok ? 1 : 0);
    // This must follow the read, since the head and tail bytes are copied out of the buffer it
    // fills. The record goes to EE memory even when the sectors went to IOP memory.
    writeFixup(fixup, buffer, total, view);
    if (kind == READ_DVD)
        return;
    setSendWord(c, REQ_BYTES, bytes);
    if (!eeMemCopyTo(bytes, &total, 4))
        conPrintf("[RPC:cdvd] byte-count address %08X is not in EE memory\n", bytes);
}

u8 bcd(u32 v) { return (u8)((v / 10 % 10) * 16 + v % 10); }

void search(const RpcCall &c)
{
    u32 at;
    // The send size tells the request layouts apart and so where the name starts; other sizes are
    // answered with 0.
    switch (c.sendSize) {
    case 292: at = 32; break;
    case 296: case 300: at = 36; break;
    default: rpcReply(c, 0, 0); return;
    }
    char name[256];
    if (!rpcSendText(c, at, name, sizeof name)) {
        conPrintf("[RPC:cdvd] search: the name is longer than %u characters\n", (unsigned)sizeof name - 1);
        // An overlong name is looked up as an empty one, so the caller still gets a reply and a
        // result.
        name[0] = '\0';
    }
    CdFsTocEntry entry = {};
    int r = cdFsFindFile(name, &entry);
    rpcReply(c, 0, (u32)r);
    u8 out[32] = {};
    memcpy(out, &entry.fileLba, 4);
    memcpy(out + 4, &entry.fileSize, 4);
    // At most 15 characters fill bytes 8 to 22, so byte 23 stays zero and ends the name.
    memcpy(out + 8, entry.filename, strnlen(entry.filename, 15));
    u32 year = 1900 + entry.date[0];
    out[24] = entry.date[5];
    out[25] = entry.date[4];
    out[26] = entry.date[3];
    out[27] = entry.date[2];
    out[28] = entry.date[1];
    // The year is split into two BCD bytes: 2005 gives 0x20 here and 0x05 in the next byte. The
    // other date fields are copied unconverted, in reverse order.
    out[29] = (u8)((year / 100) % 10 + (year / 1000) * 16);
    out[30] = bcd(year % 100);
    // Written whether or not the file was found. The 32 bytes end where the earliest name can
    // start, so the name in the request survives.
    setSendBytes(c, 0, out, sizeof out);
}

} // namespace

void rpcCdvdInitServer(const RpcCall &c)
{
    if (c.function == 0)
        cdFsInit();
    rpcReply(c, 0, c.function == 0 ? 1 : 0);
}

void rpcCdvdReadyServer(const RpcCall &c) { rpcReply(c, 0, c.function == 0 ? 2 : 0); }

void rpcCdvdStubServer(const RpcCall &c) { rpcReply(c, 0, 0); }

void rpcCdvdSCmdServer(const RpcCall &c)
{
    switch (c.function) {
    // The answer follows the mode last set by command 34: 18 while it is 1, as at start, and 20
    // otherwise.
    case 3: rpcReply(c, 0, cdvdMode == 1 ? 18 : 20); break;
    case 5: {
        // Both servers thus share one disc-changed flag, and the other one sends the reply, so
        // none is sent here.
        RpcCall discChange = c;
        discChange.function = 5;
        rpcCdFsServer(discChange);
        break;
    }
    case 12: rpcReply(c, 0, 10); break;
    case 14: case 15: case 16: case 22: rpcReply(c, 0, 1); break;
    case 34:
        cdvdMode = rpcSendWord(c, 0);
        rpcReply(c, 0, 1);
        break;
    default: rpcReply(c, 0, 0); break;
    }
}

void rpcCdvdNCmdServer(const RpcCall &c)
{
    switch (c.function) {
    case 1: readSectors(c, READ_EE); break;
    case 3: readSectors(c, READ_DVD); break;
    case 13: readSectors(c, READ_IOP); break;
    case 5: case 6: case 7: case 8: rpcReply(c, 0, 1); break;
    case 9: rpcReply(c, 0, rpcSendWord(c, 1)); break;
    case 14: rpcReply(c, 0, 2); break;
    default: rpcReply(c, 0, 0); break;
    }
}

void rpcCdvdSearchServer(const RpcCall &c)
{
    if (c.function == 0)
        search(c);
    else
        rpcReply(c, 0, 0);
}
