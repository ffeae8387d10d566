// Stored paths ("Plugins\", "Bios\scph.bin") use '\' as separator; the host
// uses '/'. Every stored path goes through these before it reaches a file
// call. Relative paths stay relative to the working directory.
#ifndef VORNA_PLATFORM_PATHS_H
#define VORNA_PLATFORM_PATHS_H

#include <cstddef>
#include <string>

// The stored path with every '\' turned into '/'.
std::string hostPath(const char *stored);
// A stored directory and a name inside it as one host path; a '/' is put
// between them when the directory does not end in a separator.
std::string hostPathJoin(const char *dir, const char *name);
// hostPath into a fixed buffer: 0, or -1 (and out = "") when it does not fit.
int hostPathCopy(char *out, size_t outSize, const char *stored);

#endif
