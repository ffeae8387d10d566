// The configuration dialog as a controller over its control ids: the plugin
// lists from real libraries, OK and Cancel, the directory buttons and the
// plugin buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "frontend/config.h"
#include "frontend/config_dialog.h"
#include "frontend/run_control.h"
#include "tests/frontend/ui_fixture.h"

namespace {

// Flattens a list to "label [file]" strings, so that one comparison covers the label, the file
// behind it and the order of the items.
std::vector<std::string> itemTexts(GuiForm *dialog, int combo)
{
    std::vector<std::string> texts;
    for (const GuiComboItem &i : guiFormControl(dialog, combo)->items)
        texts.push_back(i.text + " [" + i.data + "]");
    return texts;
}

// Tests call usePlugins before open, because the lists are filled from the directory that
// config.PluginsDir names at that moment. pluginDir is kept for checks on paths in messages and in
// the stored record.
class ConfigDialog : public UiFixture {
protected:
    std::string pluginDir;
    GuiForm dialog{};

    // A plugins directory holding links to the named libraries.
    void usePlugins(std::initializer_list<std::pair<const char *, std::string>> files)
    {
        // The links let a library appear under a name of the test's choosing, such as a working GS
        // library called readme.txt. The BIOS directory is pointed at a temporary one too, so the
        // dialog does not depend on what the record held before.
        pluginDir = makeTempDir("cfgplugins");
        for (const auto &f : files)
            ASSERT_EQ(symlink(f.second.c_str(), (pluginDir + "/" + f.first).c_str()), 0);
        snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s/", pluginDir.c_str());
        snprintf(config.BiosDir, sizeof config.BiosDir, "%s/", makeTempDir("nobios").c_str());
    }

    static std::string ui(const char *name) { return std::string(VORNA_BUILD_DIR "/tests/ui_plugins/") + name; }

