// Opcode statistics: counting tables that the interpreter calls after every
// instruction it executes.
#ifndef VORNA_DEBUG_STATS_H
#define VORNA_DEBUG_STATS_H

typedef void (*StatsCounter)();

// Entry table, indexed by eeRegs.code >> 26.
extern StatsCounter statsMainTable[64];

#endif
