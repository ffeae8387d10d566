// Where the build put the things tests need.
#ifndef VORNA_TESTS_SUPPORT_PATHS_H
#define VORNA_TESTS_SUPPORT_PATHS_H

#include <string>

// Path of a guest program built from tests/guest/<cpu>/<name>: "ee" or "iop".
std::string guestProgram(const char *cpu, const char *name);
// Path of a test plugin built from tests/plugins.
std::string testPlugin(const char *fileName);
// A fresh empty directory under the build tree, removed at process exit.
std::string makeTempDir(const char *tag);

#endif
