/* Test PAD: answers polls from a script of bytes and hands out scripted key
 * events. Built twice (TEST_PAD_NAME "PAD" and "PADB") so that two
 * separate libraries can serve the two pads. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <glib.h>

#include "tests/plugins/plugin_common.h"

#ifndef TEST_PAD_NAME
#define TEST_PAD_NAME "PAD"
#endif

static uint8_t padScript[2][64];
static size_t padScriptLength[2];
static size_t padPos;
static int padCurrent;
static size_t padKeysUsed;
static PluginKeyEvent padEvent;

TEST_PLUGIN_IDENTITY(PLUGIN_TYPE_PAD, PLUGIN_VERSION_WORD(0, 1), "Test PAD " TEST_PAD_NAME)

/* VORNA_TEST_<NAME><pad>_BYTES, else VORNA_TEST_<NAME>_BYTES, else a
 * digital pad with nothing pressed. */
static void padLoadScript(int pad)
{
    char name[64];
    /* With the default name and pad 1 this is VORNA_TEST_PAD1_BYTES. */
    snprintf(name, sizeof name, "VORNA_TEST_%s%d_BYTES", TEST_PAD_NAME, pad);
    const char *text = getenv(name);
    if (!text) {
        snprintf(name, sizeof name, "VORNA_TEST_%s_BYTES", TEST_PAD_NAME);
        text = getenv(name);
    }
    if (!text)
        text = "41 5A FF FF";
    /* Pad 2 uses the second slot and any other number the first, the same choice PADstartPoll
       makes for padCurrent. */
    int slot = pad == 2;
    size_t n = 0;
    char *end;
    /* strtoul leaves end at text when it finds no number, which ends the loop at the end of the
       script or at the first thing that is not hex. Bytes beyond the slot's 64 are ignored. */
    for (unsigned long byte = strtoul(text, &end, 16); end != text && n < sizeof padScript[0];
         byte = strtoul(text, &end, 16)) {
        padScript[slot][n++] = (uint8_t)byte;
        text = end;
    }
    padScriptLength[slot] = n;
}

EXPORT int32_t PADinit(uint32_t flags)
{
    pluginLog("%s PADinit %x", TEST_PAD_NAME, (unsigned)flags);
    /* A new init replays the key script from its first event. */
    padKeysUsed = 0;
    return pluginShouldFail(TEST_PAD_NAME "init") ? TEST_PLUGIN_FAILURE : 0;
}

EXPORT void PADshutdown(void) { pluginLog("%s PADshutdown", TEST_PAD_NAME); }

EXPORT int32_t PADopen(PluginWindowHandle *window)
{
    (void)window;
    pluginLog("%s PADopen", TEST_PAD_NAME);
    return pluginShouldFail(TEST_PAD_NAME "open") ? TEST_PLUGIN_FAILURE : 0;
}

EXPORT void PADclose(void) { pluginLog("%s PADclose", TEST_PAD_NAME); }

/* Like a plugin peeking its window's messages, this keeps the host's
 * windows responsive while a program runs. */
EXPORT PluginKeyEvent *PADkeyEvent(void)
{
    /* Handles only what is already waiting: FALSE keeps the iteration from blocking the caller. */
    while (g_main_context_pending(NULL))
        g_main_context_iteration(NULL, FALSE);
    char name[64];
    snprintf(name, sizeof name, "VORNA_TEST_%s_KEYS", TEST_PAD_NAME);
    const char *text = getenv(name);
    if (!text)
        return NULL;
    /* Skips the events already handed out. With "1:2,3:4" and one used, text ends up at "3:4";
       with both used no comma is left and the result is null. */
    for (size_t i = 0; i < padKeysUsed && text; i++) {
        text = strchr(text, ',');
        if (text)
            text++;
    }
    if (!text || !*text)
        return NULL;
    unsigned key = 0, event = 0;
    if (sscanf(text, "%x:%x", &key, &event) != 2)
        return NULL;
    /* Only a parsed event is counted, so a malformed item is met again on each call and ends the
       script there. */
    padKeysUsed++;
    padEvent.key = key;
    padEvent.event = event;
    /* Points to static storage that the next event overwrites. */
    return &padEvent;
}

EXPORT uint8_t PADstartPoll(int32_t pad)
{
    pluginLog("%s PADstartPoll %x", TEST_PAD_NAME, (unsigned)pad);
    padCurrent = pad == 2;
    /* Read afresh for every poll, so a changed variable takes effect at the next one. */
    padLoadScript(pad);
    padPos = 0;
    return 0xFF;
}

EXPORT uint8_t PADpoll(uint8_t value)
{
    (void)value;
    if (padPos >= padScriptLength[padCurrent])
        return 0xFF;
    return padScript[padCurrent][padPos++];
}

EXPORT uint32_t PADquery(void) { return 3; }

EXPORT void PADconfigure(void) { pluginLog("%s PADconfigure", TEST_PAD_NAME); }
EXPORT void PADabout(void) { pluginLog("%s PADabout", TEST_PAD_NAME); }
EXPORT int32_t PADtest(void) { return 0; }
