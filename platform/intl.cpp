#include "platform/intl.h"

#include <cstdlib>

// glibc caches translations without regard to LANGUAGE; bumping this
// counter (as its manual says) makes it look them up again.
extern "C" int _nl_msg_cat_cntr;

void platformSetCatalogueLanguage(const char *code)
{
    setenv("LANGUAGE", code ? code : "", 1);
    ++_nl_msg_cat_cntr;
}
