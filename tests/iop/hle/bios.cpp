// The HLE IOP BIOS: IOP programs calling the A0/B0/C0 tables through the
// HLE words, the console hooks under a real BIOS, exception return and the
// first-generation interrupt path.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ee_machine.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/hle/iop_hle.h"
#include "iop/iop_counters.h"
#include "iop/hle/bios.h"
#include "iop/hle/modules.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "platform/output.h"
#include "iop/files/memcard.h"
#include "support/files.h"
#include "support/iop_guest.h"
#include "support/paths.h"
#include "tests/iop/hle/machine_fixture.h"

namespace {

// The BIOS keeps its events, threads, interrupt chain and pads in globals, and the card image is
// global too. The fixture clears them before each test, so a test can name exact slots, handles
// and card blocks.
class IopHleBios : public HleMachineTest {
protected:
    void SetUp() override
    {
        HleMachineTest::SetUp();
        // Just a path in a new folder: the file doesn't exist until the first write to the card
        // saves it.
        cardFile = makeTempDir("hlecard") + "/card1.mcr";
        snprintf(config.Mcd1, sizeof config.Mcd1, "%s", cardFile.c_str());
        // A blank card makes the first created file land in block 1, where the tests look for it.
        memset(mcdImage(1)->data, 0, MCD_SIZE);
        memset(iopHleEventTable, 0, sizeof iopHleEventTable);
        memset(iopHleThreadTable, 0, sizeof iopHleThreadTable);
        memset(iopHleIntrChain, 0, sizeof iopHleIntrChain);
        iopHleHookBuffer = 0;
        iopHlePads = {};
    }

    void TearDown() override
    {
        // These settings are global, so they are put back for the tests that follow. Without a
        // path, card 1 is no longer tied to this test's file.
        config.HleBios = 0;
        config.PsxOut = 0;
        config.Mcd1[0] = '\0';
        HleMachineTest::TearDown();
    }

    // Loads the program, then installs the HLE BIOS under it.
    void loadHle(const char *name)
    {
        ASSERT_TRUE(iopGuestLoad(name, &program)) << program.error;
        // Loading sets the program's entry point and stack, and the BIOS installation that follows
        // may change both registers. They are kept here and put back afterwards, so the run starts
        // in the program and not in the BIOS.
        u32 pc = iopRegs.pc, sp = iopRegs.gpr[29];
        config.HleBios = 1;
        iopHleBiosInit();
        iopRegs.pc = pc;
        iopRegs.gpr[29] = sp;
    }

    // Reads word i of the guest's "results" array, where the guest program leaves the answers of
    // its calls.
    u32 result(u32 i) { return iopGuestArray(program, "results", i); }

