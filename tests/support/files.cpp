/*
 * Reads and writes whole files for the tests in binary mode, and finds a symbol's address in a
 * guest ELF by parsing the output of an external nm.
 */
#include "support/files.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

std::string readFile(const std::string &path)
{
    std::string data;
    FILE *f = fopen(path.c_str(), "rb");
    // An empty file gives an empty string, so the two cases stay distinct.
    if (!f)
        return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    fclose(f);
    return data;
}

void writeFile(const std::string &path, const std::string &data)
{
    FILE *f = fopen(path.c_str(), "wb");
    // On failure this records the error and returns from writeFile only; the caller carries on.
    ASSERT_TRUE(f != nullptr) << path;
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

bool readFileBytes(const std::string &path, std::vector<u8> *data)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    u8 buf[65536];
    size_t n;
    // Appends, so bytes already in *data are kept.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}

u32 guestElfSymbol(const std::string &elf, const char *name)
{
    std::string cmd = "mipsel-linux-gnu-nm '" + elf + "'";
    FILE *nm = popen(cmd.c_str(), "r");
    if (!nm)
        return 0;
    char line[512];
    u32 found = 0;
    while (fgets(line, sizeof line, nm)) {
        unsigned value;
        char type, symbol[256];
        // Undefined symbols have no address column, so they fail the three-field match.
        if (sscanf(line, "%x %c %255s", &value, &type, symbol) == 3 && strcmp(symbol, name) == 0)
            found = value;
    }
    pclose(nm);
    return found;
}
