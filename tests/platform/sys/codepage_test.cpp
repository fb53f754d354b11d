/*
 * Checks the conversions between code page 437, Windows-1252 and Unicode, byte by byte and on
 * strings. Exact mappings must survive a round trip, while the direct 437 to 1252 conversions may
 * fall back to a similar character. The UTF-8 tests cover both lossy conversion, which puts a
 * question mark for what cannot be expressed, and plain validation.
 */
#include "platform/sys/codepage.h"

#include <gtest/gtest.h>

namespace {

bool PrintableAscii(uint8_t c) {
    return c >= 0x20 && c < 0x7F;
}

} // namespace

TEST(CodePage, AllBytesRoundTripThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        // All 256 bytes must map to distinct characters, or two of them could not both come back.
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(b))), b) << "437 byte " << b;
        EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(uint8_t(b))), b) << "1252 byte " << b;
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // The string holds a zero byte too, so the conversions must go by length and not stop at a
    // NUL.
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CodePage, KnownCharacters) {
    // Bytes below 0x20 are glyphs in the 437 column and control characters in the 1252 column. The
    // five bytes 1252 leaves unassigned, such as 0x81, map to the code point of the same value.
    struct Case {
        uint8_t byte;
        char32_t cp437;
        char32_t ansi;
    } cases[] = {
        {0x00, 0x0000, 0x0000}, {0x01, 0x263A, 0x0001}, {0x0D, 0x266A, 0x000D},
        {0x1F, 0x25BC, 0x001F}, {0x41, 'A', 'A'},       {0x7F, 0x2302, 0x007F},
        {0x80, 0x00C7, 0x20AC}, {0x81, 0x00FC, 0x0081}, {0x8D, 0x00EC, 0x008D},
        {0x8F, 0x00C5, 0x008F}, {0x90, 0x00C9, 0x0090}, {0x9D, 0x00A5, 0x009D},
        {0x9E, 0x20A7, 0x017E}, {0xB0, 0x2591, 0x00B0}, {0xC4, 0x2500, 0x00C4},
        {0xDB, 0x2588, 0x00DB}, {0xE1, 0x00DF, 0x00E1}, {0xFE, 0x25A0, 0x00FE},
        {0xFF, 0x00A0, 0x00FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp437) << int(c.byte);
        EXPECT_EQ(AnsiToUnicode(c.byte), c.ansi) << int(c.byte);
    }
    // Raw control characters and their glyphs both give the 437 byte.
    EXPECT_EQ(UnicodeToCp437(0x0D), 0x0D);
    EXPECT_EQ(UnicodeToCp437(0x266A), 0x0D);
    EXPECT_EQ(UnicodeToCp437(0x7F), 0x7F);
    // -1 means the set lacks the character: 437 has no euro sign, and 1252 has no box-drawing
    // line.
    EXPECT_EQ(UnicodeToCp437(0x20AC), -1);
    EXPECT_EQ(UnicodeToAnsi(0x2500), -1);
    EXPECT_EQ(UnicodeToAnsi(0x00A0), 0xA0);
}

TEST(CodePage, BestFitExactWhereTheOtherSetHasTheCharacter) {
    for (int b = 0x80; b < 0x100; ++b) {
        uint8_t oem = AnsiToOemChar(uint8_t(b));
        int exact = UnicodeToCp437(AnsiToUnicode(uint8_t(b)));
        if (exact >= 0x80)
            EXPECT_EQ(oem, exact) << "1252 byte " << b;
        else
            EXPECT_TRUE(PrintableAscii(oem) || (oem >= 0x80 && Cp437ToUnicode(oem) != 0))
                << "1252 byte " << b << " -> " << int(oem);

        uint8_t ansi = OemToAnsiChar(uint8_t(b));
        exact = UnicodeToAnsi(Cp437ToUnicode(uint8_t(b)));
        // In this direction the fallback must also avoid the five bytes that 1252 leaves
        // unassigned.
        if (exact >= 0x80)
            EXPECT_EQ(ansi, exact) << "437 byte " << b;
        else
            EXPECT_TRUE(PrintableAscii(ansi) ||
                        (ansi >= 0xA0 || (ansi >= 0x80 && ansi != 0x81 && ansi != 0x8D &&
                                          ansi != 0x8F && ansi != 0x90 && ansi != 0x9D)))
                << "437 byte " << b << " -> " << int(ansi);
    }
    // ASCII, control characters included, passes unchanged both ways.
    for (int b = 0; b < 0x80; ++b) {
        EXPECT_EQ(AnsiToOemChar(uint8_t(b)), b);
        EXPECT_EQ(OemToAnsiChar(uint8_t(b)), b);
    }
}

