// The VT emulations against the terminal database: what `tput -T vt100|vt102|vt220|vt320 CAP`
// sends does to the screen what the capability means, and each level's default key map
// sends what the entry's key capabilities say.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "recording_view.h"
#include "terminal/caret_notation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_settings.h"
#include "terminal/key_names.h"
#include "terminal/vt_emulation.h"
#include "terminfo_cap.h"

namespace {

// One test parameter. The name selects the terminfo entry and also labels the generated tests,
// while the number selects the default settings. Both must mean the same terminal, or the
// emulation is judged against another terminal's capabilities.
struct TType {
    const char* name;
    int number;
};

const TType kTypes[] = {{"vt100", kEmulationVt100},
                        {"vt102", kEmulationVt102},
                        {"vt220", kEmulationVt220},
                        {"vt320", kEmulationVt320}};

// The capability string with its parameters; empty when the entry has none.
std::string Cap(const std::string& type, const std::string& args) {
    return zv_terminfo::TputIfAny(type, args);
}

// Runs each test body once per entry of kTypes. Has only looks a capability up, so tests use an
// empty result to skip what an entry lacks; Send feeds the capability to the emulation and hands
// back its answer.
class VtTerminfo : public ::testing::TestWithParam<TType> {
protected:
    void SetUp() override {
        ResetSettings();
        Settings().Config.TerminalUpdate = 2;
        SetDefaultEmulationSettings(EmulationSettings(), GetParam().number);
        // Set after the defaults, because both write to the same settings record.
        EmulationSettings().Background = PaletteIndex(0);
        emu = std::make_unique<TVTEmulation>(&view, 100);
        Fill();
    }
    // Row r holds its letter in every column, the last row but its last; cursor at 10,5.
    void Fill() {
        // Tests call Fill again in mid-test to get a full screen back, since most expectations are
        // computed from untouched rows.
        emu->SetOptions(CurrentEmulationOptions());
        emu->Create();
        for (int r = 0; r < 24; ++r) {
            // The escape sequence counts from 1, so row 0 is addressed as ESC [ 1 ; 1 H.
            // Addressing every row explicitly means the fill does not depend on wrapping after
            // column 80, and the 79 letters on row 23 leave its last cell unwritten.
            emu->Receive("\x1b[" + std::to_string(r + 1) + ";1H");
            emu->Receive(std::string(r == 23 ? 79 : 80, Letter(r)));
        }
        emu->GotoXY(10, 5);
        // Drops whatever was recorded during the fill, so that a test compares only the output it
        // caused itself.
        view.printed.clear();
    }
    // The 24 rows get A to X, all different, so a row that moved by even one line is noticed.
    static char Letter(int row) { return char('A' + row % 26); }
    static std::string Full(int row) { return std::string(row == 23 ? 79 : 80, Letter(row)); }
    std::string Has(const std::string& args) { return Cap(GetParam().name, args); }
    // Sends the capability and returns what the emulation answered.
    std::string Send(const std::string& args) {
        return SendTerminfoCap(*emu, GetParam().name, args);
    }
    // Takes the column first, counted from 0, whereas cup takes the row first: "cup 23 47" is
    // expected at column 47, row 23.
    void ExpectCursor(int col, int row) {
        EXPECT_EQ(emu->GetCursorCol(), col);
        EXPECT_EQ(emu->GetCursorRow(), row);
    }
    void ExpectRows(int first, int end) {
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu->GetLineText(r), Full(r)) << "row " << r;
    }

    // Declared before emu, so it is destroyed after the emulation that was given its address.
    TRecordingView view;
    std::unique_ptr<TVTEmulation> emu;
};

