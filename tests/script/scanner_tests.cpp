// Tokens of the script language.
#include <gtest/gtest.h>

#include "script/compiler/scanner.h"

using namespace zvscript;

namespace {
// Reads the first token of the text. `end`, when given, receives the position after it, which
// shows how many characters the scanner used.
TToken Scan(const std::string& text, size_t* end = nullptr) {
    TToken t;
    size_t pos = 0;
    ScanToken(t, text.c_str(), pos);
    if (end)
        *end = pos;
    return t;
}
} // namespace

// For an invalid token `value` holds the error code, 5 for a number too large and 3 for a bad
// prefix. Hexadecimal may use all 32 bits, so &HFFFFFFFF is -1, while decimal stops at 2147483647.
TEST(ScriptScanner, Numbers) {
    struct {
        const char* text;
        int kind;
        int32_t value;
    } cases[] = {
        {"2147483647", TK_INTEGER, 2147483647},
        {"2147483648", TK_INVALID, 5},
        {"&H7FFFFFFF", TK_INTEGER, 0x7FFFFFFF},
        {"&hff", TK_INTEGER, 255},
        {"0x1F", TK_INTEGER, 31},
        {"0X1f", TK_INTEGER, 31},
        {"&HFFFFFFFF", TK_INTEGER, -1},
        {"&H100000000", TK_INVALID, 5},
        {"&Q", TK_INVALID, 3},
        {"&H", TK_INTEGER, 0},
    };
    for (const auto& c : cases) {
        const TToken t = Scan(c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.value, c.value) << c.text;
    }
}

// Digits may be missing on one side of the point, and D marks an exponent as E does: 2.5D2 is 250.
// An exponent too large for the type gives error 6.
TEST(ScriptScanner, Reals) {
    struct {
        const char* text;
        float value;
    } cases[] = {{"1.5", 1.5f},    {".5", 0.5f},     {"5.", 5.0f},
                 {"1E3", 1000.0f}, {"1e-3", 0.001f}, {"2.5D2", 250.0f}};
    for (const auto& c : cases) {
        const TToken t = Scan(c.text);
        EXPECT_EQ(t.kind, TK_REAL) << c.text;
        EXPECT_FLOAT_EQ(t.real, c.value) << c.text;
    }
    EXPECT_EQ(Scan("1e999").kind, TK_INVALID);
    EXPECT_EQ(Scan("1e999").value, 6);
}

TEST(ScriptScanner, NamesKeywordsAndPunctuation) {
    TToken t = Scan("print");
    EXPECT_EQ(t.kind, TK_KEYWORD);
    EXPECT_EQ(t.value, KW_PRINT);
    t = Scan("mid$");
    EXPECT_EQ(t.kind, TK_KEYWORD);
    EXPECT_EQ(t.value, KW_MIDS);
    EXPECT_EQ(Scan("LEN$").kind, TK_INVALID);
    EXPECT_EQ(Scan("END%").kind, TK_INVALID);
    // Names are stored in capitals, with the type character split off. A keyword accepts one only
    // where it is part of the keyword, as in MID$ but not LEN$.
    t = Scan("abc_1&");
    EXPECT_EQ(t.kind, TK_IDENT);
    EXPECT_EQ(t.text, "ABC_1");
    EXPECT_EQ(t.typeChar, '&');
    EXPECT_EQ(Scan("<>").value, PC_NE);
    EXPECT_EQ(Scan("<=").value, PC_LE);
    EXPECT_EQ(Scan(">=").value, PC_GE);
    size_t end = 0;
    // "=<" is not joined into one operator: the scanner stops after the first character.
    t = Scan("=<", &end);
    EXPECT_TRUE(t.IsPunct('='));
    EXPECT_EQ(end, 1u);
    for (const char* bad : {"[", "]", "_x"})
        EXPECT_EQ(Scan(bad).kind, TK_INVALID) << bad;
    t = Scan(".x");
    EXPECT_TRUE(t.IsPunct('.'));
    t = Scan("\"abc");
    EXPECT_EQ(t.kind, TK_INVALID);
    EXPECT_EQ(t.value, 7);
    t = Scan("\"\"");
    EXPECT_EQ(t.kind, TK_STRING);
    EXPECT_EQ(t.text, "");
    // The byte 0xE9 is 233, which as a signed char is 233 - 256 = -23.
    EXPECT_EQ(Scan("\xE9").value, -23); // sign-extended code
}

// Keyword codes start at 1, leaving 0 for "not found", and follow the order of the texts. The
// strict comparison also rules out duplicates, so a new keyword must go in at its sorted place.
TEST(ScriptScanner, KeywordTableIsSortedAndComplete) {
    for (int k = 1; k <= KW_COUNT; ++k) {
        EXPECT_EQ(FindKeyword(KeywordText(k)), k) << KeywordText(k);
        if (k > 1) {
            EXPECT_LT(std::string(KeywordText(k - 1)), std::string(KeywordText(k)));
        }
    }
    EXPECT_EQ(KW_COUNT, 74);
    EXPECT_EQ(FindKeyword("XOR"), 74);
    EXPECT_EQ(FindKeyword("NOPE"), 0);
}
