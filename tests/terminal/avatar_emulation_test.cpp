// The Avatar emulation against the terminal database: what `tput -T avatar0 CAP` (and the
// avatar0+ and avatar entries) sends does to the screen what the capability means.
//
// Differences from the entries, each on purpose:
//  - cup: the entries count from 0 (%p1%c%p2%c, and a 0 goes out as 0x80); BBS hosts and
//    this emulation count from 1, so the tests add %i: they ask tput for row + 1, col + 1.
//  - lines#25: the emulation's screen is 80 x 24 like every other; the tests size it to 25.
//  - invis, and sgr's invisible parameter: the database stores the NUL of ^V^A\0 as 0x80,
//    so the attribute sent is 0x80 (black on dark grey), not black on black. Not tested.
//  - acsc '.' (arrow down) is sent as 0x19, which is Avatar's repeat code. Not tested.
//  - sgr with no attribute at all sends nothing; curses turns attributes off with sgr0.
//  - avatar0+ dch1 (^V^N), smir (^V^I), rmir (^V^J...) and the level 1 entry's civis and
//    cnorm (^V'), cvvis (^V^C, which is level 0's cursor up), dl1 (^V-), il1 (^V+), rmam
//    (^V") and smam (^V$) are commands above level 0: the emulation ignores them.
// Also: the factory builds the three emulations of this folder for their numbers.
#include <gtest/gtest.h>

#include <string>

#include "emulation_test_settings.h"
#include "recording_view.h"
#include "terminal/avatar_emulation.h"
#include "terminal/debug_emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/vidtex_emulation.h"
#include "terminfo_cap.h"

namespace {

const char* const kEntries[] = {"avatar0", "avatar0+", "avatar"};

class AvatarTerminfo : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int kRows = 25;

    void SetUp() override {
        ResetEmulationTestSettings();
        emu.SetOptions(CurrentEmulationOptions());
        emu.Create();
        emu.SetScreenSize(80, kRows, true, -1);
        // Row r holds its letter in every column (the last row but its last); the cursor at
        // 10,5.
        for (int r = 0; r < kRows; ++r) {
            emu.GotoXY(0, r);
            emu.Receive(std::string(r == kRows - 1 ? 79 : 80, Letter(r)));
        }
        emu.GotoXY(10, 5);
    }
    static char Letter(int row) { return char('A' + row % 26); }
    static std::string Full(int row) {
        return std::string(row == kRows - 1 ? 79 : 80, Letter(row));
    }
    // Sends the capability and returns what the emulation answered.
    std::string Send(const std::string& args) { return SendTerminfoCap(emu, GetParam(), args); }
    // cup with %i added: the emulation's goto counts from 1.
    void Goto(int col, int row) {
        Send("cup " + std::to_string(row + 1) + " " + std::to_string(col + 1));
    }
    void ExpectCursor(int col, int row) {
        EXPECT_EQ(emu.GetCursorCol(), col);
        EXPECT_EQ(emu.GetCursorRow(), row);
    }
    void ExpectRows(int first, int end) {
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu.GetLineText(r), Full(r)) << "row " << r;
    }

    TRecordingView view;
    TAvatarEmulation emu{&view};
};

