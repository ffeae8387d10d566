// The DECI2 packets besides DBGP: ILOADP (the IOP's modules), NETMP (connect,
// reset, version), the control protocol, the packets the server makes of its
// own, and the dispatch of one received packet by its protocol.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "debug/deci2/deci2.h"
#include "debug/deci2/text.h"
#include "frontend/config.h"
#include "iop/iop_memory.h"

// Appends at `used` and moves it past what was written. vsnprintf returns the untruncated length,
// so `used` is clamped to the terminator: with size 10 and 7 used, 5 more characters end at 9, not
// 12. A negative result leaves `used` alone, and once the buffer is full further calls do nothing.
void rdbgTextAdd(RdbgText *text, const char *format, ...)
{
    if (text->used + 1 >= text->size) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text->buffer + text->used, text->size - text->used, format, args);
    va_end(args);
    if (n > 0) text->used = text->used + (size_t)n < text->size ? text->used + (size_t)n : text->size - 1;
}

// Takes bytes up to the first zero or `limit`, so packet text needs no terminator. It goes in as
// an argument, never as the format, so a percent sign in it stays plain text.
void rdbgTextAddBytes(RdbgText *text, const u8 *bytes, size_t limit)
{
    size_t n = 0;
    while (n < limit && bytes[n]) n++;
    rdbgTextAdd(text, "%.*s", (int)n, (const char *)bytes);
}

// The length comes from the packet's first two bytes, so builders must write them before calling
// this.
u32 rdbgSend(const u8 *packet) { return rdbgSendFn ? rdbgSendFn(packet, rdbgGet16(packet)) : 0; }

void rdbgSendBreak(u8 source, u16 id, u8 code, u8 result, u8 count)
{
    // 8 bytes of DECI2 header plus 8 of DBGP header; the zero fill covers the reserved fields.
    u8 p[16] = {};
    rdbgPut16(p, sizeof p);
    rdbgPut16(p + 4, source == DECI2_NODE_EE ? DECI2_PROTO_DBGP_EE : DECI2_PROTO_DBGP_IOP);
    p[6] = source;
    p[7] = DECI2_NODE_HOST;
    rdbgPut16(p + 8, id);
    p[10] = DBGP_BREAK_NOTIFY;
    p[11] = code;
    p[12] = result;
    p[13] = count;
    rdbgSend(p);
}

void rdbgSendControl(u16 protocol, u8 source, u8 destination, u8 type, u8 code, const u8 *data, u32 n)
{
    u8 p[64] = {};
    // Data beyond 52 bytes would overrun the buffer, so such a packet is dropped without being
    // sent. The 12 bytes are the header, type, code and two zero bytes.
    if (n > sizeof p - 12) return;
    rdbgPut16(p, n + 12);
    rdbgPut16(p + 4, protocol);
    p[6] = source;
    p[7] = destination;
    p[8] = type;
    p[9] = code;
    if (n) std::memcpy(p + 12, data, n);
    rdbgSend(p);
}

// --- ILOADP ---------------------------------------------------------------

namespace {

enum : u32 { ILOADP_MAX_MODULES = 256, MODULE_NAME_MAX = 256 };

struct Module {
    u32 id, version, flags;
    u32 words[4]; // text address, text size, data size, bss size
    char name[MODULE_NAME_MAX];
};

const Module hleModules[] = {
    {1, 0x101, 0, {0x830, 0xC40, 0x40, 0x10}, "System_Memory_Manager"},
    {2, 0x101, 0, {0x1630, 0x1C30, 0x40, 0x64}, "Module_Manager"},
    {3, 0x101, 0, {0x3430, 0x6D0, 0x30, 0x50}, "Exception_Manager"},
};

// Record `index` of the IOP kernel's module chain; false past its end, at a
// missing page, or past the walk's bound (a chain that loops back).
bool chainModule(u32 index, Module *m)
{
    if (index >= ILOADP_MAX_MODULES) return false;
    u32 address = 0x800;
    u8 record[40];
    // Each call walks from the first record again: the word at offset 0 leads to the next one, and
    // a zero there ends the chain. The copy comes before the index test, so the wanted record must
    // be readable too.
    for (u32 i = 0;; i++) {
        if (!iopMemCopyFrom(record, address, sizeof record)) return false;
        if (i == index) break;
        address = rdbgGet32(record);
        if (address == 0) return false;
    }
    m->version = rdbgGet16(record + 8);
    m->flags = rdbgGet16(record + 10);
    m->id = rdbgGet16(record + 12);
    for (int w = 0; w < 4; w++) m->words[w] = rdbgGet32(record + 24 + 4 * w);
    // Leaves a valid empty string if the read stores nothing; the INFO reply takes strlen of it.
    m->name[0] = 0;
    iopMemReadString(rdbgGet32(record + 4), m->name, sizeof m->name);
    return true;
}

// Indexes run from 0 without gaps in both sources, so callers count up until this returns false.
bool module(u32 index, Module *m)
{
    if (!config.HleBios) return chainModule(index, m);
    if (index >= sizeof hleModules / sizeof hleModules[0]) return false;
    *m = hleModules[index];
    return true;
}

} // namespace

