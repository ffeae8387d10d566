// The language list and the Language menu built from it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "frontend/config.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "support/paths.h"

namespace {

// The Language pop-up of the menu table.
std::vector<GuiMenuEntry> languageMenu()
{
    // Only menu receives the table; items starts empty.
    std::vector<GuiMenuEntry> menu = guiCreateMenu(), items;
    bool inside = false;
    for (const GuiMenuEntry &e : menu) {
        // A pop-up's title opens or closes the collection and is never collected itself. The text
        // here still has its "&" mnemonic, unlike the text read back from widgets.
        if (e.flags & GuiMenuPopup)
            inside = e.text == "&Language";
        else if (e.flags & GuiMenuEnd)
            inside = false;
        else if (inside)
            items.push_back(e);
    }
    return items;
}

TEST(Languages, EnglishFirstThenTheDirectoriesOfLangs)
{
    std::string langs = makeTempDir("langs");
    // Made in the order fr, de but expected as de, fr: the list is sorted, with English first
    // although it has no directory.
    ASSERT_EQ(mkdir((langs + "/fr").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((langs + "/de").c_str(), 0755), 0);
    guiBuildLangList((langs + "/").c_str());
    ASSERT_EQ(guiLangCount, 3);
    EXPECT_STREQ(guiLangList[0], "en");
    EXPECT_STREQ(guiLangList[1], "de");
    EXPECT_STREQ(guiLangList[2], "fr");

    const struct {
        const char *configured;
        int checkedId;
    } cases[] = {{"de", 50001}, {"en", 50000}, {"it", -1}};
    // The check mark is decided when the table is built, so config.Lang is set before each
    // languageMenu call. With "de" only index 1, id 50001, is checked; "it" is not in the list, so
    // its -1 matches no item.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configured);
        snprintf(config.Lang, sizeof config.Lang, "%s", c.configured);
        std::vector<GuiMenuEntry> items = languageMenu();
        ASSERT_EQ(items.size(), 3u);
        const char *names[] = {"English", "German", "French"};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(items[i].text, names[i]);
            EXPECT_EQ(items[i].id, 50000 + i);
            EXPECT_EQ((items[i].flags & GuiMenuChecked) != 0, items[i].id == c.checkedId);
        }
    }
}

TEST(Languages, FilesCountAndAMissingDirectoryLeavesEnglish)
{
    std::string langs = makeTempDir("langs2");
    // A plain file, not a directory, yet it adds an entry.
    FILE *f = fopen((langs + "/ja").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    guiBuildLangList((langs + "/").c_str());
    ASSERT_EQ(guiLangCount, 2);
    EXPECT_STREQ(guiLangList[1], "ja");

    // A rebuild replaces the old list: the count falls from 2 to 1, so "ja" no longer counts.
    guiBuildLangList((langs + "/missing/").c_str());
    ASSERT_EQ(guiLangCount, 1);
    EXPECT_STREQ(guiLangList[0], "en");
}

TEST(Languages, DisplayNames)
{
    // An unknown code is its own name, as "xx" shows, and an empty code gives an empty name.
    const struct {
        const char *code, *name;
    } cases[] = {{"ar", "Arabic"}, {"nl", "Dutch"}, {"pt", "Portuguese"}, {"ru", "Russian"}, {"xx", "xx"}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_STREQ(guiLanguageName(c.code), c.name) << c.code;
}

} // namespace
