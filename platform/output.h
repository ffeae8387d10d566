// Host sinks behind the console and the message box. The console writes to
// standard output; a message box is a GTK dialog when a display is open,
// standard error otherwise. Tests install hooks to capture both.
#ifndef VORNA_PLATFORM_OUTPUT_H
#define VORNA_PLATFORM_OUTPUT_H

#include <cstddef>
#include <cstdio>

typedef void (*PlatformTextHook)(const char *text, size_t len, void *user);
typedef void (*PlatformMessageBoxHook)(const char *title, const char *text, void *user);

void platformConsoleWrite(const char *text, size_t len);
// The same to a given stream (the console's handle).
void platformConsoleWriteTo(FILE *out, const char *text, size_t len);
// Titles the terminal when standard output is one.
void platformConsoleSetTitle(const char *title);
// Modal: returns once the user closed the box. Off the GUI thread the box
// is handed to the GUI thread and this returns at once.
void platformMessageBox(const char *title, const char *text);

// True on the thread that runs the GUI (the only one that may call GTK).
bool platformOnGuiThread();

// A hook replaces the real sink until it is removed (hook = nullptr).
void platformSetConsoleHook(PlatformTextHook hook, void *user);
void platformSetMessageBoxHook(PlatformTextHook hook, void *user);
// Like the message-box hook, with the title.
void platformSetTitledMessageBoxHook(PlatformMessageBoxHook hook, void *user);

#endif