// Fills exactly 32 bytes: two halfwords, four words and three zero words. The INFO reply relies on
// that size when it puts the name at 16 + 32 = 48.
void rdbgFillModuleInfo(u8 *info, u32 version, u32 flags, const u32 words[4])
{
    rdbgPut16(info, version);
    rdbgPut16(info + 2, flags);
    for (int w = 0; w < 4; w++) rdbgPut32(info + 4 + 4 * w, words[w]);
    for (int w = 0; w < 3; w++) rdbgPut32(info + 20 + 4 * w, 0);
}

void rdbgHandleIloadp(const u8 *rx, u8 *tx, char *logLine)
{
    static const char *const names[] = {"START", "REMOVE", "LIST", "INFO", "WATCH"};
    // The reply starts as a copy of the request, so fields not overwritten below, such as the
    // stamp and module id, go back unchanged.
    std::memcpy(tx, rx, RDBG_BUFFER_SIZE);
    u32 cmd = rx[8], action = rx[9], stamp = rx[11], moduleId = rdbgGet32(rx + 12);
    // The length without a payload; LIST and INFO raise it below.
    rdbgPut16(tx, 16);
    tx[8] = (u8)(cmd + 1);
    tx[10] = 0;
    rdbgSwapNodes(tx);

    char textBuffer[RDBG_TEXT_SIZE] = "";
    RdbgText text = {textBuffer, sizeof textBuffer, 0};
    if (cmd % 2 == 0 && cmd <= 8) rdbgTextAdd(&text, "code=%s action=%d stamp=%d moduleId=0x%X", names[cmd / 2], action, stamp, moduleId);
    else rdbgTextAdd(&text, "code=%d[unknown]", cmd);

    Module m;
    if (cmd == 4) {
        u32 n = 0;
        while (module(n, &m)) rdbgPut32(tx + 16 + 4 * n++, m.id);
        // Three modules put their ids at offsets 16, 20 and 24, giving a length of 28. The bound
        // of 256 modules keeps the list within 1040 bytes.
        rdbgPut16(tx, 16 + 4 * n);
    } else if (cmd == 6) {
        for (u32 i = 0; module(i, &m); i++) {
            if (m.id != moduleId) continue;
            rdbgFillModuleInfo(tx + 16, m.version, m.flags, m.words);
            // The name goes out with its terminator, padded to a multiple of 4: "Module_Manager"
            // takes 15 bytes, padded to 16, so the packet is 64 long.
            u32 name = (u32)strlen(m.name) + 1, padded = (name + 3) & ~3u;
            // The buffer still holds the copied request, whose bytes could otherwise show up in
            // the padding.
            std::memset(tx + 48, 0, padded);
            std::memcpy(tx + 48, m.name, name);
            rdbgPut16(tx, 48 + padded);
            break;
        }
    }
    snprintf(logLine, RDBG_LOG_SIZE, "[ILOADP %c->%c/%04X] %s", rx[6], rx[7], rdbgGet16(rx), textBuffer);
    rdbgSend(tx);
}

// --- NETMP and control ------------------------------------------------------

