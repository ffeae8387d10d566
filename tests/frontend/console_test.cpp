// Console lines and message boxes: the switch, the console handle and the
// 511-character limit.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frontend/config.h"
#include "frontend/console.h"
#include "platform/output.h"

namespace {

// The hooks take plain function pointers, so what they capture is kept at file scope and SetUp has
// to reset it before each test.
std::string consoleText;
int consoleWrites;
void captureConsole(const char *text, size_t len, void *)
{
    // Goes by len and does not rely on a terminating zero.
    consoleText.append(text, len);
    consoleWrites++;
}

std::string boxTitle, boxText;
int boxCount;
void captureBox(const char *title, const char *text, void *)
{
    // Copies both strings, so a test can compare them after guiMsgPrintf has returned.
    boxTitle = title;
    boxText = text;
    boxCount++;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        consoleText.clear();
        consoleWrites = 0;
        boxCount = 0;
        platformSetConsoleHook(captureConsole, nullptr);
        platformSetTitledMessageBoxHook(captureBox, nullptr);
        // Each test starts with the switch on and the console open; conPrintf needs both before
        // anything reaches the hook.
        config.PsxOut = 1;
        conOpen();
    }
    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        platformSetTitledMessageBoxHook(nullptr, nullptr);
        config.PsxOut = 0;
        conOpen();
    }
};

TEST_F(Console, PrintsOnlyWhileConsoleOutputIsOn)
{
    conPrintf("pc %08x %s\n", 0xBFC00000u, "reset");
    EXPECT_EQ("pc bfc00000 reset\n", consoleText);

    consoleText.clear();
    config.PsxOut = 0;
    conClose();
    // Here the switch is off and the console closed; the second hidden line is printed with the
    // console open again, so there the switch alone must hold it back.
    conPrintf("hidden %d\n", 1);
    EXPECT_EQ(nullptr, conOutput); // nothing opened a console
    conOpen();
    conPrintf("hidden %d\n", 2);
    // The counter was not cleared along with the text, so the one write left is the first line's:
    // neither hidden call reached the hook, not even with an empty text.
    EXPECT_EQ(0, consoleWrites - 1);
    EXPECT_EQ("", consoleText);
}

TEST_F(Console, WritesToNothingWhileTheConsoleIsClosed)
{
    conClose();
    EXPECT_EQ(nullptr, conOutput);
    conPrintf("lost\n");
    EXPECT_EQ("", consoleText);
    conOpen();
    EXPECT_EQ(stdout, conOutput);
    conOpen(); // already open: the same handle
    EXPECT_EQ(stdout, conOutput);
    conPrintf("back\n");
    EXPECT_EQ("back\n", consoleText);
}

TEST_F(Console, ReachesStandardOutputWithoutAHook)
{
    platformSetConsoleHook(nullptr, nullptr);
    testing::internal::CaptureStdout();
    conPrintf("Log %x\n", 1);
    EXPECT_EQ("Log 1\n", testing::internal::GetCapturedStdout());
}

TEST_F(Console, LongTextsAreCutAt511Characters)
{
    std::string longText(2000, 'x');
    // A repeating alphabet shows which part was kept, not just how much: the last character that
    // fits, index 510, is 'q' (510 % 26 = 16).
    for (size_t i = 0; i < longText.size(); i++)
        longText[i] = (char)('a' + i % 26);

    conPrintf("%s", longText.c_str());
    EXPECT_EQ(longText.substr(0, 511), consoleText);

    guiMsgPrintf("%s%s", longText.c_str(), "tail");
    EXPECT_EQ(1, boxCount);
    EXPECT_EQ(longText.substr(0, 511), boxText);

    consoleText.clear();
    // Exactly at the limit nothing may be lost, which a cut one character too early would fail.
    std::string exact(511, 'e');
    conPrintf("%s", exact.c_str());
    EXPECT_EQ(exact, consoleText);
}

TEST_F(Console, MessageBoxesAreTitledAndFormatted)
{
    guiMsgPrintf("Error loading %s: %d", "gs.so", -1);
    EXPECT_EQ(1, boxCount);
    EXPECT_EQ("Vorna Msg", boxTitle);
    EXPECT_EQ("Error loading gs.so: -1", boxText);

    config.PsxOut = 0; // boxes do not depend on console output
    // The conversion signs arrive as an argument and must come out unchanged; a second formatting
    // pass over the finished text would interpret them.
    guiMsgPrintf("%s", "%s %n");
    EXPECT_EQ(2, boxCount);
    EXPECT_EQ("%s %n", boxText);
    EXPECT_EQ("", consoleText);
}

} // namespace
