// PS1 GPU port: command words are collected by their lengths and only the
// image upload (0xA0) is carried out, as GIF image packets into a 1024-pixel
// wide GS frame buffer; the status port answers a reset and the GPU
// information queries. DMA channel 2 feeds words or walks a linked list in
// IOP RAM.
#include "iop/ps1/gpu.h"

#include <cstring>

#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/iop_memory.h"

namespace {

typedef void (*GpuCommandHandler)(const u32 *words);

// Port state: lives as long as the program, a machine reset keeps it.
u32 gpuStatus = 0x14802000;
u32 gpuData;
const u32 gpuInfo[8] = {0, 0, 0, 0, 0, 0, 0, 2};
u8 gpuCommand;
u32 gpuCommandLength, gpuCommandPos;
u32 gpuCommandBuffer[256];
u32 gpuImageState;
s16 gpuImageX, gpuImageY, gpuImageWidth, gpuImageHeight;
s16 gpuImageCurX, gpuImageCurY, gpuImageWidthLeft, gpuImageRowsLeft;
u32 gpuPixelBatch[4];
u32 gpuPixelCount;

enum : u32 { IMAGE_UPLOAD = 2, LONGEST_COMMAND = 12 };

struct CommandLengths {
    u8 v[256];
    CommandLengths()
    {
        memset(v, 0, sizeof v);
        struct Range {
            u32 first, last, words;
        } ranges[] = {
            {0x00, 0x01, 1}, {0x02, 0x02, 3}, {0x20, 0x23, 4}, {0x24, 0x27, 7}, {0x28, 0x2B, 5}, {0x2C, 0x2F, 9},
            {0x30, 0x33, 6}, {0x34, 0x37, 9}, {0x38, 0x3B, 8}, {0x3C, 0x3F, 12}, {0x40, 0x43, 3}, {0x48, 0x4B, 5},
            {0x4C, 0x4F, 6}, {0x50, 0x53, 4}, {0x58, 0x5B, 7}, {0x5C, 0x5F, 9}, {0x60, 0x63, 3}, {0x64, 0x67, 4},
            {0x68, 0x6B, 2}, {0x70, 0x73, 2}, {0x74, 0x77, 3}, {0x78, 0x7B, 2}, {0x7C, 0x7F, 3}, {0x80, 0x80, 4},
            {0xA0, 0xA0, 3}, {0xC0, 0xC0, 3}, {0xE1, 0xE6, 1},
        };
        for (const Range &r : ranges)
            for (u32 c = r.first; c <= r.last; c++)
                v[c] = (u8)r.words;
    }
};
const CommandLengths gpuCommandLengths;

void gsTransfer(u32 *quadwords, u32 count)
{
    if (gsPlugin.GSgifTransfer3)
        gsPlugin.GSgifTransfer3(quadwords, count);
}

// A 15-bit PS1 pixel into the batch; every fourth sends the batch as one
// image quadword behind its own tag.
void batchPixel(u32 p)
{
    gpuPixelBatch[gpuPixelCount++] = ((p & 0x1F) << 3) | (((p >> 5) & 0x1F) << 11) | (((p >> 10) & 0x1F) << 19);
    if (gpuPixelCount < 4)
        return;
    gpuPixelCount = 0;
    u32 tag[4] = {1, 2u << 26, 0, 0}; // NLOOP 1, FLG IMAGE
    gsTransfer(tag, 1);
    u32 pixels[4];
    memcpy(pixels, gpuPixelBatch, sizeof pixels);
    gsTransfer(pixels, 1);
}

void uploadPixel(u32 p)
{
    if (gpuImageCurY >= 0 && gpuImageCurY < 512 && gpuImageCurX >= 0 && gpuImageCurX < 1024)
        batchPixel(p);
    gpuImageCurX++;
    if (--gpuImageWidthLeft <= 0) {
        gpuImageRowsLeft--;
        gpuImageCurX = gpuImageX;
        gpuImageWidthLeft = gpuImageWidth;
        gpuImageCurY++;
    }
}

void iopGpuCopyToVram(const u32 *w)
{
    u32 x = w[1] & 0x3FF, y = (w[1] >> 16) & 0x1FF;
    gpuImageX = gpuImageCurX = (s16)x;
    gpuImageY = gpuImageCurY = (s16)y;
    gpuImageWidth = gpuImageWidthLeft = (s16)(w[2] & 0xFFFF);
    gpuImageHeight = gpuImageRowsLeft = (s16)(w[2] >> 16);
    gpuImageState = IMAGE_UPLOAD;
    u32 packet[16] = {
        3, 1u << 28, 0xE, 0,                    // NLOOP 3, PACKED, one A+D register
        0, 0x00100000, 0x50, 0,                 // BITBLTBUF: base 0, 1024 pixels wide, 32-bit
        0, x | (y << 16), 0x51, 0,              // TRXPOS: destination x, y
        w[2] & 0xFFFF, w[2] >> 16, 0x52, 0,     // TRXREG: width, height
    };
    gsTransfer(packet, 4);
}

void ignoreCommand(const u32 *) {}

struct CommandHandlers {
    GpuCommandHandler v[256];
    CommandHandlers()
    {
        for (auto &h : v)
            h = ignoreCommand;
        v[0xA0] = iopGpuCopyToVram;
    }
};
const CommandHandlers gpuCommandHandlers;

// Feeds an upload in progress; false when its counters were used up
// already (the word is then a command).
bool uploadWord(u32 word)
{
    if (gpuImageRowsLeft <= 0 || gpuImageWidthLeft <= 0) {
        gpuImageState = 0;
        return false;
    }
    uploadPixel(word & 0xFFFF);
    if (gpuImageRowsLeft > 0)
        uploadPixel(word >> 16);
    if (gpuImageRowsLeft <= 0)
        gpuImageState = 0;
    return true;
}

// The words of one linked-list node, nothing of the next.
void runNode(u32 header, u32 first)
{
    u32 count = header >> 24;
    auto word = [&](u32 i) {
        u32 v = 0;
        memcpy(&v, iopMemRam + ((first + 4 * i) & (IOP_RAM_SIZE - 4)), 4);
        return v;
    };
    for (u32 i = 0; i < count;) {
        u32 w = word(i);
        if (gpuImageState == IMAGE_UPLOAD) {
            iopGpuWriteData(w);
            i++;
            continue;
        }
        u32 length = gpuCommandLengths.v[w >> 24];
        if (!length) {
            i++;
            continue;
        }
        if (length > count - i) {
            conPrintf("GPU DMA: command %02X needs %u words, its node at 0x%06X holds %u more\n", w >> 24, length,
                      (first - 4) & (IOP_RAM_SIZE - 4), count - i);
            return;
        }
        u32 words[LONGEST_COMMAND];
        for (u32 k = 0; k < length; k++)
            words[k] = word(i + k);
        gpuCommandHandlers.v[w >> 24](words);
        i += length;
    }
}

} // namespace

