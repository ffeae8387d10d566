/*
 * Writes the code to a temporary file, has objdump disassemble it and keeps the instruction text
 * of each output line. The file is removed after the pipe has been read to its end.
 */
#include "support/x86_disasm.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

// A blank is only remembered and comes out before the next visible character, so leading and
// trailing ones vanish: "  mov   eax,1 " becomes "mov eax,1".
static std::string collapse(const std::string &s)
{
    std::string out;
    bool space = false;
    for (char ch : s) {
        if (ch == ' ' || ch == '\t') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += ch;
    }
    return out;
}

std::vector<std::string> x86Disassemble(const std::vector<u8> &bytes)
{
    char path[] = "/tmp/vorna-emit-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ((ssize_t)bytes.size(), write(fd, bytes.data(), bytes.size()));
    close(fd);
    // An x86 instruction has at most 15 bytes, so a width of 16 keeps each on one line.
    std::string command = std::string("objdump -D -b binary -m i386 -M intel --insn-width=16 ") + path;
    FILE *pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe)) {
        // "   8:\t81 05 ...\tadd ..."
        std::string s(line);
        size_t colon = s.find(":\t");
        if (colon == std::string::npos) continue;
        // The search starts past the tab after the colon and finds the one between the hex bytes
        // and the text.
        size_t text = s.find('\t', colon + 2);
        if (text == std::string::npos) continue;
        std::string t = s.substr(text + 1);
        while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
        lines.push_back(collapse(t));
    }
    if (pipe) pclose(pipe);
    unlink(path);
    return lines;
}
