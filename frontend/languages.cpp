/*
 * Builds the list of language codes from a directory scan and turns a code into a translated
 * display name. First, next and close share one list of names and one position, so a single scan
 * can be under way at a time. Building the language list runs a whole scan and so ends one already
 * begun.
 */
#include "frontend/languages.h"

#include <dirent.h>
#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/intl.h"
#include "platform/paths.h"

char guiLangList[GuiMaxLanguages][256];
int guiLangCount;

// The whole directory is read at FindFirst and handed out in name order,
// so the menu does not depend on the file system's order.
static std::vector<std::string> langNames;
static size_t langNext;

const char *guiLangFindFirst(const char *directory)
{
    langNames.clear();
    langNext = 0;
    DIR *dir = opendir(hostPath(directory).c_str());
    if (!dir)
        return nullptr;
    while (dirent *e = readdir(dir))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            langNames.push_back(e->d_name);
    closedir(dir);
    std::sort(langNames.begin(), langNames.end());
    return guiLangFindNext();
}

const char *guiLangFindNext()
{
    // The pointer belongs to langNames, so it holds until the next FindFirst or FindClose; a
    // caller that keeps a name must copy it.
    return langNext < langNames.size() ? langNames[langNext++].c_str() : nullptr;
}

void guiLangFindClose()
{
    langNames.clear();
    langNext = 0;
}

void guiBuildLangList(const char *directory)
{
    strcpy(guiLangList[0], "en");
    guiLangCount = 1;
    for (const char *name = guiLangFindFirst(directory); name && guiLangCount < GuiMaxLanguages;
         name = guiLangFindNext()) {
        // An entry has 256 bytes, so a name of 255 characters still fits with its terminator.
        if (strlen(name) >= sizeof guiLangList[0])
            continue; // no code is that long; it would not fit the configuration
        strcpy(guiLangList[guiLangCount++], name);
    }
    guiLangFindClose();
}

// N_ only marks the names for the catalogue; guiLanguageName translates them when asked.
static const struct {
    const char *code, *name;
} langNamesTable[14] = {
    {"ar", N_("Arabic")},
    {"bg", N_("Bulgarian")},
    {"ca", N_("Catalan")},
    {"de", N_("German")},
    {"el", N_("Greek")},
    {"en", N_("English")},
    {"es", N_("Spanish")},
    {"fr", N_("French")},
    {"it", N_("Italian")},
    {"ja", N_("Japanese")},
    {"nl", N_("Dutch")},
    {"pt", N_("Portuguese")},
    {"ro", N_("Romanian")},
    {"ru", N_("Russian")},
};

const char *guiLanguageName(const char *code)
{
    for (const auto &l : langNamesTable)
        if (!strcmp(l.code, code))
            return dgettext("vorna", l.name);
    return code;
}