void iopGpuWriteData(u32 word)
{
    gpuData = word;
    if (gpuImageState == IMAGE_UPLOAD && uploadWord(word))
        return;
    if (!gpuCommandLength) {
        gpuCommand = (u8)(word >> 24);
        gpuCommandLength = gpuCommandLengths.v[gpuCommand];
        if (!gpuCommandLength)
            return;
        gpuCommandBuffer[0] = word;
        gpuCommandPos = 1;
    } else if (gpuCommandPos < 256) {
        gpuCommandBuffer[gpuCommandPos++] = word;
    }
    if (gpuCommandPos >= gpuCommandLength) {
        gpuCommandLength = gpuCommandPos = 0;
        gpuCommandHandlers.v[gpuCommand](gpuCommandBuffer);
    }
}

u32 iopGpuReadData() { return gpuData; }

void iopGpuWriteStatus(u32 word)
{
    u32 command = word >> 24;
    if (command == 0x00) {
        if (gsPlugin.GSwrite64)
            gsPlugin.GSwrite64(0x12000070, 0x2000); // display buffer: base 0, 1024 wide
    } else if (command == 0x10) {
        u32 query = word & 7;
        if (query == 3 || query == 4 || query == 5 || query == 7)
            gpuData = gpuInfo[query];
    }
}

u32 iopGpuReadStatus()
{
    gpuStatus ^= 0x80000000;
    return gpuStatus;
}

void GPUwriteDataMem(const u32 *words, u32 count)
{
    conPrintf("GPUwriteDataMem: %d\n", (int)count);
    for (u32 i = 0; i < count; i++) {
        u32 w;
        memcpy(&w, words + i, 4);
        iopGpuWriteData(w);
    }
}

// The list lies in RAM; every address is taken inside it. A list whose
// nodes hold more words than RAM has visits some twice: it loops, and is
// cut off.
void iopGpuDmaChain(u8 *ram, u32 address)
{
    (void)ram; // always IOP RAM
    u32 at = address & (IOP_RAM_SIZE - 4);
    u32 nodes = 0;
    for (u32 words = 0; words < IOP_RAM_SIZE / 4; nodes++) {
        u32 header;
        memcpy(&header, iopMemRam + at, 4);
        runNode(header, at + 4);
        words += 1 + (header >> 24);
        u32 next = header & 0xFFFFFF;
        if (next == 0 || next == 0xFFFFFF)
            return;
        at = (next & 0x7FFFFF) & (IOP_RAM_SIZE - 4);
    }
    conPrintf("GPU DMA: the linked list at 0x%06X does not end; stopped after %u nodes\n", address & 0xFFFFFF,
              nodes);
}
