// Whole host files for tests that check what a program wrote or feed it one.
#ifndef VORNA_TESTS_SUPPORT_FILES_H
#define VORNA_TESTS_SUPPORT_FILES_H

#include <string>

// The file's bytes, or "<missing>" when it cannot be opened.
std::string readFile(const std::string &path);
// The file made to hold exactly `data`; one that cannot be made fails the test.
void writeFile(const std::string &path, const std::string &data);

#endif
