// Path lookups and listings over real ISO 9660 and Joliet images.
#include "iop/files/cdfs.h"

#include <algorithm>

#include "tests/iop/files/cdfs_disc.h"

using namespace testdisc;

namespace {

// The 5000-byte file runs into a third sector, and DEEP.TXT lies two folders down, so lookups have
// to walk more than one directory level.
const Tree basicTree = {
    {"SYSTEM.CNF", "BOOT2 = cdrom0:\\MAIN.ELF;1\n"},
    {"MAIN.ELF", std::string(5000, 'e')},
    {"DATA/FILE.BIN", "file in data"},
    {"DATA/MORE/DEEP.TXT", "deep"},
};

// 90 records span several sectors.
Tree longDirectoryTree()
{
    // An ISO 9660 record takes 33 bytes plus its name, at least 42 for "F00.DAT;1", and may not
    // cross a sector boundary. At most 48 such records fit in 2048 bytes, so 90 can't fit in one
    // sector.
    Tree t;
    for (int i = 0; i < 90; i++) {
        char name[64];
        snprintf(name, sizeof name, "BIG/F%02d.DAT", i);
        t[name] = "file " + std::to_string(i);
    }
    return t;
}

class CdFsLookup : public ::testing::Test {
protected:
    void TearDown() override { eject(); }
};

TEST_F(CdFsLookup, NamesFollowCaseAndVersionRules)
{
    insert(buildImage(basicTree, false));
    // The result separates three outcomes: 1 for found, 0 for a name absent from an existing
    // directory, and -1 when a directory on the way is missing. The last component ignores case,
    // and its version suffix may be left out.
    struct Case {
        const char *path;
        int result;
        const char *name;
    } cases[] = {
        {"SYSTEM.CNF", 1, "SYSTEM.CNF;1"},
        {"system.cnf;1", 1, "SYSTEM.CNF;1"},
        {"\\SYSTEM.CNF;1", 1, "SYSTEM.CNF;1"},
        {"\\DATA\\FILE.BIN", 1, "FILE.BIN;1"},
        {"/DATA/MORE/deep.txt;1", 1, "DEEP.TXT;1"},
        {"DATA", 1, "DATA"},
        {"\\data\\FILE.BIN", -1, nullptr},       // directory components compare exactly
        {"\\NOPE\\FILE.BIN", -1, nullptr},
        {"\\DATA\\NOPE.BIN", 0, nullptr},
        {"MISSING.ELF", 0, nullptr},
    };
    for (const Case &c : cases) {
        CdFsTocEntry entry = {};
        EXPECT_EQ(c.result, cdFsFindFile(c.path, &entry)) << c.path;
        // A null name marks a failed lookup, for which the contents of entry are not checked.
        if (c.name) {
            EXPECT_STREQ(c.name, entry.filename) << c.path;
        }
    }
}

TEST_F(CdFsLookup, EntryDescribesTheFile)
{
    std::vector<u8> image = buildImage(basicTree, false);
    insert(image);
    CdFsTocEntry entry = {};
    ASSERT_EQ(1, cdFsFindFile("MAIN.ELF", &entry));
    EXPECT_EQ(5000u, entry.fileSize);
    // Bit 1 of the properties is the ISO 9660 directory flag: clear for a file, set for the DATA
    // folder below.
    EXPECT_EQ(0, entry.fileProperties & 2);
    // Asserted first, because the comparison below would read beyond the image if the sector
    // number were wrong.
    ASSERT_LT((size_t)entry.fileLba * 2048 + 5000, image.size());
    EXPECT_EQ(std::string(5000, 'e'), std::string((const char *)&image[entry.fileLba * 2048], 5000));
    EXPECT_GE(entry.date[0], 100);  // years since 1900: this century
    EXPECT_GE(entry.date[1], 1);
    EXPECT_LE(entry.date[1], 12);

    ASSERT_EQ(1, cdFsFindFile("DATA", &entry));
    EXPECT_EQ(2, entry.fileProperties & 2);
}

TEST_F(CdFsLookup, JolietKeepsMixedCase)
{
    insert(buildImage({{"Abc.txt", "x"},
                       {"SubDir/MixedCase.Bin", "y"},
                       {"system.cnf", "z"},
                       {"SLUS_2", "short"},
                       {"SLUS_200.00", "long"}},
                      true));
    // Joliet names here carry no ";1", yet a path with the suffix still matches. In the last case
    // the record "SLUS_2" equals the start of "SLUS_200.00" and is accepted before the longer
    // record is reached.
    struct Case {
        const char *path;
        int result;
        const char *name;
    } cases[] = {
        {"Abc.txt", 1, "Abc.txt"},
        {"ABC.TXT", 1, "Abc.txt"},
        {"\\SubDir\\MixedCase.Bin", 1, "MixedCase.Bin"},
        {"\\SUBDIR\\MixedCase.Bin", -1, nullptr},
        {"SYSTEM.CNF;1", 1, "system.cnf"},
        {"SLUS_200.00;1", 1, "SLUS_2"},  // a shorter record name that comes first wins
    };
    for (const Case &c : cases) {
        CdFsTocEntry entry = {};
        EXPECT_EQ(c.result, cdFsFindFile(c.path, &entry)) << c.path;
        if (c.name) {
            EXPECT_STREQ(c.name, entry.filename) << c.path;
        }
    }
}

TEST_F(CdFsLookup, DirectoryLongerThanOneSector)
{
    insert(buildImage(longDirectoryTree(), false));
    CdFsTocEntry entry = {};
    ASSERT_EQ(1, cdFsFindFile("BIG", &entry));
    // Guards the point of the test: with a directory of one sector the lookups below would never
    // cross a boundary.
    ASSERT_GT(entry.fileSize, 2048u);
    for (int i : {0, 45, 89}) {
        char path[64], name[64];
        snprintf(path, sizeof path, "\\BIG\\F%02d.DAT", i);
        snprintf(name, sizeof name, "F%02d.DAT;1", i);
        ASSERT_EQ(1, cdFsFindFile(path, &entry)) << path;
        EXPECT_STREQ(name, entry.filename);
        // The size tells the records apart as well: "file 0" has 6 bytes, "file 45" has 7.
        EXPECT_EQ(std::string("file " + std::to_string(i)).size(), entry.fileSize);
    }
    // The search must run through all sectors of the directory and then answer 0, since the folder
    // itself exists.
    EXPECT_EQ(0, cdFsFindFile("\\BIG\\F90.DAT", &entry));
}

TEST_F(CdFsLookup, ListingAcrossSectorsInBatches)
{
    Tree t = longDirectoryTree();
    t["BIG/README.TXT"] = "r";
    t["BIG/SUB/X.DAT"] = "x";
    insert(buildImage(t, false));

    // The last argument decides whether folders count. 90 data files plus README.TXT give 91, and
    // SUB makes 92. X.DAT inside SUB is never counted, so the listing doesn't descend. Case, and
    // spaces around a filter entry, make no difference.
    EXPECT_EQ(90, cdFsListDir("\\BIG", ".dat", 0));
    EXPECT_EQ(92, cdFsListDir("\\BIG", "", 1));
    EXPECT_EQ(91, cdFsListDir("\\BIG", ".TXT,.DAT", 0));
    EXPECT_EQ(1, cdFsListDir("\\BIG", "  .txt ", 0));

    ASSERT_EQ(92, cdFsListDir("\\BIG", ".DAT .txt", 1));
    std::vector<std::string> names;
    CdFsTocEntry batch[40];
    int got;
    // The listing keeps its place between calls: 40, 40 and 12 entries arrive, then 0 marks the
    // end.
    while ((got = cdFsListDirNext(batch, 40)) > 0) {
        ASSERT_LE(got, 40);
        for (int i = 0; i < got; i++)
            names.push_back(batch[i].filename);
    }
    EXPECT_EQ(0, got);
    // 90 data files, the text file and the folder, none twice, no "." or "..".
    ASSERT_EQ(92u, names.size());
    // Checked before the sort below, while the names still stand in the order the listing gave
    // them.
    EXPECT_EQ("F00.DAT;1", names.front());
    EXPECT_EQ("SUB", names.back());
    std::sort(names.begin(), names.end());
    // adjacent_find sees equal neighbours only, so the names must be sorted for it to find
    // duplicates.
    EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));

    EXPECT_EQ(-1, cdFsListDir("\\NOPE", "", 1));
    EXPECT_EQ(-1, cdFsListDirNext(batch, 40));  // a failed listing leaves nothing to read
}

