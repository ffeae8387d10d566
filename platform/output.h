// Host sinks behind the console and the message box. The console writes to
// standard output; a message box is a GTK dialog when a display is open,
// standard error otherwise. Tests install hooks to capture both.
#ifndef VORNA_PLATFORM_OUTPUT_H
#define VORNA_PLATFORM_OUTPUT_H

#include <cstddef>

typedef void (*PlatformTextHook)(const char *text, size_t len, void *user);

void platformConsoleWrite(const char *text, size_t len);
void platformMessageBox(const char *title, const char *text);

// A hook replaces the real sink until it is removed (hook = nullptr).
void platformSetConsoleHook(PlatformTextHook hook, void *user);
void platformSetMessageBoxHook(PlatformTextHook hook, void *user);

#endif
