// Streams into the TVI and Wyse emulations: what curses sends under each terminal type
// (corpus/curses_*.bin from make_curses_corpus.sh) gives the screen curses has, in blocks
// of any size; and faults in the stream (corrupted, dropped and duplicated bytes) leave the
// cursor on the screen and every cell outside it alone, after which a clear and text show
// as they should.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "curses_corpus.h"
#include "recording_view.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_settings.h"
#include "terminal/tvi_emulation.h"

namespace {

struct TModel {
    const char* type; // the terminal type of the corpus
    int number;
    // The capabilities taken out of the entry that curses ran on (make_curses_corpus.sh,
    // corpus/curses_TYPE.removed), and why.
    const char* removed;
    const char* reason;
    bool wrap = true; // the line wrap setting
};

constexpr const char* kCookies = "smso rmso smul rmul rev blink dim invis sgr0 sgr";
constexpr const char* kCookieReason =
    "magic cookies: each attribute takes a cell on the terminal and in the emulation, which "
    "curses (built without cookie support) does not count";

const TModel kModels[] = {
    {"tvi910", kEmulationTvi910, "smso rmso smul rmul rev blink dim invis sgr0 sgr am",
     "magic cookies as for the 912; am: without ich1 or smir curses cannot write the "
     "bottom-right cell of a wrapping terminal but counts it as written, so the run uses "
     "the entry without am and the emulation with line wrap off",
     false},
    {"tvi912", kEmulationTvi912, kCookies, kCookieReason},
    {"tvi920", kEmulationTvi920, kCookies, kCookieReason},
    {"tvi925", kEmulationTvi925, kCookies, kCookieReason},
    {"tvi950", kEmulationTvi950, "smso rmso smul rmul rev blink dim invis sgr0 sgr rmacs",
     "magic cookies as for the 912; rmacs is written \\E%% without parameters, so curses "
     "sends ESC % and a stray %"},
    {"wy30", kEmulationWyse30, "ll",
     "ll is home then cursor up, which wraps to the bottom row on the terminal and stops at "
     "row 0 in the emulation"},
    {"wy50", kEmulationWyse50, "ll", "as for the wy30"},
    {"wy60", kEmulationWyse60,
     "smso rmso smul rmul rev blink dim invis sgr0 sgr smacs rmacs smcup rmcup ll",
     "the wy60 attributes take no cell on the terminal (no xmc) but one in the emulation; "
     "sgr0, sgr, smacs and rmacs use ESC c and smcup and rmcup ESC w, commands the "
     "emulation does not have; ll as for the wy30"},
    {"wy100", kEmulationWyse100, kCookies,
     "magic cookies as for the 912; the entry has no am, so the emulation runs with line "
     "wrap off",
     false},
};

std::unique_ptr<TTVIEmulation> Make(int number, TEmulationView* view, bool wrap = true) {
    ResetSettings();
    Settings().Config.TerminalUpdate = 2;
    SetDefaultEmulationSettings(EmulationSettings(), number);
    EmulationSettings().Background = PaletteIndex(0);
    EmulationSettings().LineWrap = wrap;
    std::unique_ptr<TEmulation> e = CreateEmulation(view, number);
    std::unique_ptr<TTVIEmulation> emu(dynamic_cast<TTVIEmulation*>(e.release()));
    if (emu)
        emu->Create();
    return emu;
}

class TviWyseStreams : public ::testing::TestWithParam<TModel> {};

TEST_P(TviWyseStreams, CursesScreensAsCursesHasThem) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE(std::string(GetParam().type) + ", block seed " + std::to_string(seed));
        TRecordingView view;
        auto emu = Make(GetParam().number, &view, GetParam().wrap);
        ASSERT_NE(emu, nullptr);
        zv_corpus::CheckCursesScreens(*emu, ZV_TERMINAL_CORPUS, GetParam().type, seed);
    }
}

TEST_P(TviWyseStreams, CorpusWasWrittenWithoutTheRemovedCapabilities) {
    std::string listed =
        zv_corpus::ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) /
                            ("curses_" + std::string(GetParam().type) + ".removed"));
    std::istringstream in(listed);
    std::string cap, caps;
    while (in >> cap)
        caps += (caps.empty() ? "" : " ") + cap;
    EXPECT_EQ(caps, GetParam().removed) << GetParam().reason;
}

// Every command letter with argument bytes of every kind, controls, text, 0xFF, and the
// protected screens the cursor walks over.
std::string CommandSoup(uint32_t seed, size_t bytes) {
    static const uint8_t special[] = {0x00, 0x05, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x10,
                                      0x12, 0x14, 0x16, 0x19, 0x1A, 0x1E, 0x1F, 0x7F, 0xFF};
    zv_corpus::TLcg r(seed);
    std::string s;
    while (s.size() < bytes) {
        switch (r.Next(6)) {
        case 0:
        case 1:
            s += '\x1b';
            s += char(0x20 + r.Next(0x60));
            for (uint32_t n = r.Next(5); n > 0; --n)
                s += char(r.Next(3) ? 0x20 + r.Next(0x60) : r.Next(256));
            break;
        case 2:
            s += char(special[r.Next(sizeof special)]);
            break;
        case 3:
            // Protected fields and protect mode, so that the walks run.
            s += r.Next(2) ? "\x1b&" : "\x1b)abc\x1b(";
            if (r.Next(8) == 0)
                s += "\x1b,\x1b&xyz\t\x1bI\x1b*"; // a fully protected screen, then clear
            break;
        default:
            for (uint32_t n = 1 + r.Next(12); n > 0; --n)
                s += char(0x20 + r.Next(0x5F));
            break;
        }
    }
    return s;
}

