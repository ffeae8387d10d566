// Stand-ins for EE functions not built yet; each does the least.
#include "core/ee_machine.h"

int eeMachineInit() { return 0; } // stand-in
void eeMachineReset() {}          // stand-in
void eeMachineShutdown() {}       // stand-in
void ExecuteBios() {}             // stand-in