TEST_P(AvatarTerminfo, CursorMotions) {
    struct {
        const char* cap;
        int fromCol, fromRow, col, row;
    } cases[] = {
        {"cuu1", 10, 5, 10, 4}, {"cud1", 10, 5, 10, 6}, {"cuf1", 10, 5, 11, 5},
        {"cub1", 10, 5, 9, 5},  {"cr", 10, 5, 0, 5},    {"ind", 10, 5, 10, 6},
        {"cuu1", 3, 0, 3, 0},   {"cub1", 0, 7, 0, 7},   {"cuf1", 79, 7, 79, 7},
        {"cud1", 3, 24, 3, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        emu.GotoXY(c.fromCol, c.fromRow);
        EXPECT_EQ(Send(c.cap), "");
        ExpectCursor(c.col, c.row);
        ExpectRows(0, kRows);
    }
}

TEST_P(AvatarTerminfo, CursorAddressCountsFromOne) {
    struct {
        int col, row;
    } cases[] = {{0, 0}, {79, 24}, {40, 12}, {0, 24}, {79, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        Goto(c.col, c.row);
        ExpectCursor(c.col, c.row);
    }
    ExpectRows(0, kRows);
}

TEST_P(AvatarTerminfo, IndexOnTheLastRowScrollsUp) {
    emu.GotoXY(0, kRows - 1);
    Send("ind");
    ExpectCursor(0, kRows - 1);
    EXPECT_EQ(emu.GetLineText(0), Full(1));
    EXPECT_EQ(emu.GetLineText(kRows - 2), Full(kRows - 1));
    EXPECT_EQ(emu.GetLineText(kRows - 1), "");
}

TEST_P(AvatarTerminfo, EraseToEndOfLineInTheCurrentColours) {
    // bce: the erased cells take the current attribute.
    Send("rev");
    Send("el");
    EXPECT_EQ(emu.GetLineText(5), Full(5).substr(0, 10));
    EXPECT_EQ(emu.GetCellAttribute(10, 5), 0x70);
    EXPECT_EQ(emu.GetCellAttribute(79, 5), 0x70);
    EXPECT_EQ(emu.GetCellAttribute(9, 5), 0x07);
    ExpectRows(0, 5);
    ExpectRows(6, kRows);
    ExpectCursor(10, 5);
}

TEST_P(AvatarTerminfo, RepeatCharacter) {
    Goto(0, 3);
    Send("rep 45 80");
    EXPECT_EQ(emu.GetLineText(3), std::string(80, '-'));
    Goto(5, 6);
    Send("rep 65 3");
    EXPECT_EQ(emu.GetLineText(6), Full(6).replace(5, 3, "AAA"));
    ExpectCursor(8, 6);
    Goto(0, 7);
    Send("rep 42 255");
    EXPECT_EQ(emu.GetLineText(7), std::string(80, '*'));
    EXPECT_EQ(emu.GetLineText(9), std::string(80, '*'));
    EXPECT_EQ(emu.GetLineText(10), std::string(15, '*') + Full(10).substr(15));
    EXPECT_EQ(emu.AvatarState(), 0);
}

TEST_P(AvatarTerminfo, AutomaticMarginsWrapAfterTheLastColumn) {
    Goto(79, 5);
    emu.Receive(std::string("XY"));
    EXPECT_EQ(emu.GetCellChar(79, 5), 'X');
    EXPECT_EQ(emu.GetCellChar(0, 6), 'Y');
    ExpectCursor(1, 6);
}

TEST_P(AvatarTerminfo, TabsEveryEightColumns) {
    emu.Receive(std::string("\t"));
    ExpectCursor(16, 5);
    ExpectRows(0, kRows);
}

TEST_P(AvatarTerminfo, ResetStringClearsTheScreen) {
    Send("rs2");
    for (int r = 0; r < kRows; ++r)
        EXPECT_EQ(emu.GetLineText(r), "") << "row " << r;
    ExpectCursor(0, 0);
}

TEST_P(AvatarTerminfo, Attributes) {
    // The attribute each capability gives, as a PC text attribute (background in the high
    // nibble) with blink as 0x100; blink adds to the attribute in force.
    struct {
        const char* cap;
        uint16_t attr;
    } cases[] = {
        {"sgr0", 0x07}, {"bold", 0x10},   {"rev", 0x70},  {"smso", 0x70},
        {"smul", 0x01}, {"blink", 0x101}, {"sgr0", 0x07}, {"blink", 0x107},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        Send(c.cap);
        EXPECT_EQ(emu.Attribute(), c.attr);
    }
    // msgr: moving keeps the attribute.
    Send("smso");
    Goto(30, 9);
    Send("cuf1");
    emu.Receive(std::string("Z"));
    EXPECT_EQ(emu.GetCellAttribute(31, 9), 0x70);
}

TEST_P(AvatarTerminfo, SgrCombinations) {
    // Standout, underline, reverse, blink, dim and bold in every combination with at least
    // one (tput takes the parameters up to the last the string uses, the seventh): standout and
    // reverse are black on white, underline a blue foreground, bold a blue background, blink the
    // blink bit on whatever the others made.
    for (int bits = 1; bits < 32; ++bits) {
        bool so = bits & 1, ul = bits & 2, rev = bits & 4, bl = bits & 8, bold = bits & 16;
        std::string args = std::string("sgr ") + (so ? "1" : "0") + " " + (ul ? "1" : "0") + " " +
                           (rev ? "1" : "0") + " " + (bl ? "1" : "0") + " 0 " + (bold ? "1" : "0") +
                           " 0";
        SCOPED_TRACE(args);
        Send("sgr0");
        Send(args);
        uint16_t want = 0x07;
        if (so || ul || rev || bold)
            want = uint16_t((so || rev ? 0x70 : 0) | (ul ? 0x01 : 0) | (bold ? 0x10 : 0));
        if (bl)
            want |= 0x100;
        EXPECT_EQ(emu.Attribute(), want);
    }
}

TEST_P(AvatarTerminfo, AlternateCharactersAreTheirCodePageBytes) {
    // No smacs/rmacs: each line-drawing character goes out as its code page 437 byte and
    // shows as that byte.
    std::string acsc = TerminfoCap(GetParam(), "acsc");
    ASSERT_EQ(acsc.size() % 2, 0u);
    for (size_t i = 0; i < acsc.size(); i += 2) {
        uint8_t glyph = uint8_t(acsc[i + 1]);
        if (glyph == 0x19)
            continue; // the repeat code: see the top of this file
        SCOPED_TRACE(std::string("acsc ") + acsc[i]);
        emu.GotoXY(20, 12);
        emu.Receive(std::string(1, char(glyph)));
        EXPECT_EQ(emu.GetCellChar(20, 12), glyph);
        ExpectCursor(21, 12);
    }
}

TEST_P(AvatarTerminfo, CommandsAboveLevelZeroAreIgnored) {
    // Whatever an entry has above level 0 leaves the screen and the Avatar state alone.
    for (const char* cap : {"dch1", "smir", "dl1", "il1", "smam", "rmam", "civis", "cnorm"}) {
        std::string bytes = TerminfoCap(GetParam(), std::string(cap) + " 2>/dev/null || true");
        if (bytes.size() < 2)
            continue;
        SCOPED_TRACE(cap);
        emu.GotoXY(10, 5);
        // Only the command itself: ^V and the byte after it.
        emu.Receive(bytes.substr(0, 2));
        EXPECT_EQ(emu.AvatarState(), 0);
        ExpectCursor(10, 5);
        ExpectRows(0, kRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, AvatarTerminfo, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '+')
                                     c = 'P';
                             return name;
                         });

TEST(BbsFactory, BuildsAvatarDebugAndVidtexForTheirNumbers) {
    struct {
        int number;
        int rows;
    } cases[] = {{kEmulationAvatar, 24},
                 {kEmulationDebugAscii, 25},
                 {kEmulationDebugHex, 25},
                 {kEmulationVidtex, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        TCreateEmulationStatus status;
        auto emu = CreateEmulation(nullptr, c.number, &status);
        EXPECT_EQ(status, TCreateEmulationStatus::Created);
        ASSERT_NE(emu, nullptr);
        EXPECT_TRUE(EmulationBuilt(c.number));
        EXPECT_EQ(emu->GetColumns(), 80);
        EXPECT_EQ(emu->GetRows(), c.rows);
    }
    EXPECT_NE(dynamic_cast<TAvatarEmulation*>(CreateEmulation(nullptr, kEmulationAvatar).get()),
              nullptr);
    auto ascii = CreateEmulation(nullptr, kEmulationDebugAscii);
    auto hex = CreateEmulation(nullptr, kEmulationDebugHex);
    ASSERT_NE(dynamic_cast<TDebugEmulation*>(ascii.get()), nullptr);
    ASSERT_NE(dynamic_cast<TDebugEmulation*>(hex.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<TDebugEmulation*>(ascii.get())->HexMode());
    EXPECT_TRUE(dynamic_cast<TDebugEmulation*>(hex.get())->HexMode());
    EXPECT_NE(dynamic_cast<TVidtexEmulation*>(CreateEmulation(nullptr, kEmulationVidtex).get()),
              nullptr);
}

} // namespace