    IopGuestProgram program;
    std::string cardFile;
};

TEST_F(IopHleBios, CallsFromIopCode)
{
    loadHle("hle_bios");
    ASSERT_TRUE(iopGuestRun(program));
    const u32 text = iopGuestSymbol(program, "other");
    // The slot is the index in the guest's results. Slot 28 is compared separately below because
    // its value is an address known only after loading. An event id is index * 256 + slot: index 2
    // and slot 129 (0x81) give 0x281.
    struct {
        u32 slot, value;
        const char *what;
    } cases[] = {
        {0, 0xFFFFFFFF, "strcmp abc < abd"},
        {1, 0, "strncmp over 3"},
        {2, 12, "strlen"},
        {3, 4, "strchr o"},
        {4, 8, "strrchr o"},
        {5, 7, "strstr wor"},
        {6, 0, "strstr not found"},
        {7, 4, "strspn hel"},
        {8, 5, "strcspn ,"},
        {9, (u32)-1234, "atoi"},
        {10, 77, "abs"},
        {11, 0xFFFFFFFF, "memcmp"},
        {12, 0, "memset returns a0"},
        {13, 0, "strcat returns a0"},
        {14, 'Q', "toupper"},
        {16, 0x80180010, "first malloc"},
        {17, 0x80180120, "second malloc, after the first"},
        {18, 0x281, "OpenEvent 0xF4000001/4: slot 129, index 2"},
        {19, 1, "EnableEvent"},
        {20, 0x211, "OpenEvent 0xF0000011/4: slot 17, index 2"},
        {21, 2, "card create on bu00"},
        {22, 300, "card write"},
        {23, 0, "card lseek"},
        {24, 300, "card read"},
        {25, 0, "read back equals written"},
        {26, 0xFFFFFFFF, "open of a missing name"},
        {27, 2, "open of the created name"},
        {29, 0, "nextfile finds no other"},
        {30, 8192, "entry size"},
        {31, 2, "the calling card event ran on write and read"},
        {32, 1, "the marking card event is ready"},
        {33, 0, "and taken"},
        {34, 1, "delete"},
        {35, 0, "firstfile after delete"},
        {36, 3, "close answers its fd"},
        {37, 0xFFFFFFFF, "read of another fd"},
        {38, 1, "OpenTh takes record 1"},
        {39, 1, "CloseTh"},
        {40, 0, "CloseTh of a closed record"},
        {41, 0x874, "GetB0Table"},
        {42, 0xFFFFFFFF, "SysEnqIntRP past priority 7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value, result(c.slot)) << c.what;
    EXPECT_EQ(iopGuestSymbol(program, "entry"), result(28)) << "firstfile bu00:BA*";

    // One byte longer than the 20 copied, so the name is terminated whatever the guest left there.
    char name[21] = {};
    ASSERT_TRUE(iopMemCopyFrom(name, iopGuestSymbol(program, "entry"), 20));
    EXPECT_STREQ("BASCUS-00000", name);
    char copies[32];
    // One guest buffer received the results of three groups of calls, at offsets 0, 16 and 24.
    ASSERT_TRUE(iopMemCopyFrom(copies, text, sizeof copies));
    EXPECT_STREQ("zzzzz!", copies);
    EXPECT_STREQ("copy", copies + 16);
    EXPECT_EQ(0, memcmp(copies + 24, "abc", 3));

    // The directory entry and the data on the card image, and the same in
    // the card's file, which holds only the written frames so far.
    const u8 *card = mcdImage(1)->data;
    // Directory frames are 128 bytes long and frame 0 is the card's header, so this is the entry
    // for block 1.
    const u8 *frame = card + 128;
    EXPECT_EQ(0xA1, frame[0]) << "in use as 0x51, then deleted";
    // The first four bytes are the file size in little-endian order, 0x2000 = 8192, the same value
    // as result 30.
    EXPECT_EQ(0, memcmp(frame + 4, "\x00\x20\x00\x00\x42\x49", 6));
    EXPECT_STREQ("BASCUS-00000", (const char *)frame + 10);
    // The XOR over a frame with a valid checksum is 0. Deleting changed the state byte without a
    // new checksum, so the XOR is off by 0x51 ^ 0xA1 = 0xF0; starting from that value brings it
    // back to 0.
    u8 x = 0x51 ^ 0xA1; // the checksum was made while the state was 0x51
    for (int i = 0; i < 128; i++)
        x ^= frame[i];
    EXPECT_EQ(0, x);
    // Block 1 starts at 8192. The 300 bytes fill two frames of 128 and 44 bytes of a third.
    for (int i = 0; i < 300; i++)
        ASSERT_EQ((u8)(i * 7), card[8192 + i]) << i;
    std::vector<u8> file;
    ASSERT_TRUE(readFileBytes(cardFile, &file));
    ASSERT_EQ((size_t)MCD_SIZE, file.size());
    EXPECT_EQ(0, memcmp(file.data(), card, MCD_SIZE)) << "the card file holds the image byte for byte";

    // These are searched as parts of the text, since the console also holds output of other calls.
    EXPECT_NE(std::string::npos, console.find("[5%p]\n")) << console;
    EXPECT_NE(std::string::npos, console.find("[][   42][0beef][abc][k][ABC]\n")) << console;
    EXPECT_NE(std::string::npos, console.find("[1 three 4 5 6]\n")) << console;
    EXPECT_NE(std::string::npos, console.find("[12 10 3.0]\n")) << console;
    EXPECT_NE(std::string::npos, console.find("InitHeap 80180000,10000 : 10000\n")) << console;
    EXPECT_NE(std::string::npos, console.find("openC Q")) << console;
    EXPECT_NE(std::string::npos, console.find("2 : BASCUS-00000 = BA* + BASCUS-00000 (match=1)\n")) << console;
}

TEST_F(IopHleBios, RealBiosKeepsOnlyTheConsoleCalls)
{
    // loadHle is bypassed on purpose: no HLE BIOS is installed, so only the console hooks stand
    // between the program and the BIOS.
    ASSERT_TRUE(iopGuestLoad("hle_hook", &program)) << program.error;
    ASSERT_TRUE(iopGuestRun(program));
    EXPECT_EQ(0u, result(0)) << "printf answered by the host, the BIOS code skipped";
    EXPECT_EQ(0x1234u, result(1)) << "an empty entry runs the BIOS";
    EXPECT_EQ("hooked 7\n", console);
    for (u32 i = 0; i < 256; i++) {
        // This flag hides the captured console text of the same name inside the loop. An empty
        // entry means that the call goes on to the BIOS, so the loop checks that nothing beyond
        // the console calls is taken over.
        bool console = (i == 0x3E || i == 0x3F);
        EXPECT_EQ(console, iopBiosTableA0[i] != nullptr) << std::hex << i;
        EXPECT_EQ(i == 0x3D || i == 0x3F, iopBiosTableB0[i] != nullptr) << std::hex << i;
        EXPECT_EQ(nullptr, iopBiosTableC0[i]) << std::hex << i;
    }
}

// Registers in, v0 out, as IOP code would call the entry.
u32 call(IopHleHandler h, u32 a0 = 0, u32 a1 = 0)
{
    // Only a0 and a1 are set here. A third or fourth argument has to be put in gpr[6] and gpr[7]
    // before the call. The handler must return by itself, which is checked by pc reaching the
    // address placed in ra.
    iopRegs.gpr[4] = a0;
    iopRegs.gpr[5] = a1;
    iopRegs.gpr[31] = 0x80001234;
    h();
    EXPECT_EQ(0x80001234u, iopRegs.pc);
    return iopRegs.gpr[2];
}

TEST_F(IopHleBios, HeapCutsTheLastBlock)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    IopHleHandler initHeap = iopBiosTableA0[0x39], malloc = iopBiosTableA0[0x33];
    // The heap start is a global that an earlier test may have set; 0 stands for no heap, and
    // malloc must then answer 0.
    iopHleHeapFirst = 0;
    EXPECT_EQ(0u, call(malloc, 16)) << "no heap yet";
    call(initHeap, 0x80010000, 0x10000);
    // A 16-byte header precedes each block, so the first one starts at 0x80010010. The next is
    // 0x100 + 0x10 further on, at 0x80010120.
    EXPECT_EQ(0x80010010u, call(malloc, 0x100));
    EXPECT_EQ(0x80010120u, call(malloc, 0x10));
    EXPECT_EQ(0u, call(malloc, 0x20000)) << "more than the last block holds";
    // A heap reaching the end of RAM is cut there; a block past it fails.
    call(initHeap, 0x801FFF00, 0x10000);
    // RAM ends at 0x80200000, which leaves 0x100 bytes from 0x801FFF00. The size reported is 4
    // less, 0xFC.
    EXPECT_NE(std::string::npos, console.find("InitHeap 801fff00,10000 : fc\n")) << console;
    // 0x10 for the header and 0xF0 for the block use up all 0x100 bytes, so nothing is left for
    // the header that must follow.
    EXPECT_EQ(0u, call(malloc, 0xF0)) << "its header after the block would pass the end";
    EXPECT_EQ(0x801FFF10u, call(malloc, 0x10));
}

TEST_F(IopHleBios, ReturnFromExceptionResumesAtEpc)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    // Bit 31 of the cause says that the exception hit a branch delay slot. With it set, execution
    // resumes 4 bytes after EPC, at 0x80012344.
    struct {
        u32 cause, pc;
    } cases[] = {{0x00000020, 0x80012340}, {0x80000020, 0x80012344}};
    for (const auto &c : cases) {
        // The saved and the live register differ beforehand, so the 7 seen later can only come
        // from the save area.
        iopHleSaveArea.gpr[7] = 7;
        iopRegs.gpr[7] = 0;
        iopRegs.cp0[IOP_CP0_EPC] = 0x80012340;
        iopRegs.cp0[IOP_CP0_CAUSE] = c.cause;
        iopRegs.cp0[IOP_CP0_STATUS] = 0x10000004;
        // Called directly and not through call(), because this entry takes pc from EPC and not
        // from ra.
        iopBiosTableB0[0x17]();
        EXPECT_EQ(c.pc, iopRegs.pc) << std::hex << c.cause;
        // The pop moves the enable bits two places down: 0x4 becomes 0x1, while bit 28 stays.
        EXPECT_EQ(0x10000001u, iopRegs.cp0[IOP_CP0_STATUS]) << "one pop of the enable stack";
        EXPECT_EQ(7u, iopRegs.gpr[7]) << "registers come back from the save area";
    }
}

// A digital pad: id 0x41, one byte dropped, then two data bytes.
const u8 padBytes[] = {0x41, 0x5A, 0xFE, 0xFF};
// The two functions below share this index: starting a poll rewinds it, and each poll hands out
// the next byte, or 0xFF after the last. A second polling session therefore sees the id first
// again.
u32 padAt;
u8 padStart(s32) { padAt = 0; return 0xFF; }
u8 padPoll(u8) { return padAt < sizeof padBytes ? padBytes[padAt++] : 0xFF; }

TEST_F(IopHleBios, FirstGenerationInterruptRunsTheChainAndPollsPads)
{
    loadHle("hle_bios");
    // The plugin table is global, so the real entries are kept and put back once the exception has
    // run.
    PadPluginEntryPoints keep = pad1Plugin;
    pad1Plugin.PADstartPoll = padStart;
    pad1Plugin.PADpoll = padPoll;

    const u32 record = 0x80190000, buffer = 0x80190100;
    // The second word of the chain record is the routine to run. The first, 0, links to no further
    // record.
    u32 words[3] = {0, iopGuestSymbol(program, "card_event_handler"), 0x55};
    ASSERT_TRUE(iopMemCopyTo(record, words, sizeof words));
    iopRegs.gpr[4] = 1; // SysEnqIntRP(1, record)
    iopRegs.gpr[5] = record;
    iopBiosTableC0[0x02]();
    iopRegs.gpr[4] = buffer; // InitPAD(buffer, 34, none, 0)
    iopRegs.gpr[5] = 34;
    iopRegs.gpr[6] = iopRegs.gpr[7] = 0;
    iopBiosTableB0[0x12]();

    // The vblank event (class 3, spec 2) calls the same routine.
    iopRegs.gpr[4] = 3;
    iopRegs.gpr[5] = 2;
    iopRegs.gpr[6] = 0x1000;
    iopRegs.gpr[7] = words[1];
    iopBiosTableB0[0x08]();
    // The id that opening the event returned in v0 becomes the argument for enabling it; an event
    // that is merely open would not be run.
    iopRegs.gpr[4] = iopRegs.gpr[2];
    iopBiosTableB0[0x0C]();
    // Raises the vblank bit by hand, so that the exception below finds an interrupt to serve.
    IOP_I_STAT |= 1;

    iopHwWord(0x1450) |= 8;
    iopRegs.gpr[16] = 0x1111;
    iopRegs.cp0[IOP_CP0_EPC] = 0x80012340;
    // Cause 0 means an external interrupt, so the handler takes the interrupt path and not the one
    // for system calls.
    iopRegs.cp0[IOP_CP0_CAUSE] = 0;
    iopRegs.cp0[IOP_CP0_STATUS] = 0x10000404 << 0;
    // One call covers the whole path: it keeps the registers, runs the event, the chain and the
    // pad polling, acknowledges the interrupt and returns to EPC.
    iopHleException();
    pad1Plugin = keep;

    EXPECT_EQ(2u, iopGuestWord(iopGuestSymbol(program, "ran"))) << "the vblank event's and the chain's routine ran";
    EXPECT_EQ(0u, IOP_I_STAT & 1) << "acknowledged";
    EXPECT_EQ(0x80012340u, iopRegs.pc);
    EXPECT_EQ(0x1111u, iopRegs.gpr[16]) << "the interrupted code's registers come back";
    // 0x404 becomes 0x401: the enable bits are popped as after other exceptions, and the interrupt
    // mask in bit 10 is untouched.
    EXPECT_EQ(0x10000401u, iopRegs.cp0[IOP_CP0_STATUS]);
    // Read as a little-endian word, the buffer bytes are 00 41 FE FF; the pad's second byte, 0x5A,
    // is left out.
    EXPECT_EQ(0xFFFE4100u, iopGuestWord(buffer)) << "byte 0 zero, the id, the two data bytes";
    iopHwWord(0x1450) &= ~8u;
}

TEST_F(IopHleBios, RootCounterCalls)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    // The flags are translated into the counter's mode bits. The third case isolates flag 0x0100,
    // which becomes 0x008, and the second shows flag 0x0001 becoming 0x200 on counter 2. All four
    // flags on counter 1 give 0x159.
    struct {
        u32 counter, target, flags, mode;
    } cases[] = {{1, 0x1234, 0x1111, 0x159}, {2, 0x0200, 0x0001, 0x200}, {0, 0x0040, 0x0100, 0x008}};
    for (const auto &c : cases) {
        // The third argument, which call() doesn't set.
        iopRegs.gpr[6] = c.flags;
        call(iopBiosTableB0[0x02], c.counter, c.target);
        EXPECT_EQ(c.target, iopCounters[c.counter].target) << c.counter;
        // The comparison is limited to the low ten bits, so status bits above them can't disturb
        // it.
        EXPECT_EQ(c.mode, iopCounters[c.counter].mode & 0x3FF) << c.counter;
    }
    struct {
        u32 counter, bit;
    } masks[] = {{3, 1}, {0, 0x10}, {2, 0x40}};
    // Counter 3 stands for the vblank and uses bit 0 of the interrupt mask; counter n below that
    // uses bit 4 + n, so counter 2 gives 0x40. Starting a counter sets its bit and stopping it
    // clears the bit.
    for (const auto &m : masks) {
        EXPECT_EQ(1u, call(iopBiosTableB0[0x04], m.counter));
        EXPECT_EQ(m.bit, IOP_I_MASK & m.bit) << m.counter;
        call(iopBiosTableB0[0x05], m.counter);
        EXPECT_EQ(0u, IOP_I_MASK & m.bit) << m.counter;
    }
    call(iopBiosTableB0[0x06], 1);
    // The loop above had set this target to 0x1234, so the 0 shows that the reset took effect.
    EXPECT_EQ(0u, iopCounters[1].target);
    EXPECT_EQ(0u, call(iopBiosTableB0[0x03], 3)) << "the vblank has no count";
}

