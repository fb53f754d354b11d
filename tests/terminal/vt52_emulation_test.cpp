// The VT52 emulation against the terminal database: what `tput -T vt52 CAP` sends does to
// the screen what the capability means. Also: the factory builds it for its number.
#include <gtest/gtest.h>

#include <string>

#include "emulation_test_settings.h"
#include "recording_view.h"
#include "terminal/emulation_factory.h"
#include "terminal/vt52_emulation.h"
#include "terminfo_cap.h"

namespace {

class Vt52Terminfo : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEmulationTestSettings();
        emu.SetOptions(CurrentEmulationOptions());
        emu.Create();
        // Row r holds its letter in every column (the last row but its last); the cursor at
        // 10,5.
        for (int r = 0; r < 24; ++r) {
            emu.Receive(std::string("\x1bY") + char(32 + r) + ' ');
            emu.Receive(std::string(r == 23 ? 79 : 80, Letter(r)));
        }
        emu.GotoXY(10, 5);
    }
    static char Letter(int row) { return char('A' + row % 26); }
    static std::string Full(int row) { return std::string(80, Letter(row)); }
    // Sends the capability and returns what the emulation answered.
    std::string Send(const std::string& args) { return SendTerminfoCap(emu, "vt52", args); }
    void ExpectCursor(int col, int row) {
        EXPECT_EQ(emu.GetCursorCol(), col);
        EXPECT_EQ(emu.GetCursorRow(), row);
    }
    void ExpectRows(int first, int end, bool blank) {
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu.GetLineText(r), blank ? "" : Full(r).substr(0, r == 23 ? 79 : 80))
                << "row " << r;
    }

    TRecordingView view;
    TVT52Emulation emu{&view};
};

TEST_F(Vt52Terminfo, CursorMotions) {
    struct {
        const char* cap;
        int col, row;
    } cases[] = {
        {"cuu1", 10, 4}, {"cud1", 10, 6},       {"cuf1", 11, 5},   {"cub1", 9, 5},
        {"home", 0, 0},  {"cup 23 47", 47, 23}, {"cup 0 0", 0, 0}, {"cup 12 79", 79, 12},
        {"cr", 0, 5},    {"ht", 16, 5},         {"nel", 0, 6},     {"ind", 10, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        emu.GotoXY(10, 5);
        EXPECT_EQ(Send(c.cap), "");
        ExpectCursor(c.col, c.row);
        ExpectRows(0, 24, false);
    }
}

TEST_F(Vt52Terminfo, Clear) {
    Send("clear");
    ExpectRows(0, 24, true);
    ExpectCursor(0, 0);
}

TEST_F(Vt52Terminfo, EraseToEndOfLine) {
    Send("el");
    EXPECT_EQ(emu.GetLineText(5), Full(5).substr(0, 10));
    ExpectRows(0, 5, false);
    ExpectRows(6, 24, false);
    ExpectCursor(10, 5);
}

TEST_F(Vt52Terminfo, EraseToEndOfScreen) {
    Send("ed");
    ExpectRows(0, 5, false);
    EXPECT_EQ(emu.GetLineText(5), Full(5).substr(0, 10));
    ExpectRows(6, 24, true);
    ExpectCursor(10, 5);
}

TEST_F(Vt52Terminfo, ReverseIndexMovesUpThenScrollsOnTheTopRow) {
    Send("ri");
    ExpectCursor(10, 4);
    ExpectRows(0, 24, false);
    emu.GotoXY(3, 0);
    Send("ri");
    ExpectCursor(3, 0);
    EXPECT_EQ(emu.GetLineText(0), "");
    for (int r = 1; r < 24; ++r)
        EXPECT_EQ(emu.GetLineText(r), Full(r - 1)) << "row " << r;
}

TEST_F(Vt52Terminfo, IndexOnTheLastRowScrollsUp) {
    emu.GotoXY(0, 23);
    Send("ind");
    ExpectCursor(0, 23);
    EXPECT_EQ(emu.GetLineText(0), Full(1));
    EXPECT_EQ(emu.GetLineText(22), Full(23).substr(0, 79));
    EXPECT_EQ(emu.GetLineText(23), "");
}

TEST_F(Vt52Terminfo, AlternateCharactersKeypadBellAndIdentify) {
    // There is no graphics set: entering and leaving it changes nothing.
    Send("smacs");
    emu.Receive(std::string("q"));
    Send("rmacs");
    EXPECT_EQ(emu.GetCellChar(10, 5), 'q');
    ExpectCursor(11, 5);
    Send("smkx");
    EXPECT_TRUE(emu.KeypadMode());
    Send("rmkx");
    EXPECT_FALSE(emu.KeypadMode());
    Send("bel");
    EXPECT_EQ(view.beeps, 1);
    // The database's identify request; the reply is the VT52's own.
    EXPECT_EQ(Send("u9"), "\x1b/Z");
    EXPECT_EQ(emu.ParserState(), 0);
}

TEST(Vt52Factory, BuildsTheVt52ForItsNumber) {
    TCreateEmulationStatus status;
    auto emu = CreateEmulation(nullptr, kEmulationVt52, &status);
    EXPECT_EQ(status, TCreateEmulationStatus::Created);
    ASSERT_NE(dynamic_cast<TVT52Emulation*>(emu.get()), nullptr);
    EXPECT_EQ(emu->GetColumns(), 80);
    EXPECT_EQ(emu->GetRows(), 24);
    EXPECT_TRUE(EmulationBuilt(kEmulationVt52));
}

TEST_F(Vt52Terminfo, AMoveAfterTheLastColumnEndsTheWaitingWrap) {
    // Row 0 was filled to its last column: the wrap waits. A move elsewhere (a script's
    // GOTOXY) ends it, so the next character lands where the cursor was put.
    emu.Receive(std::string("\x1bY") + char(32) + char(32 + 79) + "Z");
    emu.GotoXY(4, 7);
    emu.Receive("x");
    EXPECT_EQ(emu.GetCellChar(4, 7), 'x');
    EXPECT_EQ(emu.GetCursorRow(), 7);
    EXPECT_EQ(emu.GetCursorCol(), 5);
    EXPECT_EQ(emu.GetCellChar(0, 1), Letter(1)) << "nothing wrapped onto row 1";
}

} // namespace
