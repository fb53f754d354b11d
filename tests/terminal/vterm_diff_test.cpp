// The same byte streams to the ANSI emulation and to libvterm give the same screen cells
// for the sequences both implement.
//
// Our cells hold code-page-437 bytes; libvterm is a Unicode terminal, so it is given the
// same stream with every byte from 0x80 up written as the UTF-8 of its code-page-437
// character, and cells are compared as Unicode characters. Colours are compared as the
// 16 text colours: libvterm's bold on colours 0-7 counts as the bright colour, as the
// emulation shows it, and its default colours are those of SGR 0 with strict colour on
// (light grey on black). Blank cells are compared by background only: the emulation
// erases in the whole current attribute, libvterm in the pen's background. Hidden cells
// (SGR 8, written in their background colour) are compared by character and background:
// this libvterm has no concealed rendition.
//
// The curses corpus is what ncurses sends to terminals of the types "ansi", "pcansi" and
// "ansi.sys", which have automatic margins without the newline glitch and whose screen
// erase homes the cursor; libvterm has the glitch and does not home. So libvterm is also
// given a CR LF after each character written in the last column, which takes it where such
// a terminal already is, and a home after ED 2. The same corpus is checked without libvterm
// against the screens curses itself recorded at each refresh.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "curses_corpus.h"
#include "platform/sys/codepage.h"
#include "stream_corpus.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/vt_emulation.h"

