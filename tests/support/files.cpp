#include "support/files.h"

#include <cstdio>

#include <gtest/gtest.h>

std::string readFile(const std::string &path)
{
    std::string data;
    FILE *f = fopen(path.c_str(), "rb");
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
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}
