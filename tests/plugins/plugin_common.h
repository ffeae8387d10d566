/* Helpers every test plugin is built with: the log and the knobs. */
#ifndef VORNA_TESTS_PLUGINS_PLUGIN_COMMON_H
#define VORNA_TESTS_PLUGINS_PLUGIN_COMMON_H

#include "frontend/plugin_api.h"
#include "tests/plugins/test_plugins.h"

#define EXPORT __attribute__((visibility("default")))

/* The three identity exports: the library's type, its interface version
 * word when asked about that type (0 for any other), and its name. */
#define TEST_PLUGIN_IDENTITY(libType, versionWord, libName)                                                  \
    EXPORT uint32_t KTRAgetLibType(void) { return libType; }                                                 \
    EXPORT uint32_t KTRAgetLibVersion2(uint32_t type) { return type == libType ? versionWord : 0; }          \
    EXPORT const char *KTRAgetLibName(void) { return libName; }

/* Appends one formatted line to the log (a single write, so lines of
 * different plugins never interleave). */
void pluginLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* Appends the words as " %x" each to text; returns the new end. */
char *pluginLogWords(char *text, char *end, const uint32_t *words, size_t count);
/* 1 when the entry is listed in VORNA_TEST_FAIL. */
int pluginShouldFail(const char *entry);

#endif