TEST_F(IopHleBios, ExecAndItsReturn)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    const u32 h = 0x80180000;
    // Word 0 is the entry point, word 1 the global pointer, and words 8 and 9 are the base and
    // size of the stack. The new stack pointer is their sum, 0x801E0000 + 0x100.
    u32 header[15] = {0x80020000, 0x80030000};
    header[8] = 0x801E0000;
    header[9] = 0x100;
    ASSERT_TRUE(iopMemCopyTo(h, header, sizeof header));
    u32 *r = iopRegs.gpr;
    // Distinct values in the caller's registers, so one restored from the wrong place would show.
    // The arguments shift down by one: a1 = 7 and a2 = 8 become the program's a0 and a1.
    r[29] = 0x801F0000, r[30] = 0x801F0100, r[28] = 0x11, r[16] = 0x22, r[6] = 8;
    r[4] = h, r[5] = 7, r[31] = 0x80005555;
    iopBiosTableA0[0x43]();
    EXPECT_EQ(0x80020000u, iopRegs.pc);
    EXPECT_EQ(0x801E0100u, r[29]);
    EXPECT_EQ(0x801E0100u, r[30]);
    EXPECT_EQ(0x80030000u, r[28]);
    EXPECT_EQ(h, r[16]);
    EXPECT_EQ(7u, r[4]);
    EXPECT_EQ(8u, r[5]);
    // The program gets 0x8000 as its return address, not the caller's. Entry 5 of the op table,
    // called next, does the work of that return: it brings back the caller's registers and answers
    // 1.
    EXPECT_EQ(0x8000u, r[31]);
    iopHleOpTable[5]();
    EXPECT_EQ(0x80005555u, iopRegs.pc);
    EXPECT_EQ(0x801F0000u, r[29]);
    EXPECT_EQ(0x801F0100u, r[30]);
    EXPECT_EQ(0x11u, r[28]);
    EXPECT_EQ(0x22u, r[16]);
    EXPECT_EQ(1u, r[2]);
}

