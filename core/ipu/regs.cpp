// IPU registers and commands. Every command runs to its end inside the
// write of the command register; its whole output is then in the output
// queue.
#include "core/ipu/ipu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <libintl.h>

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

#include "core/hw.h"
#include "core/ipu/mpeg.h"
#include "frontend/console.h"
#include "platform/output.h"
#include "platform/intl.h"

// Serves guest reads and writes of the four IPU registers and carries out the commands written to
// the first. A command write goes through ipuCommand, which picks a handler by the top four bits;
// stream data comes from ipuInQueue, directly or through the bit window, and pixels go to
// ipuOutQueue. The handlers share the register block, the bit pointer with its loaded flag, and
// the matrix and pixel buffers here. ipuInit must run before decoding or colour conversion, so the
// reset and both of those handlers call it themselves.
IpuRegisters ipuRegs;

u8 ipuResultWord[4];
u8 ipuIntraMatrix[64];
u8 ipuNonIntraMatrix[64];
u8 ipuVqTable[32];
u8 ipuThresholds[2];
u8 ipuMacroblock[384];
u8 ipuRgbBuffer[1024];
const u8 ipuZeroBuffer[512] = {};

// libmpeg2's RGB converter, set up once for one 16x16 picture.
static mpeg2_convert_init_t ipuConverter;
static void *ipuConverterState;
static bool ipuInitDone;
static bool ipuInitFailed;

// Message boxes already shown by the command being run.
static bool ipuBoxShown;

// Follows libmpeg2's converter protocol, whose order matters: SET reports the size of the state,
// STRIDE and START then work on the allocated state, and START supplies the start and copy
// functions used by ipuConvertRgb.
static int ipuConverterSetUp()
{
    mpeg2_sequence_t sequence;
    memset(&sequence, 0, sizeof sequence);
    sequence.width = sequence.height = 16;
    sequence.chroma_width = sequence.chroma_height = 8;
    sequence.picture_width = sequence.picture_height = 16;
    sequence.display_width = sequence.display_height = 16;
    mpeg2_convert_t *convert = mpeg2convert_rgb(MPEG2CONVERT_RGB, 32);
    if (!convert) return -1;
    memset(&ipuConverter, 0, sizeof ipuConverter);
    if (convert(MPEG2_CONVERT_SET, nullptr, &sequence, 0, 0, nullptr, &ipuConverter) != 0) return -1;
    // The state block is as large as the converter asks for.
    ipuConverterState = calloc(1, ipuConverter.id_size ? ipuConverter.id_size : 1);
    if (!ipuConverterState) return -1;
    int stride = convert(MPEG2_CONVERT_STRIDE, ipuConverterState, &sequence, 0, 0, nullptr, &ipuConverter);
    if (convert(MPEG2_CONVERT_START, ipuConverterState, &sequence, stride, 0, nullptr, &ipuConverter) != 0)
        return -1;
    // One picture is 16 * 16 * 4 = 1024 bytes, the size callers provide; a converter asking for
    // more would write past their buffers.
    if (!ipuConverter.start || !ipuConverter.copy || ipuConverter.buf_size[0] > sizeof ipuRgbBuffer) return -1;
    return 0;
}

int ipuInit()
{
    // Later calls repeat the first outcome, so a failed set-up is not retried.
    if (ipuInitDone) return ipuInitFailed ? -1 : 0;
    ipuInitDone = true;
    // Comes before the converter so that the scans and VLC tables exist even when the converter
    // fails; decoding then still works through the stream.
    mpegIdctInit();
    if (ipuConverterSetUp() < 0) {
        ipuInitFailed = true;
        guiMsgPrintf("%s", dgettext("vorna", "IPU colour converter could not be set up"));
        return -1;
    }
    return 0;
}

// Needs ipuInit to have run, since the start and copy pointers are null before it. After a failed
// set-up the result is 1024 zero bytes, so the output keeps its normal length.
void ipuConvertRgb(const u8 *macroblock, u8 *destination)
{
    if (ipuInitFailed) {
        memset(destination, 0, 1024);
        return;
    }
    mpeg2_fbuf_t frame = {{destination, nullptr, nullptr}, nullptr};
    mpeg2_picture_t picture;
    memset(&picture, 0, sizeof picture);
    picture.nb_fields = 2; // a whole frame
    ipuConverter.start(ipuConverterState, &frame, &picture, nullptr);
    // The converter's U plane is the blue-difference block, V the red one.
    u8 *planes[3] = {(u8 *)macroblock, (u8 *)macroblock + 256, (u8 *)macroblock + 320};
    // Offset 0 because the single 16-line strip is the whole picture.
    ipuConverter.copy(ipuConverterState, planes, 0);
}

void ipuNotImplemented(const char *text, const char *more)
{
    // A command can cover up to 2047 units, and each would otherwise open its own box. ipuCommand
    // clears the flag.
    if (ipuBoxShown) return;
    ipuBoxShown = true;
    char both[256];
    if (more) {
        snprintf(both, sizeof both, "%s\n%s", dgettext("vorna", text), dgettext("vorna", more));
        platformMessageBox("IPU", both);
    } else {
        platformMessageBox("IPU", dgettext("vorna", text));
    }
}

