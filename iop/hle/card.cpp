// The HLE BIOS's memory-card calls: files on the two card images through
// fds 2 ("bu00") and 3 ("bu10"), the directory search, raw frame access and
// the card events. Offsets, lengths and frames stay inside the image.
#include <cstring>

#include "frontend/console.h"
#include "iop/hle/iop_hle.h"
#include "iop/hle/bios.h"
#include "iop/files/memcard.h"

u32 iopHleCardEnabled;

namespace {

enum : u32 {
    DIR_FIRST = 1,
    DIR_LAST = 15,
    NAME_AT = 10,
    NAME_MAX = MCD_FRAME_SIZE - 1 - NAME_AT, // up to the checksum byte
    FILE_BLOCK = 8192,
    MODE_NO_COUNT = 0x8000,
    MODE_CREATE = 0x200,
    ENTRY_NAME = 20,
};

struct CardFile {
    char name[32];
    u32 mode, offset, frame;
} files[2];

struct Search {
    u32 card;
    char pattern[64];
    u32 frame;
} search;

// Card 0 is port 1, card 1 port 2.
u8 *imageOf(u32 card) { return mcdImage(card + 1)->data; }
u8 *frameBytes(u32 card, u32 frame) { return imageOf(card) + frame * MCD_FRAME_SIZE; }

// Written bytes go to the card's file at once.
void save(u32 card, u32 offset, u32 length)
{
    const char *path = mcdPath(card + 1);
    if (*path)
        mcdSaveFile(path, mcdImage(card + 1), offset, length);
}
bool inUse(const u8 *f) { return (f[0] & 0xF0) == 0x50; }

// The frame's name as a host text.
void frameName(const u8 *f, char out[NAME_MAX + 1])
{
    memcpy(out, f + NAME_AT, NAME_MAX);
    out[NAME_MAX] = '\0';
}

// Card of a "bu00"/"bu10" path, or -1.
int cardOf(const char *path)
{
    if (!strncmp(path, "bu00", 4))
        return 0;
    if (!strncmp(path, "bu10", 4))
        return 1;
    return -1;
}

const char *afterDevice(const char *path) { return strlen(path) > 5 ? path + 5 : ""; }

int findName(u32 card, const char *name)
{
    for (u32 f = DIR_FIRST; f <= DIR_LAST; f++) {
        char have[NAME_MAX + 1];
        frameName(frameBytes(card, f), have);
        if (inUse(frameBytes(card, f)) && !strcmp(have, name))
            return (int)f;
    }
    return -1;
}

// The card events: class slots 17 and 129, index 2 (OpenEvent's
// 0xF0000011 and 0xF4000001 with spec 4).
void firstCardEvent() { iopHleEventDeliver(&iopHleEventTable[17][2]); }
void secondCardEvent() { iopHleEventDeliver(&iopHleEventTable[129][2]); }
void cardEvents()
{
    firstCardEvent();
    secondCardEvent();
}

void openCall()
{
    char path[128];
    iopHleText(iopHleArg(0), path, sizeof path);
    u32 mode = iopHleArg(1);
    int card = cardOf(path);
    if (card < 0) {
        iopHleAnswer((u32)-1);
        return;
    }
    const char *name = afterDevice(path);
    int frame = findName((u32)card, name);
    if (frame >= 0) {
        conPrintf("open %s\n", name);
    } else if (mode & MODE_CREATE) {
        for (u32 f = DIR_FIRST; f <= DIR_LAST && frame < 0; f++)
            if (!inUse(frameBytes((u32)card, f)))
                frame = (int)f;
        if (frame < 0) {
            conPrintf("openC %s: the card directory is full\n", name);
            iopHleAnswer((u32)-1);
            return;
        }
        u8 *e = frameBytes((u32)card, (u32)frame);
        static const u8 fixed[6] = {0x00, 0x20, 0x00, 0x00, 0x42, 0x49};
        e[0] = (u8)((mode >> 16) | 0x50);
        memcpy(e + 4, fixed, sizeof fixed);
        size_t n = strnlen(name, NAME_MAX - 1);
        memcpy(e + NAME_AT, name, n);
        e[NAME_AT + n] = 0;
        u8 x = 0;
        for (u32 i = 0; i < MCD_FRAME_SIZE - 1; i++)
            x ^= e[i];
        e[MCD_FRAME_SIZE - 1] = x;
        save((u32)card, (u32)frame * MCD_FRAME_SIZE, MCD_FRAME_SIZE);
        char text[MCD_FRAME_SIZE + 1];
        memcpy(text, e, MCD_FRAME_SIZE);
        text[MCD_FRAME_SIZE] = '\0';
        conPrintf("openC %s\n", text);
    } else {
        iopHleAnswer((u32)-1);
        return;
    }
    CardFile &d = files[card];
    snprintf(d.name, sizeof d.name, "%s", name);
    d.mode = mode;
    d.offset = 0;
    d.frame = (u32)frame;
    iopHleAnswer(2 + (u32)card);
}

CardFile *fileOf(u32 fd) { return fd == 2 || fd == 3 ? &files[fd - 2] : nullptr; }

void lseekCall()
{
    CardFile *d = fileOf(iopHleArg(0));
    if (!d) {
        iopHleAnswer((u32)-1);
        return;
    }
    u32 whence = iopHleArg(2);
    if (whence == 0)
        d->offset = iopHleArg(1);
    else if (whence == 1)
        d->offset += iopHleArg(1);
    else {
        iopHleToRa();
        return;
    }
    iopHleAnswer(d->offset);
}

// Host view of n bytes of a file's data in its image and of the guest
// buffer; false with a console line when either does not hold them.
bool fileSpan(const char *call, u32 fd, u32 buffer, u32 n, u8 **data, u8 **guest)
{
    const CardFile &d = files[fd - 2];
    u64 at = (u64)d.frame * FILE_BLOCK + d.offset;
    if (at + n > MCD_SIZE) {
        conPrintf("%s %d: %x,%x passes the end of the card\n", call, d.frame, d.offset, n);
        return false;
    }
    *data = imageOf(fd - 2) + at;
    *guest = n ? iopMemSpan(buffer, n) : *data;
    if (!*guest) {
        conPrintf("%s %d: %u bytes at %x are not in IOP memory\n", call, d.frame, n, buffer);
        return false;
    }
    return true;
}

void readCall()
{
    u32 fd = iopHleArg(0), buffer = iopHleArg(1), n = iopHleArg(2);
    CardFile *d = fileOf(fd);
    if (!d) {
        iopHleAnswer((u32)-1);
        return;
    }
    char name[NAME_MAX + 1];
    frameName(frameBytes(fd - 2, d->frame), name);
    conPrintf("read %d: %x,%x (%s)\n", d->frame, d->offset, n, name);
    u8 *data, *guest;
    if (!fileSpan("read", fd, buffer, n, &data, &guest)) {
        iopHleAnswer((u32)-1);
        return;
    }
    if (n)
        memcpy(guest, data, n);
    // The next read goes on after these bytes.
    d->offset += n;
    // The events' handlers run first: v0 is set after them.
    cardEvents();
    iopHleAnswer(d->mode & MODE_NO_COUNT ? 0 : n);
}

void closeCall() { iopHleAnswer(iopHleArg(0)); }

// ---- Directory ----

// Compares a frame's name with the pattern and builds the entry's name.
bool matchName(const char *pattern, const char *name, char *out)
{
    for (u32 i = 0; i < ENTRY_NAME; i++) {
        char p = pattern[i], c = name[i];
        if (p == '*') {
            size_t n = strnlen(name + i, ENTRY_NAME - i);
            memcpy(out + i, name + i, n);
            out[i + n] = '\0';
            return true;
        }
        if (!p && !c)
            return true;
        if (p != c && p != '?')
            return false;
        out[i] = c;
        out[i + 1] = '\0';
    }
    return true;
}

void nextMatch(u32 entry)
{
    for (; search.frame <= DIR_LAST; search.frame++) {
        const u8 *f = frameBytes(search.card, search.frame);
        if (!inUse(f))
            continue;
        char name[NAME_MAX + 1], found[ENTRY_NAME + 1] = "";
        frameName(f, name);
        bool match = matchName(search.pattern, name, found);
        conPrintf("%d : %s = %s + %s (match=%d)\n", search.frame + 1, found, search.pattern, name, match ? 1 : 0);
        if (!match)
            continue;
        search.frame++;
        // The entry's name field is 20 bytes; the size word is at +24.
        u8 record[28];
        if (!iopMemCopyFrom(record, entry, sizeof record)) {
            conPrintf("firstfile: the entry at %x is not in IOP memory\n", entry);
            break;
        }
        size_t n = strlen(found);
        memcpy(record, found, n < ENTRY_NAME ? n + 1 : ENTRY_NAME);
        u32 size = FILE_BLOCK;
        memcpy(record + 24, &size, 4);
        iopMemCopyTo(entry, record, sizeof record);
        iopHleAnswer(entry);
        return;
    }
    iopHleAnswer(0);
}

void firstFileCall()
{
    char path[sizeof search.pattern + 5];
    iopHleText(iopHleArg(0), path, sizeof path);
    int card = cardOf(path);
    search.card = card < 0 ? 0 : (u32)card;
    snprintf(search.pattern, sizeof search.pattern, "%s", afterDevice(path));
    search.frame = card < 0 ? DIR_LAST + 1 : DIR_FIRST;
    nextMatch(iopHleArg(1));
}

void nextFileCall() { nextMatch(iopHleArg(0)); }

void deleteCall()
{
    char path[128];
    iopHleText(iopHleArg(0), path, sizeof path);
    int card = cardOf(path);
    const char *name = afterDevice(path);
    int frame = card < 0 ? -1 : findName((u32)card, name);
    if (frame < 0) {
        iopHleAnswer(0);
        return;
    }
    u8 *f = frameBytes((u32)card, (u32)frame);
    f[0] = (u8)((f[0] & 0x0F) | 0xA0);
    save((u32)card, (u32)frame * MCD_FRAME_SIZE, 1);
    conPrintf("delete %s\n", name);
    iopHleAnswer(1);
}

// ---- Card control and raw frames ----

void initCardCall()
{
    iopHleCardEnabled = 0;
    iopHleToRa();
}

void startCardCall()
{
    if (iopHleCardEnabled == 0)
        iopHleCardEnabled = 1;
    iopHleToRa();
}

void stopCardCall()
{
    if (iopHleCardEnabled == 1)
        iopHleCardEnabled = 0;
    iopHleToRa();
}

// _card_write and _card_read (a0 port: card 2 above 15; a1 frame; a2 the
// guest's 128 bytes): the first card event, v0 = 1; 0 for a frame past the
// card or a buffer outside IOP memory.
void rawFrame(const char *call, bool write)
{
    u32 card = iopHleArg(0) > 15 ? 1 : 0, f = iopHleArg(1);
    if (f >= MCD_FRAMES) {
        conPrintf("%s: frame %u is past the card's last (1023)\n", call, f);
        iopHleAnswer(0);
        return;
    }
    u8 *frame = frameBytes(card, f), *guest = iopMemSpan(iopHleArg(2), MCD_FRAME_SIZE);
    if (!guest) {
        conPrintf("%s: the buffer at %x is not in IOP memory\n", call, iopHleArg(2));
        iopHleAnswer(0);
        return;
    }
    if (write) {
        memcpy(frame, guest, MCD_FRAME_SIZE);
        save(card, f * MCD_FRAME_SIZE, MCD_FRAME_SIZE);
    } else {
        memcpy(guest, frame, MCD_FRAME_SIZE);
    }
    firstCardEvent();
    iopHleAnswer(1);
}

void cardWriteCall() { rawFrame("_card_write", true); }
void cardReadCall() { rawFrame("_card_read", false); }

void buInitCall()
{
    cardEvents();
    iopHleToRa();
}

void cardInfoCall()
{
    secondCardEvent();
    iopHleAnswer(1);
}

} // namespace