namespace {

constexpr int kRows = 24, kCols = 80;

class TReference {
public:
    TReference() : vt_(vterm_new(kRows, kCols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~TReference() { vterm_free(vt_); }
    // This libvterm's REP stops at the margin and leaves a wrap pending a column early, so
    // a REP is given as the characters it repeats: escape sequences are held until they
    // end. With pcAnsi (a stream written for the terminfo types of PC ANSI terminals), a
    // character written in the last column is followed by CR LF while automatic margins are
    // on, and ED 2 by a home, since those types take the screen erase to home the cursor.
    void Feed(std::string_view bytes, bool pcAnsi = false) {
        for (char c : bytes) {
            uint8_t b = uint8_t(c);
            if (!held_.empty() && (b == 0x18 || b == 0x1A || b == 0x1B)) {
                Write(held_); // abandoned; libvterm sees it as it came
                held_.clear();
            }
            if (held_.empty()) {
                if (b == 0x1B) {
                    held_ = c;
                } else if (b >= 0x20 && b != 0x7F) {
                    last_ = b;
                    Put(c, pcAnsi);
                } else {
                    Write(std::string(1, c));
                }
                continue;
            }
            held_ += c;
            bool control = held_[1] == '[', intermediate = b >= 0x20 && b <= 0x2F;
            bool going = held_.size() == 2 ? b == '[' || intermediate
                         : control         ? b < 0x40 || b > 0x7E
                                           : intermediate;
            if (going)
                continue;
            if (control && b == 'b' && last_ >= 0 && held_.find_first_of("?>=") == held_.npos) {
                int n = std::clamp(std::atoi(held_.c_str() + 2), 1, kRows * kCols);
                for (int i = 0; i < n; ++i)
                    Put(char(last_), pcAnsi);
            } else {
                Write(held_);
            }
            if (pcAnsi && held_ == "\x1b[2J")
                Write("\x1b[H");
            if (held_ == "\x1b[?7l" || held_ == "\x1b[?7h")
                wraps_ = held_.back() == 'h';
            held_.clear();
        }
    }
    void Put(char c, bool pcAnsi) {
        int before = Cursor().col;
        Write(std::string(1, c));
        if (pcAnsi && wraps_ && before == kCols - 1 && Cursor().col == kCols - 1)
            Write("\r\n");
    }
    void Write(std::string_view bytes) {
        std::string utf8;
        for (char c : bytes)
            utf8 += uint8_t(c) < 0x80 ? std::string(1, c) : Cp437ToUtf8(std::string(1, c));
        vterm_input_write(vt_, utf8.data(), utf8.size());
    }
    VTermScreenCell Cell(int row, int col) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        return cell;
    }
    VTermPos Cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

private:
    std::string held_;  // an escape sequence not yet ended
    bool wraps_ = true; // automatic margins on (CSI ? 7 h)
    int last_ = -1;     // the last character printed
    VTerm* vt_;
    VTermScreen* screen_;
};

struct TSide {
    char32_t ch;
    int fg, bg;
    bool underline, blink;
};

TSide Ours(TAnsiEmulation& e, int row, int col) {
    uint16_t a = e.GetCellAttribute(col, row);
    uint8_t c = e.GetCellChar(col, row);
    return {c == 0 ? U' ' : Cp437ToUnicode(c), a & 0x0F, (a >> 4) & 0x0F, (a & kAttrUnderline) != 0,
            (a & kAttrBlink) != 0};
}

TSide Theirs(const TReference& r, int row, int col) {
    VTermScreenCell c = r.Cell(row, col);
    int fg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? 7 : c.fg.indexed.idx;
    int bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? 0 : c.bg.indexed.idx;
    if (c.attrs.bold && fg < 8)
        fg += 8;
    if (c.attrs.reverse)
        std::swap(fg, bg);
    return {c.chars[0] == 0 ? U' ' : char32_t(c.chars[0]), fg, bg, c.attrs.underline != 0,
            c.attrs.blink != 0};
}

// The differing cells and cursor, at most a few, as text; empty when the screens agree.
// With pcAnsi, our cursor on the last column with the wrap still pending stands for
// the start of the next line, where libvterm went with its CR LF.
std::string Differences(TAnsiEmulation& e, const TReference& r, bool pcAnsi = false) {
    std::ostringstream out;
    int shown = 0;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            TSide a = Ours(e, row, col), b = Theirs(r, row, col);
            bool blank = a.ch == U' ' && b.ch == U' ';
            bool hidden = a.ch != U' ' && a.fg == a.bg && b.fg != b.bg;
            bool same = blank    ? a.bg == b.bg
                        : hidden ? a.ch == b.ch && a.bg == b.bg
                                 : a.ch == b.ch && a.fg == b.fg && a.bg == b.bg &&
                                       a.underline == b.underline && a.blink == b.blink;
            if (!same && shown++ < 5)
                out << "cell " << col << "," << row << ": ours U+" << std::hex << uint32_t(a.ch)
                    << " fg " << a.fg << " bg " << a.bg << " ul " << a.underline << " bl "
                    << a.blink << "; theirs U+" << uint32_t(b.ch) << " fg " << b.fg << " bg "
                    << b.bg << " ul " << b.underline << " bl " << b.blink << std::dec << "\n";
        }
    VTermPos pos = r.Cursor();
    bool wrapping =
        pcAnsi && e.GetCursorCol() == kCols - 1 && pos.col == 0 && pos.row == e.GetCursorRow() + 1;
    if (!wrapping && (pos.row != e.GetCursorRow() || pos.col != e.GetCursorCol()))
        out << "cursor: ours " << e.GetCursorCol() << "," << e.GetCursorRow() << "; theirs "
            << pos.col << "," << pos.row << "\n";
    return out.str();
}

void Configure() {
    ResetSettings();
    Settings().Config.TerminalUpdate = 2;
    SetDefaultEmulationSettings(EmulationSettings(), kEmulationAnsi);
    EmulationSettings().Background = PaletteIndex(0);
}

// Feeds both in pieces and compares after each; the first disagreement is reported.
void Run(TAnsiEmulation& emu, TReference& ref, const std::string& name, std::string_view bytes,
         size_t piece = 0, bool pcAnsi = false) {
    if (piece == 0)
        piece = bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        std::string_view part = bytes.substr(at, piece);
        emu.Receive(part);
        ref.Feed(part, pcAnsi);
        std::string diff = Differences(emu, ref, pcAnsi);
        if (!diff.empty()) {
            ADD_FAILURE() << name << " after byte " << at + part.size() << ":\n" << diff;
            return;
        }
    }
}

// Every number built as a VT terminal.
const int kVtNumbers[] = {kEmulationTvi922, kEmulationVt100,  kEmulationVt102,  kEmulationVt220,
                          kEmulationVt320,  kEmulationWyse75, kEmulationWyse85, kEmulationWyse185};

// The emulation of the number, made as the session makes it, with the test's settings.
std::unique_ptr<TAnsiEmulation> Make(int number) {
    std::unique_ptr<TEmulation> e = CreateEmulation(nullptr, number);
    auto* ansi = dynamic_cast<TAnsiEmulation*>(e.get());
    if (!ansi)
        return nullptr;
    e.release();
    std::unique_ptr<TAnsiEmulation> emu(ansi);
    emu->SetOptions(CurrentEmulationOptions());
    emu->Create();
    return emu;
}

