#include "platform/output.h"

#include <cstdio>
#include <cstring>

namespace {
PlatformTextHook consoleHook = nullptr;
void *consoleUser = nullptr;
PlatformTextHook boxHook = nullptr;
void *boxUser = nullptr;
} // namespace

void platformSetConsoleHook(PlatformTextHook hook, void *user)
{
    consoleHook = hook;
    consoleUser = user;
}

void platformSetMessageBoxHook(PlatformTextHook hook, void *user)
{
    boxHook = hook;
    boxUser = user;
}

void platformConsoleWrite(const char *text, size_t len)
{
    if (consoleHook) {
        consoleHook(text, len, consoleUser);
        return;
    }
    fwrite(text, 1, len, stdout);
    fflush(stdout);
}

void platformMessageBox(const char *title, const char *text)
{
    if (boxHook) {
        boxHook(text, strlen(text), boxUser);
        return;
    }
    fprintf(stderr, "%s: %s\n", title, text);
}
