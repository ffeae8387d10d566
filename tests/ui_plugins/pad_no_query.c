/* A PAD plugin of the right version that does not export PADquery. */
#include <stdint.h>

#include "frontend/plugin_api.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT uint32_t KTRAgetLibType(void) { return PLUGIN_TYPE_PAD; }
EXPORT uint32_t KTRAgetLibVersion2(uint32_t type) { return type == PLUGIN_TYPE_PAD ? PLUGIN_VERSION_WORD(0, 9) : 0; }
EXPORT const char *KTRAgetLibName(void) { return "No Query PAD"; }
