// The configuration record through the key store: round trip, first run,
// required values, damaged files and the catalogue's language.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "frontend/config.h"
#include "platform/output.h"
#include "platform/registry.h"
#include "support/files.h"
#include "support/paths.h"

namespace {

// Saves and loads the global configuration record through the key store and compares the record,
// the key file's text and the messages shown. The fixture gives each test a fresh directory
// through VORNA_REGISTRY_DIR and diverts message boxes into a vector. Tests fill config and
// varLog, call cfgSave or write the key file by hand, spoil it where needed, and call cfgLoad.
// Since config, varLog and the hooks are process-wide, TearDown puts them back to zero or to none.
struct Box {
    std::string title, text;
};
std::vector<Box> boxes;
void captureBox(const char *title, const char *text, void *) { boxes.push_back({title, text}); }

// Fills every field with something recognisable.
void fillConfig()
{
    memset(&config, 0, sizeof config);
    strcpy(config.Bios, "scph10000.bin");
    strcpy(config.GS, "libGSnull.so");
    strcpy(config.PAD1, "libPAD1.so");
    strcpy(config.PAD2, "libPAD2.so");
    strcpy(config.SPU2, "libSPU2.so");
    strcpy(config.CDVD, "libCDVDiso.so");
    // The space, quotes and closing backslashes have to survive the file's escaping; a last
    // backslash written as it is would escape the closing quote.
    strcpy(config.PluginsDir, "My Plugins\\");
    strcpy(config.BiosDir, "C:\\bios \"dir\"\\");
    strcpy(config.Lang, "fr");
    config.PsxOut = 1;
    config.Cpu = 0;
    varLog = 0xC0000005;
}

class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTempDir("config");
        ASSERT_FALSE(root.empty());
        setenv("VORNA_REGISTRY_DIR", root.c_str(), 1);
        boxes.clear();
        platformSetTitledMessageBoxHook(captureBox, nullptr);
    }
    void TearDown() override
    {
        platformSetTitledMessageBoxHook(nullptr, nullptr);
        // Also undoes the hook when a test stopped at a failed ASSERT before its own reset.
        regSetWriteFunction(nullptr);
        unsetenv("VORNA_REGISTRY_DIR");
        memset(&config, 0, sizeof config);
        varLog = 0;
    }
    std::string keyPath() { return root + "/Software/Vorna.key"; }
    // A key holding the given lines after the header.
    void writeKey(const std::string &lines)
    {
        // Fails without effect when the directory is there already, as on later calls in one test.
        mkdir((root + "/Software").c_str(), 0777);
        writeFile(keyPath(), "[Software\\Vorna]\n" + lines);
    }

    std::string root;
};

// With these eight strings and nothing else cfgLoad returns 0. A backslash is doubled once for the
// file and again for C++: four here are two in the file and one in the loaded path.
const char allRequired[] = "\"Bios\"=\"HLE\"\n\"GS\"=\"gs.so\"\n\"SPU2\"=\"spu2.so\"\n\"CDVD\"=\"cdvd.so\"\n"
                           "\"PAD1\"=\"pad1.so\"\n\"PAD2\"=\"pad2.so\"\n\"PluginsDir\"=\"Plugins\\\\\"\n"
                           "\"BiosDir\"=\"Bios\\\\\"\n";

TEST_F(ConfigStore, SaveAndLoadRoundTripEveryStoredValue)
{
    fillConfig();
    cfgSave();
    const Config saved = config;
    const u32 savedLog = varLog;

    std::string text = readFile(keyPath());
    const char *order[] = {"Bios", "GS", "SPU2", "CDVD", "PAD1", "PAD2", "PluginsDir", "BiosDir",
                           "PsxOut", "Cpu", "varLog", "Lang"};
    size_t at = 0;
    for (const char *name : order) {
        size_t next = text.find("\n\"" + std::string(name) + "\"=", at);
        ASSERT_NE(std::string::npos, next) << name << " missing or out of order in\n" << text;
        at = next + 1;
    }
    EXPECT_NE(std::string::npos, text.find("\"varLog\"=dword:C0000005\n")) << text;

    // Values that are never stored keep what they held before the load.
    memset(&config, 0x55, sizeof config);
    varLog = 0;
    ASSERT_EQ(0, cfgLoad());
    EXPECT_STREQ(saved.Bios, config.Bios);
    EXPECT_STREQ(saved.GS, config.GS);
    EXPECT_STREQ(saved.PAD1, config.PAD1);
    EXPECT_STREQ(saved.PAD2, config.PAD2);
    EXPECT_STREQ(saved.SPU2, config.SPU2);
    EXPECT_STREQ(saved.CDVD, config.CDVD);
    EXPECT_STREQ(saved.PluginsDir, config.PluginsDir);
    EXPECT_STREQ(saved.BiosDir, config.BiosDir);
    EXPECT_STREQ(saved.Lang, config.Lang);
    EXPECT_EQ(saved.PsxOut, config.PsxOut);
    EXPECT_EQ(saved.Cpu, config.Cpu);
    EXPECT_EQ(savedLog, varLog);
    EXPECT_EQ(0x55555555, config.HleBios);
    EXPECT_EQ(0x55555555, config.VideoMode);
    EXPECT_EQ(0x55555555, config.MdecOptions);
    // Cards the store does not name get their default files.
    EXPECT_STREQ(CFG_DEFAULT_MCD1, config.Mcd1);
    EXPECT_STREQ(CFG_DEFAULT_MCD2, config.Mcd2);
    EXPECT_TRUE(boxes.empty());
}