void iopHleBiosWrite()
{
    u32 fd = iopHleArg(0), buffer = iopHleArg(1), n = iopHleArg(2);
    if (fd == 1) {
        for (u32 i = 0; i < n && i < IOP_RAM_SIZE; i++) {
            u8 c = 0;
            iopMemCopyFrom(&c, buffer + i, 1);
            conPrintf("%c", (char)c);
        }
        iopHleToRa();
        return;
    }
    CardFile *d = fileOf(fd);
    if (!d) {
        iopHleAnswer((u32)-1);
        return;
    }
    conPrintf("write %d: %x,%x\n", d->frame, d->offset, n);
    u8 *data, *guest;
    if (!fileSpan("write", fd, buffer, n, &data, &guest)) {
        iopHleAnswer((u32)-1);
        return;
    }
    if (n) {
        memcpy(data, guest, n);
        save(fd - 2, d->frame * FILE_BLOCK + d->offset, n);
    }
    d->offset += n;
    // The events' handlers run first: v0 is set after them.
    cardEvents();
    iopHleAnswer(d->mode & MODE_NO_COUNT ? 0 : n);
}

void iopHleInstallCards()
{
    IopHleHandler *a = iopBiosTableA0, *b = iopBiosTableB0;
    // A reset forgets what the last program had open on the cards.
    memset(files, 0, sizeof files);
    memset(&search, 0, sizeof search);
    iopHleCardEnabled = 0;
    const IopHleHandler fileCalls[5] = {openCall, lseekCall, readCall, iopHleBiosWrite, closeCall};
    for (int i = 0; i < 5; i++)
        a[0x00 + i] = b[0x32 + i] = fileCalls[i];
    a[0x70] = buInitCall;
    a[0xAB] = a[0xAC] = cardInfoCall;
    b[0x42] = firstFileCall;
    b[0x43] = nextFileCall;
    b[0x45] = deleteCall;
    b[0x4A] = initCardCall;
    b[0x4B] = startCardCall;
    b[0x4C] = stopCardCall;
    b[0x4E] = cardWriteCall;
    b[0x4F] = cardReadCall;
}
