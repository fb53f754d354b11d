// The text layer against libvterm: the same streams to both, libvterm's cells drawn with
// the program's 8 x 8 face in their text colours, and those pixels compared with the text
// window's in the picture, cell by cell, with the cursor and the replies.
//
// libvterm is a Unicode terminal: it is given the stream with every byte from 0x80 up as the
// UTF-8 of its code-page-437 character, and its cells are turned back into code page 437
// to be drawn. Its colours map as the text layer shows them: bold on colours 0-7 is the
// bright colour, the default colours are light grey on black (attribute 7), reverse swaps
// them. Underline and blink are kept by both and shown by neither.
#include <gtest/gtest.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/sys/codepage.h"
#include "rip_text_test_rig.h"
#include "tests/terminal/stream_corpus.h"

namespace {

using rip_test::CellsDiffer;
using rip_test::TRig;

// The RIPscrip text window at set-up: 80 x 43 cells of 8 x 8.
constexpr int kRows = 43, kCols = 80;

class TReference {
public:
    TReference() : vt_(vterm_new(kRows, kCols)) {
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &TReference::Output, this);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~TReference() { vterm_free(vt_); }
    TReference(const TReference&) = delete;
    TReference& operator=(const TReference&) = delete;

    void Feed(std::string_view bytes) {
        std::string utf8;
        for (char c : bytes)
            utf8 += uint8_t(c) < 0x80 ? std::string(1, c) : Cp437ToUtf8(std::string(1, c));
        vterm_input_write(vt_, utf8.data(), utf8.size());
    }
    // The cell as the text layer would hold it: a code-page-437 character and attribute.
    std::pair<uint8_t, uint16_t> Cell(int row, int col) const {
        VTermScreenCell c;
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        int fg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? 7 : c.fg.indexed.idx;
        int bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? 0 : c.bg.indexed.idx;
        if (c.attrs.bold && fg < 8)
            fg += 8;
        if (c.attrs.reverse)
            std::swap(fg, bg);
        int ch = c.chars[0] == 0 ? ' ' : UnicodeToCp437(c.chars[0]);
        return {uint8_t(ch < 0 ? '?' : ch), uint16_t((fg & 0x0F) | (bg & 0x0F) << 4)};
    }
    VTermPos Cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    std::string replies;

private:
    static void Output(const char* bytes, size_t length, void* user) {
        static_cast<TReference*>(user)->replies.append(bytes, length);
    }
    VTerm* vt_;
    VTermScreen* screen_;
};

// The first few differing cells and the cursor, as text; empty when both agree.
std::string Differences(const TRig& rig, const TReference& ref) {
    std::ostringstream out;
    int shown = 0;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            auto [ch, attr] = ref.Cell(row, col);
            std::string d =
                CellsDiffer(rig.canvas, rig.layer, col, row, std::string(1, char(ch)), attr);
            if (!d.empty() && shown++ < 5)
                out << d << " (theirs 0x" << std::hex << int(ch) << " attr 0x" << attr << std::dec
                    << ")\n";
        }
    VTermPos pos = ref.Cursor();
    if (pos.row != rig.layer.Row() || pos.col != rig.layer.Column())
        out << "cursor: ours " << rig.layer.Column() << "," << rig.layer.Row() << "; theirs "
            << pos.col << "," << pos.row << "\n";
    if (rig.host.replies != ref.replies)
        out << "replies differ\n";
    return out.str();
}

// Feeds both in pieces and compares after each; the first disagreement is reported.
void Compare(const std::string& name, std::string_view bytes, size_t piece = 0) {
    TRig rig;
    TReference ref;
    if (piece == 0)
        piece = bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        std::string_view part = bytes.substr(at, piece);
        rig.Feed(part);
        ref.Feed(part);
        std::string diff = Differences(rig, ref);
        if (!diff.empty()) {
            ADD_FAILURE() << name << " after byte " << at + part.size() << ":\n" << diff;
            return;
        }
    }
}