TEST_F(IopHleBios, EventsByClassAndSpec)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    // The slot is the low digit of the class's top byte times 32, plus its low five bits:
    // 0x21000005 gives 1 * 32 + 5 = 0x25. A single spec bit n gives index n, while 0x0301 and
    // 0x0302 give 16 and 17. For 0xF8000001 the slot would be 257, more than the low byte of an id
    // can hold, so it is refused.
    struct {
        u32 classWord, spec, id;
    } ids[] = {{0xF4000001, 0x0004, 0x281}, {0xF0000011, 0x0004, 0x211}, {0x00000003, 0x0002, 0x103},
               {0x000000F2, 0x0301, 0x1012}, {0x21000005, 0x0302, 0x1125}, {0x00000001, 0x8000, 0xF01},
               {0x00000001, 0x0000, 0x001}, {0xF8000001, 0x0004, 0xFFFFFFFF}};
    for (const auto &c : ids) {
        // Mode 0x2000 marks the event as ready; mode 0x1000, used in the nesting test, calls a
        // routine instead.
        iopRegs.gpr[6] = 0x2000;
        iopRegs.gpr[7] = 0;
        EXPECT_EQ(c.id, call(iopBiosTableB0[0x08], c.classWord, c.spec)) << std::hex << c.classWord;
    }
    // A marking event: delivered it is ready, undelivered enabled again.
    u32 id = 0x103;
    EXPECT_EQ(0u, call(iopBiosTableB0[0x0B], id)) << "not yet enabled";
    call(iopBiosTableB0[0x0C], id);
    call(iopBiosTableB0[0x07], 3, 2);
    // Id 0x103 is slot 3 and index 1, hence entry [3][1].
    EXPECT_EQ(IOP_EVENT_READY, iopHleEventTable[3][1].state);
    call(iopBiosTableB0[0x20], 3, 2);
    EXPECT_EQ(IOP_EVENT_ENABLED, iopHleEventTable[3][1].state);
    call(iopBiosTableB0[0x07], 3, 2);
    // Testing a ready event also consumes it: the first test answers 1 and the second 0, until the
    // event is delivered again.
    EXPECT_EQ(1u, call(iopBiosTableB0[0x0B], id));
    EXPECT_EQ(0u, call(iopBiosTableB0[0x0B], id));
    EXPECT_EQ(1u, call(iopBiosTableB0[0x09], id));
    EXPECT_EQ(IOP_EVENT_CLOSED, iopHleEventTable[3][1].state);
    // 0x2003 asks for index 0x20 = 32, while a slot's events run from 0 to 31.
    EXPECT_EQ(0u, call(iopBiosTableB0[0x09], 0x2003)) << "an index past the 32 events";
}

