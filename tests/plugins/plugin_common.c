/*
 * Gives test plugins a log and a failure list, both looked up in the environment on every call, so
 * a test can change them while a plugin is loaded.
 */
#include "tests/plugins/plugin_common.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void pluginLog(const char *format, ...)
{
    const char *path = getenv("VORNA_TEST_PLUGIN_LOG");
    if (!path || !*path)
        return;
    static char line[65536];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(line, sizeof line - 1, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    /* vsnprintf returns the length it wanted, so a cut line is clamped to leave room for the
       newline. */
    if ((size_t)n > sizeof line - 2)
        n = sizeof line - 2;
    line[n++] = '\n';
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    ssize_t written = write(fd, line, (size_t)n);
    (void)written;
    close(fd);
}

char *pluginLogWords(char *text, char *end, const uint32_t *words, size_t count)
{
    /* A word takes at most 9 characters and a terminator, so none is ever cut in half. */
    for (size_t i = 0; i < count && end - text > 10; i++)
        text += snprintf(text, (size_t)(end - text), " %x", (unsigned)words[i]);
    return text;
}

int pluginShouldFail(const char *entry)
{
    const char *list = getenv("VORNA_TEST_FAIL");
    size_t len = strlen(entry);
    while (list && *list) {
        const char *comma = strchr(list, ',');
        size_t itemLen = comma ? (size_t)(comma - list) : strlen(list);
        /* Whole items must match: "GSopen" does not match "GSopen2". */
        if (itemLen == len && memcmp(list, entry, len) == 0)
            return 1;
        list = comma ? comma + 1 : NULL;
    }
    return 0;
}