class VtermDiff : public ::testing::Test {
protected:
    void SetUp() override { Configure(); }
    void RunAs(int number, const std::string& name, std::string_view bytes, size_t piece = 0) {
        std::unique_ptr<TAnsiEmulation> emu = Make(number);
        ASSERT_NE(emu, nullptr) << number;
        TReference ref;
        ::Run(*emu, ref, name + " (emulation " + std::to_string(number) + ")", bytes, piece);
    }
    void Run(const std::string& name, std::string_view bytes, size_t piece = 0,
             bool pcAnsi = false) {
        TAnsiEmulation emu;
        emu.Create();
        TReference ref;
        ::Run(emu, ref, name, bytes, piece, pcAnsi);
    }
};

TEST_F(VtermDiff, Sequences) {
    const std::pair<const char*, const char*> cases[] = {
        {"text and CR LF", "hello\r\nworld"},
        {"cursor position", "\x1b[5;10Hx\x1b[Hy\x1b[24;80Hz\x1b[;5Hw"},
        {"cursor position clamped", "\x1b[99;99Hx\x1b[0;0Hy"},
        {"relative moves", "\x1b[10;10H\x1b[3Aa\x1b[2Bb\x1b[5Cc\x1b[20Dd\x1b[Ce\x1b[Df\x1b[50A"},
        {"erase line", "ABCDEFGH\x1b[1;4H\x1b[K\r\nABCDEFGH\x1b[2;4H\x1b[1K\r\nABCD\x1b[2K"},
        {"erase display below", "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[J"},
        {"erase display above", "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[1J"},
        {"erase display all", "AAAA\r\nBBBB\x1b[H\x1b[2J"},
        {"coloured erase", "\x1b[44mX\x1b[K\x1b[2;1H\x1b[41m\x1b[J"},
        {"insert characters", "ABCDEF\x1b[1;2H\x1b[2@"},
        {"insert one character", "ABCDEF\x1b[1;2H\x1b[@"},
        {"delete characters", "ABCDEF\x1b[1;2H\x1b[3P"},
        {"delete one character", "ABCDEF\x1b[1;2H\x1b[P"},
        {"erase characters", "ABCDEF\x1b[1;2H\x1b[3X"},
        {"insert lines", "A\r\nB\r\nC\x1b[2;1H\x1b[2L"},
        {"delete one line", "A\r\nB\r\nC\x1b[1;1H\x1b[M"},
        {"delete lines", "A\r\nB\r\nC\r\nD\x1b[1;1H\x1b[2M"},
        {"scrolling region", "\x1b[5;10r\x1b[10;1Hone\ntwo\nthree\x1b[5;1H\x1bMup"},
        {"region line insert", "\x1b[3;6r\x1b[4;1Hx\x1b[3Ly"},
        {"region reset", "\x1b[5;10r\x1b[r\x1b[24;1H\nbottom"},
        {"bright colours", "\x1b[1;31mR\x1b[32mG\x1b[0;34mB\x1b[1;44;33mY"},
        {"background colours", "\x1b[40ma\x1b[41mb\x1b[42mc\x1b[43md\x1b[47me\x1b[0mf"},
        {"reverse on and off", "\x1b[31;44mA\x1b[7mB\x1b[27mC\x1b[7;7mD\x1b[0mE"},
        {"underline and blink", "\x1b[4mu\x1b[24m\x1b[5mb\x1b[25mn\x1b[4;5mx\x1b[0my"},
        {"bold off", "\x1b[1;36mA\x1b[22mB"},
        {"default colours", "\x1b[31;42mA\x1b[39mB\x1b[49mC"},
        {"deferred wrap", "\x1b[1;75H0123456789"},
        {"wrap at last row scrolls", "\x1b[24;75H0123456789"},
        {"pending wrap and CR", "\x1b[1;71H0123456789\rX"},
        {"tabs", "a\tb\tc\x1b[3g\tno\x1b[1;5H\x1bH\r\tat5"},
        {"save and restore", "\x1b[5;5H\x1b[31m\x1b"
                             "7\x1b[H\x1b[0mx\x1b"
                             "8y"},
        {"index and next line", "\x1b[1;5H\x1b"
                                "Da\x1b"
                                "Eb"},
        {"reverse index at top", "top\x1b[H\x1bMnew"},
        {"line feed at bottom", "\x1b[24;1Hlast\nnext"},
        {"backspace and bell", "abc\b\bX\x07"},
        {"code page 437 glyphs", "\xb0\xb1\xb2\xdb\xdc\xdf\xc4\xcd\xba\xc9\x80\x81\xe1\xfe"},
        {"parameters saturate", "\x1b[99999999999;99999999999Hx"},
        {"many parameters", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;31mX"},
        {"DEC private modes", "\x1b[?25l\x1b[?4hA\x1b[?25hB"},
        {"autowrap off and on", "\x1b[?7l\x1b[1;79Habcd\x1b[?7h\x1b[2;79Habcd"},
        {"device reports consumed", "\x1b[6n\x1b[5n\x1b[cX"},
        {"character set designation", "\x1b(BA\x1b)0B"},
        {"column and row absolute", "\x1b[5;10H\x1b[20Gx\x1b[12dy\x1b[Gz\x1b[d\x1b[999G\x1b[999dw"},
        {"repeat", "ab\x1b[3bc\x1b[1;75Hq\x1b[8b"}, // also across the margin
        {"repeat to the last column", "\x1b[1;70Hq\x1b[9b"},
        {"repeat then the last column", "\x1b[H Host setup \x1b[67b \x1b[44mx"},
        {"forward and back tabs", "\x1b[Ia\x1b[3Ib\x1b[Zc\x1b[2Zd\x1b[99I\x1b[De\x1b[99Zf"},
        {"scroll up and down", "A\r\nB\r\nC\x1b[2;2H\x1b[S\x1b[3T\x1b[44m\x1b[2S"},
        {"scroll in region", "\x1b[2;5rA\r\nB\r\nC\r\nD\r\nE\x1b[2S\x1b[T"},
        {"next and preceding line", "\x1b[3;10H\x1b[Ea\x1b[5Eb\x1b[2Fc\x1b[Fd\x1b[99Fe\x1b[99Ef"},
        {"hidden characters", "\x1b[44;33mA\x1b[8mB\x1b[28mC\x1b[8m\x1b[0mD"},
    };
    for (const auto& [name, bytes] : cases)
        Run(name, bytes);
}

using zv_corpus::ReadFile;

// The terminfo types the curses corpus was written for.
const char* const kCursesTypes[] = {"ansi", "pcansi", "ansi_sys"};

TEST_F(VtermDiff, CursesOutputOfAnAnsiTerminal) {
    for (const char* type : kCursesTypes) {
        std::string name = std::string("curses_") + type + ".bin";
        Run(name, ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) / name), 16, true);
    }
}