// Stream order is most significant byte first: bytes 00 00 01 B3 give 0x000001B3.
static inline u32 byteSwap(const u8 *b) { return (u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3]; }

u32 ipuRead32(u32 address)
{
    switch (address) {
    case 0x10002000:
        ipuRegs.cmd = (ipuRegs.cmd & ~0xFFFFFFFFull) | byteSwap(ipuResultWord);
        return (u32)ipuRegs.cmd;
    case 0x10002010:
        // Both fill levels are in 16-byte units, four bits each: 48 bytes waiting for input give 3
        // in bits 0-3, 32 bytes of output give 2 in bits 4-7.
        ipuRegs.ctrl = (ipuRegs.ctrl & 0xFFFFFF00) | ((ipuInQueue.count >> 4) & 0xF) | (ipuOutQueue.count & 0xF0);
        return ipuRegs.ctrl;
    case 0x10002020:
        // The pointer can be 128 or negative, and the mask folds it into 0-127: 128 reads as 0,
        // and -28 as 100, its place in the previous window.
        ipuRegs.bp = (ipuRegs.bp & 0xFFFCF080) | ((u32)ipuBitPointer & 0x7F) | ((ipuInQueue.count >> 4) & 0xF) << 8 |
                     (u32)(ipuWindowLoaded ? 1 : 0) << 16;
        return ipuRegs.bp;
    }
    return 0;
}

u64 ipuRead64(u32 address)
{
    switch (address) {
    case 0x10002000:
        ipuRegs.cmd = ((ipuRegs.cmd >> 32 & 0x7FFFFFFF) << 32) | byteSwap(ipuResultWord);
        return ipuRegs.cmd;
    case 0x10002030: {
        u8 next[4];
        // Advance 0 makes this a peek, so repeated reads return the same bits.
        ipuGetBits(next, 32, 0, 0);
        ipuRegs.top = ((ipuRegs.top >> 32 & 0x7FFFFFFF) << 32) | byteSwap(next);
        return ipuRegs.top;
    }
    }
    return 0;
}

static void ipuReset()
{
    ipuInit();
    eeHwFifoClear(&ipuInQueue);
    eeHwFifoClear(&ipuOutQueue);
    ipuRegs.ctrl &= ~IPU_CTRL_RESET;
    ipuBitPointer = 0;
    ipuWindowLoaded = 0;
}

void ipuWrite32(u32 address, u32 value)
{
    switch (address) {
    case 0x10002000:
        ipuRegs.cmd = value;
        ipuCommand(value);
        break;
    case 0x10002010:
        // Stored before the reset, which clears the reset bit in the stored value; the other way
        // round the bit would stay set.
        ipuRegs.ctrl = value;
        if (value & IPU_CTRL_RESET) ipuReset();
        break;
    }
}

void ipuWrite64(u32 address, u64 value)
{
    if (address == 0x10002000) {
        ipuRegs.cmd = value;
        ipuCommand((u32)value);
    }
}

// Puts the pointer where decoding stopped: the first bit the decoder did
// not use, moved on over the stuffing to the next byte, which is where a
// start code begins.
static void ipuStopAtStartCode(int unused)
{
    // The decoder looks ahead by up to 32 bits. With the pointer at 75 and 20 bits unused,
    // decoding stopped at 55, rounded up to 56. Pointer 8 with 30 unused gives -22, then -16,
    // which lies in the look-back word.
    int stop = ipuBitPointer - unused;
    stop = (stop + 7) & ~7;
    if (stop >= 128) {
        ipuBitPointer = 0;
        ipuWindowLoaded = 0;
    } else {
        ipuBitPointer = stop;
    }
}

static const u8 *ipuScanOf(u32 ctrl) { return (ctrl & IPU_CTRL_ALTERNATE_SCAN) ? mpegAlternateScan : mpegZigzagScan; }

