// Host CPU description and the feature flags the translators choose their
// code roads by.
#ifndef VORNA_RECOMPILER_X86_CPUID_H
#define VORNA_RECOMPILER_X86_CPUID_H

#include "platform/types.h"

struct CpuidInfo {
    char vendor[16];  // 12 characters of leaf 0 (EBX, EDX, ECX), zero-terminated
    u32 family, model, stepping, type;
    u32 features;     // EDX of leaf 1
    u32 extFeatures;  // EDX of leaf 0x80000001
};

extern CpuidInfo cpuidInfo;

// Each holds the masked feature bit itself: non-zero means present.
extern u32 recHasSse;
extern u32 recHas3dnow;
extern u32 recHas3dnow2;
extern u32 recHasMmxExt;

enum : u32 {
    CPUID_MMX = 0x00800000,
    CPUID_SSE = 0x02000000,
    CPUID_EXT_3DNOW = 0x80000000,
    CPUID_EXT_3DNOW2 = 0x40000000,
    CPUID_EXT_MMXEXT = 0x00400000,
};

// -1 when the CPUID instruction is missing, else 0 with EAX, EBX, ECX, EDX
// of the leaf in out[0..3].
int cpuidQuery(u32 leaf, u32 out[4]);
// Where cpuidDetect takes its answers from: cpuidQuery, or a test's stand-in.
extern int (*cpuidSource)(u32 leaf, u32 out[4]);
void cpuidDetect();

#endif
