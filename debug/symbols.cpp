// The table grows by exactly one record per addition and is scanned from the
// start: programs add a few thousand names once, lookups are for display.
#include "debug/symbols.h"

#include <cstdlib>
#include <cstring>

DebugSymbol *symTable = nullptr;
s32 symCount = 0;

void symAdd(u32 address, const char *name)
{
    DebugSymbol *grown = (DebugSymbol *)realloc(symTable, (size_t)(symCount + 1) * sizeof(DebugSymbol));
    if (!grown)
        return; // keep what we have
    symTable = grown;
    DebugSymbol &s = symTable[symCount];
    s.address = address;
    memset(s.name, 0, sizeof s.name);
    if (name)
        memcpy(s.name, name, strnlen(name, sizeof s.name));
    symCount++;
}

void symClear()
{
    free(symTable);
    symTable = nullptr;
    symCount = 0;
}

const char *symLookup(u32 address)
{
    for (s32 i = 0; i < symCount; i++)
        if (symTable[i].address == address)
            return symTable[i].name;
    return nullptr;
}
