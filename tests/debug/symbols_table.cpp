// The symbol table: order of addition decides lookups, names are 32 bytes.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "debug/symbols.h"

namespace {

class SymbolTable : public ::testing::Test {
protected:
    void SetUp() override { symClear(); }
    void TearDown() override { symClear(); }
};

std::string lookup(u32 address)
{
    const char *n = symLookup(address);
    return n ? std::string(n, strnlen(n, 32)) : std::string("<null>");
}

TEST_F(SymbolTable, EmptyTableFindsNothing)
{
    EXPECT_EQ(nullptr, symLookup(0));
    EXPECT_EQ(nullptr, symLookup(0x00100000));
    EXPECT_EQ(0, symCount);
}

TEST_F(SymbolTable, FirstAddedWinsAndEveryRecordStays)
{
    symAdd(0x00100000, "first");
    symAdd(0x00100010, "other");
    symAdd(0x00100000, "second");
    EXPECT_EQ(3, symCount);
    EXPECT_EQ("first", lookup(0x00100000));
    EXPECT_EQ("other", lookup(0x00100010));
    EXPECT_EQ("<null>", lookup(0x00100020));
    EXPECT_STREQ("second", symTable[2].name);
}

TEST_F(SymbolTable, NamesAreKeptToThirtyTwoBytes)
{
    const std::string exact(32, 'x');
    const std::string longer = std::string(32, 'y') + "tail";
    symAdd(1, exact.c_str());
    symAdd(2, longer.c_str()); // the record after the exact one starts with its address
    symAdd(3, "");
    EXPECT_EQ(exact, lookup(1));
    EXPECT_EQ(std::string(32, 'y'), lookup(2));
    EXPECT_EQ("", lookup(3));
    // Short names are zero-padded to the end of the field.
    symAdd(4, "ab");
    for (int i = 2; i < 32; i++)
        EXPECT_EQ(0, symTable[3].name[i]);
}

TEST_F(SymbolTable, ClearEmptiesAndAddStartsANewTable)
{
    symAdd(0x1234, "gone");
    symClear();
    EXPECT_EQ(nullptr, symTable);
    EXPECT_EQ(nullptr, symLookup(0x1234));
    symClear(); // safe on an empty table
    symAdd(0x5678, "fresh");
    EXPECT_EQ(1, symCount);
    EXPECT_EQ("fresh", lookup(0x5678));
}

} // namespace
