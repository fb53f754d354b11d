// The Avatar, Debug and Vidtex emulations under a damaged line: the same bytes in blocks of
// any size give the same screen, and corrupted, dropped or duplicated bytes never leave the
// cursor off the screen or the emulation stuck: a following clear and text show right.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "emulation_test_settings.h"
#include "recording_view.h"
#include "terminal/avatar_emulation.h"
#include "terminal/debug_emulation.h"
#include "terminal/vidtex_emulation.h"

namespace {

struct TKind {
    const char* name;
    std::function<std::unique_ptr<TTTYEmulation>(TEmulationView*)> make;
    // A session's worth of the emulation's commands and text.
    std::string stream;
    // What a host sends to clear the screen from whatever state a damaged line left; empty
    // where the emulation has no clear command and the user's Clear Screen is used.
    std::string clear;
    // The text after the clear, and how it shows.
    std::string text, shown;
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

using namespace std::string_literals;

// Hexadecimal escapes are cut where a hex digit follows, so that none runs on.
const TKind kKinds[] = {
    {"avatar", [](TEmulationView* v) { return std::make_unique<TAvatarEmulation>(v); },
     Repeat("\x0c\x16\x01\x1e"
            "Welcome\r\n\x16\x08\x05\x0a\x19-\x30\x16\x02"
            "blink"
            "\x1b[1;31mRed\x1b[0m\x16\x03\x16\x04\x16\x05\x16\x06\x16\x07"
            "\x1b[10;20HX\x1b[K\x16\x08\xff\xff\x19*\xff\x1b[5;20r\x16\x08\x06\x01"
            "\x1b[2;3Hmid\x1b[5;1\x16\x06\x19"
            "0\x03"
            "0H\x1b[6n\x1b[r\r\n",
            6),
     // Two bytes end any Avatar command (the longest takes three), so the third CAN at the
     // latest reaches the ANSI parser and ends any sequence there.
     "\x18\x18\x18\x16\x01\x07\x0c", "HELLO", "HELLO"},
    {"debugascii", [](TEmulationView* v) { return std::make_unique<TDebugEmulation>(v, 0); },
     Repeat("login: \r\n\x1b[2J\x00\x07\xff\x7f\x80text\x16\x08\x01\x01\n"s, 20), "", "HELLO\r",
     "HELLO[CR]"},
    {"debughex", [](TEmulationView* v) { return std::make_unique<TDebugEmulation>(v, 1); },
     Repeat("login: \r\n\x1b[2J\x00\x07\xff\x7f\x80text\n"s, 20), "", "HI\n", "[48][49][0A]"},
    {"vidtex", [](TEmulationView* v) { return std::make_unique<TVidtexEmulation>(v); },
     Repeat("\x1bjWelcome\r\n\x1bY%*X\x1b"
            "A\x1b"
            "B\x1b"
            "C\x1b"
            "D\x1bK\x1bY#$\x1bJ\x1bH"
            "\x1bI\x1b[>0g\x1b[>1g\x0b\x0c\x0e\x1bYzz\x1bY7o\x08\x09line\r\n"
            "01234567890123456789012345678901234567890123456789012345678901234567890123456789",
            6),
     "\x1bj", "HELLO", "HELLO"},
};

struct TScreen {
    std::vector<std::string> rows;
    std::vector<uint16_t> attrs;
    int col = 0, row = 0, saved = 0;
    std::string replies;
    bool operator==(const TScreen&) const = default;
};

class BbsEmulationFaults : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override { ResetEmulationTestSettings(); }
    std::unique_ptr<TTTYEmulation> Make() {
        auto emu = GetParam().make(&view);
        emu->Create();
        return emu;
    }
    // Feeds the bytes in blocks of random sizes (1 to 17), checking after each that the
    // cursor is on the screen.
    static void Feed(TTTYEmulation& emu, const std::string& bytes, std::mt19937& rng) {
        std::uniform_int_distribution<size_t> size(1, 17);
        for (size_t i = 0; i < bytes.size();) {
            size_t n = std::min(size(rng), bytes.size() - i);
            emu.Receive(std::string_view(bytes).substr(i, n));
            i += n;
            ASSERT_GE(emu.GetCursorCol(), 0);
            ASSERT_LT(emu.GetCursorCol(), emu.GetColumns());
            ASSERT_GE(emu.GetCursorRow(), 0);
            ASSERT_LT(emu.GetCursorRow(), emu.GetRows());
        }
    }
    static TScreen Snapshot(TTTYEmulation& emu) {
        TScreen s;
        for (int r = 0; r < emu.GetRows(); ++r) {
            s.rows.push_back(emu.GetLineText(r));
            for (int c = 0; c < emu.GetColumns(); ++c)
                s.attrs.push_back(emu.GetCellAttribute(c, r));
        }
        s.col = emu.GetCursorCol();
        s.row = emu.GetCursorRow();
        s.saved = emu.Buffer().SavedLines();
        uint8_t b;
        while (emu.TakeOutgoing(b))
            s.replies.push_back(char(b));
        return s;
    }

    TRecordingView view;
};

TEST_P(BbsEmulationFaults, BlockSplitsGiveTheSameScreen) {
    const TKind& k = GetParam();
    auto whole = Make();
    whole->Receive(k.stream);
    TScreen want = Snapshot(*whole);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto emu = Make();
        Feed(*emu, k.stream, rng);
        ASSERT_EQ(Snapshot(*emu), want);
    }
}

TEST_P(BbsEmulationFaults, DamagedBytesThenAClearAndTextShowRight) {
    const TKind& k = GetParam();
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::string bytes = k.stream;
        std::uniform_int_distribution<int> faults(1, 8), kind(0, 2), value(0, 255);
        for (int n = faults(rng); n > 0 && !bytes.empty(); --n) {
            size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
            switch (kind(rng)) {
            case 0:
                bytes[at] = char(value(rng));
                break;
            case 1:
                bytes.erase(at, 1);
                break;
            case 2:
                bytes.insert(at, 1, bytes[at]);
                break;
            }
        }
        // The damaged stream may also end anywhere.
        bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
        auto emu = Make();
        Feed(*emu, bytes, rng);
        if (k.clear.empty())
            emu->ClearScreen();
        else
            emu->Receive(k.clear);
        emu->Receive(k.text);
        ASSERT_EQ(emu->GetLineText(0), k.shown);
        for (int r = 1; r < emu->GetRows(); ++r)
            ASSERT_EQ(emu->GetLineText(r), "") << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BbsEmulationFaults, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