// Damage of one kind at random places: every n-th byte on average changed, dropped or
// doubled.
std::string Damage(const std::string& in, int kind, uint32_t seed) {
    zv_corpus::TLcg r(seed);
    std::string out;
    for (char c : in) {
        if (r.Next(23) != 0) {
            out += c;
            continue;
        }
        if (kind == 0)
            out += char(r.Next(256));
        else if (kind == 2)
            out += std::string(2, c);
    }
    return out;
}

TEST_P(TviWyseStreams, DamagedStreamsStaySound) {
    std::string corpus = zv_corpus::ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) /
                                             ("curses_" + std::string(GetParam().type) + ".bin"));
    ASSERT_FALSE(corpus.empty());
    const char* kinds[] = {"corrupted", "dropped", "duplicated"};
    for (int kind = 0; kind < 3; ++kind)
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(kinds[kind]) + " bytes, seed " + std::to_string(seed));
            std::string stream = Damage(corpus + CommandSoup(seed, 4000), kind, seed);
            TRecordingView view;
            auto emu = Make(GetParam().number, &view);
            ASSERT_NE(emu, nullptr);
            const TTextBuffer& b = emu->Buffer();
            // The cells outside the 80 x 24 screen as they were.
            std::vector<TCell> outside;
            for (int r = 0; r < kMaxRows; ++r)
                for (int c = 0; c < kMaxColumns; ++c)
                    if (r >= 24 || c >= 80)
                        outside.push_back(b.Cell(c, r));
            zv_corpus::TLcg blocks(seed);
            for (size_t at = 0; at < stream.size();) {
                size_t n = std::min<size_t>(1 + blocks.Next(300), stream.size() - at);
                emu->Receive(std::string_view(stream).substr(at, n));
                at += n;
                ASSERT_TRUE(emu->GetCursorCol() >= 0 && emu->GetCursorCol() < 80);
                ASSERT_TRUE(emu->GetCursorRow() >= 0 && emu->GetCursorRow() < 24);
            }
            // Rows below the screen unchanged; right of it no character written (a
            // scroll blanks the stored rows whole).
            size_t i = 0;
            for (int r = 0; r < kMaxRows; ++r)
                for (int c = 0; c < kMaxColumns; ++c) {
                    if (r < 24 && c < 80)
                        continue;
                    const TCell& was = outside[i++];
                    if (r >= 24)
                        ASSERT_EQ(b.Cell(c, r), was) << "cell " << c << "," << r;
                    else
                        ASSERT_EQ(b.Cell(c, r).ch, was.ch) << "cell " << c << "," << r;
                }
            // End any text or command in progress and the modes, clear, write.
            emu->Receive(std::string_view("\r\x19\x1b'\x1b(\x1br\x1b*\x1b=%*hello"));
            for (int r = 0; r < 24; ++r)
                ASSERT_EQ(emu->GetLineText(r), r == 5 ? "          hello" : "") << "row " << r;
            EXPECT_EQ(emu->GetCursorCol(), 15);
            EXPECT_EQ(emu->GetCursorRow(), 5);
            EXPECT_EQ(emu->GetCellAttribute(12, 5), kTviNormal);
            EXPECT_EQ(emu->GetCellAttribute(79, 23), kTviNormal);
            EXPECT_EQ(emu->ParserState(), 0);
        }
}

// One block or many: the screen, every cell and attribute, is the same.
TEST_P(TviWyseStreams, BlockSplitsGiveTheSameScreen) {
    std::string stream = CommandSoup(7, 8000);
    TRecordingView wholeView;
    auto whole = Make(GetParam().number, &wholeView);
    ASSERT_NE(whole, nullptr);
    whole->Receive(stream);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        TRecordingView view;
        auto split = Make(GetParam().number, &view);
        zv_corpus::TLcg blocks(seed);
        for (size_t at = 0; at < stream.size();) {
            size_t n = std::min<size_t>(1 + blocks.Next(seed * 5), stream.size() - at);
            split->Receive(std::string_view(stream).substr(at, n));
            at += n;
        }
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 80; ++c)
                ASSERT_EQ(split->Buffer().Cell(c, r), whole->Buffer().Cell(c, r))
                    << "cell " << c << "," << r << ", seed " << seed;
        EXPECT_EQ(split->GetCursorCol(), whole->GetCursorCol());
        EXPECT_EQ(split->GetCursorRow(), whole->GetCursorRow());
        EXPECT_EQ(view.printed, wholeView.printed);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, TviWyseStreams, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<TModel>& info) {
                             return std::string(info.param.type);
                         });

} // namespace
