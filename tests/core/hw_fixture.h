// A machine with EE memory, the hardware block and the counters, a console
// that is captured, and GS entries that record what reaches the plugin.
#ifndef VORNA_TESTS_CORE_HW_FIXTURE_H
#define VORNA_TESTS_CORE_HW_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/counters.h"
#include "core/dmac.h"
#include "core/gs.h"
#include "core/hw.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_memory.h"
#include "platform/output.h"

struct GsRecord {
    std::vector<std::vector<u8>> packets; // one per GSgifTransfer3 call
    std::vector<std::pair<u32, u64>> writes;
    u32 vsyncs = 0;
    u64 readValue = 0;
};

inline GsRecord gsRecord;
inline std::string consoleText;

inline void recGifTransfer3(u32 *data, u32 qwc)
{
    const u8 *p = (const u8 *)data;
    gsRecord.packets.emplace_back(p, p + qwc * 16);
}
inline void recWrite32(u32 a, u32 v) { gsRecord.writes.push_back({a, v}); }
inline void recWrite64(u32 a, u64 v) { gsRecord.writes.push_back({a, v}); }
inline u32 recRead32(u32) { return (u32)gsRecord.readValue; }
inline u64 recRead64(u32) { return gsRecord.readValue; }
inline void recVsync() { gsRecord.vsyncs++; }

class HwTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(iopMemInit(), 0);
        ASSERT_EQ(eeMemInit(), 0);
        ASSERT_EQ(eeHwInit(), 0);
        memset(eeMemRam, 0, EE_RAM_SIZE);
        memset(eeMemScratchpad, 0, EE_SCRATCHPAD_SIZE);
        memset(iopMemSif, 0, IOP_BLOCK_SIZE);
        eeHwReset();
        eeRegs.cycle = 0;
        eeCounterInit();
        gsCsrVsyncPending = 0;
        config.PsxOut = 1;
        config.HleBios = 0;
        consoleText.clear();
        platformSetConsoleHook([](const char *t, size_t n, void *) { consoleText.append(t, n); }, nullptr);
        gsRecord = GsRecord();
        gsPlugin.GSgifTransfer3 = recGifTransfer3;
        gsPlugin.GSwrite32 = recWrite32;
        gsPlugin.GSwrite64 = recWrite64;
        gsPlugin.GSread32 = recRead32;
        gsPlugin.GSread64 = recRead64;
        gsPlugin.GSvsync = recVsync;
    }

    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        eeHwShutdown();
        eeMemShutdown();
        iopMemShutdown();
    }

    // A chain tag in guest RAM (or the scratchpad, with bit 31).
    static void putTag(u32 at, u32 id, u32 qwc, u32 addr, bool irq = false, u32 w2 = 0, u32 w3 = 0)
    {
        u32 words[4] = {qwc | id << 28 | (irq ? 0x80000000u : 0), addr, w2, w3};
        memcpy(dmaGuestSpan(at, 16), words, 16);
    }

    // `qwc` quadwords in guest memory whose bytes are all `fill`.
    static void putData(u32 at, u32 qwc, u8 fill) { memset(dmaGuestSpan(at, qwc * 16), fill, qwc * 16); }

    static u16 dStat() { return eeHwReg16(EE_HW_D_STAT); }
    static u16 dMask() { return eeHwReg16(EE_HW_D_STAT + 2); }
    static u32 intcStat() { return eeHwReg32(EE_HW_INTC_STAT); }
    static u32 reg(int channel, u32 offset) { return eeMemRead32(0x10000000 + dmaChannelBase[channel] + offset); }
    static void setReg(int channel, u32 offset, u32 v) { eeMemWrite32(0x10000000 + dmaChannelBase[channel] + offset, v); }

    // Runs the counters as the branch test does, one EE cycle at a time,
    // until `until` returns true or `limit` cycles have passed.
    template <typename F> static bool runUntil(u32 limit, F until)
    {
        for (u32 i = 0; i < limit; i++) {
            eeRegs.cycle++;
            if (eeRegs.cycle - eeCounterScheduleCycle >= eeCounterNextDelta) eeCounterUpdate();
            if (until()) return true;
        }
        return false;
    }
};

enum : u32 { CHCR = 0x00, MADR = 0x10, QWC = 0x20, TADR = 0x30, ASR0 = 0x40, ASR1 = 0x50, SADR = 0x80 };

#endif
