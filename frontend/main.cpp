// Program entry: start-up, main window and message loop come here.
#include <cstdio>

#include "frontend/config.h"
#include "frontend/console.h"

int main()
{
    if (cfgLoad() != 0)
        guiMsgPrintf("Vorna needs to be configured");
    return 0;
}