// The card files: the defaults unless the store names others; a stored one
// is read, never required, and kept by every later save.
TEST_F(ConfigStore, CardFilesAreTheDefaultsUnlessTheStoreNamesOthers)
{
    EXPECT_STREQ(CFG_DEFAULT_MCD1, "Memcards\\Mcd001.mcr");
    EXPECT_STREQ(CFG_DEFAULT_MCD2, "Memcards\\Mcd002.mcr");
    const struct {
        const char *lines;
        const char *mcd1, *mcd2;
    } cases[] = {
        {"", CFG_DEFAULT_MCD1, CFG_DEFAULT_MCD2},
        {"\"Mcd1\"=\"Cards\\\\mine.mcr\"\n", "Cards\\mine.mcr", CFG_DEFAULT_MCD2},
        {"\"Mcd2\"=\"/saves/two.gme\"\n", CFG_DEFAULT_MCD1, "/saves/two.gme"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        writeKey(std::string(allRequired) + c.lines);
        memset(&config, 0, sizeof config);
        ASSERT_EQ(0, cfgLoad());
        EXPECT_STREQ(c.mcd1, config.Mcd1);
        EXPECT_STREQ(c.mcd2, config.Mcd2);
        // A save (a language change, say) keeps what the user stored and
        // adds nothing for the defaults.
        guiChangeLanguage("de");
        EXPECT_STREQ(c.mcd1, config.Mcd1);
        EXPECT_STREQ(c.mcd2, config.Mcd2);
        const std::string text = readFile(keyPath());
        EXPECT_NE(std::string::npos, text.find(c.lines)) << text;
        EXPECT_EQ(std::string::npos, text.find("Memcards")) << text;
    }
}

TEST_F(ConfigStore, FirstRunGivesTheDefaultsAndTheMessage)
{
    fillConfig();
    EXPECT_EQ(-1, cfgLoad());
    EXPECT_TRUE(boxes.empty());
    cfgFirstRun();

    Config expected;
    memset(&expected, 0, sizeof expected);
    strcpy(expected.BiosDir, "Bios\\");
    strcpy(expected.Bios, "HLE");
    strcpy(expected.PluginsDir, "Plugins\\");
    strcpy(expected.Mcd1, CFG_DEFAULT_MCD1);
    strcpy(expected.Mcd2, CFG_DEFAULT_MCD2);
    expected.Cpu = 1;
    EXPECT_EQ(0, memcmp(&expected, &config, sizeof config));

    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Vorna Msg", boxes[0].title);
    EXPECT_EQ("Vorna needs to be configured", boxes[0].text);
    EXPECT_EQ("<missing>", readFile(keyPath())); // only the dialog's OK writes the key
}

TEST_F(ConfigStore, AKeyMissingARequiredStringIsAMissingKey)
{
    const char *required[] = {"Bios", "GS", "SPU2", "CDVD", "PAD1", "PAD2", "PluginsDir", "BiosDir"};
    for (const char *name : required) {
        std::string lines = allRequired;
        size_t at = lines.find("\"" + std::string(name) + "\"=");
        lines.erase(at, lines.find('\n', at) + 1 - at);
        writeKey(lines + "\"Cpu\"=dword:00000001\n");
        memset(&config, 0, sizeof config);
        EXPECT_EQ(-1, cfgLoad()) << "without " << name;
        EXPECT_EQ(0, config.Cpu) << "numbers are read after the strings";
    }
    EXPECT_TRUE(boxes.empty()) << "a missing value is not damage";
    // A string too long for its field cannot be read either, and is
    // reported as damage.
    std::string lines = allRequired;
    // 7 is the length of "gs.so" with its quotes. 256 characters leave no room for the terminator
    // in the field, while 255 fit.
    lines.replace(lines.find("\"gs.so\""), 7, "\"" + std::string(256, 'g') + "\"");
    writeKey(lines);
    EXPECT_EQ(-1, cfgLoad());
    EXPECT_EQ(1u, boxes.size());

    writeKey(allRequired);
    EXPECT_EQ(0, cfgLoad());
    EXPECT_EQ(1u, boxes.size());
    // Mended by hand, the file is read and written as any other.
    cfgSave();
    EXPECT_EQ("<missing>", readFile(keyPath() + ".bad"));
}

TEST_F(ConfigStore, OptionalValuesKeepTheirFieldsWhenAbsent)
{
    memset(&config, 0, sizeof config);
    strcpy(config.Bios, "a-much-longer-bios-name.bin");
    strcpy(config.Lang, "ru");
    config.PsxOut = 1;
    varLog = 7;
    writeKey(allRequired);
    ASSERT_EQ(0, cfgLoad());
    EXPECT_STREQ("HLE", config.Bios);
    EXPECT_EQ(0, config.Cpu); // recompiler: the zero of program start
    EXPECT_EQ(1, config.PsxOut);
    EXPECT_EQ(7u, varLog);
    EXPECT_STREQ("ru", config.Lang);

    // The stored type is not checked, only the size of a number.
    writeKey(std::string(allRequired) + "\"Cpu\"=\"\\x01\\x00\\x00\\x00\"\n\"PsxOut\"=\"1\"\n"
                                        "\"Lang\"=\"" + std::string(300, 'l') + "\"\n");
    ASSERT_EQ(0, cfgLoad());
    EXPECT_EQ(1, config.Cpu);
    EXPECT_EQ(1, config.PsxOut);
    EXPECT_STREQ("ru", config.Lang);
}

TEST_F(ConfigStore, ALongestStringFitsWithItsTerminator)
{
    fillConfig();
    memset(config.CDVD, 'c', 255);
    config.CDVD[255] = '\0';
    cfgSave();
    memset(&config, 0, sizeof config);
    ASSERT_EQ(0, cfgLoad());
    EXPECT_EQ(std::string(255, 'c'), config.CDVD);
}

TEST_F(ConfigStore, DamagedFilesNeverCrashAndAreReportedOnce)
{
    fillConfig();
    cfgSave();
    const std::string good = readFile(keyPath());
    // The inputs are half a file, a header cut after "[Soft", an empty file, bytes that are no
    // text and a string without its closing quote. The binary one needs its length given, as it
    // starts with a zero byte.
    const std::string damaged[] = {
        good.substr(0, good.size() / 2),
        good.substr(0, 5),
        "",
        std::string("\0\0\0\0\xff\xfe", 6),
        "[Software\\Vorna]\n\"Bios\"=\"HLE\n",
    };
    for (const std::string &d : damaged) {
        writeFile(keyPath(), d);
        boxes.clear();
        Config before = config;
        EXPECT_EQ(-1, cfgLoad());
        EXPECT_EQ(-1, cfgLoad());
        EXPECT_EQ(0, memcmp(&before, &config, sizeof config)); // an unreadable key changes nothing
        // At most one and not exactly one: the cases share a path, and a file is reported once per
        // process.
        EXPECT_LE(boxes.size(), 1u);
    }
    // Cut short at a line end: it parses, but the missing values make it a missing key.
    writeFile(keyPath(), good.substr(0, good.find("\"CDVD\"")));
    EXPECT_EQ(-1, cfgLoad());
}

// A well-formed file with a required value too long for its field cannot
// be read: it is reported once, and the first-run save that follows keeps
// it aside as Vorna.key.bad rather than lose the user's values.
TEST_F(ConfigStore, AValueTooLongForItsFieldKeepsTheFileAside)
{
    struct Case {
        const char *line; // the value's line in a saved file
        size_t length;
    } cases[] = {
        {"\"Bios\"=\"scph10000.bin\"", 300},
        {"\"Bios\"=\"scph10000.bin\"", 1000000},
        {"\"GS\"=\"libGSnull.so\"", 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.length));
        root = makeTempDir("config"); // the report comes once per file and process
        setenv("VORNA_REGISTRY_DIR", root.c_str(), 1);
        fillConfig();
        cfgSave();
        std::string file = readFile(keyPath());
        size_t at = file.find(c.line);
        ASSERT_NE(std::string::npos, at);
        // Keeps the name with its quotes and the =, as in "Bios"=, to put the long value behind
        // it.
        std::string name = std::string(c.line).substr(0, std::string(c.line).find('=') + 1);
        file.replace(at, strlen(c.line), name + "\"" + std::string(c.length, 'x') + "\"");
        writeFile(keyPath(), file);

        boxes.clear();
        EXPECT_EQ(-1, cfgLoad());
        EXPECT_EQ(-1, cfgLoad());
        cfgFirstRun();
        cfgSave(); // the configuration dialog's OK
        size_t reports = 0;
        // cfgFirstRun adds a box of its own, so only the damage reports are counted.
        for (const Box &b : boxes)
            reports += b.text.find("cannot be read") != std::string::npos;
        EXPECT_EQ(1u, reports);
        EXPECT_EQ(file, readFile(keyPath() + ".bad"));
        memset(&config, 0, sizeof config);
        // The defaults leave GS, the pads and others as empty strings, and the load still
        // succeeds: a required string must be present, but it may be empty.
        ASSERT_EQ(0, cfgLoad());
        EXPECT_STREQ("HLE", config.Bios);
    }
}

