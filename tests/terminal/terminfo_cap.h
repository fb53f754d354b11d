// What the terminal database (ncurses-term) sends for a capability, and that sent to an
// emulation: for the tests that check an emulation against a terminfo entry.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "terminal/emulation.h"

// The bytes of `tput -T term args`: the capability with its parameters.
inline std::string TerminfoCap(const std::string& term, const std::string& args) {
    std::string out;
    std::string command = "tput -T '" + term + "' " + args;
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

// Feeds the capability to the emulation and returns what it answered.
inline std::string SendTerminfoCap(TEmulation& emu, const std::string& term,
                                   const std::string& args) {
    std::string bytes = TerminfoCap(term, args);
    EXPECT_FALSE(bytes.empty()) << args;
    emu.Receive(bytes);
    std::string reply;
    uint8_t b;
    while (emu.TakeOutgoing(b))
        reply.push_back(char(b));
    return reply;
}
