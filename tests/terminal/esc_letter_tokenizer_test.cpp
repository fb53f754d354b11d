// The ESC-plus-letter tokeniser: controls, printables and commands with their declared
// argument bytes, whatever the block boundaries.
#include <gtest/gtest.h>

#include <string>

#include "terminal/esc_letter_tokenizer.h"

namespace {

using TKind = TEscLetterTokenizer::TKind;

// Every completed token, space-ended: C<hex> control, P<char> printable, E<cmd>[args] after
// a lead-in, X<control>[args] a control with arguments.
std::string Tokens(TEscLetterTokenizer& t, std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        TEscLetterTokenizer::TToken k = t.Feed(uint8_t(ch));
        char buf[8];
        switch (k.kind) {
        case TKind::None:
            continue;
        case TKind::Control:
            std::snprintf(buf, sizeof buf, "C%02X", k.byte);
            out += buf;
            break;
        case TKind::Printable:
            out += 'P';
            out += char(k.byte);
            break;
        case TKind::Command:
            out += k.control ? 'X' : 'E';
            out += char(k.byte);
            for (uint8_t a : k.Args())
                out += char(a);
            break;
        }
        out += ' ';
    }
    return out;
}

TEST(EscLetterTokenizer, SplitsControlsPrintablesAndCommands) {
    struct {
        const char* bytes;
        const char* tokens;
    } cases[] = {
        {"ab\r\n", "Pa Pb C0D C0A "},
        {"\x1b"
         "A",
         "EA "},
        {"\x1bY%*x", "EY%* Px "},
        {"\x1bYq\x1b"
         "B",
         "EB "}, // a lead-in abandons the address
        {"\x1b\x1b"
         "C",
         "EC "},                  // a second lead-in starts again
        {"\x1bQz", "EQ Pz "},     // unknown: no arguments, next byte shown
        {"\x1bY\r\n", "EY\r\n "}, // arguments are taken whatever they are
        {"\x7f\xff", "P\x7f P\xff "},
        {"\x1b", ""}, // incomplete
    };
    for (const auto& c : cases) {
        TEscLetterTokenizer t;
        t.SetArgCount('Y', 2);
        EXPECT_EQ(Tokens(t, c.bytes), c.tokens) << c.bytes;
    }
}

TEST(EscLetterTokenizer, StateCarriesAcrossBlocksAndResetDropsIt) {
    TEscLetterTokenizer t;
    t.SetArgCount('Y', 2);
    EXPECT_EQ(t.State(), TEscLetterTokenizer::kGround);
    EXPECT_EQ(Tokens(t, "\x1b"), "");
    EXPECT_EQ(t.State(), TEscLetterTokenizer::kAfterLeadIn);
    EXPECT_EQ(Tokens(t, "Y"), "");
    EXPECT_EQ(t.State(), TEscLetterTokenizer::kFirstArg);
    EXPECT_EQ(Tokens(t, "!"), "");
    EXPECT_EQ(t.State(), TEscLetterTokenizer::kFirstArg + 1);
    EXPECT_EQ(Tokens(t, "\""), "EY!\" ");
    EXPECT_EQ(t.State(), TEscLetterTokenizer::kGround);
    Tokens(t, "\x1bY");
    t.Reset();
    EXPECT_EQ(Tokens(t, "q"), "Pq ");
}

TEST(EscLetterTokenizer, OwnLeadInAndArgumentCountsBounded) {
    TEscLetterTokenizer t('~');
    t.SetArgCount(0x11, 2);
    t.SetArgCount('x', 99);
    t.SetArgCount('y', -3);
    EXPECT_EQ(t.ArgCount('x'), TEscLetterTokenizer::kMaxArgs);
    EXPECT_EQ(t.ArgCount('y'), 0);
    EXPECT_EQ(Tokens(t, "\x1b~\x11"
                        "ab~y"),
              "C1B E\x11"
              "ab Ey ");
    EXPECT_EQ(Tokens(t, "~x1234z"), "Ex1234 Pz ");
}

TEST(EscLetterTokenizer, SecondLeadInRawArgumentsAndControlsWithArguments) {
    struct {
        bool raw;
        const char* bytes;
        const char* tokens;
    } cases[] = {
        {true, "~\x11~b", "E\x11~b "}, // a lead-in among raw arguments
        {true,
         "~\x11\x1b"
         "b",
         "E\x11\x1b"
         "b "},                                       // the other lead-in too
        {false, "~\x11~\x12", "E\x12 "},              // not raw: it starts a new command
        {true, "\x1b\x12x", "E\x12 Px "},             // either lead-in begins a command
        {true, "~~\x12", "E\x12 "},                   // the command byte is never raw
        {true, "\x10\x1e\x05z", "X\x10\x1e\x05 Pz "}, // a control with two arguments
        {false,
         "\x10"
         "a\x1b"
         "Bc",
         "EB Pc "},                       // a lead-in abandons its arguments
        {true, "\x0b\r\x10", "C0B C0D "}, // other controls, and one incomplete
    };
    for (const auto& c : cases) {
        TEscLetterTokenizer t('~');
        t.AddLeadIn(0x1B);
        t.SetArgCount(0x11, 2);
        t.SetControlArgCount(0x10, 2);
        t.SetRawArguments(c.raw);
        EXPECT_EQ(Tokens(t, c.bytes), c.tokens) << c.bytes;
    }
}

TEST(EscLetterTokenizer, ControlArgumentsBoundedAndStateCarried) {
    TEscLetterTokenizer t;
    t.SetControlArgCount(0x10, 99);
    t.SetControlArgCount(0x0B, 1);
    t.SetControlArgCount(0x41, 3); // not a control: ignored
    EXPECT_EQ(Tokens(t, "A"), "PA ");
    EXPECT_EQ(Tokens(t, "\x0b"), "");
    EXPECT_EQ(t.State(), TEscLetterTokenizer::kFirstArg);
    EXPECT_EQ(Tokens(t, "\x05"), "X\x0b\x05 ");
    EXPECT_EQ(Tokens(t, "\x10"
                        "1234x"),
              "X\x10"
              "1234 Px ");
    t.SetControlArgCount(0x0B, 0);
    EXPECT_EQ(Tokens(t, "\x0b"), "C0B ");
}

TEST(EscLetterTokenizer, LeadInAsData) {
    TEscLetterTokenizer t;
    t.SetArgCount('=', 2);
    t.SetLeadInIsData(true);
    // Inside a command the lead-in is a byte of it: a command byte or an argument.
    EXPECT_EQ(Tokens(t, "\x1b=\x1b(x"), "E=\x1b( Px ");
    EXPECT_EQ(Tokens(t, "\x1b\x1b"), "E\x1b ");
    // In ground it still starts a command.
    EXPECT_EQ(Tokens(t, "a\x1b=!!"), "Pa E=!! ");
}

} // namespace