TEST_P(VtTerminfo, CursorMotions) {
    struct {
        const char* cap;
        int col, row;
    } cases[] = {
        {"cuu1", 10, 4},  {"cud1", 10, 6},       {"cuf1", 11, 5},   {"cub1", 9, 5},
        {"home", 0, 0},   {"cup 23 47", 47, 23}, {"cup 0 0", 0, 0}, {"cup 12 79", 79, 12},
        {"cr", 0, 5},     {"ht", 16, 5},         {"ind", 10, 6},    {"ri", 10, 4},
        {"cuu 3", 10, 2}, {"cud 4", 10, 9},      {"cuf 7", 17, 5},  {"cub 6", 4, 5},
        {"nel", 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        if (Has(c.cap).empty())
            continue;
        // Each case starts from the same place, so the table's order does not matter. For example,
        // ht goes from column 10 to the stop at 16, and "cud 4" from row 5 to row 9.
        emu->GotoXY(10, 5);
        EXPECT_EQ(Send(c.cap), "");
        ExpectCursor(c.col, c.row);
        ExpectRows(0, 24);
    }
}

TEST_P(VtTerminfo, SaveAndRestoreCursorAndTabs) {
    Send("sc");
    emu->GotoXY(70, 20);
    Send("rc");
    ExpectCursor(10, 5);
    // With the stops cleared and one set at 13, a tab from column 2 must pass column 8 and land on
    // 13. That shows both that the old stops are gone and that the new one works.
    Send("tbc");
    emu->GotoXY(13, 5);
    Send("hts");
    emu->GotoXY(2, 5);
    Send("ht");
    ExpectCursor(13, 5);
}

TEST_P(VtTerminfo, Erasing) {
    Send("el");
    EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 10));
    Fill();
    Send("el1");
    // el1 includes the cursor's own cell: columns 0 to 10 make 11 blanks. Leading blanks stay in
    // the line text, while the erased tail after el does not appear in it.
    EXPECT_EQ(emu->GetLineText(5), std::string(11, ' ') + Full(5).substr(11));
    Fill();
    Send("ed");
    ExpectRows(0, 5);
    EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 10));
    for (int r = 6; r < 24; ++r)
        EXPECT_EQ(emu->GetLineText(r), "");
    ExpectCursor(10, 5);
    Send("clear");
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(emu->GetLineText(r), "");
    ExpectCursor(0, 0);
}

TEST_P(VtTerminfo, LinesAndCharacters) {
    if (!Has("dch1").empty()) {
        Send("dch1");
        EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 79));
        Fill();
    }
    if (!Has("il1").empty()) {
        Send("il1");
        EXPECT_EQ(emu->GetLineText(5), "");
        EXPECT_EQ(emu->GetLineText(6), Full(5));
        Fill();
        Send("dl1");
        EXPECT_EQ(emu->GetLineText(5), Full(6));
        EXPECT_EQ(emu->GetLineText(23), "");
        Fill();
    }
    // This one capability stands for the whole group, so an entry that has ich is expected to have
    // dch, ech, il and dl with a count as well.
    if (!Has("ich").empty()) {
        Send("ich 3");
        // Inserting pushes the last three letters off the row: 10 + 3 + 67 = 80. ech below shifts
        // nothing, so there 10 + 5 + 65 = 80.
        EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 10) + "   " + Full(5).substr(10, 67));
        Fill();
        Send("dch 4");
        EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 76));
        Fill();
        Send("ech 5");
        EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 10) + "     " + Full(5).substr(15));
        Fill();
        Send("il 2");
        EXPECT_EQ(emu->GetLineText(7), Full(5));
        Fill();
        Send("dl 2");
        EXPECT_EQ(emu->GetLineText(5), Full(7));
        Fill();
    }
    if (!Has("smir").empty()) {
        Send("smir");
        emu->Receive("xy");
        Send("rmir");
        emu->Receive("z");
        // In insert mode x and y push two letters off the end; after rmir the z overwrites one
        // more, leaving 10 + 3 + 67 columns.
        EXPECT_EQ(emu->GetLineText(5), Full(5).substr(0, 10) + "xyz" + Full(5).substr(11, 67));
    }
}

