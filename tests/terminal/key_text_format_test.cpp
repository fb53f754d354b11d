// The texts of the translation-table and key-assignment dialogs: table values shown and
// typed in three formats, key texts shown as bytes and read back into caret notation.
#include <gtest/gtest.h>

#include <string>

#include "terminal/key_text_format.h"

namespace {

// A code below 32 shows as a caret and the character 64 above it: 27 becomes "^[" because '[' is
// 91. Decimal is padded to three digits and hex to two lower-case ones, while 200 in character
// format stays the raw byte.
TEST(KeyTextFormat, TableValuesShowInTheirFormat) {
    struct TCase {
        int value, format;
        const char* shown;
    } cases[] = {
        {0, kFormatCharacter, "^@"}, {31, kFormatCharacter, "^_"}, {27, kFormatCharacter, "^["},
        {32, kFormatCharacter, " "}, {65, kFormatCharacter, "A"},  {200, kFormatCharacter, "\xC8"},
        {7, kFormatDecimal, "007"},  {255, kFormatDecimal, "255"}, {15, kFormatHex, "0f"},
        {255, kFormatHex, "ff"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatTableValue(uint8_t(c.value), c.format), c.shown) << c.value;
}

// A lone caret is the character 94, but a caret with something after it must be a control code, so
// "^a" and "^`" fail where "^[" gives 27. Numbers may be shorter than they are shown, and hex
// digits may be of either case.
TEST(KeyTextFormat, TableValuesAreReadAsTyped) {
    struct TCase {
        const char* text;
        int format;
        int value; // -1: invalid
    } cases[] = {
        {"A", kFormatCharacter, 65},  {"^[", kFormatCharacter, 27}, {"^@", kFormatCharacter, 0},
        {"^_", kFormatCharacter, 31}, {"^", kFormatCharacter, 94},  {"^a", kFormatCharacter, -1},
        {"ab", kFormatCharacter, -1}, {"^`", kFormatCharacter, -1}, {"", kFormatCharacter, -1},
        {"0", kFormatDecimal, 0},     {"255", kFormatDecimal, 255}, {"256", kFormatDecimal, -1},
        {"12a", kFormatDecimal, -1},  {"1234", kFormatDecimal, -1}, {"F", kFormatHex, 15},
        {"ff", kFormatHex, 255},      {"0A", kFormatHex, 10},       {"fff", kFormatHex, -1},
        {"g", kFormatHex, -1},        {"", kFormatHex, -1},
    };
    for (const TCase& c : cases) {
        uint8_t v = 0;
        const bool ok = ParseTableValue(c.text, c.format, v);
        EXPECT_EQ(ok, c.value >= 0) << '"' << c.text << "\" " << c.format;
        if (ok && c.value >= 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Every value shown in any format reads back as itself.
    for (int f : {kFormatCharacter, kFormatDecimal, kFormatHex}) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int v = 0; v < 256; ++v) {
            uint8_t back = 0;
            ASSERT_TRUE(ParseTableValue(FormatTableValue(uint8_t(v), f), f, back)) << v;
            ASSERT_EQ(back, v) << f;
        }
    }
}

// "^|" stands for the caret itself, which keeps a caret followed by a letter from turning into a
// control code. A caret that starts no known pair, as in "^~x" or at the end of "a^", is kept as
// typed.
TEST(KeyTextFormat, StoredTextsStandForBytes) {
    EXPECT_EQ(KeyTextBytes("^[[A"), "\x1b[A");
    EXPECT_EQ(KeyTextBytes("^a^Z"), "\x01\x1a");
    EXPECT_EQ(KeyTextBytes("^|"), "^");
    EXPECT_EQ(KeyTextBytes("^~x"), "^~x");
    EXPECT_EQ(KeyTextBytes("a^"), "a^");
    EXPECT_EQ(BytesToKeyText("\x01\x1b^A", 64), "^A^[^|A");
    // What does not fit is dropped, a two-character byte whole.
    EXPECT_EQ(BytesToKeyText(std::string(70, 'x'), 64), std::string(63, 'x'));
    // The limit of 64 leaves room for 63 characters. After 62 x's the pair "^A" would need 64, and
    // half of it would read back as a plain caret.
    EXPECT_EQ(BytesToKeyText(std::string(62, 'x') + "\x01", 64), std::string(62, 'x'));
    EXPECT_EQ(FormatKeyText("^|", kFormatDecimal), "094 ");
    EXPECT_EQ(FormatKeyText("^[[A", kFormatHex), "1b 5b 41 ");
    EXPECT_EQ(FormatKeyText("^[[A", kFormatCharacter), "^[[A");
}

// The error is a half-open range of offsets into the shown text: in "65 256" the number 256 fills
// offsets 3 to 5, so it is reported as 3, 6.
TEST(KeyTextFormat, ShownTextsAreReadBackOrPointAtTheError) {
    struct TCase {
        const char* shown;
        int format;
        const char* stored; // nullptr: invalid
        size_t errStart = 0, errEnd = 0;
    } cases[] = {
        {"065 066 ", kFormatDecimal, "AB"},
        {"065 066", kFormatDecimal, "AB"},
        {"001 027", kFormatDecimal, "^A^["},
        {"094 ", kFormatDecimal, "^|"},
        {"0065", kFormatDecimal, "A"},
        {"", kFormatDecimal, ""},
        {" 65", kFormatDecimal, nullptr, 0, 1},
        {"65  66", kFormatDecimal, nullptr, 3, 4},
        {"00065", kFormatDecimal, nullptr, 0, 5},
        {"65 256", kFormatDecimal, nullptr, 3, 6},
        {"65 6x", kFormatDecimal, nullptr, 3, 5},
        {"1b 5B 41 ", kFormatHex, "^[[A"},
        {"1b 5b4", kFormatHex, nullptr, 3, 6},
        {"any text ^[", kFormatCharacter, "any text ^["},
    };
    for (const TCase& c : cases) {
        // The starting text shows that a failed parse leaves the output string alone.
        std::string stored = "unchanged";
        TKeyTextError err;
        const bool ok = ParseKeyText(c.shown, c.format, 64, stored, &err);
        EXPECT_EQ(ok, c.stored != nullptr) << '"' << c.shown << '"';
        if (c.stored) {
            EXPECT_EQ(stored, c.stored) << c.shown;
        } else {
            EXPECT_EQ(stored, "unchanged");
            EXPECT_EQ(err.start, c.errStart) << c.shown;
            EXPECT_EQ(err.end, c.errEnd) << c.shown;
        }
    }
    // A text shown in a number format reads back as the stored text it came from.
    for (const char* text : {"^[[A", "^|x", "plain", "\x80\xff", "a^"}) {
        // The bytes are compared, not the texts, because one byte string can have two spellings:
        // "a^" is shown as "097 094 " and comes back as "a^|".
        for (int f : {kFormatDecimal, kFormatHex}) {
            std::string back;
            ASSERT_TRUE(ParseKeyText(FormatKeyText(text, f), f, 64, back));
            EXPECT_EQ(KeyTextBytes(back), KeyTextBytes(text)) << text;
        }
    }
}

} // namespace
