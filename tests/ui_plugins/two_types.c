/* A library that is both a GS and an SPU2 plugin (for the dialog's lists);
 * its GS test reports that it should not work. */
#include <stdint.h>

#include "frontend/plugin_api.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT uint32_t KTRAgetLibType(void) { return PLUGIN_TYPE_GS | PLUGIN_TYPE_SPU2; }
EXPORT uint32_t KTRAgetLibVersion2(uint32_t type) { return type == PLUGIN_TYPE_GS ? PLUGIN_VERSION_WORD(1, 2) : PLUGIN_VERSION_WORD(3, 4); }
EXPORT const char *KTRAgetLibName(void) { return "Two Types"; }
EXPORT int32_t GStest(void) { return 1; }
