// Disc boot helpers over the CD file system reader.
#include "core/disc_boot.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/files/cdfs.h"

char bootCdromId[11];
char ioprpVersion[4] = {'2', '0', '0', '0'};

namespace {

struct IoprpImage {
    const char *name;
    u32 size;
};

// Searched in order; the first size that matches names the image.
const IoprpImage ioprpImageTable[] = {
    {"IOPRP14", 43845},   {"IOPRP142", 48109},  {"IOPRP143", 58317},  {"IOPRP144", 58525},
    {"IOPRP15", 82741},   {"IOPRP151", 82917},  {"IOPRP153", 82949},  {"IOPRP16", 91909},
    {"IOPRP165", 98901},  {"IOPRP20", 109809},  {"IOPRP202", 110993}, {"IOPRP205", 119797},
    {"IOPRP21", 126857},  {"IOPRP211", 129577}, {"IOPRP213", 129577}, {"IOPRP214", 140945},
    {"IOPRP22", 199257},  {"IOPRP221", 196937}, {"IOPRP222", 198233}, {"IOPRP224", 201065},
    {"IOPRP23", 230329},  {"IOPRP234", 247641}, {"IOPRP24", 251065},  {"IOPRP241", 251049},
    {"IOPRP242", 252409}, {"IOPRP243", 253201}, {"IOPRP250", 264897}, {"IOPRP252", 265233},
    {"IOPRP254", 264449}, {"IOPRP255", 264449}, {"IOPRP260", 248945},
};

enum { DevicePrefix = 7, CnfSize = 256 };

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

int bootParseSystemCnf(char out[256])
{
    cdFsInit();
    CdFsTocEntry entry;
    if (cdFsFindFile("SYSTEM.CNF;1", &entry) != 1) {
        conPrintf("SYSTEM.CNF not found\n");
        return 0;
    }
    char text[CnfSize + 1] = {};
    int fd = cdFsOpen("SYSTEM.CNF;1", 1);
    if (fd < 0) {
        conPrintf("SYSTEM.CNF could not be opened\n");
        return 0;
    }
    int got = cdFsRead(fd, text, CnfSize);
    cdFsClose(fd);
    u32 used = entry.fileSize < CnfSize - 1 ? entry.fileSize : CnfSize - 1;
    if (got < 0 || (u32)got < used) {
        // The file claims more than the disc gave: a short read is no text.
        conPrintf("SYSTEM.CNF could not be read\n");
        return 0;
    }
    // The byte after the cut tells whether a word reaching it is complete.
    char next = got > (int)used ? text[used] : 0;
    text[used] = 0;
    conPrintf("---------------------SYSTEM.CNF---------------------\n%s"
              "----------------------------------------------------\n",
              text);

    const char *p = strstr(text, "BOOT2");
    if (!p) {
        conPrintf("This is not a PS2 game!\n");
        return 0;
    }
    p += 5;
    while (*p && !isLetter(*p))
        p++;
    if (!*p)
        return 0;
    size_t len = 0;
    while (p[len] && !isspace((unsigned char)p[len]))
        len++;
    // A word that runs into the cut at 255 characters is a truncated path,
    // unless the file's next byte ends it there.
    if (len > 255 || (p + len == text + used && entry.fileSize > used && !isspace((unsigned char)next))) {
        conPrintf("SYSTEM.CNF boot path is too long\n");
        return 0;
    }
    // Only a disc path: the loader would take anything else for a host file.
    if (len <= DevicePrefix || (strncasecmp(p, "cdrom0:", DevicePrefix) && strncasecmp(p, "cdrom1:", DevicePrefix))) {
        conPrintf("SYSTEM.CNF boot path is not on the disc: '%.*s'\n", (int)len, p);
        return 0;
    }
    memcpy(out, p, len);
    out[len] = 0;
    conPrintf("ELF name: '%s'\n", out);
    return 1;
}

int bootReadCdromId()
{
    // The identifier is the volume identifier, read from the descriptor's
    // user data so that it does not depend on the plugin's raw layout.
    if (!cdvdPlugin.CDVDreadTrack || !cdvdPlugin.CDVDgetBuffer)
        return -1;
    if (cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2048) == -1)
        return -1;
    const u8 *buffer = cdvdPlugin.CDVDgetBuffer();
    if (!buffer)
        return -1;
    memcpy(bootCdromId, buffer + 40, 10);
    bootCdromId[10] = 0;
    return 0;
}

void bootIdentifyIoprp(const char *path, char out[4])
{
    if (!path)
        return;
    const char *name = path;
    if (strnlen(path, DevicePrefix) == DevicePrefix) {
        cdFsInit();
        CdFsTocEntry entry;
        if (cdFsFindFile(path + DevicePrefix, &entry) == 1) {
            for (const IoprpImage &image : ioprpImageTable) {
                if (image.size == entry.fileSize) {
                    name = image.name;
                    break;
                }
            }
        }
    }
    const char *tag = strstr(name, "IOPRP");
    if (!tag)
        return;
    tag += 5;
    int n = 0;
    for (; n < 4 && tag[n] >= '0' && tag[n] <= '9'; n++)
        out[n] = tag[n];
    for (; n < 4; n++)
        out[n] = '0';
}