TEST_F(IopHleBios, GuestCallsNestOnlySoDeep)
{
    loadHle("hle_bios");
    iopRegs.gpr[6] = 0x1000;
    // This guest routine delivers its own event again, so each delivery starts another inside it.
    // The nesting must stop at 16, with the next call skipped and reported, and the outer calls
    // must still return.
    iopRegs.gpr[7] = iopGuestSymbol(program, "self_deliver");
    u32 id = call(iopBiosTableB0[0x08], 5, 1);
    call(iopBiosTableB0[0x0C], id);
    call(iopBiosTableB0[0x07], 5, 1);
    EXPECT_EQ(16u, iopGuestWord(iopGuestSymbol(program, "depth")));
    EXPECT_NE(std::string::npos, console.find("nests deeper than 16 calls; skipped\n")) << console;
    // A calling event without a routine is not run from address 0.
    iopRegs.gpr[6] = 0x1000;
    iopRegs.gpr[7] = 0;
    id = call(iopBiosTableB0[0x08], 6, 1);
    call(iopBiosTableB0[0x0C], id);
    call(iopBiosTableB0[0x07], 6, 1);
    EXPECT_NE(std::string::npos, console.find("without a routine")) << console;
}

TEST_F(IopHleBios, RawCardFrames)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    u8 frame[128];
    for (int i = 0; i < 128; i++)
        frame[i] = (u8)(255 - i);
    ASSERT_TRUE(iopMemCopyTo(0x80180000, frame, sizeof frame));
    // Port 0 reaches card 1 and port 16 card 2. A card has 1024 frames of 128 bytes, so 1023 is
    // the last one accepted, and anything above answers 0 for both writing and reading.
    struct {
        u32 port, frame, answer;
        int card;
    } cases[] = {{0, 0, 1, 1}, {16, 1023, 1, 2}, {16, 1024, 0, 2}, {0, 5000, 0, 1}};
    for (const auto &c : cases) {
        memset(mcdImage(c.card)->data, 0, MCD_SIZE);
        iopRegs.gpr[6] = 0x80180000;
        EXPECT_EQ(c.answer, call(iopBiosTableB0[0x4E], c.port, c.frame)) << c.frame;
        if (c.answer) {
            EXPECT_EQ(0, memcmp(mcdImage(c.card)->data + c.frame * 128, frame, 128)) << c.frame;
        }
        // Reading goes to a different buffer from the one written from, so the source bytes can't
        // pass for the result.
        iopRegs.gpr[6] = 0x80181000;
        EXPECT_EQ(c.answer, call(iopBiosTableB0[0x4F], c.port, c.frame)) << c.frame;
        if (c.answer) {
            EXPECT_EQ(0, memcmp(iopMemRam + 0x181000, frame, 128)) << c.frame;
        }
    }
    EXPECT_NE(std::string::npos, console.find("_card_write: frame 1024 is past the card's last (1023)\n"));
    iopRegs.gpr[6] = 0x01FFFFC0 | 0x80000000;
    EXPECT_EQ(0u, call(iopBiosTableB0[0x4F], 0, 1)) << "a buffer past IOP RAM";
}