void CheckCursesScreens(const std::string& type, uint32_t seed, int number = kEmulationAnsi) {
    zv_corpus::CheckCursesScreens(
        ZV_TERMINAL_CORPUS, type, seed,
        [number]() -> std::unique_ptr<TEmulation> { return Make(number); });
}

// The curses corpus alone, against the screen curses believes it drew, in blocks of every
// size: a host's block boundaries never change the screen.
TEST_F(VtermDiff, CursesScreensAsCursesHasThem) {
    for (const char* type : kCursesTypes)
        for (uint32_t seed = 0; seed < 6; ++seed) {
            SCOPED_TRACE(std::string(type) + ", block seed " + std::to_string(seed));
            CheckCursesScreens(type, seed);
        }
}

// What curses sends to the DEC types, to every VT-class emulation and to libvterm, and
// against the screens curses recorded.
const char* const kDecCursesTypes[] = {"vt100", "vt220"};

TEST_F(VtermDiff, CursesOutputOfADecTerminal) {
    for (const char* type : kDecCursesTypes) {
        std::string name = std::string("curses_") + type + ".bin";
        std::string bytes = ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) / name);
        for (int number : kVtNumbers)
            RunAs(number, name, bytes, 16);
    }
}

TEST_F(VtermDiff, CursesScreensOfADecTerminal) {
    for (const char* type : kDecCursesTypes)
        for (int number : {kEmulationVt100, kEmulationVt220})
            for (uint32_t seed = 0; seed < 3; ++seed) {
                SCOPED_TRACE(std::string(type) + ", emulation " + std::to_string(number) +
                             ", block seed " + std::to_string(seed));
                CheckCursesScreens(type, seed, number);
            }
}

TEST_F(VtermDiff, AnsiArt) {
    Run("art_board.ans", ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) / "art_board.ans"), 64);
}

