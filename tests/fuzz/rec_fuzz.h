// What the EE and IOP recompiler fuzz targets share: turning the input bytes
// into a program of generated instructions, and aborting with the program
// when the two back ends end apart.
#ifndef VORNA_TESTS_FUZZ_REC_FUZZ_H
#define VORNA_TESTS_FUZZ_REC_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/types.h"

namespace recfuzz {

// Each input word (at most 128) picks one instruction through generate(state,
// index, count, notLast); the program ends in a jump back to codeBase and its
// delay slot. Returns the seed for the machine state, 0 for an empty input.
template <typename Generate>
u32 makeProgram(const uint8_t *data, size_t size, u32 codeBase, Generate generate, std::vector<u32> &code)
{
    u32 words = (u32)(size / 4);
    if (words == 0) return 0;
    if (words > 128) words = 128;
    u32 seed = 0x9E3779B9u;
    for (u32 i = 0; i < words; i++) {
        u32 w;
        std::memcpy(&w, data + 4 * i, 4);
        seed = seed * 31 + w;
        u32 state = w | 1;
        code.push_back(generate(state, i, words, i + 1 < words));
    }
    code.push_back(2u << 26 | (codeBase >> 2));
    code.push_back(0);
    return seed | 1;
}

inline void abortOnDifference(const std::string &diff, const std::vector<u32> &code)
{
    if (diff.empty()) return;
    std::fprintf(stderr, "interpreter vs recompiler: %s\ncode:", diff.c_str());
    for (u32 w : code) std::fprintf(stderr, " %08x", w);
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace recfuzz

#endif
