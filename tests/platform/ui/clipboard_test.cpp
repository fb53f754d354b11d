// The terminal's clipboard: code-page-437 text in, the same bytes out, and Unicode text as
// other programs read and write it.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/codepage.h"
#include "platform/ui/clipboard.h"

namespace {

// What another program reads from the clipboard.
std::u32string OtherProgramSees() {
    // Converted to whole code points, so a character outside the basic plane counts as one element
    // and not as two surrogates.
    const std::u32string s = QApplication::clipboard()->text().toStdU32String();
    return s;
}

TEST(Clipboard, EveryPrintableByteRoundTripsAndOthersSeeItsUnicode) {
    std::string bytes;
    std::u32string expected;
    // Starts at the space: the bytes below are control codes in text, and the line ends and tabs
    // among them have their own test.
    for (int b = 0x20; b <= 0xFF; ++b) {
        bytes.push_back(char(b));
        // DEL is a control in text, not the house glyph of the screen.
        expected.push_back(b == 0x7F ? U'\x7F' : Cp437ToUnicode(uint8_t(b)));
    }
    ASSERT_TRUE(SetClipboardOemText(bytes));
    EXPECT_TRUE(ClipboardHasText());
    std::string back;
    ASSERT_TRUE(GetClipboardOemText(back));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(OtherProgramSees(), expected);
}

// The round trip above takes its expected values from Cp437ToUnicode and would agree with a wrong
// table entry. Here the code points are written out, which checks the table itself.
TEST(Clipboard, KnownCharactersReachOtherProgramsAsTheirUnicode) {
    struct Case {
        uint8_t byte;
        char32_t unicode;
    } cases[] = {
        {'A', U'A'},       {0x7F, U'\x7F'},   {0x80, U'\u00C7'}, {0x81, U'\u00FC'},
        {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xB0, U'\u2591'},
        {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
        {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF9, U'\u2219'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetClipboardOemText(std::string(1, char(c.byte))));
        EXPECT_EQ(OtherProgramSees(), std::u32string(1, c.unicode)) << int(c.byte);
    }
}

TEST(Clipboard, LineEndsAndTabsStayControlCharacters) {
    // Holds CRLF, a lone LF and a lone CR, none of which may be converted into another, since the
    // receiver may treat them differently.
    const std::string text = "one\r\ntwo\nthree\rfour\tfive\r\n";
    ASSERT_TRUE(SetClipboardOemText(text));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
    std::string back;
    ASSERT_TRUE(GetClipboardOemText(back));
    EXPECT_EQ(back, text);
}

// Characters that code page 437 lacks become '?', one for each character even where UTF-16 needs
// two units. The literal for "Grüße" is split before its last letter because a hex escape takes in
// all the hex digits that follow, and 'e' is one.
TEST(Clipboard, TextFromOtherProgramsBecomesCodePage437) {
    struct Case {
        const char* utf8;
        const char* cp437;
    } cases[] = {
        {"plain\r\nline\n", "plain\r\nline\n"},
        {"Gr\u00FC\u00DFe", "Gr\x81\xE1"
                            "e"},
        {"\u250C\u2500\u2510\u2502\u2588", "\xDA\xC4\xBF\xB3\xDB"},
        {"\u263A\u2302", "\x01\x7F"}, // the screen glyphs map back to their bytes
        {"\u20AC \u4E2D", "? ?"},     // no byte in the set
        {"\U0001F600x", "?x"},        // outside the basic plane: one '?' per character
    };
    for (const Case& c : cases) {
        QApplication::clipboard()->setText(QString::fromUtf8(c.utf8));
        std::string got;
        ASSERT_TRUE(GetClipboardOemText(got)) << c.utf8;
        EXPECT_EQ(got, c.cp437) << c.utf8;
    }
}

TEST(Clipboard, EmptyOrPictureOnlyClipboardHasNoText) {
    QApplication::clipboard()->clear();
    // Filled beforehand to show that a failed read clears the string instead of leaving old text
    // in it.
    std::string got = "stale";
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_FALSE(GetClipboardOemText(got));
    EXPECT_TRUE(got.empty());

    // Not deleted here, because QClipboard takes ownership of the data passed to setMimeData.
    auto* data = new QMimeData;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
    got = "stale";
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_FALSE(GetClipboardOemText(got));
    EXPECT_TRUE(got.empty());

    // Empty text counts as no text, even though a text entry was set.
    QApplication::clipboard()->setText(QString());
    EXPECT_FALSE(ClipboardHasText());
}

} // namespace