TEST_F(VtermDiff, GeneratedStreams) {
    Run("colour art", zv_corpus::ColourArt(40000), 997);
    Run("plain text", zv_corpus::PlainText(20000), 1009);
    Run("scrolling output", zv_corpus::ScrollingOutput(20000), 1013);
}

// Where the emulation deliberately behaves otherwise, the reason is the case's name.
TEST_F(VtermDiff, DeliberateDifferences) {
    const std::pair<const char*, const char*> cases[] = {
        // BBS hosts clear the screen with FF, as the PC's ANSI driver did.
        {"form feed clears the screen", "abc\r\ndef\x0c"},
        // Control characters without a teletype meaning are code-page-437 glyphs.
        {"control characters show as glyphs", "\x01\x02\x03"},
        // A control character inside a control sequence is swallowed, as the BBS terminal
        // programs do, instead of being acted on.
        {"LF inside a sequence is swallowed", "\x1b[6;1Habc\x1b[2\nA"},
        // Erasing the whole screen also homes the cursor, as the PC's ANSI driver did and
        // BBS art expects.
        {"erase display homes", "AAAA\r\nBBBB\x1b[2J"},
        // After a character in the last column a move starts from the next line, as hosts
        // using the terminfo type "ansi" (automatic margins, no newline glitch) expect.
        {"move after the last column", "\x1b[1;79Hab\x1b[Cx"},
        {"back tab after the last column", "\x1b[1;79Hab\x1b[Zx"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TAnsiEmulation emu;
        emu.Create();
        TReference ref;
        emu.Receive(bytes);
        ref.Feed(bytes);
        EXPECT_NE(Differences(emu, ref), "") << "now agrees: drop the case";
    }
}

} // namespace

namespace {

// The sequences of a DEC host, to every VT-class emulation and to libvterm.
TEST_F(VtermDiff, VtSequences) {
    const std::pair<const char*, const char*> cases[] = {
        {"text and CR LF", "hello\r\nworld"},
        {"cursor position", "\x1b[5;10Hx\x1b[Hy\x1b[24;80Hz\x1b[;5Hw"},
        {"cursor position clamped", "\x1b[99;99Hx\x1b[0;0Hy"},
        {"relative moves", "\x1b[10;10H\x1b[3Aa\x1b[2Bb\x1b[5Cc\x1b[20Dd\x1b[Ce\x1b[Df\x1b[50A"},
        {"erase line", "ABCDEFGH\x1b[1;4H\x1b[K\r\nABCDEFGH\x1b[2;4H\x1b[1K\r\nABCD\x1b[2K"},
        {"erase display below", "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[J"},
        {"erase display above", "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[1J"},
        {"erase display keeps the cursor", "AAAA\r\nBBBB\x1b[2J"},
        {"insert characters", "ABCDEF\x1b[1;2H\x1b[2@\x1b[@"},
        {"delete characters", "ABCDEF\x1b[1;2H\x1b[3P\x1b[P"},
        {"erase characters", "ABCDEF\x1b[1;2H\x1b[3X"},
        {"insert and delete lines", "A\r\nB\r\nC\r\nD\x1b[2;1H\x1b[2L\x1b[1;1H\x1b[M\x1b[2M"},
        {"scrolling region", "\x1b[5;10r\x1b[10;1Hone\ntwo\nthree\x1b[5;1H\x1bMup"},
        {"region line insert", "\x1b[3;6r\x1b[4;1Hx\x1b[3Ly"},
        {"region reset", "\x1b[5;10r\x1b[r\x1b[24;1H\nbottom"},
        {"renditions", "\x1b[1mB\x1b[0;4mU\x1b[5mK\x1b[0;7mR\x1b[0mN\x1b[mx"},
        {"deferred wrap", "\x1b[1;75H0123456789"},
        {"wrap at last row scrolls", "\x1b[24;75H0123456789"},
        {"pending wrap and CR", "\x1b[1;71H0123456789\rX"},
        {"move cancels the pending wrap", "\x1b[1;79Hab\x1b[Cx\x1b[2;79Hab\x1b[Dy"},
        {"tabs", "a\tb\tc\x1b[3g\tno\x1b[1;5H\x1bH\r\tat5"},
        {"save and restore", "\x1b[5;5H\x1b[1m\x1b"
                             "7\x1b[H\x1b[0mx\x1b"
                             "8y"},
        {"index and next line", "\x1b[1;5H\x1b"
                                "Da\x1b"
                                "Eb"},
        {"reverse index at top", "top\x1b[H\x1bMnew"},
        {"line feed at bottom", "\x1b[24;1Hlast\nnext"},
        {"backspace and bell", "abc\b\bX\x07"},
        {"line drawing in G0", "\x1b(0lqkx\x1b(Bq"},
        {"line drawing in G1", "\x1b)0\x0elqkmj\x0fq"},
        {"parameters saturate", "\x1b[99999999999;99999999999Hx"},
        {"device reports consumed", "\x1b[6n\x1b[5n\x1b[cX"},
        {"insert mode", "abcd\x1b[1;2H\x1b[4hXY\x1b[4lZ"},
        {"ECMA-48 positioning", "\x1b[5;10H\x1b[20Gx\x1b[12dy\x1b[Gz\x1b[3Ea\x1b[2Fb"},
        {"forward and back tabs", "\x1b[Ia\x1b[3Ib\x1b[Zc\x1b[2Zd"},
        {"scroll up and down", "A\r\nB\r\nC\x1b[2;2H\x1b[S\x1b[3T"},
        {"keypad and character set noise", "\x1b=\x1b>\x1b(B\x1b)B\x1b#5ok"},
        {"string controls swallowed", "a\x1bP1$r0m\x1b\\b\x1b]0;title\x07c"},
        {"alignment", "\x1b#8"},
        {"selective erase of unprotected cells", "abc\x1b[?K\x1b[2;1Hdef\x1b[?2J"},
    };
    for (int number : kVtNumbers)
        for (const auto& [name, bytes] : cases)
            RunAs(number, name, bytes);
}

TEST_F(VtermDiff, VtCursesScreensAreDrawnInPieces) {
    // A vt100 host's bytes split at every place give the same screen.
    std::string bytes = ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) / "curses_vt100.bin");
    for (size_t piece : {1u, 7u, 64u})
        RunAs(kEmulationVt102, "curses_vt100.bin", bytes, piece);
}

