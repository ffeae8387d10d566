// The HLE BIOS's standard library and console calls (A0 and B0) on IOP
// memory. Texts end at their NUL, at unmapped memory or after the size of
// IOP RAM; counted blocks must lie in one span of IOP memory.
#include <cstdio>
#include <cstring>

#include "frontend/console.h"
#include "iop/hle/iop_hle.h"
#include "iop/hle/bios.h"

namespace {

// Runs the guest's C library calls on the host and usually answers in v0 before continuing at ra.
// The string functions go byte by byte through rb and wb, which accept any address, while the
// counted memory functions get a host pointer from block and act only if the whole range is there.
// strtok and rand keep their state in host variables between calls. printf builds its line in a
// host buffer, one conversion at a time, and sends it to the console. iopHleInstallLibc enters the
// handlers in the call tables.
const u32 TEXT_MAX = IOP_RAM_SIZE;

// A missing page reads as 0, so a loop that stops at a NUL also stops at unmapped memory.
u8 rb(u32 a)
{
    const u8 *h = iopMemReadLut[a >> 16];
    return h ? h[a & 0xFFFF] : 0;
}

// What was translated from the byte written is forgotten.
void wb(u32 a, u8 v)
{
    // Pages are looked up in the read table; a write where it has none is dropped.
    if (u8 *h = iopMemReadLut[a >> 16]) {
        h[a & 0xFFFF] = v;
        iopMemForget(a, 1);
    }
}

u32 textLength(u32 a)
{
    u32 n = 0;
    while (n < TEXT_MAX && rb(a + n))
        n++;
    return n;
}

// The NUL is tested before the match, so a c of 0 is never in a set.
bool inText(u32 set, u8 c)
{
    for (u32 i = 0; i < TEXT_MAX; i++) {
        u8 s = rb(set + i);
        if (!s)
            return false;
        if (s == c)
            return true;
    }
    return false;
}

// Host view of a counted block, or null with a console line.
u8 *block(const char *call, u32 address, u32 n)
{
    u8 *p = iopMemSpan(address, n);
    if (!p)
        conPrintf("%s: %u bytes at %x are not in IOP memory\n", call, n, address);
    return p;
}

int sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// The unsigned negation avoids signed overflow: 0x80000000 answers itself.
void absCall() { iopHleAnswer((s32)iopHleArg(0) < 0 ? 0u - iopHleArg(0) : iopHleArg(0)); }

void atoiCall()
{
    u32 a = iopHleArg(0);
    while (rb(a) == ' ' || (rb(a) >= '\t' && rb(a) <= '\r'))
        a++;
    bool negative = rb(a) == '-';
    if (rb(a) == '-' || rb(a) == '+')
        a++;
    // Unsigned arithmetic lets long numbers wrap. "-12" makes v 12 and answers 0xFFFFFFF4; a text
    // without digits answers 0.
    u32 v = 0;
    for (u32 i = 0; i < TEXT_MAX && rb(a) >= '0' && rb(a) <= '9'; i++, a++)
        v = v * 10 + (u32)(rb(a) - '0');
    iopHleAnswer(negative ? 0u - v : v);
}

// This order is the layout of the guest's 48-byte buffer, which setjmp writes and longjmp reads.
const int JMP_REGS[12] = {IOP_R_RA, IOP_R_SP, IOP_R_FP, 16, 17, 18, 19, 20, 21, 22, 23, IOP_R_GP};

void setjmpCall()
{
    u32 buffer[12];
    for (int i = 0; i < 12; i++)
        buffer[i] = iopRegs.gpr[JMP_REGS[i]];
    if (!iopMemCopyTo(iopHleArg(0), buffer, sizeof buffer))
        conPrintf("setjmp: the buffer at %x is not in IOP memory\n", iopHleArg(0));
    iopHleAnswer(0);
}

void longjmpCall()
{
    u32 buffer[12];
    if (!iopMemCopyFrom(buffer, iopHleArg(0), sizeof buffer)) {
        conPrintf("longjmp: the buffer at %x is not in IOP memory\n", iopHleArg(0));
        iopHleToRa();
        return;
    }
    // ra is among the registers restored below, so iopHleToRa continues after the setjmp call that
    // filled the buffer.
    iopHleSetV0(iopHleArg(1));
    for (int i = 0; i < 12; i++)
        iopRegs.gpr[JMP_REGS[i]] = buffer[i];
    iopHleToRa();
}

void copyText(u32 to, u32 from, u32 max)
{
    for (u32 i = 0; i < max; i++) {
        u8 c = rb(from + i);
        wb(to + i, c);
        if (!c)
            return;
    }
}

void strcatCall()
{
    u32 to = iopHleArg(0);
    copyText(to + textLength(to), iopHleArg(1), TEXT_MAX);
    iopHleAnswer(to);
}

void strncatCall()
{
    u32 to = iopHleArg(0), n = iopHleArg(2) < TEXT_MAX ? iopHleArg(2) : TEXT_MAX;
    u32 end = to + textLength(to), i = 0;
    for (; i < n && rb(iopHleArg(1) + i); i++)
        wb(end + i, rb(iopHleArg(1) + i));
    // The NUL comes on top of n: appending "cdef" to "ab" with n 2 gives "abcd" and a NUL at
    // offset 4.
    wb(end + i, 0);
    iopHleAnswer(to);
}

int compareTexts(u32 a, u32 b, u32 n)
{
    for (u32 i = 0; i < n && i < TEXT_MAX; i++) {
        u8 x = rb(a + i), y = rb(b + i);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
    return 0;
}

void strcmpCall() { iopHleAnswer((u32)compareTexts(iopHleArg(0), iopHleArg(1), TEXT_MAX)); }
void strncmpCall() { iopHleAnswer((u32)compareTexts(iopHleArg(0), iopHleArg(1), iopHleArg(2))); }

void strcpyCall()
{
    copyText(iopHleArg(0), iopHleArg(1), TEXT_MAX);
    iopHleAnswer(iopHleArg(0));
}

void strncpyCall()
{
    u32 to = iopHleArg(0), from = iopHleArg(1), n = iopHleArg(2) < TEXT_MAX ? iopHleArg(2) : TEXT_MAX;
    bool ended = false;
    for (u32 i = 0; i < n; i++) {
        // After the NUL the rest is filled with zeros, so "ab" with n 4 ends in two of them; a
        // source of n or more characters leaves no NUL.
        u8 c = ended ? 0 : rb(from + i);
        ended = ended || !c;
        wb(to + i, c);
    }
    iopHleAnswer(to);
}

void strlenCall() { iopHleAnswer(textLength(iopHleArg(0))); }

void strchrCall()
{
    u32 a = iopHleArg(0);
    u8 c = (u8)iopHleArg(1);
    for (u32 i = 0; i <= TEXT_MAX; i++) {
        u8 x = rb(a + i);
        // The match is tested before the end, so looking for 0 finds the NUL itself.
        if (x == c) {
            iopHleAnswer(a + i);
            return;
        }
        if (!x)
            break;
    }
    iopHleAnswer(0);
}

void strrchrCall()
{
    u32 a = iopHleArg(0), found = 0, n = textLength(a);
    u8 c = (u8)iopHleArg(1);
    for (u32 i = 0; i <= n; i++)
        if (rb(a + i) == c)
            found = a + i;
    iopHleAnswer(found);
}

void strpbrkCall()
{
    u32 a = iopHleArg(0), n = textLength(a);
    for (u32 i = 0; i < n; i++)
        if (inText(iopHleArg(1), rb(a + i))) {
            iopHleAnswer(a + i);
            return;
        }
    iopHleAnswer(0);
}

u32 span(u32 a, u32 set, bool accept)
{
    u32 n = textLength(a), i = 0;
    // With accept true this counts leading characters that are in the set, with false those
    // outside it; the text's end stops both.
    while (i < n && inText(set, rb(a + i)) == accept)
        i++;
    return i;
}

void strspnCall() { iopHleAnswer(span(iopHleArg(0), iopHleArg(1), true)); }
void strcspnCall() { iopHleAnswer(span(iopHleArg(0), iopHleArg(1), false)); }

// Guest address where a strtok call with a null text goes on; 0 once the text is used up. All
// guest callers share it.
u32 strtokNext;

void strtokCall()
{
    u32 a = iopHleArg(0) ? iopHleArg(0) : strtokNext, set = iopHleArg(1);
    if (!a) {
        iopHleAnswer(0);
        return;
    }
    a += span(a, set, true);
    if (!rb(a)) {
        strtokNext = 0;
        iopHleAnswer(0);
        return;
    }
    u32 end = a + span(a, set, false);
    // On "a,b" with the set ",", the first call overwrites the comma and answers the a, the second
    // answers the b and leaves strtokNext 0, and the third answers 0.
    if (rb(end)) {
        wb(end, 0);
        strtokNext = end + 1;
    } else {
        strtokNext = 0;
    }
    iopHleAnswer(a);
}

void strstrCall()
{
    u32 a = iopHleArg(0), b = iopHleArg(1), n = textLength(a), m = textLength(b);
    // An empty b matches at once and answers a. Adding m on the left avoids an n - m that would
    // wrap when b is the longer text.
    for (u32 i = 0; i + m <= n; i++) {
        u32 k = 0;
        while (k < m && rb(a + i + k) == rb(b + k))
            k++;
        if (k == m) {
            iopHleAnswer(a + i);
            return;
        }
    }
    iopHleAnswer(0);
}

void toupperCall()
{
    u32 c = iopHleArg(0) & 0xFF;
    iopHleAnswer(c >= 'a' && c <= 'z' ? c - 32 : c);
}

void tolowerCall()
{
    u32 c = iopHleArg(0) & 0xFF;
    iopHleAnswer(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

// memmove semantics for all the copies: the guest sees its bytes arrive.
void copyBlock(const char *call, u32 to, u32 from, u32 n)
{
    if (!n)
        return;
    // Both spans are asked for before either is tested, so a call with two bad ranges reports
    // both; nothing is copied unless both exist.
    u8 *d = block(call, to, n);
    const u8 *s = block(call, from, n);
    if (d && s)
        memmove(d, s, n);
}

void bcopyCall()
{
    copyBlock("bcopy", iopHleArg(1), iopHleArg(0), iopHleArg(2));
    iopHleToRa();
}

void fill(const char *call, u32 to, u8 value, u32 n)
{
    if (!n)
        return;
    if (u8 *d = block(call, to, n))
        memset(d, value, n);
}

void bzeroCall()
{
    fill("bzero", iopHleArg(0), 0, iopHleArg(1));
    iopHleToRa();
}

void memcmpCall()
{
    u32 n = iopHleArg(2);
    int r = 0;
    if (n) {
        const u8 *a = block("memcmp", iopHleArg(0), n), *b = block("memcmp", iopHleArg(1), n);
        // The C standard fixes only the sign of memcmp's result, so it is reduced to -1, 0 or 1.
        // An unmapped block or n 0 answers 0.
        if (a && b)
            r = sign(memcmp(a, b, n));
    }
    iopHleAnswer((u32)r);
}

void memcpyCall()
{
    copyBlock("memcpy", iopHleArg(0), iopHleArg(1), iopHleArg(2));
    iopHleAnswer(iopHleArg(0));
}

void memsetCall()
{
    fill("memset", iopHleArg(0), (u8)iopHleArg(1), iopHleArg(2));
    iopHleAnswer(iopHleArg(0));
}

void memchrCall()
{
    u32 a = iopHleArg(0), n = iopHleArg(2);
    const u8 *p = n ? block("memchr", a, n) : nullptr;
    const u8 *found = p ? (const u8 *)memchr(p, (u8)iopHleArg(1), n) : nullptr;
    // The offset into the host view is carried over to the guest address.
    iopHleAnswer(found ? a + (u32)(found - p) : 0);
}

u32 randState = 1;

void randCall()
{
    randState = randState * 1103515245 + 12345;
    // The answer runs from 1 to 32767, never 0. From state 1 the step gives 1103527590, r is
    // 16838, and 1 + 16837 = 16838 is answered.
    u32 r = (randState >> 16) & 0x7FFF;
    iopHleAnswer(1 + r * 32767 / 32768);
}

void srandCall()
{
    randState = iopHleArg(0);
    iopHleToRa();
}

void getcharCall() { iopHleAnswer((u32)getchar()); }

void printText(u32 address)
{
    char text[1024];
    iopHleText(address, text, sizeof text);
    // The guest text is an argument, not the format, so a % in it prints as it is.
    conPrintf("%s", text);
}

// Argument k (from 1) of printf: a1-a3, then the caller's stack words.
u32 printfArgument(u32 k) { return k < 4 ? iopHleArg((int)k) : iopHleWord(iopRegs.gpr[IOP_R_SP] + 4 * k); }

// One conversion of printf: width and precision digits and 'l's as the
// format has them (numbers cut to what the text can hold).
void formatOne(char *out, size_t room, const char *spec, size_t specLength, char conversion, u32 arg)
{
    u32 width = 0, precision = 0;
    bool zero = false, hasWidth = false, hasPrecision = false, inPrecision = false;
    for (size_t i = 0; i < specLength; i++) {
        char c = spec[i];
        if (c == '.') {
            inPrecision = true;
            hasPrecision = true;
        } else if (c >= '0' && c <= '9') {
            u32 &n = inPrecision ? precision : width;
            // A 0 before any other width digit is the padding flag: "08.3" gives zero, width 8 and
            // precision 3, so for d the host format is "%08.3d". An l is passed over, as an
            // argument here is one 32-bit word.
            if (!inPrecision && !hasWidth && c == '0')
                zero = true;
            else if (n < 1024)
                n = n * 10 + (u32)(c - '0');
            if (!inPrecision && c != '0')
                hasWidth = true;
        }
    }
    // Digits are no longer added from 1024 on, so a number peaks at 10239 and cannot overflow
    // before it is brought down here.
    if (width > 1023)
        width = 1023;
    if (precision > 1023)
        precision = 1023;
    char host[32];
    char kind = conversion == 'D' ? 'd' : conversion == 'O' ? 'o' : conversion;
    int n = snprintf(host, sizeof host, "%%%s", zero ? "0" : "");
    if (width)
        n += snprintf(host + n, sizeof host - n, "%u", width);
    if (hasPrecision)
        n += snprintf(host + n, sizeof host - n, ".%u", precision);
    snprintf(host + n, sizeof host - n, "%c", kind);
    switch (kind) {
    case 'd': case 'i': snprintf(out, room, host, (int)arg); break;
    case 'o': case 'x': case 'X': snprintf(out, room, host, arg); break;
    case 'p': snprintf(out, room, host, (void *)(uintptr_t)arg); break;
    case 'c': snprintf(out, room, host, (int)(u8)arg); break;
    case 's': {
        // The argument is a guest address, so the text is copied to the host first.
        char text[1024];
        iopHleText(arg, text, sizeof text);
        snprintf(out, room, host, text);
        break;
    }
    default: snprintf(out, room, host, (double)arg); break;
    }
}

} // namespace

void iopHleStdioPrintf()
{
    char format[1024], out[1024];
    iopHleText(iopHleArg(0), format, sizeof format);
    size_t used = 0;
    u32 next = 1;
    for (const char *p = format; *p && used < sizeof out - 1;) {
        if (*p != '%') {
            out[used++] = *p++;
            continue;
        }
        const char *spec = ++p;
        while (*p == '.' || *p == 'l' || (*p >= '0' && *p <= '9'))
            p++;
        char conversion = *p;
        // A % at the end of the format ends the output. This test must come before strchr, which
        // would find the NUL as well.
        if (!conversion)
            break;
        p++;
        if (conversion == '%') {
            out[used++] = '%';
            continue;
        }
        // An unknown conversion is dropped without using up an argument.
        if (!strchr("dioxXDOpcsfFeEgGaA", conversion))
            continue;
        formatOne(out + used, sizeof out - used, spec, (size_t)(p - 1 - spec), conversion, printfArgument(next++));
        // snprintf answers the length the text would have had, so after a cut only strlen gives
        // the part really in out.
        used += strlen(out + used);
    }
    out[used] = '\0';
    conPrintf("%s", out);
    iopHleToRa();
}

void iopHlePuts()
{
    printText(iopHleArg(0));
    iopHleToRa();
}

void iopHlePutchar()
{
    conPrintf("%c", (char)iopHleArg(0));
    iopHleToRa();
}

void iopHleInstallLibc()
{
    // memcpyCall can serve both 0x2A and 0x2C because copyBlock copes with overlapping blocks.
    IopHleHandler *a = iopBiosTableA0, *b = iopBiosTableB0;
    a[0x0E] = a[0x0F] = absCall;
    a[0x10] = a[0x11] = atoiCall;
    a[0x13] = setjmpCall;
    a[0x14] = longjmpCall;
    a[0x15] = strcatCall;
    a[0x16] = strncatCall;
    a[0x17] = strcmpCall;
    a[0x18] = strncmpCall;
    a[0x19] = strcpyCall;
    a[0x1A] = strncpyCall;
    a[0x1B] = strlenCall;
    a[0x1C] = a[0x1E] = strchrCall;
    a[0x1D] = a[0x1F] = strrchrCall;
    a[0x20] = strpbrkCall;
    a[0x21] = strspnCall;
    a[0x22] = strcspnCall;
    a[0x23] = strtokCall;
    a[0x24] = strstrCall;
    a[0x25] = toupperCall;
    a[0x26] = tolowerCall;
    a[0x27] = bcopyCall;
    a[0x28] = bzeroCall;
    a[0x29] = a[0x2D] = memcmpCall;
    a[0x2A] = memcpyCall;
    a[0x2B] = memsetCall;
    a[0x2C] = memcpyCall;
    a[0x2E] = memchrCall;
    a[0x2F] = randCall;
    a[0x30] = srandCall;
    a[0x3B] = getcharCall;
    b[0x3C] = getcharCall;
    a[0x3C] = iopHlePutchar;
}