TEST_P(VtTerminfo, ScrollingRegion) {
    Send("csr 2 10");
    EXPECT_EQ(emu->TopMargin(), 2);
    EXPECT_EQ(emu->BottomMargin(), 10);
    // On the bottom margin an index scrolls only rows 2 to 10: row 2 takes row 3's text and row 10
    // becomes blank, while rows 1 and 11 stay put.
    emu->GotoXY(0, 10);
    Send("ind");
    EXPECT_EQ(emu->GetLineText(1), Full(1));
    EXPECT_EQ(emu->GetLineText(2), Full(3));
    EXPECT_EQ(emu->GetLineText(10), "");
    EXPECT_EQ(emu->GetLineText(11), Full(11));
    // The reverse index on the top margin scrolls the region back down, so the text of row 3
    // returns to its place and row 2 is blank.
    emu->GotoXY(0, 2);
    Send("ri");
    EXPECT_EQ(emu->GetLineText(2), "");
    EXPECT_EQ(emu->GetLineText(3), Full(3));
}

TEST_P(VtTerminfo, LineDrawingAndRenditions) {
    Send("clear");
    if (!Has("enacs").empty())
        Send("enacs");
    Send("smacs");
    emu->Receive("lqk");
    Send("rmacs");
    // The same letter that drew a line a moment ago must now arrive as itself, which shows that
    // rmacs took effect.
    emu->Receive("q");
    EXPECT_EQ(emu->GetCellChar(0, 0), 0xDA);
    EXPECT_EQ(emu->GetCellChar(1, 0), 0xC4);
    EXPECT_EQ(emu->GetCellChar(2, 0), 0xBF);
    EXPECT_EQ(emu->GetCellChar(3, 0), 'q');
    Send("bold");
    emu->Receive("b");
    Send("sgr0");
    Send("smul");
    emu->Receive("u");
    Send("rmul");
    Send("rev");
    emu->Receive("r");
    Send("sgr0");
    Send("blink");
    emu->Receive("k");
    Send("sgr0");
    emu->Receive("n");
    // Against the plain 0x07 of the last cell, bold adds 0x08, underline 0x200 and blink 0x100,
    // while reverse swaps the two digits to 0x70. Column 6 would also carry 0x200 if rmul had not
    // ended the underline.
    EXPECT_EQ(emu->GetCellAttribute(4, 0), 0x0F);
    EXPECT_EQ(emu->GetCellAttribute(5, 0), 0x207);
    EXPECT_EQ(emu->GetCellAttribute(6, 0), 0x70);
    EXPECT_EQ(emu->GetCellAttribute(7, 0), 0x107);
    EXPECT_EQ(emu->GetCellAttribute(8, 0), 0x07);
    EXPECT_EQ(emu->GetCellChar(8, 0), 'n') << "sgr0 leaves the line-drawing set";
}

TEST_P(VtTerminfo, ReportsKeypadAndBell) {
    // The entry's cursor report request and the form its answer is read in.
    std::string reply = Send("u7");
    // The report gives the row first and counts from 1, so column 10, row 5 becomes 6;11.
    EXPECT_EQ(reply, "\x1b[6;11R");
    // u6 reads its numbers with %d from the stack, so tput takes them last one first.
    EXPECT_EQ(Cap(GetParam().name, "u6 10 5"), reply);
    // The identify request: the entry's answer pattern u8 is "ESC [ ? digits and ; c".
    reply = Send("u9");
    // An assertion that stops the test, because back() below must not be called on an empty
    // string.
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply.substr(0, 3), "\x1b[?");
    EXPECT_EQ(reply.back(), 'c');
    // The first character after the prefix that is neither digit nor semicolon must be the last
    // one, the final c.
    EXPECT_EQ(reply.find_first_not_of("0123456789;", 3), reply.size() - 1);
    if (!Has("smkx").empty()) {
        Send("smkx");
        EXPECT_TRUE(emu->KeypadMode());
        Send("rmkx");
        EXPECT_FALSE(emu->KeypadMode());
    }
    Send("bel");
    EXPECT_EQ(view.beeps, 1);
}

