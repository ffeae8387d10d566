#include "frontend/config.h"

#include <cstring>

#include <libintl.h>

#include "frontend/console.h"
#include "platform/intl.h"
#include "platform/registry.h"

Config config;
u32 varLog;

static_assert(sizeof(Config) == 11 * 256 + 5 * 4, "the record's layout is shared with its readers");

namespace {

const char cfgKeyName[] = "Software\\Vorna";

// The stored values in the order they are read and written; the first
// eight must all be present for a load to succeed.
struct CfgValue {
    const char *name;
    char *text;  // a 256-byte field, or
    u32 *number; // a 32-bit word
    bool required;
};

const CfgValue cfgValues[] = {
    {"Bios", config.Bios, nullptr, true},
    {"GS", config.GS, nullptr, true},
    {"SPU2", config.SPU2, nullptr, true},
    {"CDVD", config.CDVD, nullptr, true},
    {"PAD1", config.PAD1, nullptr, true},
    {"PAD2", config.PAD2, nullptr, true},
    {"PluginsDir", config.PluginsDir, nullptr, true},
    {"BiosDir", config.BiosDir, nullptr, true},
    {"PsxOut", nullptr, (u32 *)&config.PsxOut, false},
    {"Cpu", nullptr, (u32 *)&config.Cpu, false},
    {"varLog", nullptr, &varLog, false},
    {"Lang", config.Lang, nullptr, false},
    // Optional, and stored only when the user named other files.
    {"Mcd1", config.Mcd1, nullptr, false},
    {"Mcd2", config.Mcd2, nullptr, false},
};

// A card path as stored: absent when it is the default file (or none).
bool isDefaultCard(const CfgValue &v)
{
    if (v.text == config.Mcd1)
        return !*v.text || !strcmp(v.text, CFG_DEFAULT_MCD1);
    if (v.text == config.Mcd2)
        return !*v.text || !strcmp(v.text, CFG_DEFAULT_MCD2);
    return false;
}

const size_t fieldSize = sizeof config.Bios;

// A stored string fills at most 255 bytes of its field, so the terminator
// always fits; a longer one counts as unreadable (RegMoreData).
int readText(RegKey *key, const CfgValue &v)
{
    u32 size = fieldSize - 1;
    int result = regQueryValue(key, v.name, v.text, &size, nullptr);
    if (result == RegOk)
        v.text[size] = '\0';
    return result;
}

// The stored type does not matter, but anything other than 4 bytes is not
// a number.
void readNumber(RegKey *key, const CfgValue &v)
{
    u8 data[4];
    u32 size = sizeof data;
    if (regQueryValue(key, v.name, data, &size, nullptr) == RegOk && size == sizeof data)
        *v.number = (u32)data[0] | (u32)data[1] << 8 | (u32)data[2] << 16 | (u32)data[3] << 24;
}

} // namespace

int cfgLoad()
{
    RegKey *key = regOpenKey(cfgKeyName);
    if (!key)
        return -1;
    // Cards the store does not name use their default files.
    cfgSetCardDefaults();
    for (const CfgValue &v : cfgValues) {
        if (v.number) {
            readNumber(key, v);
        } else if (int result = readText(key, v); result != RegOk && v.required) {
            // A required value too long for its field makes the whole file
            // unreadable: the first-run save that follows must keep it aside.
            if (result == RegMoreData)
                regReportUnreadable(key);
            regCloseKey(key);
            return -1;
        }
    }
    // The catalogue's language follows the configuration.
    platformSetCatalogueLanguage(config.Lang);
    regCloseKey(key);
    return 0;
}

void cfgSave()
{
    RegKey *key = regCreateKey(cfgKeyName);
    if (!key)
        return;
    for (const CfgValue &v : cfgValues) {
        if (v.number)
            regSetDword(key, v.name, *v.number);
        else if (isDefaultCard(v))
            continue;
        else
            regSetString(key, v.name, v.text, strnlen(v.text, fieldSize - 1));
    }
    regCloseKey(key); // a failed write keeps the previous file
}

void cfgSetDefaults()
{
    memset(&config, 0, sizeof config);
    strcpy(config.BiosDir, "Bios\\");
    strcpy(config.Bios, "HLE");
    strcpy(config.PluginsDir, "Plugins\\");
    config.Cpu = 1;
    cfgSetCardDefaults();
}

void cfgSetCardDefaults()
{
    strcpy(config.Mcd1, CFG_DEFAULT_MCD1);
    strcpy(config.Mcd2, CFG_DEFAULT_MCD2);
}

void cfgFirstRun()
{
    cfgSetDefaults();
    guiMsgPrintf("%s", dgettext("vorna", "Vorna needs to be configured"));
}

void guiChangeLanguage(const char *code)
{
    if (!code)
        code = "";
    if (code != config.Lang) {
        size_t len = strnlen(code, fieldSize - 1);
        memmove(config.Lang, code, len);
        config.Lang[len] = '\0';
    }
    cfgSave();
    cfgLoad();
}
