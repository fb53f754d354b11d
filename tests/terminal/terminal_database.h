// The terminal database as ncurses-term has it: what a shell command prints, and the
// bytes of a capability of an entry with its parameters (`tput -T ENTRY CAP ARGS`).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zv_terminfo {

// Everything the command writes to its standard output; a failure of the command fails
// the test.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

inline std::string Tput(const std::string& entry, const std::string& args) {
    return CommandOutput("tput -T " + entry + " " + args);
}

// The same, empty when the entry has no such capability.
inline std::string TputIfAny(const std::string& entry, const std::string& args) {
    std::string out;
    std::FILE* p = popen(("tput -T " + entry + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

} // namespace zv_terminfo