TEST_F(CdFsLookup, ExtensionFilter)
{
    // The filter is a list split by commas or spaces. A name without a dot has no extension, so
    // even the empty filter gives 0, although an empty filter makes cdFsListDir list files of all
    // kinds.
    struct Case {
        const char *name, *filter;
        int result;
    } cases[] = {
        {"GAME.ELF;1", ".ELF", 1},
        {"game.elf;1", ".ELF", 1},
        {"GAME.ELF;1", ".IRX,.ELF", 1},
        {"GAME.ELF;1", ".IRX .BIN", 0},
        {"GAME.ELF;1", "ELF", 0},         // the extension includes its dot
        {"A.B.ELF", ".ELF", 1},           // from the last dot
        {"NODOT", ".ELF", 0},
        {"NODOT", "", 0},
        {"X.ELF", ".", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, cdFsMatchExtension(c.name, c.filter)) << c.name << " / " << c.filter;
}

TEST_F(CdFsLookup, SplitPathBounds)
{
    // The results are cut to 255 characters for the directory and 128 for the name, which with the
    // terminator exactly fill the buffers below. A path without a separator gives an empty
    // directory.
    struct Case {
        std::string path, dir, name;
    } cases[] = {
        {"\\DATA\\FILE.BIN", "\\DATA", "FILE.BIN"},
        {"FILE.BIN", "", "FILE.BIN"},
        {"/A/B\\C", "/A", "B\\C"},      // '/' wins over '\'
        {std::string(300, 'd') + "\\x", std::string(255, 'd'), "x"},
        {"\\" + std::string(200, 'n'), "", std::string(128, 'n')},
    };
    for (const Case &c : cases) {
        char dir[256], name[129];
        cdFsSplitPath(c.path.c_str(), dir, name);
        EXPECT_EQ(c.dir, dir);
        EXPECT_EQ(c.name, name);
    }
}

TEST_F(CdFsLookup, ReadFailureIsReported)
{
    insert(buildImage(basicTree, false));
    ConsoleCapture console;
    // Fails reads from sector 0 on, so not even the volume descriptors can be read. The lookup
    // must answer -1, not the 0 that means a missing file.
    disc().failFrom = 0;
    CdFsTocEntry entry = {};
    EXPECT_EQ(-1, cdFsFindFile("SYSTEM.CNF", &entry));
    EXPECT_EQ("Couldn't Read from CD !\n", console.text);

    eject();  // no plugin at all
    EXPECT_EQ(-1, cdFsFindFile("SYSTEM.CNF", &entry));
    EXPECT_EQ(-1, cdFsListDir("", "", 1));
}

TEST_F(CdFsLookup, DiscChangeSeenAtNextLookup)
{
    CdFsTocEntry entry = {};
    insert(buildImage({{"ONE.BIN", "1"}}, false));
    EXPECT_EQ(1, cdFsFindFile("ONE.BIN", &entry));
    // The disc is swapped without a cdFsInit call in between. ONE.BIN must vanish, and the
    // mixed-case "Two.bin" shows that the lookup also noticed the change from plain ISO 9660 to
    // Joliet.
    insert(buildImage({{"Two.bin", "22"}}, true));
    EXPECT_EQ(0, cdFsFindFile("ONE.BIN", &entry));
    ASSERT_EQ(1, cdFsFindFile("TWO.BIN", &entry));
    EXPECT_STREQ("Two.bin", entry.filename);
}

} // namespace
