// The host sinks: hooks capture them; without a display a message box goes
// to standard error.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/output.h"

namespace {

// Checks where console text and message boxes end up: in a hook when one is set, otherwise in the
// stream or on standard error. The capture functions append to globals, which each test clears
// before use. Hooks are global too, so the first test removes its own, and the later tests rely on
// that to reach the real sinks.
std::string captured;
// The user pointer must point to an int, which counts the calls.
void captureText(const char *text, size_t len, void *user)
{
    captured.append(text, len);
    *(int *)user += 1;
}

std::string boxTitle, boxText;
void captureBox(const char *title, const char *text, void *)
{
    boxTitle = title;
    boxText = text;
}

TEST(OutputSinks, HooksReplaceTheRealSinks)
{
    int calls = 0;
    captured.clear();
    platformSetConsoleHook(captureText, &calls);
    testing::internal::CaptureStdout();
    platformConsoleWrite("one ", 4);
    platformConsoleWriteTo(stderr, "two", 3);
    platformConsoleWriteTo(nullptr, "!", 1);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // The hook holds the address of the local calls, so it must be gone before the test returns.
    platformSetConsoleHook(nullptr, nullptr);
    EXPECT_EQ("one two!", captured);
    EXPECT_EQ(3, calls);

    calls = 0;
    captured.clear();
    // One box reaches both hooks: this one gets the text alone, the titled one gets both strings.
    platformSetMessageBoxHook(captureText, &calls);
    platformSetTitledMessageBoxHook(captureBox, nullptr);
    testing::internal::CaptureStderr();
    platformMessageBox("Title", "text");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    platformSetMessageBoxHook(nullptr, nullptr);
    platformSetTitledMessageBoxHook(nullptr, nullptr);
    EXPECT_EQ("text", captured);
    EXPECT_EQ(1, calls);
    EXPECT_EQ("Title", boxTitle);
    EXPECT_EQ("text", boxText);
}

TEST(OutputSinks, ConsoleWritesToItsStream)
{
    testing::internal::CaptureStdout();
    platformConsoleWrite("line\n", 5);
    platformConsoleSetTitle("Ps2 Output"); // not a terminal: no title sequence
    EXPECT_EQ("line\n", testing::internal::GetCapturedStdout());
}

TEST(OutputSinks, MessageBoxWithoutDisplayGoesToStandardError)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Holds GDK to X11, which can't start without DISPLAY.
    setenv("GDK_BACKEND", "x11", 1);
    testing::internal::CaptureStderr();
    platformMessageBox("Vorna Msg", "Cannot open \xff file");
    platformMessageBox("", "untitled");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Vorna Msg: Cannot open \xff file\n")) << err;
    // The newline before the text shows that an empty title adds no ": " prefix.
    EXPECT_NE(std::string::npos, err.find("\nuntitled\n")) << err;
}

} // namespace
