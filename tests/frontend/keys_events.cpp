// Key events from the pad plugins, and the main menu's command dispatch.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ee_machine.h"
#include "core/r5900/r5900.h"
#include "frontend/keys.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "platform/intl.h"
#include "tests/frontend/ui_fixture.h"

namespace {

class KeyEvents : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        config.Cpu = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        ASSERT_EQ(systemInitialised ? pluginLoadAll() : guiSystemInit(), 0);
        unsetenv("VORNA_TEST_PAD_KEYS");
        unsetenv("VORNA_TEST_PADB_KEYS");
        takeLog();
    }
};

TEST_F(KeyEvents, EachKeyDoesItsOwnThing)
{
    const struct {
        u32 key, event;
        const char *gsLine; // what the GS plugin hears, or null
    } cases[] = {
        {PLUGIN_KEY_ESCAPE, PLUGIN_KEY_RELEASE, "GS GSkeyEvent ff1b 2"}, // only a press goes back
        {PLUGIN_KEY_F8, PLUGIN_KEY_PRESS, "GS GSmakeSnapshot snap/"},
        {PLUGIN_KEY_F8, PLUGIN_KEY_RELEASE, "GS GSkeyEvent ffc5 2"},
        {'a', PLUGIN_KEY_PRESS, "GS GSkeyEvent 61 1"},
        {PLUGIN_KEY_ESCAPE, 3, nullptr},
        {PLUGIN_KEY_ESCAPE, 0, nullptr},
    };
    for (const auto &c : cases) {
        PluginKeyEvent event = {c.key, c.event};
        guiHandleKeyEvent(&event);
        std::vector<std::string> log = takeLog();
        EXPECT_EQ(log, c.gsLine ? std::vector<std::string>{c.gsLine} : std::vector<std::string>{})
            << std::hex << c.key << " " << c.event;
    }
    guiHandleKeyEvent(nullptr);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(console.empty());
}

TEST_F(KeyEvents, LogSwitchKeys)
{
    varLog = 0x12345678;
    eeLogFlag = 0;
    PluginKeyEvent f12 = {PLUGIN_KEY_F12, PLUGIN_KEY_PRESS};
    guiHandleKeyEvent(&f12);
    EXPECT_EQ(varLog, 0x52345678u);
    guiHandleKeyEvent(&f12);
    EXPECT_EQ(varLog, 0x12345678u);
    PluginKeyEvent f11 = {PLUGIN_KEY_F11, PLUGIN_KEY_PRESS};
    guiHandleKeyEvent(&f11);
    EXPECT_EQ(eeLogFlag, 1u);
    EXPECT_EQ(console, "varLog 52345678\nvarLog 12345678\nLog 1\n");
    EXPECT_TRUE(takeLog().empty());
    eeLogFlag = 0;
}

TEST_F(KeyEvents, BothPadsAreAskedAndNullMeansNothing)
{
    setenv("VORNA_TEST_PAD_KEYS", "41:1", 1);
    setenv("VORNA_TEST_PADB_KEYS", "42:2", 1);
    guiPollPadKeys();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"GS GSkeyEvent 41 1", "GS GSkeyEvent 42 2"}));
    guiPollPadKeys(); // both scripts are used up: null events
    EXPECT_TRUE(takeLog().empty());
}

// Esc while a program runs: the plugins close, the window comes back and
// the run returns to its caller, every time (the stack does not grow).
TEST_F(KeyEvents, EscapeEndsTheRunAndReturnsToTheCaller)
{
    std::string elf = guestProgram("ee", "gui_hello");
    snprintf(bootFilePath, sizeof bootFilePath, "%s", elf.c_str());
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        // A few empty events first, so the program runs some frames.
        setenv("VORNA_TEST_PAD_KEYS", "0:0,0:0,0:0,FF1B:2,FF1B:1", 1);
        pluginResetAll(); // the script starts over at every init
        if (round == 0) {
            needsReset = 1;
            bootMode = BootElf;
        }
        takeLog();
        guiRun(1);
        EXPECT_EQ(guiRunning, 0);
        std::vector<std::string> log = takeLog();
        auto has = [&](const char *line) { return std::find(log.begin(), log.end(), line) != log.end(); };
        EXPECT_TRUE(has("GS GSkeyEvent ff1b 2"));
        EXPECT_TRUE(has("CDVD CDVDclose"));
        EXPECT_TRUE(has("GS GSclose"));
        EXPECT_EQ(log.back(), "GS GSclose");
    }
    unsetenv("VORNA_TEST_PAD_KEYS");
}

// Outside a run (say, a debugger stepping) Esc closes the plugins and
// brings the window back, and the caller goes on.
TEST_F(KeyEvents, EscapeOutsideARunReturns)
{
    ASSERT_EQ(pluginOpenAll(), 0);
    takeLog();
    PluginKeyEvent esc = {PLUGIN_KEY_ESCAPE, PLUGIN_KEY_PRESS};
    guiHandleKeyEvent(&esc);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"CDVD CDVDclose", "SPU2 SPU2close", "PAD PADclose", "PADB PADclose",
                                                   "GS GSclose"}));
}

TEST_F(KeyEvents, CommandsByMenuId)
{
    // Reset: plugins re-inited, the next run boots afresh.
    needsReset = 0;
    bootMode = BootElf;
    guiMainCommand(40005);
    EXPECT_EQ(needsReset, 1);
    EXPECT_EQ(bootMode, BootReset);
    std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "GS GSshutdown"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "GS GSinit"), log.end());

    // Graphics and Controllers reach the loaded plugins' configure.
    guiMainCommand(40009);
    guiMainCommand(40010);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"GS GSconfigure", "PAD PADconfigure", "PADB PADconfigure"}));

    // Remote debugging in recompiler mode refuses with its message.
    config.Cpu = 0;
    messages.clear();
    guiMainCommand(122);
    EXPECT_EQ(messages, std::vector<std::string>{"Nah, you have to be in\nInterpreter Mode to debug"});
    config.Cpu = 1;

    // A language item switches the configuration and stores it.
    strcpy(guiLangList[0], "en");
    strcpy(guiLangList[1], "de");
    guiLangCount = 2;
    snprintf(config.Lang, sizeof config.Lang, "en");
    guiMainCommand(50001);
    EXPECT_STREQ(config.Lang, "de");
    config.Lang[0] = 0;
    ASSERT_EQ(cfgLoad(), 0);
    EXPECT_STREQ(config.Lang, "de");
    // Past the list: nothing.
    guiMainCommand(50002);
    EXPECT_STREQ(config.Lang, "de");
    platformSetCatalogueLanguage("");
    guiWindowSwitching = 0;
}

} // namespace