// Writes a little, then fails as a full disk does.
int budget;
ssize_t failingWrite(int fd, const void *buf, size_t len)
{
    if (budget <= 0) {
        errno = ENOSPC;
        return -1;
    }
    // With 100 bytes left, a write of 250 stores 100 and returns 100; the next call fails with
    // ENOSPC. The caller meets both a short write and an error.
    size_t n = len < (size_t)budget ? len : (size_t)budget;
    budget -= (int)n;
    return write(fd, buf, n);
}

TEST_F(ConfigStore, ASaveThatFailsPartWayLeavesTheOldFile)
{
    fillConfig();
    cfgSave();
    const std::string before = readFile(keyPath());

    budget = (int)before.size() / 2;
    regSetWriteFunction(failingWrite);
    strcpy(config.Bios, "other.bin");
    config.Cpu = 1;
    cfgSave();
    regSetWriteFunction(nullptr);
    // The new content may not go into the key file itself before it is complete, or this text
    // would be cut or mixed.
    EXPECT_EQ(before, readFile(keyPath()));

    ASSERT_EQ(0, cfgLoad());
    EXPECT_STREQ("scph10000.bin", config.Bios);
    EXPECT_EQ(0, config.Cpu);
}

TEST_F(ConfigStore, LanguageReachesTheCatalogueOnEveryLoad)
{
    fillConfig();
    strcpy(config.Lang, "de");
    cfgSave();
    for (int i = 0; i < 2; i++) {
        // Spoiled before each round, so a load that sets LANGUAGE only the first time fails here.
        setenv("LANGUAGE", "xx", 1);
        ASSERT_EQ(0, cfgLoad());
        EXPECT_STREQ("de", getenv("LANGUAGE"));
    }
}

