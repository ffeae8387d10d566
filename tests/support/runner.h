// The headless runner (tests/runner, vorna-run) run as a process, for tests
// of guest programs that check what it printed.
#ifndef VORNA_TESTS_SUPPORT_RUNNER_H
#define VORNA_TESTS_SUPPORT_RUNNER_H

#include <string>
#include <vector>

struct RunnerResult {
    int status = -1; // the exit status; -1 where it did not exit
    std::string out; // standard output and standard error
};

// Runs "<before> vorna-run <arguments>" in a shell: `before` may change
// directory or set variables ("cd 'dir' && NAME=value").
RunnerResult runRunner(const std::string &arguments, const std::string &before = "");

// Each expected line appears in `out`, in this order.
void expectLines(const std::string &out, const std::vector<std::string> &lines);

// What an EE guest program printed after the built-in kernel handed over to
// it; the whole output where the kernel never said so.
std::string guestProgramText(const std::string &out);

// Runs the guest program `program` (a path) under --cpu interp and under
// --cpu rec: both exit 0 and print the same, the recompiler's report of the
// host's features aside, and the program prints `text` after the kernel's
// start-up.
void expectTextUnderBothBackEnds(const std::string &program, const std::string &text);

#endif
