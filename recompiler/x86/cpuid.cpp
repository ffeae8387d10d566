// CPUID: the availability test through the EFLAGS ID bit, the query and the
// detection that fills cpuidInfo.
#include "recompiler/x86/cpuid.h"

#include <cstring>

CpuidInfo cpuidInfo;
u32 recHasSse;
u32 recHas3dnow;
u32 recHas3dnow2;
u32 recHasMmxExt;
int (*cpuidSource)(u32 leaf, u32 out[4]) = cpuidQuery;

namespace {

// The ID flag (bit 21) can be toggled only where CPUID exists.
bool cpuidAvailable()
{
    u32 before, after;
    asm volatile("pushfl\n\t"
                 "popl %0\n\t"
                 "movl %0, %1\n\t"
                 "xorl $0x200000, %1\n\t"
                 "pushl %1\n\t"
                 "popfl\n\t"
                 "pushfl\n\t"
                 "popl %1\n\t"
                 "pushl %0\n\t"
                 "popfl"
                 : "=&r"(before), "=&r"(after)
                 :
                 : "cc");
    return ((before ^ after) & 0x200000) != 0;
}

} // namespace

int cpuidQuery(u32 leaf, u32 out[4])
{
    if (!cpuidAvailable()) return -1;
    u32 a, b, c, d;
    // EBX is saved by hand: it may be the PIC register.
    asm volatile("xchgl %%ebx, %1\n\t"
                 "cpuid\n\t"
                 "xchgl %%ebx, %1"
                 : "=a"(a), "=&r"(b), "=c"(c), "=d"(d)
                 : "a"(leaf), "c"(0));
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
    return 0;
}

void cpuidDetect()
{
    std::memset(&cpuidInfo, 0, sizeof cpuidInfo);
    u32 r[4];
    if (cpuidSource(0, r) == -1) return;
    std::memcpy(cpuidInfo.vendor, &r[1], 4);
    std::memcpy(cpuidInfo.vendor + 4, &r[3], 4);
    std::memcpy(cpuidInfo.vendor + 8, &r[2], 4);
    if (r[0] >= 1 && cpuidSource(1, r) == 0) {
        cpuidInfo.stepping = r[0] & 0xF;
        cpuidInfo.model = (r[0] >> 4) & 0xF;
        cpuidInfo.family = (r[0] >> 8) & 0xF;
        cpuidInfo.type = (r[0] >> 12) & 3;
        cpuidInfo.features = r[3];
    }
    if (cpuidSource(0x80000000, r) == 0 && r[0] >= 0x80000001u && cpuidSource(0x80000001, r) == 0)
        cpuidInfo.extFeatures = r[3];
}
