// Per-user key store standing in for the registry's HKEY_CURRENT_USER.
// Each key ("Software\Vorna") is one text file under the store's root,
// holding typed values (strings and 32-bit numbers) by name. A key is
// always written whole to a temporary file that is then renamed over the
// old one, so a failed write leaves the previous contents in place.
#ifndef VORNA_PLATFORM_REGISTRY_H
#define VORNA_PLATFORM_REGISTRY_H

#include <string>

#include <sys/types.h>

#include "platform/types.h"

// Value types, numbered as the registry numbers them.
enum { RegString = 1, RegDword = 4 };

// Query results.
enum { RegOk = 0, RegMissing = -1, RegMoreData = -2 };

struct RegKey;

// $VORNA_REGISTRY_DIR, else $XDG_CONFIG_HOME/vorna, else ~/.config/vorna.
std::string regRootDir();
// The file that holds a key: "Software\Vorna" -> <root>/Software/Vorna.key;
// "" for a name that is empty, has an empty, "." or ".." part, or a '/'.
std::string regKeyFile(const char *keyName);

// An existing key, or nullptr when it is missing or its file cannot be
// parsed (reported once per file and process).
RegKey *regOpenKey(const char *keyName);
// The key, or a new empty one (not written until it is closed with
// changes); nullptr only for an invalid name.
RegKey *regCreateKey(const char *keyName);

// Copies the value's raw data (strings without a terminator, numbers as
// 4 little-endian bytes) into data, up to *size bytes; *size becomes the
// data's length and *type (when given) its type. RegMoreData leaves data
// untouched and sets *size to the length needed.
int regQueryValue(RegKey *key, const char *name, void *data, u32 *size, u32 *type);
void regSetString(RegKey *key, const char *name, const char *text, size_t len);
void regSetDword(RegKey *key, const char *name, u32 value);

// For a reader that finds a value it cannot take (one too long for its
// field): the key's file is reported as one that cannot be parsed, and a
// regCreateKey of it before it is opened again starts empty and sets the
// file aside as <file>.bad when written, so the user's values are not lost.
void regReportUnreadable(RegKey *key);

// Writes the key when it was changed, then frees it: 0, or -1 when the
// write failed (the file on disk is then unchanged).
int regCloseKey(RegKey *key);

// Seam for tests: the function that writes key files (write(2) by default;
// nullptr restores it).
typedef ssize_t (*RegWriteFunction)(int fd, const void *buf, size_t len);
void regSetWriteFunction(RegWriteFunction fn);

#endif
