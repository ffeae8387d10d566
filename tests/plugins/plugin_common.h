/* Helpers every test plugin is built with: the log and the knobs. */
#ifndef VORNA_TESTS_PLUGINS_PLUGIN_COMMON_H
#define VORNA_TESTS_PLUGINS_PLUGIN_COMMON_H

#include "frontend/plugin_api.h"
#include "tests/plugins/test_plugins.h"

#define EXPORT __attribute__((visibility("default")))

/* Appends one formatted line to the log (a single write, so lines of
 * different plugins never interleave). */
void pluginLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* Appends the words as " %x" each to text; returns the new end. */
char *pluginLogWords(char *text, char *end, const uint32_t *words, size_t count);
/* 1 when the entry is listed in VORNA_TEST_FAIL. */
int pluginShouldFail(const char *entry);

#endif
