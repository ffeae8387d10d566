// The key events the pad plugins deliver while a program runs.
#ifndef VORNA_FRONTEND_KEYS_H
#define VORNA_FRONTEND_KEYS_H

#include "frontend/plugin_api.h"

// Esc (press) back to the main window, F8 snapshot into "snap/", F11 the EE
// log flag, F12 bit 30 of varLog; other keys and every release go to the GS
// plugin. Null: nothing.
void guiHandleKeyEvent(PluginKeyEvent *event);

#endif
