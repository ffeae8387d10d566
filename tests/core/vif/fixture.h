// The hardware fixture with both VIFs reset, the vector units' memories
// cleared and GS path 2 recorded.
#ifndef VORNA_TESTS_CORE_VIF_FIXTURE_H
#define VORNA_TESTS_CORE_VIF_FIXTURE_H

#include "tests/core/hw_fixture.h"

#include "core/vif/vif.h"
#include "vu/vu.h"

inline std::vector<std::vector<u32>> pathTwo; // one per GSgifTransfer2 call

inline void recGifTransfer2(u32 *data, u32 qwc) { pathTwo.emplace_back(data, data + qwc * 4); }

enum : u32 {
    NOP = 0x00, STCYCL = 0x01, OFFSET = 0x02, BASE = 0x03, ITOP = 0x04, STMOD = 0x05, MSKPATH3 = 0x06,
    MARK = 0x07, FLUSHE = 0x10, FLUSH = 0x11, FLUSHA = 0x13, MSCAL = 0x14, MSCALF = 0x15, MSCNT = 0x17,
    STMASK = 0x20, STROW = 0x30, STCOL = 0x31, MPG = 0x4A, DIRECT = 0x50, DIRECTHL = 0x51, UNPACK = 0x60,
};

constexpr u32 IRQ = 0x80000000;

constexpr u32 vifCode(u32 cmd, u32 num = 0, u32 imm = 0) { return cmd << 24 | (num & 0xFF) << 16 | (imm & 0xFFFF); }

class VifTest : public HwTest {
protected:
    void SetUp() override
    {
        HwTest::SetUp();
        vifReset();
        vu0Reset();
        vu1Reset();
        pathTwo.clear();
        gsPlugin.GSgifTransfer2 = recGifTransfer2;
    }

    static int run0(const std::vector<u32> &w) { return vif0ProcessCodes(w.data(), (int)w.size()); }
    static int run1(const std::vector<u32> &w) { return vif1ProcessCodes(w.data(), (int)w.size()); }

    // Quadword n of a unit's data memory, as four lanes.
    static std::vector<u32> lanes(const VuState &vu, u32 n)
    {
        u32 q[4];
        memcpy(q, vu.mem + n * 16, 16);
        return {q[0], q[1], q[2], q[3]};
    }

    // Guest words at a DMA address.
    static void putWords(u32 at, const std::vector<u32> &w) { memcpy(dmaGuestSpan(at, w.size() * 4), w.data(), w.size() * 4); }
};

#endif