TEST_P(VtTerminfo, Printing) {
    Send("csr 0 23");
    emu->GotoXY(10, 5);
    Send("mc0");
    std::string screen;
    for (int r = 0; r < 24; ++r)
        screen += Full(r) + "\r\n";
    EXPECT_EQ(view.printed, screen);
    view.printed.clear();
    // This entry's mc5 and mc4 are the auto print mode of the same terminal family.
    if (Has("mc5").find('?') != std::string::npos)
        return;
    Send("mc5");
    emu->Receive("to the printer");
    Send("mc4");
    // The sequence that ends printing is itself expected in the printed output, after the text.
    EXPECT_EQ(view.printed, "to the printer" + Has("mc4"));
    // Text sent while printing is on must not reach the screen, so every row is still as filled.
    ExpectRows(0, 24);
}

TEST_P(VtTerminfo, KeyMapIsTheEntrysKeys) {
    const struct {
        int index;
        const char* cap;
    } keys[] = {
        {kKeyBackspace, "kbs"},    {kKeyGrayUp, "kcuu1"},     {kKeyGrayDown, "kcud1"},
        {kKeyGrayRight, "kcuf1"},  {kKeyGrayLeft, "kcub1"},   {kKeyPadUp, "kcuu1"},
        {kKeyPadDown, "kcud1"},    {kKeyPadRight, "kcuf1"},   {kKeyPadLeft, "kcub1"},
        {kKeyGrayInsert, "kich1"}, {kKeyGrayDelete, "kdch1"}, {kKeyGrayPageUp, "kpp"},
        {kKeyGrayPageDown, "knp"}, {kKeyPadEnter, "kent"},    {kKeyF1 + 0, "kf1"},
        {kKeyF1 + 1, "kf2"},       {kKeyF1 + 2, "kf3"},       {kKeyF1 + 3, "kf4"},
        {kKeyF1 + 4, "kf5"},       {kKeyF1 + 5, "kf6"},       {kKeyF1 + 6, "kf7"},
        {kKeyF1 + 7, "kf8"},       {kKeyF1 + 8, "kf9"},       {kKeyF1 + 9, "kf10"},
        {kKeyF1 + 10, "kf11"},     {kKeyF1 + 11, "kf12"},
    };
    EmulationType r;
    SetDefaultEmulationSettings(r, GetParam().number);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.cap);
        // The map holds caret notation, so it is expanded to the real bytes before comparing. A
        // capability the entry lacks reads as empty, which requires the key to be unassigned too.
        EXPECT_EQ(ExpandCaretNotation(r.KeyMap[k.index][kKeyUnshifted]), Has(k.cap));
    }
    // Home and End: the entry's own, else the editing keys in their place (Find, Select).
    std::string home = Has("khome"), end = Has("kend");
    // If the entry has neither khome nor kfnd, the expected string is empty; the End key follows
    // the same rule.
    EXPECT_EQ(ExpandCaretNotation(r.KeyMap[kKeyGrayHome][kKeyUnshifted]),
              home.empty() ? Has("kfnd") : home);
    EXPECT_EQ(ExpandCaretNotation(r.KeyMap[kKeyGrayEnd][kKeyUnshifted]),
              end.empty() ? Has("kslt") : end);
}

// The terminal name becomes the suffix of each test's name, so names in kTypes must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, VtTerminfo, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers of the other terminals built as VT terminals keep their own settings record
// but get the keys of their level.
TEST(VtFactory, OtherTerminalsGetTheirLevelsKeys) {
    EmulationType wyse, vt;
    SetDefaultEmulationSettings(wyse, kEmulationWyse85);
    SetDefaultEmulationSettings(vt, kEmulationVt220);
    EXPECT_EQ(std::string(wyse.KeyMap[kKeyGrayDelete][0]), vt.KeyMap[kKeyGrayDelete][0]);
    auto e = CreateEmulation(nullptr, kEmulationWyse75);
    auto* w = dynamic_cast<TVTEmulation*>(e.get());
    // Stops here on a failed cast, since the next line dereferences the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Level(), 102);
}

} // namespace