void rdbgHandleNetmp(const u8 *rx, u8 *tx, char *logLine)
{
    std::memcpy(tx, rx, RDBG_BUFFER_SIZE);
    u32 length = rdbgGet16(rx), code = rx[8];
    rdbgPut16(tx, 10);
    tx[8] = (u8)(code + 1);
    tx[9] = 0;

    char textBuffer[RDBG_TEXT_SIZE] = "";
    RdbgText text = {textBuffer, sizeof textBuffer, 0};
    // Kept from wrapping below zero, since it limits how far the text cases read.
    size_t dataBytes = length > 10 ? length - 10 : 0;
    switch (code) {
    case 0:
        rdbgTextAdd(&text, "code=CONNECT");
        // Entries are 4 bytes from offset 10, with the protocol in the last two. A length of 18
        // gives (18 - 10) / 4 = 2 entries; a partial one at the end is ignored.
        if (length >= 14)
            for (u32 i = 0; i < (length - 10) / 4; i++)
                rdbgTextAdd(&text, " %04X/%d", rdbgGet16(rx + 12 + 4 * i), rx[10 + 4 * i]);
        break;
    case 2: {
        u64 ee, iop;
        // Copied bytewise because the packet guarantees no alignment for a 64-bit load. In a short
        // packet the missing bytes read as zero.
        std::memcpy(&ee, rx + 12, 8);
        std::memcpy(&iop, rx + 20, 8);
        rdbgTextAdd(&text, "code=RESET EE=0x%llX IOP=0x%llX", (unsigned long long)ee, (unsigned long long)iop);
        break;
    }
    case 4:
        rdbgTextAdd(&text, "code=MESSAGE ");
        rdbgTextAddBytes(&text, rx + 10, dataBytes);
        break;
    case 6:
        rdbgTextAdd(&text, "code=STATUS");
        rdbgPut16(tx, 12);
        break;
    case 8:
        rdbgTextAdd(&text, "code=KILL protocol=0x%04X", rdbgGet16(rx + 10));
        break;
    case 10:
        rdbgTextAdd(&text, "code=VERSION ");
        rdbgTextAddBytes(&text, rx + 10, dataBytes);
        // Six bytes include the terminator, but the length of 15 sends only the five characters.
        std::memcpy(tx + 10, "0.2.0", 6);
        rdbgPut16(tx, 15);
        break;
    default:
        rdbgTextAdd(&text, "code=%d[unknown] result=%d", code, rx[9]);
        break;
    }
    rdbgSend(tx);
    // These follow the RESET reply, so the host has its answer first. Code 0 carries a node letter
    // and code 1 a protocol number, each in a 14-byte packet.
    if (code == 2) {
        // The host learns which nodes and protocols are up.
        auto control = [](u8 source, u8 code, u16 word) {
            u8 data[2];
            rdbgPut16(data, word);
            rdbgSendControl(DECI2_PROTO_CONTROL, source, DECI2_NODE_HOST, 2, code, data, 2);
        };
        control(DECI2_NODE_HOST, 0, DECI2_NODE_IOP);
        control(DECI2_NODE_HOST, 0, DECI2_NODE_EE);
        control(DECI2_NODE_IOP, 1, 0x0150);
        for (u16 i = 0; i < 10; i++) {
            control(DECI2_NODE_EE, 1, (u16)(0x0220 + i));
            control(DECI2_NODE_EE, 1, (u16)(0x0110 + i));
        }
        control(DECI2_NODE_EE, 1, 0x022F);
        control(DECI2_NODE_EE, 1, 0x011F);
    }
    snprintf(logLine, RDBG_LOG_SIZE, "[NETMP %c->%c/%04X] %s", rx[6], rx[7], length, textBuffer);
}

// Taken in, not answered: the reply is made and kept.
void rdbgHandleControl(const u8 *rx, u8 *tx, char *logLine)
{
    std::memcpy(tx, rx, RDBG_BUFFER_SIZE);
    rdbgPut16(tx, 12);
    tx[9] = (u8)(rx[9] + 1);
    // An empty line tells the serve loop to log nothing.
    logLine[0] = 0;
}

bool rdbgDispatch(const u8 *rx, u8 *tx, char *logLine, RdbgStatus *status, bool *statusChanged)
{
    u32 length = rdbgGet16(rx), protocol = rdbgGet16(rx + 4);
    *statusChanged = false;
    logLine[0] = 0;
    if (protocol == 0) return false;
    // The least each protocol's header needs; shorter packets are logged only.
    u32 need = protocol == DECI2_PROTO_CONTROL                                         ? 12
               : protocol == DECI2_PROTO_DBGP_IOP || protocol == DECI2_PROTO_DBGP_EE ? 16
               : protocol == DECI2_PROTO_ILOADP                                        ? 16
               : protocol == DECI2_PROTO_NETMP                                         ? 10
                                                                                       : 8;
    // Only the fallback has a need of 8, so anything larger marks a listed protocol.
    bool known = need > 8;
    if (!known || length < need) {
        snprintf(logLine, RDBG_LOG_SIZE, "[DECI2 %c->%c/%04X] Protocol=0x%04X%s", rx[6], rx[7], length, protocol,
                 known ? " too short" : "");
        // Still true, so the connection goes on; the sender gets no reply and the status is not
        // refreshed.
        return true;
    }
    switch (protocol) {
    case DECI2_PROTO_CONTROL: rdbgHandleControl(rx, tx, logLine); break;
    case DECI2_PROTO_DBGP_IOP:
    case DECI2_PROTO_DBGP_EE: rdbgHandleDbgp(rx, tx, logLine, status); break;
    case DECI2_PROTO_ILOADP: rdbgHandleIloadp(rx, tx, logLine); break;
    // Only NETMP can get here. A protocol added to the `need` table also needs its own case, or it
    // would be handled as NETMP.
    default: rdbgHandleNetmp(rx, tx, logLine); break;
    }
    // The status texts are the ones DBGP wrote last.
    *statusChanged = true;
    return true;
}
