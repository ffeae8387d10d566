/* The HLE BIOS calls from IOP code: each result goes to a slot of
 * results[] for the test to read; printf prints its own lines. */
#include "guest.h"

/* Exercises the BIOS calls in groups: strings and memory, heap, events, card files, threads and
   tables, then formatted output. Most return values go to fixed slots of results, several pointers
   being reduced to offsets first. Order matters: both events are opened and enabled before the
   card operations, and r[31] to r[33] then record what became of them. */
s32 bios_strcmp(const char *, const char *);
s32 bios_strncmp(const char *, const char *, u32);
u32 bios_strlen(const char *);
char *bios_strchr(const char *, int);
char *bios_strrchr(const char *, int);
char *bios_strstr(const char *, const char *);
u32 bios_strspn(const char *, const char *);
u32 bios_strcspn(const char *, const char *);
s32 bios_atoi(const char *);
s32 bios_abs(s32);
s32 bios_memcmp(const void *, const void *, u32);
void *bios_memset(void *, int, u32);
void *bios_memcpy(void *, const void *, u32);
char *bios_strcpy(char *, const char *);
char *bios_strncpy(char *, const char *, u32);
char *bios_strcat(char *, const char *);
s32 bios_toupper(s32);
void bios_printf(const char *, ...);
void bios_init_heap(u32, u32);
u32 bios_malloc(u32);
s32 bios_open(const char *, u32);
s32 bios_lseek(s32, s32, s32);
s32 bios_read(s32, void *, u32);
s32 bios_write(s32, const void *, u32);
s32 bios_close(s32);
u32 bios_open_event(u32, u32, u32, u32);
u32 bios_enable_event(u32);
u32 bios_test_event(u32);
void bios_deliver_event(u32, u32);
s32 bios_open_th(u32, u32, u32);
s32 bios_close_th(u32);
void *bios_firstfile(const char *, void *);
void *bios_nextfile(void *);
s32 bios_delete(const char *);
u32 bios_get_b0_table(void);
u32 bios_enq_intr(u32, u32);

u32 results[64];
static char text[64] = "hello, world";
static char other[64];
static char data[300];
static char back[300];

struct dir_entry {
    char name[20];
    u32 attr;
    u32 size;
    u32 next;
    u32 head;
    char system[4];
};
static struct dir_entry entry;

static u32 ran;
void card_event_handler(void) { ran++; }

/* A handler that delivers its own event again. */
u32 depth;
/* depth rises before the delivery, so a nested run is counted even while the outer one is still
   unfinished. */
void self_deliver(void)
{
    depth++;
    bios_deliver_event(0x00000005, 0x0001);
}

int main(void)
{
    u32 *r = results;
    r[0] = (u32)bios_strcmp("abc", "abd");
    r[1] = (u32)bios_strncmp("abcx", "abcy", 3);
    r[2] = bios_strlen(text);
    /* Subtracting the buffer address makes the slot independent of where text is linked: the first
       'o' is at 4, the last at 8. */
    r[3] = (u32)bios_strchr(text, 'o') - (u32)text;
    r[4] = (u32)bios_strrchr(text, 'o') - (u32)text;
    r[5] = (u32)bios_strstr(text, "wor") - (u32)text;
    /* No match is expected here, so the raw result is kept instead of an offset. */
    r[6] = (u32)bios_strstr(text, "xyz");
    r[7] = bios_strspn(text, "hel");
    r[8] = bios_strcspn(text, ",");
    r[9] = (u32)bios_atoi("  -1234x");
    r[10] = (u32)bios_abs(-77);
    r[11] = (u32)bios_memcmp("abc", "abd", 3);
    /* Only five bytes are set; the zeroed static buffer supplies the terminator that strcat needs
       next. */
    r[12] = (u32)bios_memset(other, 'z', 5) - (u32)other;
    r[13] = (u32)bios_strcat(other, "!") - (u32)other; /* other = "zzzzz!" */
    bios_strcpy(other + 16, "copy");
    bios_strncpy(other + 24, "abcdef", 3);
    r[14] = (u32)bios_toupper('q');

    bios_init_heap(0x80180000, 0x10000); /* clear of the program */
    r[16] = bios_malloc(0x100);
    r[17] = bios_malloc(0x20);

    /* One event has a handler and the other has none, so the handler's counter shows the first and
       bios_test_event the second. */
    r[18] = bios_open_event(0xF4000001, 0x0004, 0x1000, (u32)card_event_handler);
    r[19] = bios_enable_event(r[18]);
    r[20] = bios_open_event(0xF0000011, 0x0004, 0x2000, 0);
    bios_enable_event(r[20]);

    /* A card file: create, write, seek, read back. */
    for (int i = 0; i < 300; i++)
        data[i] = (char)(i * 7);
    r[21] = (u32)bios_open("bu00:BASCUS-00000", 0x200 | (1 << 16));
    /* The descriptor is written as 2 here and 3 in the close below, so these calls rely on the
       numbers the two successful opens hand out. */
    r[22] = (u32)bios_write(2, data, 300);
    r[23] = (u32)bios_lseek(2, 0, 0);
    r[24] = (u32)bios_read(2, back, 300);
    r[25] = (u32)bios_memcmp(data, back, 300);
    r[26] = (u32)bios_open("bu00:MISSING", 0);
    r[27] = (u32)bios_open("bu00:BASCUS-00000", 0);
    r[28] = (u32)bios_firstfile("bu00:BA*", &entry);
    r[29] = (u32)bios_nextfile(&entry);
    r[30] = entry.size;
    r[31] = ran;                           /* the calling card event ran */
    r[32] = bios_test_event(r[20]);        /* the marking one became ready */
    /* Testing again at once shows whether the first test used up the ready state. */
    r[33] = bios_test_event(r[20]);
    r[34] = (u32)bios_delete("bu00:BASCUS-00000");
    r[35] = (u32)bios_firstfile("bu00:BA*", &entry);
    r[36] = (u32)bios_close(3);
    r[37] = (u32)bios_read(7, back, 4);

    r[38] = (u32)bios_open_th(0x1000, 0x2000, 0x3000);
    r[39] = (u32)bios_close_th(r[38]);
    /* The same handle is closed twice, to record the result for a thread already closed. */
    r[40] = (u32)bios_close_th(r[38]);
    r[41] = bios_get_b0_table();
    r[42] = bios_enq_intr(9, 0);

    bios_printf("[%d%%%s]\n", 5, "p");
    /* The five arguments belong to the five conversions after %q, so they line up only if %q takes
       none. */
    bios_printf("[%q][%5d][%05x][%.3s][%c][%X]\n", 42, 0xbeef, "abcdef", 'k', 0xabc);
    /* With the format, six arguments are passed; the o32 convention puts four in registers, so 5
       and 6 are fetched from the stack. */
    bios_printf("[%ld %s %d %d %d]\n", 1, "three", 4, 5, 6);
    bios_printf("[%D %O %.1f]\n", 12, 8, 3);
    return 0;
}
