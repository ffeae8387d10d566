// Code buffers, slot arrays and the guarded division, shared by the EE and
// IOP recompilers.
#include "recompiler/rec_buffer.h"

#include "recompiler/x86/emit.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

size_t guardSize() { return (size_t)sysconf(_SC_PAGESIZE); }

} // namespace

u8 *recMapCode(size_t size)
{
    size_t total = size + guardSize();
    void *p = mmap(nullptr, total, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Code that ran off the end would fault on the guard page at once.
    if (mprotect((u8 *)p + size, guardSize(), PROT_NONE) != 0) {
        munmap(p, total);
        return nullptr;
    }
    return (u8 *)p;
}

void recUnmapCode(u8 *&code, size_t size)
{
    // Takes the size that was given to recMapCode; the guard page is added again here so that it
    // is unmapped too.
    if (code) munmap(code, size + guardSize());
    code = nullptr;
}

u8 *recMapZeroed(size_t size)
{
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : (u8 *)p;
}

void recZeroMapped(u8 *p, size_t size)
{
    // On a private anonymous mapping MADV_DONTNEED drops the pages and later reads find zeros; if
    // it is refused, the bytes are cleared by hand.
    if (p && madvise(p, size, MADV_DONTNEED) != 0) std::memset(p, 0, size);
}

void recUnmap(u8 *&p, size_t size)
{
    if (p) munmap(p, size);
    p = nullptr;
}

u8 *recEmitDivide(const void *dividend, const void *divisor, bool isSigned)
{
    x86MovRegMem(ECX, divisor);
    x86OrRegReg(ECX, ECX);
    u8 *byZero = x86JeRel8(0);
    x86MovRegMem(EAX, dividend);
    if (!isSigned) {
        // DIV divides EDX:EAX, so a stale EDX would give a wrong quotient or a fault.
        x86XorRegReg(EDX, EDX);
        x86DivReg(ECX);
        return byZero;
    }
    x86CmpRegImm(ECX, 0xFFFFFFFF);
    u8 *divide = x86JneRel8(0);
    x86NegReg(EAX);
    x86XorRegReg(EDX, EDX);
    u8 *done = x86JmpRel8(0);
    x86PatchRel8(divide);
    // IDIV needs the sign of EAX spread through EDX: -7 / 2 then leaves -3 in EAX and -1 in EDX.
    x86Cdq();
    x86IdivReg(ECX);
    x86PatchRel8(done);
    // Still unpatched; a short jump reaches at most 127 bytes ahead.
    return byZero;
}
