// Recognising BIOS images by their ROM directory, and the BIOS list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/config_dialog.h"
#include "support/paths.h"

namespace {

// Builds ROM images in memory and checks how they are recognised, described and listed. putEntry
// writes one directory record, makeImage lays out a whole image from such records, and writeFile
// puts all or the first part of it in a fresh temporary directory that config.BiosDir points to.
// cfgIdentifyBios is then asked about single files, and the configuration dialog is filled from
// the same directory to see which files it offers and which one it selects.
struct Member {
    const char *name;
    unsigned size;
};

// A record is 16 bytes: the name from byte 0, zero-filled, and the size in bytes 12 to 15, lowest
// byte first, so 0x400 is stored as 00 04 00 00. A name of more than 12 characters would run into
// the size.
void putEntry(std::vector<unsigned char> &image, size_t at, const char *name, unsigned size)
{
    memset(&image[at], 0, 16);
    memcpy(&image[at], name, strlen(name));
    for (int i = 0; i < 4; i++)
        image[at + 12 + i] = (unsigned char)(size >> (8 * i));
}

// RESET (its body holds the directory at 0x100), ROMDIR, ROMVER and a
// filler whose size makes the expected length exactly `length`; the
// directory ends with an all-zero entry.
std::vector<unsigned char> makeImage(const char *romver, size_t length, size_t dirAt = 0x100)
{
    std::vector<unsigned char> image(length, 0);
    // 0x50 is five records of 16 bytes: the four written below and the zero one.
    const unsigned resetSize = 0x400, romdirSize = 0x50, romverSize = 0x10;
    // The four sizes add up to length + 16. For 0x80000 the filler is 0x7FBB0, and a file of that
    // full length is expected to show no percentage.
    unsigned filler = (unsigned)length - (resetSize + romdirSize + romverSize) + 16;
    putEntry(image, dirAt, "RESET", resetSize);
    putEntry(image, dirAt + 16, "ROMDIR", romdirSize);
    putEntry(image, dirAt + 32, romver ? "ROMVER" : "EXTINFO", romverSize);
    putEntry(image, dirAt + 48, "IOPBOOT", filler);
    // Members follow one another from the start of the image, so ROMVER's body is at 0x400 + 0x50
    // = 0x450. The string must have at least 14 characters.
    if (romver)
        memcpy(&image[resetSize + romdirSize], romver, 14);
    return image;
}

void writeFile(const std::string &path, const std::vector<unsigned char> &bytes, size_t length)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (length)
        fwrite(bytes.data(), 1, length, f);
    fclose(f);
}

class BiosIdentify : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = makeTempDir("bios");
        snprintf(config.BiosDir, sizeof config.BiosDir, "%s/", dir.c_str());
    }
};

TEST_F(BiosIdentify, DescribesTheRomVersion)
{
    // In "0160EC20010704" the first four digits give v01.60, E the region, C the console type and
    // the rest the date, printed day first. The region letter Q is shown as it stands, and an X
    // leaves the type empty. Half the bytes in the file give "50%".
    const struct {
        const char *romver;
        size_t written; // bytes of the 512 KiB image put in the file
        const char *text;
    } cases[] = {
        {"0160EC20010704", 0x80000, "Europe v01.60(04/07/2001) Console"},
        {"0160EC20010704", 0x40000, "Europe v01.60(04/07/2001) Console 50%"},
        {"0200JD20021231", 0x80000, "Japan  v02.00(31/12/2002) Devel"},
        {"0110AC19990101", 0x80000, "USA    v01.10(01/01/1999) Console"},
        {"0190TX20030615", 0x80000, "T10K   v01.90(15/06/2003) "},
        {"0100QC20000102", 0x80000, "Q      v01.00(02/01/2000) Console"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.romver) + " " + std::to_string(c.written));
        writeFile(dir + "/rom.bin", makeImage(c.romver, 0x80000), c.written);
        char text[256] = "untouched";
        ASSERT_EQ(cfgIdentifyBios("rom.bin", text), 1);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(BiosIdentify, RefusesWhatIsNoBiosImage)
{
    std::vector<unsigned char> noRomver = makeImage(nullptr, 0x80000);
    std::vector<unsigned char> emptyReset = makeImage("0160EC20010704", 0x80000);
    putEntry(emptyReset, 0x100, "RESET", 0);
    // RESET only past the first 512 KiB of a 4 MiB file.
    std::vector<unsigned char> late = makeImage("0160EC20010704", 0x400000, 0x80010);
    const struct {
        const char *what;
        const std::vector<unsigned char> *bytes;
        size_t length;
    } cases[] = {
        {"no ROMVER", &noRomver, noRomver.size()},
        {"RESET of size 0", &emptyReset, emptyReset.size()},
        {"RESET too late", &late, late.size()},
        {"empty file", &noRomver, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/rom.bin", *c.bytes, c.length);
        char text[256];
        EXPECT_EQ(cfgIdentifyBios("rom.bin", text), 0);
    }
    char text[256];
    EXPECT_EQ(cfgIdentifyBios("missing.bin", text), 0);
}

// The list: the built-in BIOS first, then identified images of a size
// between 512 KiB and 4 MiB; the configured one is selected.
TEST_F(BiosIdentify, ListsImagesOfTheRightSize)
{
    // europe.bin and usa.bin sit exactly on the two size limits and are kept; big.bin is 16 bytes
    // over.
    writeFile(dir + "/europe.bin", makeImage("0160EC20010704", 0x80000), 0x80000);
    writeFile(dir + "/small.bin", makeImage("0160EC20010704", 0x40000), 0x40000); // valid, 256 KiB
    writeFile(dir + "/usa.bin", makeImage("0110AC19990101", 0x400000), 0x400000);
    writeFile(dir + "/big.bin", makeImage("0110AC19990101", 0x400010), 0x400010);
    writeFile(dir + "/norom.bin", makeImage(nullptr, 0x80000), 0x80000);
    char text[256];
    ASSERT_EQ(cfgIdentifyBios("small.bin", text), 1); // it is an image, only too small

    snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s/", makeTempDir("noplugins").c_str());
    // Differs in case from usa.bin on disk and still has to select it.
    snprintf(config.Bios, sizeof config.Bios, "USA.BIN");
    GuiForm dialog{};
    guiConfigBuild(&dialog);
    guiConfigFillLists(&dialog);
    GuiControl *bios = guiFormControl(&dialog, CfgIdBios);
    ASSERT_NE(bios, nullptr);
    ASSERT_EQ(bios->items.size(), 3u);
    EXPECT_EQ(bios->items[0].text, "Internal HLE Bios");
    EXPECT_EQ(bios->items[0].data, "HLE");
    EXPECT_EQ(bios->items[1].data, "europe.bin");
    EXPECT_EQ(bios->items[1].text, "Europe v01.60(04/07/2001) Console");
    EXPECT_EQ(bios->items[2].data, "usa.bin");
    EXPECT_EQ(bios->selected, 2);
    EXPECT_STREQ(guiConfigSelection(&dialog, CfgIdBios), "usa.bin");

    // Nothing configured that is listed: the first item.
    snprintf(config.Bios, sizeof config.Bios, "gone.bin");
    // The lists are freed before they are filled again; in between there is no selection to
    // return.
    guiConfigFreeLists(&dialog);
    EXPECT_EQ(guiConfigSelection(&dialog, CfgIdBios), nullptr);
    guiConfigFillLists(&dialog);
    EXPECT_STREQ(guiConfigSelection(&dialog, CfgIdBios), "HLE");
}

} // namespace