TEST(RipTextVterm, Sequences) {
    const std::pair<const char*, const char*> cases[] = {
        {"text and CR LF", "hello\r\nworld"},
        {"cursor position", "\x1b[5;10Hx\x1b[Hy\x1b[43;80Hz\x1b[;5Hw"},
        {"cursor position clamped", "\x1b[99;99Hx\x1b[0;0Hy"},
        {"relative moves", "\x1b[10;10H\x1b[3Aa\x1b[2Bb\x1b[5Cc\x1b[20Dd\x1b[Ce\x1b[Df\x1b[50A"},
        {"zero counts move one", "\x1b[10;10H\x1b[0Aa\x1b[0Bb\x1b[0Cc\x1b[0Dd"},
        {"erase line", "ABCDEFGH\x1b[1;4H\x1b[K\r\nABCDEFGH\x1b[2;4H\x1b[1K\r\nABCD\x1b[2K"},
        {"erase display below", "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[J"},
        {"erase display above", "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[1J"},
        {"erase display all, then home", "AAAA\r\nBBBB\x1b[2J\x1b[H"},
        {"coloured erase", "\x1b[44mX\x1b[K\x1b[2;1H\x1b[41m\x1b[J"},
        {"insert characters", "ABCDEF\x1b[1;2H\x1b[2@"},
        {"delete characters", "ABCDEF\x1b[1;2H\x1b[3P"},
        {"erase characters", "ABCDEF\x1b[1;2H\x1b[3X\x1b[44m\x1b[2X"},
        {"insert lines", "A\r\nB\r\nC\x1b[2;1H\x1b[2L"},
        {"delete lines", "A\r\nB\r\nC\r\nD\x1b[1;1H\x1b[2M"},
        {"coloured line insert", "A\r\nB\x1b[45m\x1b[1;1H\x1b[1L\x1b[3M"},
        {"scrolling region", "\x1b[5;10r\x1b[10;1Hone\ntwo\nthree\x1b[5;1H\x1bMup"},
        {"region line insert", "\x1b[3;6r\x1b[4;1Hx\x1b[3Ly"},
        {"region reset", "\x1b[5;10r\x1b[r\x1b[43;1H\nbottom"},
        {"origin mode", "\x1b[5;10r\x1b[?6h\x1b[2;3Hin\x1b[99;1Hlow\x1b[?6l\x1b[1;1Htop"},
        {"cursor up above the region", "\x1b[5;10r\x1b[3;1H\x1b[9Aa\x1b[12;1H\x1b[9Bb"},
        {"bright colours", "\x1b[1;31mR\x1b[32mG\x1b[0;34mB\x1b[1;44;33mY"},
        {"background colours", "\x1b[40ma\x1b[41mb\x1b[42mc\x1b[43md\x1b[47me\x1b[0mf"},
        {"reverse on and off", "\x1b[31;44mA\x1b[7mB\x1b[27mC\x1b[0mE"},
        {"bright reversed", "\x1b[1;7mA\x1b[0mB"},
        {"underline and blink", "\x1b[4mu\x1b[24m\x1b[5mb\x1b[25mn\x1b[4;5mx\x1b[0my"},
        {"bold off", "\x1b[1;36mA\x1b[22mB"},
        {"deferred wrap", "\x1b[1;75H0123456789"},
        {"wrap at the last row scrolls", "\x1b[43;75H0123456789"},
        {"pending wrap and CR", "\x1b[1;71H0123456789\rX"},
        {"autowrap off and on", "\x1b[?7l\x1b[1;79Habcd\x1b[?7h\x1b[2;79Habcd"},
        {"tabs", "a\tb\tc\x1b[3g\tno\x1b[1;5H\x1bH\r\tat5"},
        {"clearing one tab stop", "\x1b[1;9H\x1b[g\r\tx"},
        {"save and restore", "\x1b[5;5H\x1b[31m\x1b"
                             "7\x1b[H\x1b[0mx\x1b"
                             "8y"},
        {"index and next line", "\x1b[1;5H\x1b"
                                "Da\x1b"
                                "Eb"},
        {"reverse index at top", "top\x1b[H\x1bMnew"},
        {"line feed at bottom", "\x1b[43;1Hlast\nnext"},
        {"vertical tab feeds a line", "ab\x0b"
                                      "c"},
        {"backspace and bell", "abc\b\bX\x07\b\b\b\b"},
        {"code page 437 glyphs", "\xb0\xb1\xb2\xdb\xdc\xdf\xc4\xcd\xba\xc9\x80\x81\xe1\xfe"},
        {"parameters saturate", "\x1b[99999999999;99999999999Hx"},
        {"many parameters", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;31mX"},
        {"insert mode", "ABC\x1b[1;2H\x1b[4hxy\x1b[4lz"},
        {"character set designation", "\x1b(BA\x1b)0B"},
        {"device reports", "\x1b[6n\x1b[5n\x1b[c\x1b[3;9H\x1b[6nX"},
        {"big counts", "ABCDEF\x1b[1;3H\x1b[999@\x1b[2;1Hxyz\x1b[2;2H\x1b[999P\x1b[3;5H\x1b[999X"},
        {"big line counts", "A\r\nB\r\nC\x1b[2;1H\x1b[999L\x1b[1;1H\x1b[999M"},
    };
    for (const auto& [name, bytes] : cases)
        Compare(name, bytes);
}

TEST(RipTextVterm, GeneratedStreams) {
    Compare("colour art", zv_corpus::ColourArt(40000), 997);
    Compare("plain text", zv_corpus::PlainText(20000), 1009);
    Compare("scrolling output", zv_corpus::ScrollingOutput(20000), 1013);
}

// Where the text layer deliberately shows something else, the reason is the case's name.
TEST(RipTextVterm, DeliberateDifferences) {
    const std::pair<const char*, const char*> cases[] = {
        // The counts of these default to 0, as RIPscrip hosts expect. (Each cell in its own
        // colour, so that the colours alone show where the cells went.)
        {"CSI @ without a count inserts nothing", "\x1b[41mA\x1b[42mB\x1b[43mC\x1b[1;2H\x1b[@"},
        {"CSI P without a count deletes nothing", "\x1b[41mA\x1b[42mB\x1b[43mC\x1b[1;2H\x1b[P"},
        {"CSI X without a count erases nothing", "\x1b[41mA\x1b[42mB\x1b[43mC\x1b[1;2H\x1b[X"},
        {"CSI L without a count inserts no line", "\x1b[41mA\r\n\x1b[42mB\x1b[1;1H\x1b[L"},
        // CSI M without a count (or 0) starts an ANSI music string.
        {"CSI M without a count is music", "A\r\nB\x1b[1;1H\x1b[MCDE\x0e"},
        // Opened cells are black, whatever the attribute's background.
        {"inserted cells are black", "\x1b[44mABCDEF\x1b[1;2H\x1b[2@"},
        {"deleted cells leave black", "\x1b[44mABCDEF\x1b[1;2H\x1b[2P"},
        // SGR 7 swaps the colours each time.
        {"SGR 7 twice restores", "\x1b[31;44m\x1b[7m\x1b[7mA"},
        {"a colour after SGR 7 is the text colour", "\x1b[7m\x1b[31mA"},
        // BBS hosts clear the window with FF, as the PC's ANSI driver did.
        {"form feed clears the window", "abc\r\ndef\x0c"},
        // Erasing the whole window also homes the cursor.
        {"erase display homes", "AAAA\r\nBBBB\x1b[2J"},
        // Control characters without a teletype meaning are code-page-437 glyphs.
        {"control characters show as glyphs", "\x01\x02\x03"},
        // A control character inside a control sequence is swallowed.
        {"LF inside a sequence is swallowed", "\x1b[6;1Habc\x1b[2\nA"},
        // The default-colour selections are not among the layer's SGR codes.
        {"SGR 39 and 49 are not known", "\x1b[31;42mA\x1b[39;49mB"},
        // Modes 4, 6, 7 and 20 are set with or without "?".
        {"CSI ? 4 h is insert mode", "\x1b[41mA\x1b[42mB\x1b[1;1H\x1b[?4h\x1b[43mx"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TRig rig;
        TReference ref;
        rig.Feed(bytes);
        ref.Feed(bytes);
        EXPECT_NE(Differences(rig, ref), "") << "now agrees: drop the case";
    }
}

} // namespace
