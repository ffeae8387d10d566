// Disc fixtures: ISO images built by xorriso from folders the test writes,
// and a fake CDVD plugin inside the test that serves their sectors.
#ifndef VORNA_TESTS_IOP_FILES_CDFS_DISC_H
#define VORNA_TESTS_IOP_FILES_CDFS_DISC_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "platform/output.h"
#include "support/paths.h"

namespace testdisc {

// The sectors the fake serves, and how it misbehaves.
struct FakeDisc {
    std::vector<u8> image;
    long failFrom = -1;            // reads of this sector and later fail
    std::vector<u32> reads;        // sectors asked for, in order
    std::vector<s32> modes;        // and their modes
    u8 raw[2352];
};

inline FakeDisc &disc()
{
    static FakeDisc d;
    return d;
}

// Raw layout per the plugin interface: sync, mode-2 header and subheader,
// then the 2048 data bytes; CDVDgetBuffer points at the part the mode asks for.
inline s32 fakeReadTrack(u32 lsn, s32 mode)
{
    FakeDisc &d = disc();
    d.reads.push_back(lsn);
    d.modes.push_back(mode);
    if (mode < 0 || mode > 3 || (d.failFrom >= 0 && lsn >= (u32)d.failFrom) ||
        ((u64)lsn + 1) * 2048 > d.image.size())
        return -1;
    memset(d.raw, 0, sizeof d.raw);
    memset(d.raw + 1, 0xFF, 10);
    d.raw[15] = 2;
    d.raw[16] = 0xAA;  // subheader marker, so a wrong offset shows
    memcpy(d.raw + 24, &d.image[(size_t)lsn * 2048], 2048);
    return 0;
}

inline s32 currentMode()
{
    return disc().modes.empty() ? 3 : disc().modes.back();
}

inline u8 *fakeGetBuffer()
{
    static const int start[4] = {0, 12, 24, 24};
    if (disc().reads.empty())
        return nullptr;
    return disc().raw + start[currentMode() & 3];
}

inline void insert(const std::vector<u8> &image)
{
    FakeDisc &d = disc();
    d.image = image;
    d.failFrom = -1;
    d.reads.clear();
    d.modes.clear();
    cdvdPlugin.CDVDreadTrack = fakeReadTrack;
    cdvdPlugin.CDVDgetBuffer = fakeGetBuffer;
}

inline void eject()
{
    cdvdPlugin.CDVDreadTrack = nullptr;
    cdvdPlugin.CDVDgetBuffer = nullptr;
}

inline std::vector<u8> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Files are {relative path, contents}; folders are made as needed.
typedef std::map<std::string, std::string> Tree;

inline std::string buildImageFile(const Tree &files, bool joliet, const char *volumeId = "VORNA")
{
    static int serial;
    std::string root = makeTempDir("cdfs");
    std::string dir = root + "/tree" + std::to_string(serial);
    std::string iso = root + "/disc" + std::to_string(serial++) + ".iso";
    mkdir(dir.c_str(), 0755);
    for (const auto &f : files) {
        for (size_t p = f.first.find('/'); p != std::string::npos; p = f.first.find('/', p + 1))
            mkdir((dir + "/" + f.first.substr(0, p)).c_str(), 0755);
        writeFile(dir + "/" + f.first, f.second);
    }
    std::string cmd = std::string("xorriso -as mkisofs -quiet ") + (joliet ? "-J " : "") + "-V " + volumeId +
                      " -o '" + iso + "' '" + dir + "' >/dev/null 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << cmd;
    return iso;
}

inline std::vector<u8> buildImage(const Tree &files, bool joliet, const char *volumeId = "VORNA")
{
    return readFile(buildImageFile(files, joliet, volumeId));
}

inline u32 le32(const u8 *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24);
}

inline void putLe32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (u8)(v >> (8 * i));
}

// Offset in the image of the directory record named name in the directory
// at lba (first sector only), or 0.
inline size_t findRecord(const std::vector<u8> &image, u32 lba, const std::string &name)
{
    size_t base = (size_t)lba * 2048, len = name.size();
    for (size_t o = 0; o < 2048 && image[base + o];) {
        const u8 *r = &image[base + o];
        if (r[32] == len && !memcmp(r + 33, name.data(), len))
            return base + o;
        o += r[0];
    }
    return 0;
}

inline u32 rootLba(const std::vector<u8> &image, u32 descriptor = 16)
{
    return le32(&image[descriptor * 2048 + 158]);
}

// Console text written while a test runs.
struct ConsoleCapture {
    std::string text;
    ConsoleCapture()
    {
        config.PsxOut = 1;
        platformSetConsoleHook(
            [](const char *t, size_t n, void *user) { static_cast<ConsoleCapture *>(user)->text.append(t, n); },
            this);
    }
    ~ConsoleCapture() { platformSetConsoleHook(nullptr, nullptr); }
};

} // namespace testdisc

#endif
