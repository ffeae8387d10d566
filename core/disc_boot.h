// Disc boot helpers: the boot program named by SYSTEM.CNF, the disc
// identifier and the IOP library version of a replacement image.
#ifndef VORNA_CORE_DISC_BOOT_H
#define VORNA_CORE_DISC_BOOT_H

extern char bootCdromId[11];   // up to 10 characters, always terminated
extern char ioprpVersion[4];   // four characters, no terminator; "2000" at start

// 1 with the BOOT2 path in out, else 0.
int bootParseSystemCnf(char out[256]);
// 0, or -1 when the descriptor sector cannot be read.
int bootReadCdromId();
// path is the reboot argument ("cdrom0:" + image path) or null; out gets
// the version digits when the name says IOPRP.
void bootIdentifyIoprp(const char *path, char out[4]);

#endif
