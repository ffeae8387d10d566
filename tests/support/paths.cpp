/*
 * Joins names to directories fixed at build time and makes temporary ones, which are noted in a
 * process-wide list for an exit handler to delete.
 */
#include "support/paths.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

std::string guestProgram(const char *cpu, const char *name)
{
    return std::string(VORNA_GUEST_DIR) + "/" + cpu + "/" + name + ".elf";
}

std::string testPlugin(const char *fileName)
{
    return std::string(VORNA_TEST_PLUGIN_DIR) + "/" + fileName;
}

namespace {
std::vector<std::string> &tempDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}
void removeTempDirs()
{
    for (const std::string &d : tempDirs())
        if (system(("rm -rf '" + d + "'").c_str()) != 0) {
        }
}
} // namespace

std::string makeTempDir(const char *tag)
{
    std::string pattern = std::string(VORNA_BUILD_DIR) + "/tmp-" + tag + "-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return std::string();
    // Calling tempDirs() first constructs the list before the handler is registered. Exit undoes
    // these in reverse order, so the list still exists when removeTempDirs walks it.
    if (tempDirs().empty())
        atexit(removeTempDirs);
    tempDirs().push_back(buf.data());
    return buf.data();
}
