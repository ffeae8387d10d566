// IPU speed: bench_ipu [rounds] encodes one 720x480 intra picture with
// ffmpeg, then decodes its slices through the IPU's commands `rounds` times
// (a fixed read of each slice header, one intra decode per slice, the
// output drained as DMA would); prints macroblocks per host second.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/hw.h"
#include "core/ipu/ipu.h"
#include "core/memory.h"
#include "support/paths.h"

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

u32 fixedRead(u32 skip)
{
    ipuWrite32(0x10002000, 4u << 28 | skip);
    return ipuRead32(0x10002000);
}

// Decodes the picture's slices; returns the macroblocks output, or 0 when
// the stream was not as expected.
u64 decodePicture(const std::vector<u8> &slices, std::vector<u8> &sink)
{
    ipuWrite32(0x10002010, IPU_CTRL_RESET);
    eeHwFifoPush(&ipuInQueue, slices.data(), (u32)slices.size());
    u64 macroblocks = 0;
    for (;;) {
        u32 code = fixedRead(0);
        if (code < 0x101 || code > 0x1AF) break;
        u32 header = fixedRead(32);
        // The encoder writes no extra slice information; the row starts
        // with an address increment of 1.
        if ((header >> 25 & 3) != 1) return 0;
        ipuWrite32(0x10002000, 1u << 28 | 7 | (header >> 27) << 16);
        u32 bytes = ipuOutQueue.count;
        if (bytes > sink.size()) sink.resize(bytes);
        eeHwFifoPop(&ipuOutQueue, sink.data(), bytes);
        macroblocks += bytes / 1024;
    }
    return macroblocks;
}

} // namespace

int main(int argc, char **argv)
{
    const u32 rounds = argc > 1 ? (u32)strtoul(argv[1], nullptr, 0) : 40;
    const std::string file = makeTempDir("bench_ipu") + "/picture.m2v";
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x480:rate=25 "
                                "-frames:v 1 -pix_fmt yuv420p -c:v mpeg2video -g 1 -q:v 3 -f mpeg2video '" +
                                file + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "bench_ipu: ffmpeg failed\n");
        return 1;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<u8> s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t first = std::string::npos;
    for (size_t i = 0; i + 3 < s.size() && first == std::string::npos; i++)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] >= 1 && s[i + 3] <= 0xAF) first = i;
    if (first == std::string::npos || eeMemInit() != 0 || eeHwInit() != 0) {
        fprintf(stderr, "bench_ipu: no slices, or no machine\n");
        return 1;
    }
    eeHwReset();
    std::vector<u8> slices(s.begin() + (long)first, s.end());
    const u8 end[4] = {0, 0, 1, 0xB7};
    slices.insert(slices.end(), end, end + 4);

    std::vector<u8> sink;
    const u64 each = decodePicture(slices, sink);
    if (each != 45 * 30) {
        fprintf(stderr, "bench_ipu: %llu macroblocks instead of 1350\n", (unsigned long long)each);
        return 1;
    }
    const double t0 = now();
    u64 total = 0;
    for (u32 i = 0; i < rounds; i++) total += decodePicture(slices, sink);
    const double seconds = now() - t0;
    printf("ipu intra decode: %llu macroblocks in %.3f s: %.0f macroblocks per second\n", (unsigned long long)total,
           seconds, (double)total / seconds);
    return 0;
}