// Each read or write goes on from where the last one ended, so a file
// written or read in pieces holds or gives its bytes in order.
TEST_F(IopHleBios, CardFileReadsAndWritesMoveTheOffset)
{
    iopGuestReset();
    config.HleBios = 1;
    iopHleBiosInit();
    IopHleHandler open = iopBiosTableA0[0x00], lseek = iopBiosTableA0[0x01], read = iopBiosTableA0[0x02],
                  write = iopBiosTableA0[0x03];
    const char name[] = "bu00:BESLES-12345";
    ASSERT_TRUE(iopMemCopyTo(0x80170000, name, sizeof name));
    // Flag 0x200 creates the file, and the upper half of the word asks for one block.
    ASSERT_EQ(2u, call(open, 0x80170000, 0x200 | (1 << 16)));
    u32 frame = 0;
    // Looks through directory frames 1 to 15 for the entry in use (0x51). Its frame number is also
    // the number of the data block, so the file's bytes start at frame * 8192.
    for (u32 f = 1; f < 16 && !frame; f++)
        if (mcdImage(1)->data[f * 128] == 0x51)
            frame = f;
    ASSERT_NE(0u, frame);
    u8 piece[3][128];
    for (int p = 0; p < 3; p++) {
        // Pieces of 'A', 'B' and 'C', so a write that didn't move the offset, or moved it wrongly,
        // would leave the wrong letter on the card.
        memset(piece[p], 'A' + p, sizeof piece[p]);
        ASSERT_TRUE(iopMemCopyTo(0x80171000 + 0x100 * p, piece[p], 128));
    }
    for (u32 p = 0; p < 3; p++) {
        // The length is set anew before each call, because call() passes only two arguments and a
        // handler may change the register.
        iopRegs.gpr[6] = 128;
        EXPECT_EQ(128u, call(write, 2, 0x80171000 + 0x100 * p)) << p;
    }
    iopRegs.gpr[6] = 1;
    EXPECT_EQ(384u, call(lseek, 2, 0)) << "three writes of 128 bytes";
    for (u32 p = 0; p < 3; p++)
        EXPECT_EQ(0, memcmp(mcdImage(1)->data + frame * 8192 + 128 * p, piece[p], 128)) << p;
    std::vector<u8> file;
    ASSERT_TRUE(readFileBytes(cardFile, &file));
    ASSERT_EQ((size_t)MCD_SIZE, file.size());
    EXPECT_EQ(0, memcmp(file.data() + frame * 8192, mcdImage(1)->data + frame * 8192, 384)) << "saved as written";

    // An absolute seek to 128 skips the first piece, so the reads below have to begin with the
    // second.
    iopRegs.gpr[6] = 0;
    EXPECT_EQ(128u, call(lseek, 2, 128));
    for (u32 p = 1; p < 3; p++) {
        iopRegs.gpr[6] = 128;
        EXPECT_EQ(128u, call(read, 2, 0x80172000 + 0x100 * p)) << p;
        EXPECT_EQ(0, memcmp(iopMemRam + 0x172000 + 0x100 * p, piece[p], 128)) << p;
    }
    iopRegs.gpr[6] = 1;
    // Reads move the same offset as writes: 128 + 2 * 128 = 384.
    EXPECT_EQ(384u, call(lseek, 2, 0));
}

} // namespace
