// The message catalogue's language, set through the environment as the
// catalogue library expects.
#ifndef VORNA_PLATFORM_INTL_H
#define VORNA_PLATFORM_INTL_H

// Marks a text for the catalogue where it is kept (a table) and looked up
// later; the catalogue check finds it by this mark.
#define N_(text) (text)

// LANGUAGE=code; translations looked up from now on follow it.
void platformSetCatalogueLanguage(const char *code);

#endif
