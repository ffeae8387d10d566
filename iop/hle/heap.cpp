#include "iop/hle/heap.h"

#include <cstring>

#include "frontend/console.h"
#include "iop/iop_memory.h"

// Entry word: size in units in bits 17-31, address / 256 in bits 1-16,
// "used" in bit 0; below 0x20000 the entry is empty. Non-empty entries are
// kept together at the front of the chain, in address order, so entry k
// is slot k % 31 of page k / 31. The pages' link words are written for
// whoever looks at IOP RAM, but the page list itself is ours: a guest that
// overwrites the pages cannot send us outside IOP RAM.

namespace {

u32 heapPages[IOP_HEAP_MAX_PAGES];
u32 heapPageCount;

const u32 UNITS_TOTAL = IOP_HEAP_LIMIT / IOP_HEAP_UNIT;

u32 makeWord(u32 units, u32 unitAddress, u32 used) { return (units << 17) | (unitAddress << 1) | used; }
u32 unitsOf(u32 w) { return w >> 17; }
u32 unitAddressOf(u32 w) { return (w >> 1) & 0xFFFF; }
bool isEmpty(u32 w) { return w < 0x20000; }

// The reserved blocks the set-up leaves at the front of the chain.
const u32 RESERVED0 = makeWord(IOP_HEAP_FIRST_PAGE / IOP_HEAP_UNIT, 0, 1);
const u32 RESERVED1 = makeWord(1, IOP_HEAP_FIRST_PAGE / IOP_HEAP_UNIT, 1);

u32 capacity() { return heapPageCount * IOP_HEAP_PAGE_ENTRIES; }

u8 *slotAt(u32 k)
{
    u32 page = k / IOP_HEAP_PAGE_ENTRIES;
    if (page >= heapPageCount)
        return nullptr;
    return iopMemRam + heapPages[page] + 4 + 8 * (k % IOP_HEAP_PAGE_ENTRIES);
}

u32 getWord(u32 k)
{
    u8 *p = slotAt(k);
    u32 w = 0;
    if (p)
        memcpy(&w, p + 4, 4);
    return w;
}

void setWord(u32 k, u32 w)
{
    if (u8 *p = slotAt(k))
        memcpy(p + 4, &w, 4);
}

void putRam(u32 address, u32 value) { memcpy(iopMemRam + address, &value, 4); }

u32 entryCount()
{
    u32 n = 0;
    while (n < capacity() && !isEmpty(getWord(n)))
        n++;
    return n;
}

// A fresh page: 31 empty entries, each linked to the next.
void initPage(u32 page)
{
    memset(iopMemRam + page, 0, IOP_HEAP_UNIT);
    for (u32 i = 0; i + 1 < IOP_HEAP_PAGE_ENTRIES; i++)
        putRam(page + 4 + 8 * i, page + 4 + 8 * (i + 1));
}

u32 lastSlotLink(u32 page) { return page + 4 + 8 * (IOP_HEAP_PAGE_ENTRIES - 1); }

// First fit without upkeep of the pages: the block's address, or 0.
u32 allocateUnits(u32 units)
{
    u32 n = entryCount();
    for (u32 k = 0; k < n; k++) {
        u32 w = getWord(k);
        if ((w & 1) || unitsOf(w) < units)
            continue;
        u32 at = unitAddressOf(w);
        if (unitsOf(w) == units) {
            setWord(k, w | 1);
            return at * IOP_HEAP_UNIT;
        }
        if (n == capacity()) {
            conPrintf("IOP heap: no entry left to split a block\n");
            return 0;
        }
        for (u32 j = n; j > k + 1; j--)
            setWord(j, getWord(j - 1));
        setWord(k, makeWord(units, at, 1));
        setWord(k + 1, makeWord(unitsOf(w) - units, at + units, 0));
        return at * IOP_HEAP_UNIT;
    }
    return 0;
}

void removeEntry(u32 k, u32 n)
{
    for (u32 j = k; j + 1 < n; j++)
        setWord(j, getWord(j + 1));
    setWord(n - 1, 0);
}

bool isPage(u32 address)
{
    for (u32 i = 0; i < heapPageCount; i++)
        if (heapPages[i] == address)
            return true;
    return false;
}

int freeBlock(u32 address)
{
    if (address % IOP_HEAP_UNIT || isPage(address))
        return -1;
    u32 n = entryCount();
    u32 k = 2;
    while (k < n && unitAddressOf(getWord(k)) * IOP_HEAP_UNIT != address)
        k++;
    if (k >= n || !(getWord(k) & 1))
        return -1;
    u32 w = getWord(k) & ~1u;
    if (k + 1 < n && !(getWord(k + 1) & 1)) {
        w = makeWord(unitsOf(w) + unitsOf(getWord(k + 1)), unitAddressOf(w), 0);
        removeEntry(k + 1, n--);
    }
    setWord(k, w);
    if (!(getWord(k - 1) & 1)) {
        u32 prev = getWord(k - 1);
        setWord(k - 1, makeWord(unitsOf(prev) + unitsOf(w), unitAddressOf(prev), 0));
        removeEntry(k, n);
    }
    return 0;
}

// Keeps three spare entries at the end of the chain: a page is added when
// entry 27 of the last page fills, and an empty last page is given back.
void maintain()
{
    u32 last = heapPageCount - 1;
    if (!isEmpty(getWord(last * IOP_HEAP_PAGE_ENTRIES + 27))) {
        if (heapPageCount == IOP_HEAP_MAX_PAGES)
            return;
        u32 page = allocateUnits(1);
        if (page == 0 || page + IOP_HEAP_UNIT > IOP_HEAP_LIMIT)
            return;
        initPage(page);
        putRam(heapPages[last], page);
        putRam(lastSlotLink(heapPages[last]), page + 4);
        heapPages[heapPageCount++] = page;
    } else if (heapPageCount >= 2 && isEmpty(getWord((last - 1) * IOP_HEAP_PAGE_ENTRIES + 27))) {
        u32 page = heapPages[last];
        heapPageCount--;
        putRam(heapPages[last - 1], 0);
        putRam(lastSlotLink(heapPages[last - 1]), 0);
        freeBlock(page);
    }
}

// The table is built on first use, and again when IOP RAM was cleared under
// it (a machine reset), so a new program finds a fresh heap. A guest that
// overwrote the table loses its blocks the same way, so a rebuild says so.
bool heapReady()
{
    if (!iopMemRam)
        return false;
    if (heapPageCount && getWord(0) == RESERVED0 && getWord(1) == RESERVED1)
        return true;
    if (heapPageCount)
        conPrintf("IOP heap: the entry table at 0x%X was cleared or overwritten; starting a fresh heap, "
                  "earlier blocks are forgotten\n", IOP_HEAP_FIRST_PAGE);
    heapPages[0] = IOP_HEAP_FIRST_PAGE;
    heapPageCount = 1;
    initPage(IOP_HEAP_FIRST_PAGE);
    setWord(0, makeWord(UNITS_TOTAL, 0, 0));
    if (allocateUnits(IOP_HEAP_FIRST_PAGE / IOP_HEAP_UNIT) != 0 || allocateUnits(1) != IOP_HEAP_FIRST_PAGE) {
        heapPageCount = 0;
        return false;
    }
    return true;
}

} // namespace

void iopHeapReset()
{
    heapPageCount = 0;
}

u32 iopHeapAllocate(u32 size)
{
    if (!heapReady())
        return 0;
    u32 units = (u32)(((u64)size + IOP_HEAP_UNIT - 1) / IOP_HEAP_UNIT);
    if (units == 0 || units > UNITS_TOTAL)
        return 0;
    u32 address = allocateUnits(units);
    maintain();
    return address;
}

int iopHeapFree(u32 address)
{
    if (!heapReady())
        return -1;
    int r = freeBlock(address);
    if (r == 0)
        maintain();
    return r;
}

u32 iopHeapEntry(u32 k) { return heapReady() ? getWord(k) : 0; }

u32 iopHeapPageCount() { return heapReady() ? heapPageCount : 0; }
