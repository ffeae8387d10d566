// The language list: "en" first, then one entry per name in "Langs/".
#ifndef VORNA_FRONTEND_LANGUAGES_H
#define VORNA_FRONTEND_LANGUAGES_H

enum { GuiMaxLanguages = 64 };

extern char guiLangList[GuiMaxLanguages][256];
extern int guiLangCount;

// The scan of "Langs/": the first name (files and directories alike, "."
// and ".." skipped), then the next ones; null at the end. Names come sorted.
const char *guiLangFindFirst(const char *directory);
const char *guiLangFindNext();
void guiLangFindClose();

// "en", then the scan of the directory ("Langs/" in the program).
void guiBuildLangList(const char *directory);
// The translated display name of a language code; unknown codes unchanged.
const char *guiLanguageName(const char *code);

#endif
