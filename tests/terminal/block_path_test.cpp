// A received block goes through the emulation's block path when the screen is shown once a
// block, and one byte at a time (Interpret, AfterChar) when it is shown after every
// character. Both must leave the same screen, cursor, scrollback, replies and window calls:
// every emulation the factory builds, on the corpus streams and on bytes dense in the
// sequences and controls that change the parser's course, in random block splits, under
// options that change how bytes are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "curses_corpus.h"
#include "recording_view.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options.h"

namespace {

// The options that differ between runs, filled by position in kVariants, so a new field must go
// into each row there as well.
struct TVariant {
    bool music, cp437, lineWrap, enquiry, addLf, destructiveBs, dropSome;
};
// The second row is the exact opposite of the first, and the third mixes the two. Emulations that
// are not on the ANSI parser run with the first row only.
constexpr TVariant kVariants[] = {
    {false, true, true, false, false, false, false},
    {true, false, false, true, true, true, true},
    {true, true, true, false, false, true, true},
};

// Bytes that keep changing the parser's course: sequences whole and broken, strings,
// controls, C1 bytes, DEL, the Avatar codes, character sets, printer control, music,
// insert and hidden text, DOORWAY, among runs of text.
std::string Turbulent(size_t bytes, uint32_t seed) {
    // Pieces are appended as C strings, so none can hold a NUL. Literals are split where a hex
    // digit follows an escape, as in \x9b and 2J, or the digit would be read as part of the
    // escape. Pieces such as "\x1b[" and "1;31m" are halves: chance decides whether they meet as a
    // sequence or stand broken.
    static const char* pieces[] = {
        "\x1b[",
        "1;31m",
        "\x1b[0m",
        "\x1b[7m",
        "\x1b[8m",
        "\x1b[28m",
        "\x1b[4h",
        "\x1b[4l",
        "\x1b[?7l",
        "\x1b[?7h",
        "\x1b[2J",
        "\x1b[K",
        "\x1b[5;10H",
        "\x1b[3b",
        "\x1b[2C",
        "\x1b[s",
        "\x1b[u",
        "\x1b(0",
        "\x1b(B",
        "\x1b)0",
        "\x0e",
        "\x0f",
        "\x1b[5i",
        "\x1b[4i",
        "\x1b[?5i",
        "\x1b[?4i",
        "\x1bP1;2q",
        "\x1b\\",
        "\x1b]0;t\x07",
        "\x18",
        "\x1a",
        "\x7f",
        "\x84",
        "\x85",
        "\x88",
        "\x8d",
        "\x9b",
        "\x9b"
        "2J",
        "\xb0\xb1\xdb",
        "\x16\x01\x1e",
        "\x16\x08\x05\x07",
        "\x19"
        "A\x05",
        "\x16\x07",
        "\x1b[M",
        "MFT120L8CDE\x0e",
        "\x1b[=255h",
        "\x1b[=255l",
        "\x1b[3P",
        "abc",
        "\x1b[6n",
        "\x05",
        "\r\n",
        "\b\t",
        "\x0c",
        "\x1b[?6h",
        "\x1b[3;20r",
        "\x1b[r",
        "\x1b"
        "D",
        "\x1b"
        "M",
        "\x1b"
        "7",
        "\x1b"
        "8",
        "\x1b[!p",
        "\x1b[20h",
        "\x1b[20l",
        "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;"
        "29;30;31;32;33;34;35;36;37;38;39;40;41;42;43;44;45;46;47;48;49;50;51;52m",
        "\x1b[99999999999A",
        "\x1b[?1;3h",
        "\x1b[?3l",
        "\x1b[?25h",
        "\x1b#8",
        "\x1b[1\"q",
        "\x1b[0\"q",
        "\x1b[?2J",
        "\x1b"
        "Z",
        "\x1b[c",
        "\x1b[>c",
        "\x1b[15n",
        "\x1b[5n",
        "\x1b"
        "c",
    };
    zv_corpus::TLcg r(seed);
    std::string s;
    // The length is tested only between pieces, so the result may be somewhat longer than asked;
    // the last piece is not cut.
    while (s.size() < bytes) {
        // One turn in three adds a run of 1 to 90 bytes, the others one piece, which gives the
        // block path runs to take between the controls.
        if (r.Next(3) == 0) {
            int run = int(1 + r.Next(90));
            // Covers 0x20 to 0xFF, so DEL and the C1 bytes 0x80 to 0x9F also turn up inside the
            // runs.
            for (int i = 0; i < run; ++i)
                s += char(0x20 + r.Next(0xE0));
        } else {
            s += pieces[r.Next(uint32_t(std::size(pieces)))];
        }
    }
    return s;
}

// Pairs of a name, used in failure messages, and the bytes. The generated streams have fixed
// seeds, so a failure on one can be repeated.
std::vector<std::pair<std::string, std::string>> Streams() {
    std::vector<std::pair<std::string, std::string>> streams = {
        {"plain", zv_corpus::PlainText(20000, 1)},
        {"art", zv_corpus::ColourArt(30000, 2)},
        {"scrolling", zv_corpus::ScrollingOutput(20000, 3)},
        {"turbulent 1", Turbulent(30000, 11)},
        {"turbulent 2", Turbulent(30000, 12)},
    };
    // Throws when the corpus folder is not there, which fails the test instead of silently running
    // fewer streams. The folder's order is unspecified, but the block splits do not depend on it.
    for (const auto& entry : std::filesystem::directory_iterator(ZV_TERMINAL_CORPUS)) {
        // The extension includes its dot and is compared as written, so a file ending in .BIN is
        // not taken.
        std::string ext = entry.path().extension().string();
        if (ext == ".bin" || ext == ".ans")
            streams.emplace_back(entry.path().filename().string(),
                                 zv_corpus::ReadFile(entry.path()));
    }
    return streams;
}

// The emulation is given a pointer to the view, so the view is declared first and destroyed last,
// and a side must stay where it is once made.
struct TSide {
    TRecordingView view;
    std::unique_ptr<TEmulation> emu;
};

// Builds one side of a comparison. The two sides of a pair differ only in update: 0 shows the
// screen after every character, 2 once a block.
void Make(TSide& side, int number, const TVariant& v, uint16_t update) {
    // On failure emu stays null and the caller has to check it.
    side.emu = CreateEmulation(&side.view, number);
    if (!side.emu)
        return;
    // Starts from the defaults of this emulation, so options that the variants do not name keep
    // the values that belong to it.
    TEmulationOptions o = DefaultEmulationOptions(number);
    o.ansiMusic = v.music;
    o.keyboardCp437 = v.cp437;
    o.terminalUpdate = update;
    o.settings.LineWrap = v.lineWrap;
    o.settings.EnquiryMode = v.enquiry;
    o.settings.AddLfToCr = v.addLf;
    o.settings.DestructiveBackspace = v.destructiveBs;
    // Sets five entries of the incoming translation to 0, for letters as well as high bytes; 0xB1
    // and 0xDB also occur together in one of the turbulent pieces.
    if (v.dropSome)
        for (int b : {0x65, 0x51, 0xB1, 0xDB, 0x7E})
            o.settings.IncomingXlate[b] = 0;
    // The options go in before Create(), so the emulation is created with them already set.
    side.emu->SetOptions(o);
    side.emu->Create();
}

// Everything either side shows or sends; the window's repaint requests aside.
std::string State(TSide& side) {
    // Written as labelled text, so that two sides compare as strings and a difference can be shown
    // as an excerpt.
    TEmulation& e = *side.emu;
    std::ostringstream out;
    out << "cursor " << e.GetCursorCol() << "," << e.GetCursorRow() << " size " << e.GetColumns()
        << "x" << e.GetRows() << "\n";
    for (int r = 0; r < e.GetRows(); ++r) {
        for (int c = 0; c < e.GetColumns(); ++c)
            out << int(e.GetCellChar(c, r)) << ":" << e.GetCellAttribute(c, r) << " ";
        out << "\n";
    }
    // Dirty area, scroll offset and blink spans come from the buffer, reached here through
    // TTTYEmulation. Both sides have the same number, so they either both write this part or both
    // leave it out.
    if (auto* tty = dynamic_cast<TTTYEmulation*>(&e)) {
        TCellRect dirty;
        TCellOffset scroll;
        bool any = tty->Buffer().TakeDirty(dirty, scroll);
        out << "dirty " << any << " " << dirty.left << "," << dirty.top << "," << dirty.right << ","
            << dirty.bottom << " scroll " << scroll.y << " blink";
        for (int r = 0; r < e.GetRows(); ++r)
            out << " " << tty->Buffer().BlinkSpan(r);
        out << "\n";
    }
    // Shows differences the cells cannot, such as one side being left inside an unfinished
    // sequence when the stream ends.
    if (auto* ansi = dynamic_cast<TAnsiEmulation*>(&e))
        out << "parser " << ansi->ParserState() << " margins " << ansi->TopMargin() << "-"
            << ansi->BottomMargin() << " insert " << ansi->InsertMode() << "\n";
    out << "scrollback " << e.GetScrollbackText("|") << "\n";
    std::string sent;
    // Takes the replies out until none are left, so State() can report them only once for a side.
    for (uint8_t b; e.TakeOutgoing(b);)
        sent.push_back(char(b));
    const TRecordingView& v = side.view;
    out << "sent " << sent << "\ncaptured " << v.captured << "\nprinted " << v.printed << "\nbeeps "
        << v.beeps << " echo " << v.localEcho << " doorway " << v.doorway << " caret " << v.caretCol
        << "," << v.caretRow << "\n";
    for (const std::string& song : v.songs)
        out << "song " << song << "\n";
    return out.str();
}

TEST(BlockPath, EveryEmulationAsByteByByte) {
    std::vector<std::pair<std::string, std::string>> streams = Streams();
    for (int number = 0; number < kEmulationCount; ++number) {
        if (!EmulationBuilt(number))
            continue;
        // The emulations on the ANSI parser take runs of bytes; the others, byte by byte
        // in both paths, once.
        TSide probe;
        Make(probe, number, kVariants[0], 2);
        // A probe that could not be built is null, which the cast passes on as null: it counts as
        // one variant, and the check on the real pair reports it.
        size_t variants = dynamic_cast<TAnsiEmulation*>(probe.emu.get()) ? std::size(kVariants) : 1;
        for (size_t variant = 0; variant < variants; ++variant) {
            for (const auto& [name, bytes] : streams) {
                // A new pair for each stream, so a difference on one stream cannot spread to the
                // next.
                TSide single, blocks;
                Make(single, number, kVariants[variant], 0);
                Make(blocks, number, kVariants[variant], 2);
                ASSERT_TRUE(single.emu && blocks.emu) << number;
                // The seed comes from the case itself, so its splits are the same on each run:
                // emulation 3 with variant 2 on a 20000 byte stream gives 393 + 14 + 20000 =
                // 20407.
                zv_corpus::TLcg r(uint32_t(number * 131 + variant * 7 + bytes.size()));
                const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
                for (size_t at = 0; at < bytes.size();) {
                    // Blocks of 1 to 700 bytes, the last one cut to what is left. A split can fall
                    // inside an escape sequence, so parser state has to carry over from block to
                    // block.
                    size_t n = std::min(bytes.size() - at, size_t(1 + r.Next(700)));
                    // Both sides get the same blocks, so the split itself cannot cause a
                    // difference, only the way each side takes the bytes.
                    single.emu->Receive(p + at, n);
                    blocks.emu->Receive(p + at, n);
                    at += n;
                }
                // Compared once, after the whole stream; a difference that later bytes wipe out
                // again goes unseen unless it left a trace in the scrollback, replies or view.
                std::string a = State(single), b = State(blocks);
                if (a != b) {
                    // Finds the first differing character, or the end of the shorter text when one
                    // is the beginning of the other.
                    size_t i = 0;
                    while (i < a.size() && i < b.size() && a[i] == b[i])
                        ++i;
                    size_t from = a.rfind('\n', i);
                    from = from == std::string::npos ? 0 : from + 1;
                    // Does not end the test, so one run reports every stream, variant and
                    // emulation that differs.
                    ADD_FAILURE() << "emulation " << number << " variant " << variant << " on "
                                  << name << ": byte by byte\n"
                                  << a.substr(from, 300) << "\nin blocks\n"
                                  << b.substr(from, 300);
                }
            }
        }
    }
}

} // namespace
