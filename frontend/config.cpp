#include "frontend/config.h"

#include <cstring>

Config config;
u32 varLog;

// Stand-in until the key store lands.
int cfgLoad() { return -1; }
void cfgSave() {}
void guiChangeLanguage(const char *code)
{
    strncpy(config.Lang, code, sizeof config.Lang - 1);
    cfgSave();
    cfgLoad();
}