    void open()
    {
        // Starts from an empty form, so a test can open the dialog again after OK or Cancel has
        // emptied its lists.
        dialog = GuiForm();
        guiConfigBuild(&dialog);
        guiConfigFillLists(&dialog);
    }
};

TEST_F(ConfigDialog, ListsEachLibraryUnderEveryTypeItServes)
{
    usePlugins({{"test_gs.so", testPlugin("test_gs.so")},
                {"another_gs.so", testPlugin("test_gs.so")}, // one name, two files
                {"test_pad.so", testPlugin("test_pad.so")},
                {"test_spu2.so", testPlugin("test_spu2.so")},
                {"test_cdvd.so", testPlugin("test_cdvd.so")},
                {"two_types.so", ui("ui_two_types.so")},
                {"pad_no_query.so", ui("ui_pad_no_query.so")},
                {"test_gs_version1.so", testPlugin("test_gs_version1.so")},
                {"test_no_identity.so", testPlugin("test_no_identity.so")},
                {"test_not_a_library.so", testPlugin("test_not_a_library.so")},
                {"readme.txt", testPlugin("test_gs.so")}});
    setPlugins("TEST_GS.SO", "test_pad.so", "test_pad.so", "two_types.so", "gone.so");
    open();

    EXPECT_EQ(itemTexts(&dialog, CfgIdGS),
              (std::vector<std::string>{"Test GS 0.1 (another_gs.so) [another_gs.so]", "Test GS 0.1 (test_gs.so) [test_gs.so]",
                                        "Two Types 1.2 (two_types.so) [two_types.so]"}));
    EXPECT_EQ(itemTexts(&dialog, CfgIdSPU2),
              (std::vector<std::string>{"Test SPU2 0.1 (test_spu2.so) [test_spu2.so]", "Two Types 3.4 (two_types.so) [two_types.so]"}));
    EXPECT_EQ(itemTexts(&dialog, CfgIdCDVD), (std::vector<std::string>{"Test CDVD 0.1 (test_cdvd.so) [test_cdvd.so]"}));
    // PADquery answers 3: both controller lists; no PADquery: neither.
    EXPECT_EQ(itemTexts(&dialog, CfgIdPAD1), (std::vector<std::string>{"Test PAD PAD 0.1 (test_pad.so) [test_pad.so]"}));
    EXPECT_EQ(itemTexts(&dialog, CfgIdPAD2), (std::vector<std::string>{"Test PAD PAD 0.1 (test_pad.so) [test_pad.so]"}));

    EXPECT_NE(console.find("Plugin pad_no_query.so: Version 2 != 2\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Plugin test_gs_version1.so: Version 1 != 2\n"), std::string::npos) << console;
    // The loader's own words for a file that is no library.
    EXPECT_NE(console.find(pluginDir + "/test_not_a_library.so: " + pluginDir + "/test_not_a_library.so: "),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("test_no_identity"), std::string::npos) << console;

    // The configured file is selected whatever its case; else the first.
    EXPECT_STREQ(guiConfigSelection(&dialog, CfgIdGS), "test_gs.so");
    EXPECT_STREQ(guiConfigSelection(&dialog, CfgIdSPU2), "two_types.so");
    EXPECT_STREQ(guiConfigSelection(&dialog, CfgIdCDVD), "test_cdvd.so");
    EXPECT_TRUE(messages.empty());
}

// The starting configuration, from the build folder as tools/run.sh starts
// the program: its plugin folder holds only the starter plugins, each list
// offers just those, and they load.
TEST_F(ConfigDialog, TheStartingConfigurationListsOnlyTheStarterPlugins)
{
    ASSERT_EQ(chdir(VORNA_BUILD_DIR), 0);
    ASSERT_EQ(system(("mkdir -p '" + registryDir + "/Software' && cp '" VORNA_SOURCE_DIR "/tools/starter-config.key' '" +
                      registryDir + "/Software/Vorna.key'")
                         .c_str()),
              0);
    ASSERT_EQ(cfgLoad(), 0);
    open();
    EXPECT_EQ(itemTexts(&dialog, CfgIdGS), (std::vector<std::string>{"Starter GS 0.1 (starter_gs.so) [starter_gs.so]"}));
    EXPECT_EQ(itemTexts(&dialog, CfgIdPAD1),
              (std::vector<std::string>{"Starter PAD 0.1 (starter_pad.so) [starter_pad.so]",
                                        "Test PAD PADB 0.1 (test_pad_b.so) [test_pad_b.so]"}));
    EXPECT_EQ(itemTexts(&dialog, CfgIdSPU2), (std::vector<std::string>{"Test SPU2 0.1 (test_spu2.so) [test_spu2.so]"}));
    EXPECT_EQ(itemTexts(&dialog, CfgIdCDVD), (std::vector<std::string>{"Test CDVD 0.1 (test_cdvd.so) [test_cdvd.so]"}));
    EXPECT_EQ(console.find("Version"), std::string::npos) << console;
    EXPECT_EQ(console.find(".so: "), std::string::npos) << console;
    guiConfigFreeLists(&dialog);
    EXPECT_EQ(pluginLoadAll(), 0);
    EXPECT_TRUE(messages.empty());
    pluginReleaseAll();
}

TEST_F(ConfigDialog, OkStoresTheChoiceAndCancelNothing)
{
    // GS, both pads and SPU2 get two candidates each, so that index 1 is a real change from the
    // configured file at index 0.
    usePlugins({{"test_gs.so", testPlugin("test_gs.so")},
                {"two_types.so", ui("ui_two_types.so")},
                {"test_pad.so", testPlugin("test_pad.so")},
                {"test_pad_b.so", testPlugin("test_pad_b.so")},
                {"test_spu2.so", testPlugin("test_spu2.so")},
                {"test_cdvd.so", testPlugin("test_cdvd.so")}});
    setPlugins("test_gs.so", "test_pad.so", "test_pad.so", "test_spu2.so", "test_cdvd.so");
    snprintf(config.Bios, sizeof config.Bios, "HLE");

    // Cancel: the record and the store stay as they were.
    open();
    guiFormControl(&dialog, CfgIdGS)->selected = 1;
    // Cleared first, so that the value after each command shows whether that command asked for a
    // reset: Cancel leaves 0, OK sets 1.
    needsReset = 0;
    guiConfigCommand(&dialog, 2);
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(dialog.result, 0);
    EXPECT_STREQ(config.GS, "test_gs.so");
    EXPECT_EQ(needsReset, 0);
    EXPECT_EQ(cfgLoad(), -1); // nothing was saved
    // The lists are emptied on Cancel just as on OK, which is why the dialog is opened again
    // before the next choice.
    EXPECT_TRUE(guiFormControl(&dialog, CfgIdGS)->items.empty());

    open();
    guiFormControl(&dialog, CfgIdGS)->selected = 1;   // two_types.so
    guiFormControl(&dialog, CfgIdPAD2)->selected = 1; // test_pad_b.so
    guiFormControl(&dialog, CfgIdSPU2)->selected = 1; // two_types.so as sound
    guiConfigCommand(&dialog, 1);
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(needsReset, 1);
    EXPECT_TRUE(guiFormControl(&dialog, CfgIdPAD2)->items.empty());

    // Wipes the record in memory, so that the values checked below can only have come from the
    // store.
    memset(&config, 0, sizeof config);
    ASSERT_EQ(cfgLoad(), 0);
    EXPECT_STREQ(config.GS, "two_types.so");
    EXPECT_STREQ(config.PAD1, "test_pad.so");
    EXPECT_STREQ(config.PAD2, "test_pad_b.so");
    EXPECT_STREQ(config.SPU2, "two_types.so");
    EXPECT_STREQ(config.CDVD, "test_cdvd.so");
    EXPECT_STREQ(config.Bios, "HLE");
    EXPECT_EQ(std::string(config.PluginsDir), pluginDir + "/");
}

// A list with nothing in it leaves its field alone.
TEST_F(ConfigDialog, AnEmptyListKeepsItsField)
{
    // With just a GS library present, the other lists have no item to select, and OK must not
    // overwrite their fields with an empty name.
    usePlugins({{"test_gs.so", testPlugin("test_gs.so")}});
    setPlugins("test_gs.so", "mine.so", "mine.so", "mine.so", "mine.so");
    open();
    guiConfigOk(&dialog);
    EXPECT_STREQ(config.GS, "test_gs.so");
    EXPECT_STREQ(config.PAD1, "mine.so");
    EXPECT_STREQ(config.CDVD, "mine.so");
}

TEST_F(ConfigDialog, DirectoriesHoldAtOnceEvenAfterCancel)
{
    usePlugins({});
    std::string other = makeTempDir("otherplugins");
    ASSERT_EQ(symlink(testPlugin("test_gs.so").c_str(), (other + "/test_gs.so").c_str()), 0);
    open();
    EXPECT_TRUE(guiFormControl(&dialog, CfgIdGS)->items.empty());

    chooserAnswer = other;
    guiConfigCommand(&dialog, CfgIdSetPluginsDir);
    EXPECT_EQ(chooserTitle, "Select Plugins Directory");
    EXPECT_EQ(std::string(config.PluginsDir), other + "\\"); // the stored separator
    EXPECT_EQ(itemTexts(&dialog, CfgIdGS), (std::vector<std::string>{"Test GS 0.1 (test_gs.so) [test_gs.so]"}));

    chooserAnswer = other + "/";
    guiConfigCommand(&dialog, CfgIdSetBiosDir);
    EXPECT_EQ(chooserTitle, "Select Bios Directory");
    EXPECT_EQ(std::string(config.BiosDir), other + "/");

    // Cancelled chooser, and a folder too long for the record: unchanged.
    chooserAnswer = "";
    guiConfigCommand(&dialog, CfgIdSetBiosDir);
    chooserAnswer = "/" + std::string(300, 'x');
    guiConfigCommand(&dialog, CfgIdSetBiosDir);
    EXPECT_EQ(std::string(config.BiosDir), other + "/");

    guiConfigCommand(&dialog, 2);
    EXPECT_EQ(std::string(config.PluginsDir), other + "\\");
}

TEST_F(ConfigDialog, PluginButtonsCallTheSelectedLibrary)
{
    usePlugins({{"test_gs.so", testPlugin("test_gs.so")},
                {"test_gs_minimal.so", testPlugin("test_gs_minimal.so")},
                {"two_types.so", ui("ui_two_types.so")},
                {"test_pad.so", testPlugin("test_pad.so")}});
    open();
    GuiControl *gs = guiFormControl(&dialog, CfgIdGS);
    // The tests below select by index, so the list must be exactly test_gs.so, test_gs_minimal.so,
    // two_types.so.
    ASSERT_EQ(gs->items.size(), 3u);

    gs->selected = 0; // test_gs.so
    // Configure, then About for GS. The two pad buttons that follow go to the same library, the
    // only one in either pad list, and the log must show the four calls in the order of the
    // buttons.
    guiConfigCommand(&dialog, 1056);
    guiConfigCommand(&dialog, 1058);
    guiConfigCommand(&dialog, 1067); // PAD1 Configure
    guiConfigCommand(&dialog, 1073); // PAD2 About
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"GS GSconfigure", "GS GSabout", "PAD PADconfigure", "PAD PADabout"}));

    const struct {
        int item;
        const char *message;
    } tests[] = {
        {1, "This plugin reports that should work correctly"},     // no GStest at all
        {2, "This plugin reports that should not work correctly"}, // GStest answers 1
    };
    // Items 1 and 2 show how the test button reads its answer: a library without GStest counts as
    // working, and a result other than 0, here 1, as not working.
    for (const auto &t : tests) {
        messages.clear();
        gs->selected = t.item;
        guiConfigCommand(&dialog, 1057);
        EXPECT_EQ(messages, std::vector<std::string>{t.message}) << gs->items[t.item].data;
    }
    // Nothing selected: nothing loaded, nothing said.
    messages.clear();
    gs->selected = -1;
    guiConfigCommand(&dialog, 1057);
    EXPECT_TRUE(messages.empty());
}

} // namespace
