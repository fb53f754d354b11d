// What the terminal database (ncurses-term) sends for a capability, and that sent to an
// emulation: for the tests that check an emulation against a terminfo entry.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "terminal/emulation.h"
#include "terminal_database.h"

// The bytes of `tput -T term args`: the capability with its parameters.
inline std::string TerminfoCap(const std::string& term, const std::string& args) {
    return zv_terminfo::Tput("'" + term + "'", args);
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
