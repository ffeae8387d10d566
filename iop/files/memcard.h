// Memory cards: two 128 KiB images of 1,024 frames of 128 bytes, and their
// files (raw, ".gme" or ".mem"/".vgs" with a header). The SIO card protocol
// and the HLE BIOS card calls both work on these images.
#ifndef VORNA_IOP_FILES_MEMCARD_H
#define VORNA_IOP_FILES_MEMCARD_H

#include "platform/types.h"

enum : u32 {
    MCD_SIZE = 0x20000,
    MCD_FRAME_SIZE = 128,
    MCD_FRAMES = MCD_SIZE / MCD_FRAME_SIZE,
    MCD_GME_HEADER_SIZE = 3904,
    MCD_VGS_HEADER_SIZE = 64,
};

struct McdImage {
    u8 data[MCD_SIZE];
};

extern McdImage mcdImage1; // port 1, file config.Mcd1
extern McdImage mcdImage2; // port 2, file config.Mcd2

// The image of port 1 or 2 (anything else: null). The first call for a
// port loads the image from its file when there is one; reach the images
// through this, not the globals, so that a card's file is read first.
McdImage *mcdImage(u32 port);
// The stored path of port 1 or 2's file ("" for another port).
const char *mcdPath(u32 port);
// Loads the port's image from its file now. Without a file (or a path) the
// image stays as it is; a file that cannot be read, or of a size no format
// has, is refused (reported, -1) and changes nothing.
int mcdLoad(u32 port);

// Frame f of the port's image: false for a frame past the card.
bool mcdReadFrame(u32 port, u32 frame, u8 *out);
// Stores the frame and saves it to the port's file.
bool mcdWriteFrame(u32 port, u32 frame, const u8 *in);

// Bytes of the port's image, clipped to the card: the number copied.
u32 mcdRead(u32 port, u32 offset, void *out, u32 size);
// Stores and saves them (mcdSaveFile of the range).
u32 mcdWrite(u32 port, u32 offset, const void *in, u32 size);

// A whole card file for the image, its header chosen by the path's
// extension; written to a temporary file, synced and renamed over the old
// one, so a failed save leaves the old file whole. 0, or -1 (reported).
int mcdCreateFile(const char *path, const McdImage *image);
// The image's bytes [offset, offset + length) (clipped to the card) into
// the existing file after its header, found from the file's size; a missing
// file is created whole; one of an unknown size is refused. 0 or -1.
int mcdSaveFile(const char *path, const McdImage *image, u32 offset, u32 length);

// Called between the synced temporary file and the rename (tests stop a
// save there); null in normal runs.
extern void (*mcdBeforeRename)();

#endif
