// The message catalogue's language, set through the environment as the
// catalogue library expects.
#ifndef VORNA_PLATFORM_INTL_H
#define VORNA_PLATFORM_INTL_H

// LANGUAGE=code; translations looked up from now on follow it.
void platformSetCatalogueLanguage(const char *code);

#endif