// Where the VT emulations deliberately behave otherwise, the reason is the case's name.
TEST_F(VtermDiff, VtDeliberateDifferences) {
    const std::pair<const char*, const char*> cases[] = {
        // Erasing and scrolling blank in the configured colours, not the current ones.
        {"erase in the default colours", "\x1b[44mX\x1b[K"},
        // Origin, auto-wrap and newline modes are not acted on.
        {"origin mode ignored", "\x1b[5;10r\x1b[?6h\x1b[Hx"},
        {"auto wrap off ignored", "\x1b[?7l\x1b[1;79Habcd"},
        {"newline mode ignored", "\x1b[20ha\nb"},
        // Control characters inside a sequence are swallowed.
        {"CR inside a sequence", "abc\x1b[2\rCx"},
        // With keyboard code page 437, bytes from 0x80 up are controls or dropped.
        {"high bytes dropped", "a\xe9\xc4"
                               "b"},
        // "CSI !" abandons the sequence (so a soft reset shows its final).
        {"soft reset", "\x1b[!p"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::unique_ptr<TAnsiEmulation> emu = Make(kEmulationVt220);
        TReference ref;
        emu->Receive(bytes);
        ref.Feed(bytes);
        EXPECT_NE(Differences(*emu, ref), "") << "now agrees: drop the case";
    }
}

} // namespace

