// Crafted DECI2 packets for the handler and server tests, and the replies
// the handlers send, taken in place of the socket.
#ifndef VORNA_TESTS_DEBUG_DECI2_FIXTURE_H
#define VORNA_TESTS_DEBUG_DECI2_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "debug/deci2/deci2.h"

typedef std::vector<u8> Bytes;

inline void put16(Bytes &b, size_t at, u32 v)
{
    if (b.size() < at + 2) b.resize(at + 2);
    rdbgPut16(b.data() + at, v);
}
inline void put32(Bytes &b, size_t at, u32 v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    rdbgPut32(b.data() + at, v);
}
inline u32 get16(const Bytes &b, size_t at) { return at + 2 <= b.size() ? rdbgGet16(b.data() + at) : 0xDEAD; }
inline u32 get32(const Bytes &b, size_t at) { return at + 4 <= b.size() ? rdbgGet32(b.data() + at) : 0xDEADBEEF; }

// A packet: header, then `body` from offset 8; length = the bytes made
// unless `length` names another.
inline Bytes deci2Packet(u16 protocol, u8 source, u8 destination, const Bytes &body, int length = -1)
{
    Bytes p(8);
    p.insert(p.end(), body.begin(), body.end());
    put16(p, 0, length < 0 ? (u32)p.size() : (u32)length);
    put16(p, 4, protocol);
    p[6] = source;
    p[7] = destination;
    return p;
}

// A DBGP request to the EE (or the IOP with dst 'I'); data from offset 16.
inline Bytes dbgpPacket(u8 type, u8 code, u8 count, const Bytes &data = {}, u8 dst = 'E', u16 id = 0)
{
    Bytes body(8);
    put16(body, 0, id);
    body[2] = type;
    body[3] = code;
    body[5] = count;
    body.insert(body.end(), data.begin(), data.end());
    return deci2Packet(dst == 'I' ? DECI2_PROTO_DBGP_IOP : DECI2_PROTO_DBGP_EE, 'H', dst, body);
}

// RDMEM/WRMEM: the memory header, then (WRMEM) the bytes at the data offset.
inline Bytes memData(u8 space, u8 align, u32 address, u32 size, const Bytes &bytes = {})
{
    Bytes d(12);
    d[0] = space;
    d[1] = align;
    put32(d, 4, address);
    put32(d, 8, size);
    if (!bytes.empty()) {
        u32 a = 1u << align;
        size_t offset = ((28 + a - 1) & ~(a - 1)) - 16;
        d.resize(offset);
        d.insert(d.end(), bytes.begin(), bytes.end());
    }
    return d;
}

inline Bytes words(std::initializer_list<u32> list)
{
    Bytes b;
    for (u32 w : list) put32(b, b.size(), w);
    return b;
}

#endif
