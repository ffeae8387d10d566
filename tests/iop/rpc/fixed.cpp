// The servers with fixed answers: memory cards, 601 and 901.
#include "iop/rpc/fixed.h"
#include "fixture.h"

namespace {

using RpcFixed = rpctest::RpcTest;

TEST_F(RpcFixed, CardServer)
{
    const u32 info = 0x00180000;
    // Three words more than the server writes are filled, so that a write past the 37th would
    // show.
    memset(eeMemRam + info, 0xEE, 40 * 4);
    rpctest::Request r;
    // The result address is the eighth request word, at byte 28, and its upper bits must be masked
    // off.
    r.padTo(28).word(info | 0x20000000);
    EXPECT_EQ(0u, call(rpcMcdServer, 1, r)[0]);
    const u32 *w = (const u32 *)(eeMemRam + info);
    EXPECT_EQ(2u, w[0]);
    EXPECT_EQ(8000u, w[1]);
    for (int i = 2; i < 36; i++)
        EXPECT_EQ(0u, w[i]) << i;
    EXPECT_EQ(1u, w[36]);
    EXPECT_EQ(0xEEEEEEEEu, w[37]) << "37 words only";

    rpctest::Request none;
    // Here word picks the reply word to check. Function 77 is not answered, so the fill from call
    // stays in place.
    struct {
        u32 function, word, answer;
    } cases[] = {{2, 0, 4}, {113, 0, 4}, {3, 0, 0}, {18, 0, 0}, {114, 0, 0}, {129, 0, 0},
                 {13, 1, 0}, {118, 1, 0}, {77, 0, 0xCCCCCCCC}};
    for (const auto &c : cases)
        EXPECT_EQ(c.answer, call(rpcMcdServer, c.function, none)[c.word]) << c.function;
    // Function 254 writes up to three words but no more than the reply buffer holds: a one-word
    // buffer gets just the 0, and a fourth word keeps its fill.
    struct {
        u32 words;
        std::vector<u32> reply;
    } sizes[] = {{1, {0}}, {2, {0, 527}}, {3, {0, 527, 527}}, {4, {0, 527, 527, 0xCCCCCCCC}}};
    for (const auto &s : sizes) {
        std::vector<u32> got = call(rpcMcdServer, 254, none, s.words);
        got.resize(s.reply.size(), 0xCCCCCCCC);
        EXPECT_EQ(s.reply, got) << s.words;
    }
    rpctest::Request past;
    // Only 16 bytes remain before the end of RAM, while the 37 words need 148. The reply is still
    // 0, and the console reports the address.
    past.padTo(28).word(0x01FFFFF0);
    EXPECT_EQ(0u, call(rpcMcdServer, 1, past)[0]);
    EXPECT_NE(std::string::npos, console.find("not in EE memory")) << console;
}

TEST_F(RpcFixed, Servers601And901)
{
    // Function 14 answers 1 for a second word of 1 and 0 for 2, function 16 returns that word, and
    // function 15 leaves the reply untouched.
    struct {
        u32 function, send1, answer;
    } cases[] = {{14, 1, 1}, {14, 2, 0}, {16, 0x77, 0x77}, {17, 0, 1}, {0x101, 0, 1}, {0x1022, 0, 1},
                 {0x5201, 0, 1}, {15, 0, 0xCCCCCCCC}};
    for (const auto &c : cases) {
        rpctest::Request r;
        r.word(0).word(c.send1);
        EXPECT_EQ(c.answer, call(rpcServer601, c.function, r)[0]) << std::hex << c.function;
    }
    rpctest::Request none;
    // Server 901 puts its answer in the second reply word.
    EXPECT_EQ(1u, call(rpcServer901, 1, none)[1]);
    EXPECT_EQ(0xCCCCCCCCu, call(rpcServer901, 2, none)[1]);
}

} // namespace
