/*
 * Starts vorna-run through a shell, collects its output and exit status, and checks the text. The
 * comparison of back ends builds on the other helpers: it runs both, drops the host-dependent
 * report, then looks at what follows the kernel's start-up line.
 */
#include "support/runner.h"

#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

RunnerResult runRunner(const std::string &arguments, const std::string &before)
{
    RunnerResult r;
    // The redirection binds to vorna-run alone, so errors from commands in `before` are not
    // captured.
    std::string command = before + " " + VORNA_BUILD_DIR + "/tests/runner/vorna-run " + arguments + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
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

static const char KERNEL_STARTED[] = "ExecuteBios Complete\n";

std::string guestProgramText(const std::string &out)
{
    size_t at = out.find(KERNEL_STARTED);
    // sizeof counts the terminating NUL, hence the - 1.
    return at == std::string::npos ? out : out.substr(at + sizeof KERNEL_STARTED - 1);
}

// The runner's output without the recompiler's report of the host's features.
static std::string withoutFeatureReport(std::string out)
{
    // Everything up to and including this line is dropped, so text printed before it is not
    // compared either.
    const std::string report = "\tDetected MMX2\n";
    size_t at = out.find(report);
    if (at != std::string::npos) out.erase(0, at + report.size());
    return out;
}

void expectTextUnderBothBackEnds(const std::string &program, const std::string &text)
{
    RunnerResult interp = runRunner("--cpu interp " + program);
    RunnerResult rec = runRunner("--cpu rec " + program);
    EXPECT_EQ(0, interp.status) << interp.out;
    EXPECT_EQ(0, rec.status) << rec.out;
    EXPECT_EQ(withoutFeatureReport(interp.out), withoutFeatureReport(rec.out));
    // Without this check guestProgramText would hand back the whole output.
    ASSERT_NE(std::string::npos, interp.out.find(KERNEL_STARTED)) << interp.out;
    EXPECT_EQ(text, guestProgramText(interp.out));
}

void expectLines(const std::string &out, const std::vector<std::string> &lines)
{
    size_t at = 0;
    for (const std::string &line : lines) {
        // The newline makes the match reach the end of a line, though it may begin mid-line: "b"
        // is found in "ab".
        size_t found = out.find(line + "\n", at);
        ASSERT_NE(std::string::npos, found) << "missing \"" << line << "\" in:\n" << out;
        at = found + line.size();
    }
}
