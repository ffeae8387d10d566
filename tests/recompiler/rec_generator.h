// What the EE and IOP code generators of the differential tests share: the
// random source, the instruction word layouts and the table pick.
#ifndef VORNA_TESTS_RECOMPILER_REC_GENERATOR_H
#define VORNA_TESTS_RECOMPILER_REC_GENERATOR_H

#include <cstddef>

#include "platform/types.h"

namespace recgen {

inline u32 xorshift(u32 &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

inline u32 iType(u32 op, u32 rs, u32 rt, u32 imm) { return op << 26 | (rs & 31) << 21 | (rt & 31) << 16 | (imm & 0xFFFF); }
inline u32 rType(u32 rs, u32 rt, u32 rd, u32 sa, u32 funct)
{
    return (rs & 31) << 21 | (rt & 31) << 16 | (rd & 31) << 11 | (sa & 31) << 6 | funct;
}

template <size_t N> u32 pickOf(const u32 (&table)[N], u32 r) { return table[r % N]; }

} // namespace recgen

#endif
