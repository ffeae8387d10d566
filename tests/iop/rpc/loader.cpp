// The module loader answers without loading, keeps the archive's location,
// and reads its texts only inside the send data; the log servers print
// only inside it too.
#include "fixture.h"

#include "core/disc_boot.h"
#include "iop/rpc/loader.h"
#include "iop/rpc/log.h"

namespace {

using rpctest::Request;

// Each test packs guest arguments into a Request, calls a server function directly and checks the
// reply words, the console text and, for module loads, the shared arcArchivePath. Offsets in the
// request matter, since padTo places the second text at the byte where the server looks for it.
// The path outlives a call, so the loads run in an order that shows which one changed it.
class RpcLoader : public rpctest::RpcTest {};

TEST_F(RpcLoader, LoadModuleKeepsTheArchivePath)
{
    // Emptied first, so that the match below can only come from this load.
    arcArchivePath[0] = '\0';
    Request r;
    r.word(0).word(0).text("cdrom0:\\MODULES\\QVDATA.IRX;1").padTo(267).text("cdrom0:\\DATA\\GAME.DAT;1");
    EXPECT_EQ(0u, call(rpcLoadfileServer, 0, r)[0]);
    EXPECT_STREQ("cdrom0:\\DATA\\GAME.DAT;1", arcArchivePath);
    EXPECT_NE(std::string::npos, console.find("[RPC:loadfile] loadModule cdrom0:\\MODULES\\QVDATA.IRX;1\n"));

    // Other modules leave it; an archive text longer than 255 is cut.
    Request other;
    // The module name decides: this load carries an archive text at byte 267 too, yet only the
    // QVDATA.IRX loads change the path.
    other.word(0).word(0).text("host:SIO2MAN.IRX").padTo(267).text("elsewhere");
    call(rpcLoadfileServer, 0, other);
    EXPECT_STREQ("cdrom0:\\DATA\\GAME.DAT;1", arcArchivePath);
    EXPECT_NE(std::string::npos, console.find("opening host/SIO2MAN.IRX\n"));
    Request longer;
    longer.word(0).word(0).text("rom0:QVDATA.IRX").padTo(267);
    // The text starts at byte 267 and runs 400 bytes to the end; 255 of them are kept, followed by
    // a NUL.
    longer.bytes.resize(267 + 400, 'p'); // and no NUL before the end of the send data
    call(rpcLoadfileServer, 0, longer);
    EXPECT_EQ(std::string(255, 'p'), arcArchivePath);
}

TEST_F(RpcLoader, OtherFunctions)
{
    memcpy(ioprpVersion, "2000", 4);
    Request part;
    part.word(0).word(0).text("host:a.elf").padTo(260).text("all");
    EXPECT_EQ(1u, call(rpcLoadfileServer, 1, part)[0]);
    Request buffer;
    buffer.word(0x00123400).padTo(16);
    EXPECT_EQ(1u, call(rpcLoadfileServer, 6, buffer)[0]);
    Request none;
    // The four version characters come back as one little-endian word: '2' is 0x32 and lowest, the
    // three '0' are 0x30, hence 0x30303032.
    EXPECT_EQ(0x30303032u, call(rpcLoadfileServer, 255, none)[0]);
    EXPECT_EQ(0xCCCCCCCCu, call(rpcLoadfileServer, 2, none)[0]);
    EXPECT_NE(std::string::npos, console.find("[RPC:loadfile] sceSifLoadElfPart: host:a.elf, all\n"));
    EXPECT_NE(std::string::npos, console.find("[RPC:loadfile] sceSifLoadModuleBuffer: 123400, 16\n"));
    EXPECT_NE(std::string::npos, console.find("[RPC:loadfile] moduleVersion=2000\n"));
}

TEST_F(RpcLoader, LogTextEndsAtTheSendData)
{
    Request unterminated;
    unterminated.bytes = {'a', 'b', 'c'};
    Request long_;
    long_.text(std::string(1500, 'z'));
    struct Case {
        void (*server)(const RpcCall &);
        u32 function;
        Request *send;
        std::string printed;
        u32 reply;
    } cases[] = {
        {rpcLogServer, 1, &unterminated, "abc\n", 0xCCCCCCCC},
        {rpcLogServer, 1, &long_, std::string(1500, 'z') + "\n", 0xCCCCCCCC},
        {rpcLogServer, 2, &unterminated, "", 0xCCCCCCCC},
        {rpcTextLogServer, 2304, &unterminated, "abc", 0xCCCCCCCC},
        {rpcTextLogServer, 1, &unterminated, "", 0xCCCCCCCC},
        {rpcLogStubServer, 1, &unterminated, "abc\n", 0xCCCCCCCC},
        {rpcLogStubServer, 2, &unterminated, "", 1},
        {rpcLogStubServer, 5, &unterminated, "", 0xCCCCCCCC},
        {rpcLogStubServer, 9, &unterminated, "", 0},
        {rpcLogStubServer, 16, &unterminated, "", 0},
        {rpcLogStubServer, 17, &unterminated, "", 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        console.clear();
        EXPECT_EQ(c.reply, call(c.server, c.function, *c.send)[0]) << c.function;
        // An exact match rather than a search: it tells the line end rpcLogServer adds from the
        // bare text of rpcTextLogServer, and catches output from functions expected to print
        // nothing.
        EXPECT_EQ(c.printed, console) << c.function;
    }
    // No send data at all prints an empty line.
    console.clear();
    Request empty;
    call(rpcLogServer, 1, empty);
    EXPECT_EQ("\n", console);
}

} // namespace