TEST(CodePage, BestFitSamples) {
    // The samples show the kinds of fallback: curly quotes become straight, accented capitals lose
    // their accent, and box lines turn into dashes, bars and plus signs. A byte with no likeness,
    // 0x81, gives a question mark.
    struct Case {
        uint8_t from;
        uint8_t to;
    } ansiToOem[] = {{0xE9, 0x82}, {0x82, ','}, {0x93, '"'}, {0x92, '\''}, {0x96, '-'},
                     {0xC0, 'A'},  {0xF5, 'o'}, {0x8A, 'S'}, {0x81, '?'},  {0xA0, 0xFF}},
      oemToAnsi[] = {{0xC4, '-'},  {0xB3, '|'},  {0xDA, '+'}, {0xB1, '#'},
                     {0x82, 0xE9}, {0xE1, 0xDF}, {0xE3, 'p'}, {0xF9, 0xB7}};
    for (const Case& c : ansiToOem)
        EXPECT_EQ(AnsiToOemChar(c.from), c.to) << int(c.from);
    for (const Case& c : oemToAnsi)
        EXPECT_EQ(OemToAnsiChar(c.from), c.to) << int(c.from);
}

TEST(CodePage, StringConversions) {
    char buf[16] = "caf\xE9 \x93x\x94";
    // Source and target are the same buffer, which works because each byte becomes exactly one
    // byte.
    AnsiToOem(buf, buf);
    EXPECT_STREQ(buf, "caf\x82 \"x\"");
    OemToAnsi("\xC9\xCD\xBB", buf);
    EXPECT_STREQ(buf, "+=+");

    const char raw[4] = {'\x82', '\0', '\xC4', 'z'};
    char out[4] = {};
    OemToAnsiBuff(raw, out, 4); // goes on past the NUL
    // The explicit length keeps the part after the NUL in the comparison.
    EXPECT_EQ(std::string(out, 4), std::string("\xE9\0-z", 4));
    AnsiToOemBuff(raw, out, 4);
    EXPECT_EQ(std::string(out, 4), std::string(",\0\x8Ez", 4)); // 1252 0xC4 is Ä
}

TEST(CodePage, Utf8) {
    EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB\x01"), "\u2554\u2550\u2557\u263A");
    EXPECT_EQ(AnsiToUtf8("\x80\xE9"), "\u20AC\u00E9");
    // The box corner and the emoji are three and four bytes long, yet each becomes a single
    // question mark: well-formed characters are replaced whole.
    EXPECT_EQ(Utf8ToAnsi("\u20AC \u00E9 \u2554 \U0001F600"), "\x80 \xE9 ? ?");
    EXPECT_EQ(Utf8ToCp437("\u2554 \u00E9 \u20AC"), "\xC9 \x82 ?");
    // Malformed input: each bad byte becomes one '?'.
    EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");
    EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "??");           // overlong '/'
    EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "???");      // surrogate
    EXPECT_EQ(Utf8ToAnsi("\xF4\x90\x80\x80"), "????"); // beyond U+10FFFF
    EXPECT_EQ(Utf8ToAnsi("\xFF"), "?");
    EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(CodePage, AnsiLettersUpperCase) {
    EXPECT_EQ(AnsiUpperChar('a'), 'A');
    EXPECT_EQ(AnsiUpperChar('Z'), 'Z');
    EXPECT_EQ(AnsiUpperChar(0xE9), 0xC9); // e acute
    // The division sign lies 0x20 above the multiplication sign, just as small letters lie above
    // capitals, so a plain subtraction would wrongly change it.
    EXPECT_EQ(AnsiUpperChar(0xF7), 0xF7); // division sign
    // The capital is not 0x20 below but in the 0x80 range.
    EXPECT_EQ(AnsiUpperChar(0xFF), 0x9F); // y diaeresis
    EXPECT_EQ(AnsiUpperChar(0x9A), 0x8A); // s caron
    EXPECT_EQ(AnsiUpperChar('1'), '1');
}

TEST(Codepage, ValidUtf8) {
    // The valid samples include sequences of two, three and four bytes; each invalid one breaks a
    // single rule of the encoding.
    struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x93\xA0", true},
        {"\xC3", false},             // cut short
        {"\xC3(", false},            // no continuation byte
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\x82\xC4", false},         // code page 437 bytes
        {"\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}
