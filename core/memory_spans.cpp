// Checked access to guest spans for host code: every span is checked to lie
// inside one host block before a byte is touched.
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "recompiler/ee/rec_ee.h"

namespace {

// End of the host block that holds p, or null when p is in none. The ROM
// images are read-only to host code as they are to guest stores.
const u8 *blockEnd(const u8 *p, bool *readOnly)
{
    struct Block {
        const u8 *base;
        u32 size;
        bool readOnly;
    };
    const Block blocks[] = {
        {eeMemRam, EE_RAM_SIZE, false},   {eeMemBios, EE_BIOS_SIZE, true},
        {eeMemRom1, EE_ROM1_SIZE, true},  {iopMemRam, IOP_RAM_SIZE, false},
        {eeMemScratchpad, EE_SCRATCHPAD_SIZE, false},
    };
    uintptr_t v = (uintptr_t)p;
    for (const Block &b : blocks) {
        uintptr_t base = (uintptr_t)b.base;
        if (b.base && v >= base && v - base < b.size) {
            *readOnly = b.readOnly;
            return b.base + b.size;
        }
    }
    return nullptr;
}

// Host start of the guest address and the bytes left in its block.
const u8 *hostStart(u32 address, u32 *room, bool *readOnly)
{
    if (!eeMemLut) return nullptr;
    u8 *page = eeMemLut[address >> 16];
    if (!page) return nullptr;
    const u8 *p = page + (address & 0xFFFF);
    const u8 *end = blockEnd(p, readOnly);
    if (!end) return nullptr;
    *room = (u32)(end - p);
    return p;
}

// The checked view behind both span helpers.
const u8 *span(u32 address, u32 size, bool write)
{
    u32 room;
    bool readOnly;
    const u8 *p = hostStart(address, &room, &readOnly);
    if (!p || (write && readOnly) || size == 0 || size > room) return nullptr;
    // A writer may change code: what was compiled from it is stale.
    if (write && p >= eeMemRam && p < eeMemRam + EE_RAM_SIZE) recClearRam((u32)(p - eeMemRam), size);
    if (write && config.Cpu == 0 && p >= iopMemRam && p < iopMemRam + IOP_RAM_SIZE)
        iopCpu->clear((u32)(p - iopMemRam) & ~3u, (((u32)(p - iopMemRam) & 3) + size + 3) / 4);
    return p;
}

} // namespace

const u8 *eeMemHostReadSpan(u32 address, u32 size) { return span(address, size, false); }

u8 *eeMemHostSpan(u32 address, u32 size) { return const_cast<u8 *>(span(address, size, true)); }

bool eeMemPeek32(u32 address, u32 *out)
{
    if (address & 3) return false;
    const u8 *p = eeMemHostReadSpan(address, 4);
    if (!p) return false;
    std::memcpy(out, p, 4);
    return true;
}

bool eeMemPoke32(u32 address, u32 value)
{
    if (address & 3) return false;
    u8 *p = eeMemHostSpan(address, 4);
    if (!p) return false;
    std::memcpy(p, &value, 4);
    return true;
}

int eeMemReadString(u32 address, char *out, u32 outSize)
{
    if (!out || outSize == 0) return -1;
    out[0] = 0;
    u32 room;
    bool readOnly;
    const u8 *p = hostStart(address, &room, &readOnly);
    if (!p) return -1;
    u32 limit = outSize - 1 < room ? outSize - 1 : room;
    for (u32 i = 0; i < limit; i++) {
        out[i] = (char)p[i];
        if (p[i] == 0) return (int)i;
    }
    out[limit] = 0;
    return -1;
}

bool eeMemCopyFrom(void *dst, u32 address, u32 size)
{
    if (size == 0) return true;
    const u8 *p = eeMemHostReadSpan(address, size);
    if (!p) return false;
    std::memcpy(dst, p, size);
    return true;
}

bool eeMemCopyTo(u32 address, const void *src, u32 size)
{
    if (size == 0) return true;
    u8 *p = eeMemHostSpan(address, size);
    if (!p) return false;
    std::memcpy(p, src, size);
    return true;
}
