/* Test CDVD: serves an ISO image's 2048-byte sectors, raw sectors built
 * around them, and fails reads on request. Built again with
 * TEST_CDVD_NO_TRAY (no CDVDgetTrayStatus) for the loader. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/plugins/plugin_common.h"

/* Opens the image named by an environment variable, then reads in two steps: CDVDreadTrack builds
   one raw sector in a static buffer, and CDVDgetBuffer returns a pointer into it. Each read reuses
   that buffer, so a caller must finish with one sector before asking for the next. With no path
   set, opening still succeeds, but reads fail and the disc type is 0. */
static FILE *cdImage;
static uint32_t cdSectors;
static uint8_t cdRaw[2352];
static int cdHaveBuffer;
static int32_t cdMode;

TEST_PLUGIN_IDENTITY(PLUGIN_TYPE_CDVD, PLUGIN_VERSION_WORD(0, 1), "Test CDVD")

EXPORT int32_t CDVDinit(void)
{
    pluginLog("CDVD CDVDinit");
    return pluginShouldFail("CDVDinit") ? TEST_PLUGIN_FAILURE : 0;
}

EXPORT void CDVDshutdown(void) { pluginLog("CDVD CDVDshutdown"); }

EXPORT void CDVDclose(void)
{
    pluginLog("CDVD CDVDclose");
    if (cdImage)
        fclose(cdImage);
    cdImage = NULL;
    cdSectors = 0;
    cdHaveBuffer = 0;
}

EXPORT int32_t CDVDopen(void)
{
    pluginLog("CDVD CDVDopen");
    if (cdImage)
        CDVDclose();
    if (pluginShouldFail("CDVDopen"))
        return TEST_PLUGIN_FAILURE;
    const char *path = getenv("VORNA_TEST_CDVD_ISO");
    if (!path || !*path)
        return 0; /* no disc */
    cdImage = fopen(path, "rb");
    if (!cdImage) {
        /* The host only says the plugin did not open: say which image. */
        fprintf(stderr, "Test CDVD: cannot open the disc image %s (VORNA_TEST_CDVD_ISO): %s\n", path,
                strerror(errno));
        return -1;
    }
    fseek(cdImage, 0, SEEK_END);
    long size = ftell(cdImage);
    /* Whole sectors only: 5000 bytes count as 2, and an ftell failure (-1) counts as none. */
    cdSectors = size > 0 ? (uint32_t)(size / 2048) : 0;
    return 0;
}

static int cdReadFails(uint32_t sector)
{
    const char *knob = getenv("VORNA_TEST_CDVD_FAIL");
    if (!knob || !*knob)
        return 0;
    if (strcmp(knob, "all") == 0)
        return 1;
    /* Text that is not a number parses as 0 and so fails sector 0. */
    return strtoul(knob, NULL, 10) == sector;
}

static uint8_t bcd(uint32_t value) { return (uint8_t)(((value / 10) << 4) | (value % 10)); }

EXPORT int32_t CDVDreadTrack(uint32_t sector, int32_t mode)
{
    int32_t result = -1;
    /* Cleared first, so after a failed read CDVDgetBuffer returns NULL, not the previous sector. */
    cdHaveBuffer = 0;
    if (cdImage && sector < cdSectors && mode >= CDVD_MODE_2352 && mode <= CDVD_MODE_2048 && !cdReadFails(sector)) {
        memset(cdRaw, 0, sizeof cdRaw);
        memset(cdRaw + 1, 0xFF, 10);
        /* Disc addresses start two seconds in, at 75 sectors a second: sector 16 becomes 166,
           stored as 00:02:16 in BCD. */
        uint32_t lba = sector + 150;
        cdRaw[12] = bcd(lba / 75 / 60);
        cdRaw[13] = bcd(lba / 75 % 60);
        cdRaw[14] = bcd(lba % 75);
        cdRaw[15] = 2;
        cdRaw[18] = cdRaw[22] = 8;
        if (fseek(cdImage, (long)sector * 2048, SEEK_SET) == 0 && fread(cdRaw + 24, 1, 2048, cdImage) == 2048) {
            cdHaveBuffer = 1;
            result = 0;
        }
    }
    pluginLog("CDVD CDVDreadTrack %x %x %d", (unsigned)sector, (unsigned)mode, (int)result);
    cdMode = mode;
    return result;
}

EXPORT uint8_t *CDVDgetBuffer(void)
{
    if (!cdHaveBuffer)
        return NULL;
    /* Where each mode's data starts in the raw sector: 12 skips the sync bytes, 24 the header and
       subheader too. The index is in range because cdHaveBuffer is set only after the mode check. */
    static const int offsets[4] = {0, 12, 24, 24};
    return cdRaw + offsets[cdMode];
}

EXPORT int32_t CDVDgetTN(uint8_t *tracks)
{
    tracks[0] = 1;
    tracks[1] = 1;
    return 0;
}

EXPORT int32_t CDVDgetTD(uint8_t track)
{
    if (track == 0)
        return (int32_t)cdSectors;
    return track == 1 ? 0 : -1;
}

EXPORT int32_t CDVDgetType(void) { return cdImage ? 0x14 : 0; }

#ifndef TEST_CDVD_NO_TRAY
EXPORT int32_t CDVDgetTrayStatus(void) { return 0; }
#endif

EXPORT void CDVDconfigure(void) { pluginLog("CDVD CDVDconfigure"); }
EXPORT void CDVDabout(void) { pluginLog("CDVD CDVDabout"); }
EXPORT int32_t CDVDtest(void) { return 0; }
