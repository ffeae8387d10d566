/*
 * Runs vorna-run through a shell, collects its output up to end of file, and finds expected lines
 * in such output.
 */
#include "support/runner.h"

#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

RunnerResult runRunner(const std::string &arguments, const std::string &before)
{
    RunnerResult r;
    std::string command = before + " " + VORNA_BUILD_DIR + "/tests/runner/vorna-run " + arguments + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    // The result keeps status -1 and empty output when no process could be started.
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int w = pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

void expectLines(const std::string &out, const std::vector<std::string> &lines)
{
    size_t at = 0;
    for (const std::string &line : lines) {
        size_t found = out.find(line + "\n", at);
        ASSERT_NE(std::string::npos, found) << "missing \"" << line << "\" in:\n" << out;
        // The next search starts at this line's newline, so a line listed twice has to appear
        // twice.
        at = found + line.size();
    }
}
