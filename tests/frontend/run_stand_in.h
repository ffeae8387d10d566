// Stands in for the run in tests of the run control: the run's first
// block calls runStandIn, and then the run is left as Esc leaves it, so
// that guiRun returns and what it did can be checked. Blocks outside the
// run (the BIOS's at boot) and inside the stand-in are the interpreter's.
#ifndef VORNA_TESTS_FRONTEND_RUN_STAND_IN_H
#define VORNA_TESTS_FRONTEND_RUN_STAND_IN_H

#include "core/r5900/r5900.h"
#include "frontend/run_control.h"

inline void (*runStandIn)();
inline bool inStandIn;

inline void standInBlock()
{
    if (!guiRunning || inStandIn) {
        eeCpuInterpreter.executeBlock();
        return;
    }
    inStandIn = true;
    runStandIn();
    inStandIn = false;
    guiLeaveRun();
}

// The CPU interface to install: the interpreter with the stand-in block.
inline CpuInterface standInCpu(void (*run)())
{
    runStandIn = run;
    inStandIn = false;
    CpuInterface cpu = eeCpuInterpreter;
    cpu.executeBlock = standInBlock;
    return cpu;
}

#endif
