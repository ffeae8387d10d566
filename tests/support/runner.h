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

#endif
