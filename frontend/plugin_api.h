/* What the system and its plugin libraries share: plugin types, the version
 * word, key codes and the records passed across. Plain C so that plugins
 * written in either language include it; every export is extern "C" with
 * the host's ordinary calling convention. */
#ifndef VORNA_FRONTEND_PLUGIN_API_H
#define VORNA_FRONTEND_PLUGIN_API_H

#include <stdint.h>

/* Bits of KTRAgetLibType(); also the type passed to KTRAgetLibVersion2(). */
#define PLUGIN_TYPE_GS   0x01u
#define PLUGIN_TYPE_PAD  0x02u
#define PLUGIN_TYPE_SPU2 0x04u
#define PLUGIN_TYPE_CDVD 0x08u

/* KTRAgetLibVersion2(): bits 31-16 interface version, 15-8 major, 7-0 minor. */
#define PLUGIN_INTERFACE_VERSION 2u
#define PLUGIN_VERSION_WORD(major, minor) \
    ((PLUGIN_INTERFACE_VERSION << 16) | (((uint32_t)(major) & 0xFFu) << 8) | ((uint32_t)(minor) & 0xFFu))

/* Key codes are GDK keyvals (X11 keysyms). */
#define PLUGIN_KEY_ESCAPE 0xFF1Bu
#define PLUGIN_KEY_F8     0xFFC5u
#define PLUGIN_KEY_F11    0xFFC8u
#define PLUGIN_KEY_F12    0xFFC9u

#define PLUGIN_KEY_PRESS   1u
#define PLUGIN_KEY_RELEASE 2u

typedef struct PluginKeyEvent {
    uint32_t key;   /* keyval */
    uint32_t event; /* PLUGIN_KEY_PRESS or PLUGIN_KEY_RELEASE */
} PluginKeyEvent;

/* A window handle is a pointer-size word holding a GtkWidget* (0 = none). */
typedef uintptr_t PluginWindowHandle;

/* Handed to GSsetWindowInfo: the main window's widgets, in this order. */
typedef struct GsWindowInfo {
    PluginWindowHandle mainWindow;
    PluginWindowHandle mainMenu;
    PluginWindowHandle statusBar;
} GsWindowInfo;

/* CDVDreadTrack modes and the bytes CDVDgetBuffer() then points at. Mode 0
 * is the whole raw sector from its sync field; the others start after the
 * sync (1), after the header and subheader (2, 3). */
#define CDVD_MODE_2352 0
#define CDVD_MODE_2340 1
#define CDVD_MODE_2328 2
#define CDVD_MODE_2048 3

#endif
