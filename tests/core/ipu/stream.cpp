// Real intra pictures, encoded at test time by Debian's ffmpeg, decoded
// through the IPU by a guest program (DMA in, fixed reads and intra
// decodes per slice, DMA out) and compared with the same pictures decoded
// by libmpeg2 and put through the same colour converter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

#include "core/ipu/ipu.h"
#include "core/ipu/mpeg.h"
#include "core/memory.h"
#include "tests/guest/ee/ipu_job.h"
#include "tests/support/ee_guest.h"
#include "tests/support/paths.h"

namespace {

// Reads bits of a byte string, most significant first.
struct BitReader {
    // Held by reference, so the byte string must outlive the reader and must not be resized while
    // it is in use.
    const std::vector<u8> &s;
    // Absolute bit position from the start of s, not from a header. Callers set it to a byte
    // offset times 8, and get() moves it on.
    size_t bit;
    // Returns the next n bits with the first one read as the most significant. The caller must
    // keep bit + n within s, as there is no end check here. With n above 32 the early bits shift
    // out of v, which does no harm when the call is only there to skip.
    u32 get(int n)
    {
        u32 v = 0;
        // Bit 10, for example, lies in byte 1 (10 >> 3) and is brought down by 7 - 2 = 5 places.
        for (int i = 0; i < n; i++, bit++) v = v << 1 | ((s[bit >> 3] >> (7 - (bit & 7))) & 1);
        return v;
    }
};

// Offset of the next start code 00 00 01 at or after `from`, or npos.
size_t nextStartCode(const std::vector<u8> &s, size_t from)
{
    // The bound keeps byte i + 3 inside the string as well, so a caller may read the code byte
    // behind 00 00 01 without checking. A string shorter than four bytes gives npos.
    for (size_t i = from; i + 3 < s.size(); i++)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) return i;
    return std::string::npos;
}

