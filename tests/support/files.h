// Whole host files for tests that check what a program wrote or feed it one.
#ifndef VORNA_TESTS_SUPPORT_FILES_H
#define VORNA_TESTS_SUPPORT_FILES_H

#include <cstring>
#include <string>
#include <vector>

#include "platform/types.h"

// The file's bytes, or "<missing>" when it cannot be opened.
std::string readFile(const std::string &path);
// The file made to hold exactly `data`; one that cannot be made fails the test.
void writeFile(const std::string &path, const std::string &data);

// Address of a symbol in a guest ELF, as the cross toolchain's nm lists it
// (0 when it has none by that name).
u32 guestElfSymbol(const std::string &elf, const char *name);

// The file's bytes appended to *data; false when it cannot be opened.
bool readFileBytes(const std::string &path, std::vector<u8> *data);

// sizeof(T) bytes at `offset` of a file read whole; false where they would
// run past its end.
template <typename T> bool readAt(const std::vector<u8> &file, size_t offset, T *out)
{
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(out, file.data() + offset, sizeof(T));
    return true;
}

#endif