namespace {

// vttest on a pty: its bytes go to our VT emulation (which answers its reports) and to
// libvterm; whenever it waits for the keyboard the two screens are compared, and the next
// key is typed: a menu choice at a menu, else RETURN.
struct TVttestScreen {
    int index;
    std::string title; // our screen's first non-blank row
    std::string diff;  // empty when the screens agree
};

std::string FirstRow(TAnsiEmulation& e) {
    for (int r = 0; r < e.GetRows(); ++r)
        if (std::string t = e.GetLineText(r); t.find_first_not_of(' ') != std::string::npos)
            return t.substr(t.find_first_not_of(' '));
    return "";
}

bool ScreenHas(TAnsiEmulation& e, const std::string& text) {
    return e.GetScreenText("\n").find(text) != std::string::npos;
}

// report judges a screen vttest shows our replies on (and then it is not compared); finished
// tells whether every choice was typed and vttest ended.
std::vector<TVttestScreen> RunVttest(const char* term, int number, std::vector<std::string> choices,
                                     const std::function<bool(TAnsiEmulation&)>& report,
                                     bool& finished) {
    finished = false;
    std::vector<TVttestScreen> screens;
    int master = -1, slave = -1;
    winsize size{24, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        return screens;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
        close(master), close(slave);
        setenv("TERM", term, 1);
        execlp("vttest", "vttest", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    std::unique_ptr<TAnsiEmulation> emu = Make(number);
    TReference ref;
    size_t next = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline && screens.size() < 200) {
        pollfd p{master, POLLIN, 0};
        int ready = poll(&p, 1, 400);
        if (ready > 0) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) {
                finished = next == choices.size();
                break;
            }
            std::string_view bytes(buf, size_t(n));
            emu->Receive(bytes);
            ref.Feed(bytes);
            std::string reply;
            uint8_t b;
            while (emu->TakeOutgoing(b))
                reply.push_back(char(b));
            if (!reply.empty() && write(master, reply.data(), reply.size()) < 0)
                break;
            continue;
        }
        // Quiet: vttest waits for a key.
        bool judged = report(*emu);
        screens.push_back(
            {int(screens.size()), FirstRow(*emu), judged ? "" : Differences(*emu, ref)});
        std::string key = "\r";
        if (ScreenHas(*emu, "Enter choice number")) {
            if (next >= choices.size())
                break;
            key = choices[next++] + "\r";
        }
        if (write(master, key.data(), key.size()) < 0)
            break;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return screens;
}

// Menus 1 (cursor movements), 2 (screen features) and 6 (terminal reports: status and
// attributes) of vttest with TERM=vt100 and vt220. Every screen equals libvterm's but those
// listed below, named by their first row, with the reason. The report screens are judged by
// vttest itself, which checks our replies.
TEST_F(VtermDiff, Vttest) {
    if (std::system("command -v vttest >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "vttest is not installed";
    struct TDeliberate {
        std::string first; // the screen's first row, or its start with prefix
        bool prefix;
        const char* why;
    };
    const TDeliberate deliberate[] = {
        {std::string(81, '*'), true, "column mode: 132 columns, cleared; libvterm keeps 80"},
        {"T", false, "origin mode and auto-wrap off are not acted on"},
        {"X ", true, "column mode: 132 columns"},
        {"Test of cursG H I", true, "control characters inside a sequence are swallowed"},
        {std::string(80, '*'), false, "auto-wrap off is not acted on"},
        {"1234567890", true, "column mode, and mode 5 (reverse screen) is not a mode here"},
        {"This line should be the one above the bottom", true, "origin mode is not acted on"},
        {"Graphic rendition test pattern:", true,
         "bold with reverse keeps bright on the foreground; mode 5 is not a mode here"},
        {"AAAAA", true, "the line-drawing diamond is code page 437's 0x04"},
    };
    const struct {
        const char* term;
        int number;
        const char* attributes; // vttest's verdict on our device attributes
    } runs[] = {{"vt100", kEmulationVt100, "means VT100 with AVO"},
                {"vt220", kEmulationVt220, "VT200 family"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.term);
        std::vector<TVttestScreen> screens;
        bool finished = false;
        auto reports = [&](TAnsiEmulation& e) {
            std::string text = e.GetScreenText("\n");
            if (text.find("Test of Device Status Report 5") != std::string::npos) {
                EXPECT_NE(text.find("means \"TERMINAL OK\""), std::string::npos) << text;
                EXPECT_NE(text.find("R  -- OK"), std::string::npos) << text;
                return true;
            }
            if (text.find("Test of Device Attributes report") != std::string::npos) {
                EXPECT_NE(text.find(run.attributes), std::string::npos) << text;
                return true;
            }
            return false;
        };
        screens =
            RunVttest(run.term, run.number, {"1", "2", "6", "3", "4", "0", "0"}, reports, finished);
        EXPECT_TRUE(finished) << "vttest did not get through the menus";
        EXPECT_GT(screens.size(), 20u);
        for (const TVttestScreen& s : screens) {
            if (s.diff.empty())
                continue;
            bool known = false;
            for (const TDeliberate& d : deliberate)
                known = known || (d.prefix ? s.title.starts_with(d.first) : s.title == d.first);
            EXPECT_TRUE(known) << "screen " << s.index << " \"" << s.title << "\":\n" << s.diff;
        }
    }
}

} // namespace