TEST_F(ConfigStore, LanguageChangeWritesRereadsAndTranslatesAtOnce)
{
    // A German catalogue in a Langs directory of our own.
    std::string langs = root + "/Langs";
    std::string dir = langs + "/de/LC_MESSAGES";
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
    writeFile(root + "/de.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                               "msgid \"Vorna Msg\"\nmsgstr \"Vorna-Meldung\"\n");
    ASSERT_EQ(0, system(("msgfmt -o '" + dir + "/vorna.mo' '" + root + "/de.po'").c_str()));
    // gettext ignores LANGUAGE while the locale is plain C, so another one is needed for the
    // catalogue to be used.
    ASSERT_NE(nullptr, setlocale(LC_ALL, "C.UTF-8"));
    bindtextdomain("vorna", langs.c_str());

    fillConfig();
    strcpy(config.Lang, "en");
    cfgSave();
    ASSERT_EQ(0, cfgLoad());
    // The Langs directory has no English catalogue, so the message itself comes back.
    EXPECT_STREQ("Vorna Msg", dgettext("vorna", "Vorna Msg"));

    config.Cpu = 1; // unsaved: the change writes the whole record
    guiChangeLanguage("de");
    EXPECT_STREQ("de", config.Lang);
    EXPECT_NE(std::string::npos, readFile(keyPath()).find("\"Lang\"=\"de\"\n"));
    EXPECT_NE(std::string::npos, readFile(keyPath()).find("\"Cpu\"=dword:00000001\n"));
    EXPECT_STREQ("Vorna-Meldung", dgettext("vorna", "Vorna Msg"));

    // Source and target are the same buffer here; the code has to outlive the write to the field
    // and the reload.
    guiChangeLanguage(config.Lang); // the field itself as the code
    EXPECT_STREQ("de", config.Lang);
    guiChangeLanguage("en");
    EXPECT_STREQ("Vorna Msg", dgettext("vorna", "Vorna Msg"));
    setlocale(LC_ALL, "C");
}

} // namespace