static void ipuIntraDecode(u32 command)
{
    ipuInit();
    // Needed even for a skip of 0: it loads an empty window, which the decoder's own fill does not
    // check for.
    ipuSkip((int)(command & 0x3F));
    ipuRegs.ctrl = (ipuRegs.ctrl & ~0x06000000u) | 0x01000000u;
    MpegDecoder *d = &ipuDecoder;
    u32 ctrl = ipuRegs.ctrl;
    d->mpeg1 = (ctrl & IPU_CTRL_MPEG1) != 0;
    d->nonLinearQuant = (ctrl & IPU_CTRL_NON_LINEAR_QUANT) != 0;
    d->intraVlcFormat = (ctrl & IPU_CTRL_INTRA_VLC) != 0;
    d->scan = ipuScanOf(ctrl);
    d->dcPrecision = (int)((ctrl >> 16) & 3);
    // The command's quantiser field is a quantiser code, mapped as a
    // macroblock's own code is.
    int code = (int)((command >> 16) & 0x1F);
    // Holds until a macroblock brings its own code. Code 10 gives 20 on the linear scale and 12 on
    // the non-linear one.
    d->quantScale = mpegQuantScale(code, d->nonLinearQuant);
    d->frameOnlyDct = !(command & (1u << 24));
    d->outputFormat = (command >> 27) & 1;
    memcpy(d->intraMatrix, ipuIntraMatrix, 64);
    d->macroblock = ipuMacroblock;
    d->rgb = ipuRgbBuffer;
    d->zero = ipuZeroBuffer;
    d->stride = 16;
    int r = mpegDecodeMacroblocks(d, ipuLookBackWindow, &ipuBitPointer, &ipuInQueue, &ipuOutQueue);
    // 1 covers a pattern that is not an increment and also an output queue that refused a
    // macroblock.
    if (r & 1) {
        ipuRegs.ctrl = (ipuRegs.ctrl & ~IPU_CTRL_NO_START_CODE) | IPU_CTRL_START_CODE;
        ipuStopAtStartCode(d->bitCount);
    } else {
        ipuRegs.ctrl = (ipuRegs.ctrl & ~IPU_CTRL_START_CODE) | IPU_CTRL_NO_START_CODE;
        // Gives back the 32 bits of look-ahead, none of which were used. From 100 the fill wraps
        // to 4, and 4 - 32 = -28 names the same bit through the look-back word.
        ipuBitPointer -= 32;
    }
    eeHwReg32(EE_HW_INTC_STAT) |= INTC_IPU;
}

static void ipuColourConvert(u32 command)
{
    ipuInit();
    u32 units = command & 0x7FF;
    for (u32 i = 0; i < units; i++) {
        // Takes macroblocks straight from the queue, not through the bit window; missing input
        // arrives as zeros.
        eeHwFifoPop(&ipuInQueue, ipuMacroblock, sizeof ipuMacroblock);
        ipuConvertRgb(ipuMacroblock, ipuRgbBuffer);
        int r;
        if (command & (1u << 27)) {
            ipuNotImplemented(N_("Dither not implemented"));
            r = eeHwFifoPush(&ipuOutQueue, ipuZeroBuffer, 512);
        } else {
            r = eeHwFifoPush(&ipuOutQueue, ipuRgbBuffer, sizeof ipuRgbBuffer);
        }
        // A refused push ends the command, leaving the input of the remaining units queued.
        if (r < 0) break;
    }
}

static void ipuPack(u32 command)
{
    u32 units = command & 0x7FF;
    for (u32 i = 0; i < units; i++) {
        eeHwFifoPop(&ipuInQueue, ipuRgbBuffer, sizeof ipuRgbBuffer);
        int r;
        if (command & (1u << 27)) {
            ipuNotImplemented(N_("Dither not implemented"));
            r = eeHwFifoPush(&ipuOutQueue, ipuZeroBuffer, 512);
        } else {
            ipuNotImplemented(N_("Dither not implemented"), N_("VQ not implemented"));
            r = eeHwFifoPush(&ipuOutQueue, ipuZeroBuffer, 128);
        }
        if (r < 0) break;
    }
}

void ipuCommand(u32 command)
{
    // Cleared for each command; the intra decode then sets exactly one of the two.
    ipuRegs.ctrl &= ~(IPU_CTRL_NO_START_CODE | IPU_CTRL_START_CODE);
    ipuBoxShown = false;
    switch (command >> 28) {
    case 0: // clear
        eeHwFifoClear(&ipuInQueue);
        // The window is only marked empty here; the next bit read loads it and starts at this
        // position. The output queue keeps its contents.
        ipuBitPointer = (int)(command & 0x7F);
        ipuWindowLoaded = 0;
        break;
    case 1:
        ipuIntraDecode(command);
        break;
    case 4: // fixed read: the pointer moves on by FB only
        // From pointer 0 with FB 8 this returns bits 8-39 and leaves the pointer at 8.
        ipuGetBits(ipuResultWord, 32, (int)(command & 0x3F), 0);
        break;
    case 5: // matrix load
        ipuSkip((int)(command & 0x3F));
        // 512 bits are the 64 one-byte entries, and the pointer moves past them.
        ipuGetBits((command & (1u << 27)) ? ipuNonIntraMatrix : ipuIntraMatrix, 512, 0, 1);
        break;
    case 6: // table load
        ipuGetBits(ipuVqTable, 256, 0, 1);
        break;
    case 7:
        ipuColourConvert(command);
        break;
    case 8:
        ipuPack(command);
        break;
    case 9: // thresholds
        // 0x90200010 gives thresholds 0x10 and 0x20.
        ipuThresholds[0] = (u8)command;
        ipuThresholds[1] = (u8)(command >> 16);
        break;
    default: // block and vector decode, and the unused codes, do nothing
        break;
    }
}
