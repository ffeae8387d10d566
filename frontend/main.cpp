// Program entry: start-up, main window and message loop come here.
#include <cstdio>

#include "frontend/config.h"
#include "frontend/console.h"

int main()
{
    if (cfgLoad() != 0) {
        cfgFirstRun(); // the configuration dialog follows here
        return 0;
    }
    return 0;
}