// Maps a position in the transmitted scan to its natural index, row * 8 + column: position 2 is
// index 8, the first coefficient of the second row.
const u8 zigzag[64] = {
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The default intra matrix, natural order.
const u8 defaultIntra[64] = {
    8, 16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
    19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
    22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// What the headers of the stream's first picture say.
struct Picture {
    u32 width = 0, height = 0;
    // Has no initialiser. parseHeaders fills it with the default matrix before it reads anything,
    // so a stream that sends no matrix still gets valid values.
    u8 matrix[64]; // natural order
    bool mpeg2 = false;
    // These defaults stand for MPEG-1, which has no picture coding extension. framePredFrameDct
    // starts at 1 so that such a stream counts as having no DCT type in its macroblocks.
    u32 dcPrecision = 0, framePredFrameDct = 1, qScaleType = 0, intraVlc = 0, alternateScan = 0;
    // Byte offset of the slice's start code itself, not of its payload; npos when no slice was
    // found.
    size_t firstSlice = std::string::npos;
};

// Steps from start code to start code and picks fields out of the headers it knows. It stops at
// the first slice, so headers of a later picture can't overwrite the values.
Picture parseHeaders(const std::vector<u8> &s)
{
    Picture p;
    memcpy(p.matrix, defaultIntra, 64);
    for (size_t at = nextStartCode(s, 0); at != std::string::npos; at = nextStartCode(s, at + 4)) {
        u8 code = s[at + 3];
        BitReader r{s, (at + 4) * 8};
        if (code == 0xB3) {
            p.width = r.get(12);
            p.height = r.get(12);
            // Skips 38 bits: aspect ratio, frame rate, bit rate, marker, buffer size and the
            // constrained flag. The next bit then says whether an intra matrix follows. It is sent
            // in zigzag order, hence the store through zigzag[k].
            r.get(4 + 4 + 18 + 1 + 10 + 1);
            if (r.get(1))
                for (int k = 0; k < 64; k++) p.matrix[zigzag[k]] = (u8)r.get(8);
        } else if (code == 0xB5) {
            // The four-bit identifier tells the extensions apart: 1 is the sequence extension,
            // whose presence marks MPEG-2, and 8 is the picture coding extension.
            u32 id = r.get(4);
            if (id == 1) p.mpeg2 = true;
            if (id == 8) {
                // Four motion vector range codes of 4 bits each, of no use for an intra picture.
                r.get(16);
                p.dcPrecision = r.get(2);
                EXPECT_EQ(r.get(2), 3u) << "frame pictures only";
                r.get(1);
                p.framePredFrameDct = r.get(1);
                r.get(1);
                p.qScaleType = r.get(1);
                p.intraVlc = r.get(1);
                p.alternateScan = r.get(1);
            }
        } else if (code >= 0x01 && code <= 0xAF) {
            p.firstSlice = at;
            break;
        }
    }
    return p;
}

// The planes of the first picture as libmpeg2 decodes it.
struct Planes {
    u32 width = 0, height = 0, chromaWidth = 0;
    std::vector<u8> y, cb, cr;
};

// Takes the stream by value because mpeg2_buffer wants writable pointers and the decoder goes on
// reading from them until it asks for more.
Planes referenceDecode(std::vector<u8> s)
{
    Planes out;
    // Turns off the CPU-specific routines so the reference is the same on any host. It has to come
    // before mpeg2_init, which otherwise picks them by detection.
    mpeg2_accel(0);
    mpeg2dec_t *dec = mpeg2_init();
    const mpeg2_info_t *info = mpeg2_info(dec);
    // A second sequence end behind the stream lets libmpeg2 see the first.
    static u8 tail[8] = {0, 0, 1, 0xB7, 0, 0, 0, 0};
    mpeg2_buffer(dec, s.data(), s.data() + s.size());
    bool tailGiven = false;
    for (int steps = 0; steps < 10000; steps++) {
        mpeg2_state_t state = mpeg2_parse(dec);
        if (state == STATE_BUFFER) {
            // Asking for data again after the tail means no picture came out. The planes stay
            // empty with width 0, and the caller's width check fails.
            if (tailGiven) break;
            mpeg2_buffer(dec, tail, tail + sizeof tail);
            tailGiven = true;
            continue;
        }
        // display_fbuf stays null until a picture is ready for display, so the state alone is not
        // enough.
        if ((state == STATE_SLICE || state == STATE_END || state == STATE_INVALID_END) && info->display_fbuf) {
            const mpeg2_sequence_t *seq = info->sequence;
            out.width = seq->width;
            out.height = seq->height;
            out.chromaWidth = seq->chroma_width;
            const mpeg2_fbuf_t *f = info->display_fbuf;
            // The frame buffers belong to the decoder, so the planes are copied out before
            // mpeg2_close. Rows are packed without padding, which is why width also serves as the
            // stride.
            out.y.assign(f->buf[0], f->buf[0] + seq->width * seq->height);
            out.cb.assign(f->buf[1], f->buf[1] + seq->chroma_width * seq->chroma_height);
            out.cr.assign(f->buf[2], f->buf[2] + seq->chroma_width * seq->chroma_height);
            break;
        }
    }
    mpeg2_close(dec);
    return out;
}

// The RGB macroblock (row, column) of the reference through the IPU's
// converter.
std::vector<u8> referenceMacroblock(const Planes &p, u32 row, u32 col)
{
    // Layout the converter takes for 4:2:0: 256 bytes of Y, then 64 of Cb at 256 and 64 of Cr at
    // 320.
    u8 mb[384];
    for (int r = 0; r < 16; r++) memcpy(mb + r * 16, &p.y[(row * 16 + r) * p.width + col * 16], 16);
    for (int r = 0; r < 8; r++) {
        memcpy(mb + 256 + r * 8, &p.cb[(row * 8 + r) * p.chromaWidth + col * 8], 8);
        memcpy(mb + 320 + r * 8, &p.cr[(row * 8 + r) * p.chromaWidth + col * 8], 8);
    }
    std::vector<u8> rgb(1024);
    ipuConvertRgb(mb, rgb.data());
    return rgb;
}

// One way of encoding the test picture. The expected header values catch an encoder that accepts
// an option but doesn't apply it.
struct Variant {
    // Also forms the file name and the test's name, and the test looks for "mpeg1" or "mpeg2" in
    // it to choose the output format.
    const char *name;
    const char *encoder; // ffmpeg output options
    // What the picture's headers must then say: intra VLC format,
    // alternate scan, non-linear quantiser, DC precision, DCT type coded.
    u32 intraVlc, alternateScan, qScaleType, dcPrecision, dctType;
};

// dcPrecision holds the coded field, which is the bit count less 8: "-dc 10" gives 2 and "-dc 11"
// gives 3.
const Variant variants[] = {
    {"mpeg2", "-c:v mpeg2video -q:v 4", 0, 0, 0, 0, 0},
    {"mpeg2_fine", "-c:v mpeg2video -q:v 1", 0, 0, 0, 0, 0},
    {"mpeg2_intra_vlc", "-c:v mpeg2video -q:v 2 -intra_vlc 1", 1, 0, 0, 0, 0},
    {"mpeg2_alternate_scan", "-c:v mpeg2video -q:v 3 -alternate_scan 1", 0, 1, 0, 0, 1},
    {"mpeg2_non_linear", "-c:v mpeg2video -q:v 6 -non_linear_quant 1 -qmax 28", 0, 0, 1, 0, 0},
    {"mpeg2_dc_precision", "-c:v mpeg2video -q:v 2 -dc 10", 0, 0, 0, 2, 0},
    {"mpeg2_adaptive_field_dct", "-c:v mpeg2video -b:v 300k -lumi_mask 0.4 -flags +ildct", 0, 0, 0, 0, 1},
    {"mpeg2_all", "-c:v mpeg2video -q:v 2 -intra_vlc 1 -alternate_scan 1 -non_linear_quant 1 -qmax 28 -dc 11",
     1, 1, 1, 3, 1},
    {"mpeg1", "-c:v mpeg1video -q:v 3", 0, 0, 0, 0, 0},
    {"mpeg1_fine", "-c:v mpeg1video -q:v 1", 0, 0, 0, 0, 0},
};

class IpuStream : public ::testing::TestWithParam<Variant> {};

TEST_P(IpuStream, IntraPictureMatchesLibmpeg2)
{
    const Variant &v = GetParam();
    const std::string file = makeTempDir("ipu_stream") + "/" + v.name + ".mpg";
    const std::string command = std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                            "testsrc=size=176x112:rate=25 -frames:v 1 -pix_fmt yuv420p -g 1 ") +
                                v.encoder + " -f " + (strstr(v.name, "mpeg1") ? "mpeg1video" : "mpeg2video") +
                                " '" + file + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    std::ifstream in(file, std::ios::binary);
    std::vector<u8> s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(s.size(), 16u);
    // The encoder ends a one-picture stream after its last slice; a
    // sequence end there is what a decoder stops at.
    static const u8 sequenceEnd[4] = {0, 0, 1, 0xB7};
    if (s.size() < 4 || memcmp(&s[s.size() - 4], sequenceEnd, 4) != 0) s.insert(s.end(), sequenceEnd, sequenceEnd + 4);

    Picture pic = parseHeaders(s);
    ASSERT_NE(pic.firstSlice, std::string::npos);
    ASSERT_EQ(pic.mpeg2, strstr(v.name, "mpeg2") != nullptr);
    EXPECT_EQ(pic.intraVlc, v.intraVlc);
    EXPECT_EQ(pic.alternateScan, v.alternateScan);
    EXPECT_EQ(pic.qScaleType, v.qScaleType);
    EXPECT_EQ(pic.dcPrecision, v.dcPrecision);
    EXPECT_EQ(!pic.framePredFrameDct, v.dctType != 0);
    Planes ref = referenceDecode(s);
    // Rounds up to whole macroblocks: 176 + 15 = 191, masked to 176.
    ASSERT_EQ(ref.width, (pic.width + 15) & ~15u);
    const u32 mbWidth = ref.width / 16, mbHeight = ref.height / 16;

    EeGuestProgram program;
    ASSERT_TRUE(eeGuestReset());
    std::string error;
    ASSERT_TRUE(eeGuestLoad(guestProgram("ee", "ipu_decode"), &program, &error)) << error;
    IpuJob job = {};
    // Puts the header fields at their places in the control register. For mpeg2_all that is 3 <<
    // 16 plus bits 20, 21 and 22, or 0x730000.
    job.ctrl = pic.dcPrecision << 16 | pic.alternateScan << 20 | pic.intraVlc << 21 | pic.qScaleType << 22 |
               (pic.mpeg2 ? 0u : (u32)IPU_CTRL_MPEG1);
    job.dctTypePresent = pic.mpeg2 && !pic.framePredFrameDct;
    job.mbWidth = mbWidth;
    job.mbHeight = mbHeight;
    job.mpeg1 = !pic.mpeg2;
    for (int j = 0; j < 64; j++) job.matrix[mpegStoragePosition(j)] = pic.matrix[j];
    std::vector<u8> slices(s.begin() + (long)pic.firstSlice, s.end());
    // DMA moves whole quadwords of 16 bytes, so the tail is padded with zeros: 1001 bytes become
    // 1008, a count of 63.
    slices.resize((slices.size() + 15) & ~size_t(15), 0);
    job.streamQwc = (u32)(slices.size() / 16);
    memcpy(eeMemRam + IPU_JOB_ADDRESS, &job, sizeof job);
    memcpy(eeMemRam + IPU_JOB_STREAM, slices.data(), slices.size());
    // A filler, so that macroblocks the guest never writes show up as large differences instead of
    // leftovers from an earlier run.
    memset(eeMemRam + IPU_JOB_OUTPUT, 0xEE, mbWidth * mbHeight * 1024);
    ASSERT_TRUE(eeGuestRun(program)) << eeGuestConsole();

    memcpy(&job, eeMemRam + IPU_JOB_ADDRESS, sizeof job);
    EXPECT_EQ(job.error, 0u);
    // The encoder writes one slice per macroblock row, so the guest must count as many slices as
    // there are rows.
    EXPECT_EQ(job.slices, mbHeight);
    EXPECT_EQ(job.interrupts, mbHeight);
    EXPECT_EQ(job.stopCode, 0x000001B7u) << "the sequence end follows the picture";

    int worst = 0;
    u64 total = 0, exact = 0;
    for (u32 row = 0; row < mbHeight; row++) {
        for (u32 col = 0; col < mbWidth; col++) {
            std::vector<u8> want = referenceMacroblock(ref, row, col);
            // The guest stores macroblocks in raster order, 1024 bytes each. With 11 across, row 1
            // column 2 starts at 13 * 1024.
            const u8 *got = eeMemRam + IPU_JOB_OUTPUT + (row * mbWidth + col) * 1024;
            for (int i = 0; i < 1024; i++) {
                int d = abs((int)got[i] - (int)want[i]);
                worst = std::max(worst, d);
                total += (u64)d;
                exact += d == 0;
            }
        }
    }
    // An IDCT within the standard's accuracy is off by at most 1 in each
    // of Y, Cb and Cr; through the converter that is at most 4 in a colour
    // channel.
    EXPECT_LE(worst, 4) << v.name;
    // Averages over every output byte, alpha included. For 11 x 7 macroblocks that is 78848 bytes,
    // so the limit of 0.05 allows at most 3942 differences of one.
    double mean = (double)total / (mbWidth * mbHeight * 1024.0);
    EXPECT_LT(mean, 0.05) << v.name;
    printf("%s: %ux%u macroblocks, worst channel difference %d, mean %.4f, exact %.2f%%\n", v.name, mbWidth,
           mbHeight, worst, mean, 100.0 * (double)exact / (mbWidth * mbHeight * 1024.0));
    RecordProperty("worst_difference", worst);
}

INSTANTIATE_TEST_SUITE_P(Encoded, IpuStream, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<Variant> &i) { return std::string(i.param.name); });

} // namespace
