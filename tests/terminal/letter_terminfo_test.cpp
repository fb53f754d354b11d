// The Heath-19, IBM 3101, ADDS, ADM-3A, Hazeltine and Data General emulations against the
// terminal database (ncurses-term): what `tput -T ENTRY CAP` sends does to the screen what
// the capability means; every string capability of each entry is checked here or listed
// as removed with the reason; the default key map sends what the entry's key capabilities
// say; and the factory builds each emulation for its number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "curses_corpus.h"
#include "recording_view.h"
#include "terminal/addressed_terminals.h"
#include "terminal/caret_notation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/vt52_relatives.h"
#include "terminal_database.h"
#include "terminfo_cap.h"

namespace {

using zv_terminfo::CommandOutput;
using zv_terminfo::Tput;

// Each value selects a branch of Check, which starts from Fresh's filled rows with the cursor at
// 10,5. Scroll, ScrollDown and TabStop move the cursor first, since their effect depends on where
// it stands.
enum class TExpect {
    Move,        // the cursor to col,row; the screen unchanged
    Scroll,      // on the last row: the screen up one row
    ScrollDown,  // on row 0: the screen down one row
    Clear,       // every row blank, cursor home
    EraseLine,   // the cursor row from the cursor on
    EraseScreen, // and every row below
    InsertLine,  // a blank row at the cursor row, the rows below down one
    DeleteLine,  // the cursor row gone, the rows below up one
    DeleteChar,  // the character at the cursor gone
    Insert,      // cap, "x", cap2: the x inserted at the cursor
    Standout,    // cap, "x", cap2, "y": x in another attribute than y
    Underline,   // cap, "x", cap2, "y": x underlined, y not
    TabStop,     // a stop set at the cursor column, which HT then reaches
    Bell,
    Nothing, // cursor and screen unchanged
};

// Only Move reads col and row. Insert, Standout and Underline need cap2, which Check sends without
// testing it for null. The cursor addresses leave cap null, so their text has to be passed to
// Check separately.
struct TCheck {
    const char* cap; // with its parameters
    TExpect expect;
    int col = 0, row = 0;
    const char* cap2 = nullptr;
};

// Besides string capabilities this may name flags and numbers such as am or xmc, which the
// coverage test never asks for but the corpus script may leave out. The reason must not be empty.
struct TRemoved {
    const char* cap;
    const char* reason;
};

// The name is used for tput and infocmp, for the curses corpus and as the suffix of the test's
// name, so it has to suit all of them.
struct TEntry {
    const char* name;
    int emulation;
    std::vector<TCheck> checks;
    std::vector<TRemoved> removed;
    // Automatic margins, no newline glitch and no insert: curses cannot write the
    // bottom-right cell.
    bool lastCellUnwritten = false;
};

// A cell away from every edge, so that a move in any direction shows. The tables write the results
// as literals (cub1 to 9,5, ht to 16,5), so a change here means changing them too.
constexpr int kStartCol = 10, kStartRow = 5;

// Cursor addresses that exercise the encodings: corners, column 30 (the Hazeltine's tilde
// and the Data General's RS), column 31 (the Hazeltine's second range), row 16 (DLE).
std::vector<TCheck> Addresses() {
    // The pairs are row first, as cup takes them, while TCheck has the column first: {23, 47}
    // becomes col 47, row 23.
    std::vector<TCheck> v;
    for (auto [row, col] :
         {std::pair{23, 47}, {0, 0}, {12, 79}, {5, 30}, {7, 31}, {16, 30}, {23, 79}, {1, 64}})
        v.push_back({nullptr, TExpect::Move, col, row});
    return v;
}

// Gives the checks common to all the entries, with the entry's own merged in. Every expected
// position assumes the start at 10,5.
std::vector<TCheck> Motions(std::vector<TCheck> own) {
    std::vector<TCheck> v = {
        {"cr", TExpect::Move, 0, 5},    {"cub1", TExpect::Move, 9, 5},
        {"cuf1", TExpect::Move, 11, 5}, {"cuu1", TExpect::Move, 10, 4},
        {"cud1", TExpect::Move, 10, 6}, {"home", TExpect::Move, 0, 0},
        {"bel", TExpect::Bell},         {"clear", TExpect::Clear},
    };
    for (TCheck& c : own) {
        // An own check replaces one with the same capability and expectation. Both "ind" checks
        // survive because Move and Scroll differ, and a check with a cap2 is always added, which
        // keeps the vp60's smso ended by rmso beside the one ended by sgr0.
        auto same = std::find_if(v.begin(), v.end(), [&](const TCheck& o) {
            return std::string(o.cap) == c.cap && o.expect == c.expect && !c.cap2;
        });
        if (same != v.end())
            *same = c;
        else
            v.push_back(c);
    }
    return v;
}

// The table is built on the first call and shared afterwards, so begin() and end() taken from
// separate calls belong to the same vector, as the searches in LetterCorpus need.
const std::vector<TEntry>& Entries() {
    static const std::vector<TEntry> entries = {
        {"h19",
         kEmulationHeath19,
         Motions({
             {"ht", TExpect::Move, 16, 5},
             {"ind", TExpect::Move, 10, 6},
             {"ind", TExpect::Scroll},
             {"ri", TExpect::Move, 10, 4},
             {"ri", TExpect::ScrollDown},
             {"el", TExpect::EraseLine},
             {"ed", TExpect::EraseScreen},
             {"dch1", TExpect::DeleteChar},
             {"smir", TExpect::Insert, 0, 0, "rmir"},
             {"smso", TExpect::Standout, 0, 0, "rmso"},
             {"cvvis", TExpect::Nothing},
             {"cnorm", TExpect::Nothing},
             {"smacs", TExpect::Nothing},
             {"rmacs", TExpect::Nothing},
         }),
         {
             {"acsc", "no graphics character set: the line characters show as their letters"},
             {"tsl", "no status line: its row 24 is off the 24-row screen"},
             {"fsl", "no status line"},
             {"ip", "padding only"},
             {"hs", "no status line"},
             {"am", "the cursor waits on the last column for the next character (the VT52's "
                    "deferred wrap)"},
         }},
        {"ibm3101",
         kEmulationIbm3101,
         Motions({
             {"ind", TExpect::Move, 10, 6},
             {"ind", TExpect::Scroll},
             {"nel", TExpect::Move, 0, 6},
             {"el", TExpect::EraseLine},
             {"ed", TExpect::EraseScreen},
             {"hts", TExpect::TabStop},
         }),
         {
             {"tbc", "ESC H homes the cursor; the 3101 clears no tab stops with it"},
         },
         true},
        {"vp60",
         kEmulationAddsVp60,
         Motions({
             {"ind", TExpect::Move, 10, 6},
             {"ind", TExpect::Scroll},
             {"el", TExpect::EraseLine},
             {"ed", TExpect::EraseScreen},
             {"il1", TExpect::InsertLine},
             {"dl1", TExpect::DeleteLine},
             {"smso", TExpect::Standout, 0, 0, "rmso"},
             {"smso", TExpect::Standout, 0, 0, "sgr0"},
             {"smul", TExpect::Underline, 0, 0, "rmul"},
         }),
         {
             {"ll", "SOH homes the cursor; the entry's ll would take it to the last row"},
             {"xmc", "an attribute change takes no cell"},
         }},
        {"adm3a",
         kEmulationAdm3a,
         Motions({
             {"ind", TExpect::Move, 10, 6},
             {"ind", TExpect::Scroll},
         }),
         {
             {"rs2", "SO is no command of the ADM-3A emulation: it shows as a character"},
         },
         true},
        {"hz1500",
         kEmulationHazeltine1500,
         Motions({
             {"ind", TExpect::Move, 10, 6},
             {"ind", TExpect::Scroll},
             {"el", TExpect::EraseLine},
             {"ed", TExpect::EraseScreen},
             {"il1", TExpect::InsertLine},
             {"dl1", TExpect::DeleteLine},
             {"smso", TExpect::Standout, 0, 0, "rmso"},
         }),
         {}},
        {"dg100",
         kEmulationDg100,
         Motions({
             {"ht", TExpect::Move, 16, 5},
             {"el", TExpect::EraseLine},
             {"rmcup", TExpect::Clear},
             {"smul", TExpect::Underline, 0, 0, "rmul"},
         }),
         {
             {"smso", "its NUL padding comes as 0x80 (the database's NUL), which shows"},
             {"rmso", "its NUL padding comes as 0x80 (the database's NUL), which shows"},
             {"smcup", "DC2 (roll disable) is no command of the emulation: it shows"},
             {"is2", "DC2 (roll disable) is no command of the emulation: it shows"},
             {"cvvis", "DC2 (roll disable) is no command of the emulation: it shows"},
             {"cnorm", "FF clears the screen, as on the terminal, not a cursor shape"},
             {"bw", "the cursor stops at column 0 rather than going to the row above"},
         },
         true},
        {"dg200",
         kEmulationDg200,
         Motions({
             // LF starts the next line.
             {"ind", TExpect::Move, 0, 6},
             {"ind", TExpect::Scroll},
             {"nel", TExpect::Move, 0, 6},
             {"el", TExpect::EraseLine},
             {"smso", TExpect::Standout, 0, 0, "rmso"},
             {"smul", TExpect::Underline, 0, 0, "rmul"},
         }),
         {
             {"bw", "the cursor stops at column 0 rather than going to the row above"},
         },
         true},
    };
    return entries;
}

// The 24 rows get the distinct letters A to X, so a row that has moved can be told from its
// neighbours.
char Letter(int row) {
    return char('A' + row % 26);
}
// Row r as filled: its letter in every column, the last row but its last.
std::string Full(int row) {
    // Row 23 gets 79 letters because filling its last cell would scroll the screen on a terminal
    // with automatic margins.
    return std::string(row == 23 ? 79 : 80, Letter(row));
}

// Runs every test once for each entry of the table. A test that looks at the screen calls Fresh
// and then Check, once for each capability.
class LetterTerminfo : public ::testing::TestWithParam<TEntry> {
protected:
    // The settings are shared by the whole program, so they are put back before each test and
    // nothing set by an earlier one carries over.
    void SetUp() override {
        ResetSettings();
        Settings().Config.TerminalUpdate = 2;
        SetDefaultEmulationSettings(EmulationSettings());
        EmulationSettings().Background = PaletteIndex(0);
    }
    // A new emulation with every row filled and the cursor at 10,5.
    void Fresh() {
        view = std::make_unique<TRecordingView>();
        std::unique_ptr<TEmulation> made = CreateEmulation(view.get(), GetParam().emulation);
        auto* tty = dynamic_cast<TTTYEmulation*>(made.get());
        ASSERT_NE(tty, nullptr);
        // Ownership passes to emu only after the cast is known to have worked; until then made
        // still frees the object.
        made.release();
        emu.reset(tty);
        emu->Create();
        // GotoXY places every row, so the fill does not depend on whether the emulation wraps at
        // once after the 80th character or waits for the next one.
        for (int r = 0; r < 24; ++r) {
            emu->GotoXY(0, r);
            emu->Receive(Full(r));
        }
        emu->GotoXY(kStartCol, kStartRow);
    }
    std::string Send(const std::string& cap) { return SendTerminfoCap(*emu, GetParam().name, cap); }
    // Rows first up to but not including end still hold their own letters, so 0, 24 means the
    // whole screen is untouched.
    void ExpectRows(int first, int end) {
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu->GetLineText(r), Full(r)) << "row " << r;
    }
    // GetLineText leaves out the blanks at the end of a row, so a blank row reads as an empty
    // string and a row erased from column 10 reads as ten letters.
    void ExpectBlank(int first, int end) {
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu->GetLineText(r), "") << "row " << r;
    }
    void ExpectCursor(int col, int row) {
        EXPECT_EQ(emu->GetCursorCol(), col);
        EXPECT_EQ(emu->GetCursorRow(), row);
    }
    void Check(const TCheck& c, const std::string& cap);

    std::unique_ptr<TRecordingView> view;
    std::unique_ptr<TTTYEmulation> emu;
};

// The expectations are worked out from Full and the start position, so Fresh must have run just
// before: a second check on the same screen would compare against rows the first had already
// changed. The capability is passed separately because an address check has none of its own.
void LetterTerminfo::Check(const TCheck& c, const std::string& cap) {
    const std::string row5 = Full(5);
    switch (c.expect) {
    case TExpect::Move:
        EXPECT_EQ(Send(cap), "");
        ExpectCursor(c.col, c.row);
        ExpectRows(0, 24);
        break;
    case TExpect::Nothing:
        EXPECT_EQ(Send(cap), "");
        ExpectCursor(kStartCol, kStartRow);
        ExpectRows(0, 24);
        break;
    case TExpect::Bell:
        Send(cap);
        // Fresh made a new view for this check, so the one beep can only come from this
        // capability.
        EXPECT_EQ(view->beeps, 1);
        ExpectRows(0, 24);
        break;
    case TExpect::Scroll:
        // The move to row 23 is what makes the capability scroll; from row 5 the same "ind" only
        // goes down. The column is not checked afterwards because on the dg200 a line feed also
        // returns to column 0.
        emu->GotoXY(kStartCol, 23);
        Send(cap);
        for (int r = 0; r < 22; ++r)
            EXPECT_EQ(emu->GetLineText(r), Full(r + 1)) << "row " << r;
        EXPECT_EQ(emu->GetLineText(22), Full(23));
        ExpectBlank(23, 24);
        EXPECT_EQ(emu->GetCursorRow(), 23);
        break;
    case TExpect::ScrollDown:
        emu->GotoXY(3, 0);
        Send(cap);
        ExpectBlank(0, 1);
        // The 79-letter row 23 has dropped off the bottom, so every row that is left is 80 letters
        // wide.
        for (int r = 1; r < 24; ++r)
            EXPECT_EQ(emu->GetLineText(r), std::string(80, Letter(r - 1))) << "row " << r;
        ExpectCursor(3, 0);
        break;
    case TExpect::Clear:
        Send(cap);
        ExpectBlank(0, 24);
        ExpectCursor(0, 0);
        break;
    case TExpect::EraseLine:
        Send(cap);
        EXPECT_EQ(emu->GetLineText(5), row5.substr(0, kStartCol));
        ExpectRows(0, 5);
        ExpectRows(6, 24);
        ExpectCursor(kStartCol, kStartRow);
        break;
    case TExpect::EraseScreen:
        Send(cap);
        ExpectRows(0, 5);
        // Columns 0 to 9 of the cursor row must survive: the erasure starts at the cursor and not
        // at the start of its row.
        EXPECT_EQ(emu->GetLineText(5), row5.substr(0, kStartCol));
        ExpectBlank(6, 24);
        ExpectCursor(kStartCol, kStartRow);
        break;
    case TExpect::InsertLine:
        Send(cap);
        ExpectRows(0, 5);
        ExpectBlank(5, 6);
        // Row 6 now shows F, the letter of row 5, and so on down, while the old row 23 is pushed
        // off. Only the cursor's row is checked, so either column is accepted.
        for (int r = 6; r < 24; ++r)
            EXPECT_EQ(emu->GetLineText(r), Full(r - 1)) << "row " << r;
        EXPECT_EQ(emu->GetCursorRow(), kStartRow);
        break;
    case TExpect::DeleteLine:
        Send(cap);
        ExpectRows(0, 5);
        // Row 22 receives the 79 letters of the old row 23, which Full(r + 1) allows for, and the
        // last row becomes blank.
        for (int r = 5; r < 23; ++r)
            EXPECT_EQ(emu->GetLineText(r), Full(r + 1)) << "row " << r;
        ExpectBlank(23, 24);
        EXPECT_EQ(emu->GetCursorRow(), kStartRow);
        break;
    case TExpect::DeleteChar:
        Send(cap);
        // Row 5 is all F, so a deleted character shows as a row one letter shorter.
        EXPECT_EQ(emu->GetLineText(5), row5.substr(0, 79));
        ExpectCursor(kStartCol, kStartRow);
        break;
    case TExpect::Insert:
        Send(cap);
        emu->Receive("x");
        Send(c.cap2);
        // Ten letters, the x and 69 more make 80: the letters from the cursor on moved right and
        // the last one fell off the edge. If insert mode were not on, the x would have replaced a
        // letter and 69 would follow it all the same, so the row alone is compared by length and
        // place of the x.
        EXPECT_EQ(emu->GetLineText(5), row5.substr(0, kStartCol) + "x" + row5.substr(0, 69));
        ExpectCursor(kStartCol + 1, kStartRow);
        break;
    case TExpect::Standout:
    case TExpect::Underline: {
        Send(cap);
        emu->Receive("x");
        Send(c.cap2);
        emu->Receive("y");
        // Ten letters, "xy" and 68 more make 80, which shows that x and y overwrote two cells and
        // that neither attribute change took a cell of its own.
        EXPECT_EQ(emu->GetLineText(5), row5.substr(0, kStartCol) + "xy" + row5.substr(0, 68));
        uint16_t on = emu->GetCellAttribute(kStartCol, 5), off = emu->GetCellAttribute(11, 5);
        // Standout may be any visible difference, so the two attributes only have to be unequal.
        // Underline is one particular bit, 0x200, which must be set on the x at column 10 and
        // clear on the y at column 11.
        if (c.expect == TExpect::Standout)
            EXPECT_NE(on, off);
        else
            EXPECT_TRUE((on & 0x200) && !(off & 0x200)) << std::hex << on << " " << off;
        ExpectCursor(kStartCol + 2, kStartRow);
        break;
    }
    case TExpect::TabStop:
        // Column 13 is not a multiple of eight, so without the new stop a tab from column 9 would
        // run on to 16. The cursor goes back to 9 because the tab has to reach the stop from its
        // left.
        emu->GotoXY(13, 5);
        Send(cap);
        emu->GotoXY(9, 5);
        emu->Receive("\t");
        ExpectCursor(13, 5);
        ExpectRows(0, 24);
        break;
    }
}

// Each check gets a new emulation, so a mode or an attribute left on by one capability cannot
// affect the next.
TEST_P(LetterTerminfo, CapabilitiesDoWhatTheyMean) {
    for (const TCheck& c : GetParam().checks) {
        SCOPED_TRACE(c.cap);
        Fresh();
        Check(c, c.cap);
    }
    for (const TCheck& c : Addresses()) {
        // The cup parameters are the row and then the column, so the check for col 47, row 23
        // sends "cup 23 47".
        std::string cap = "cup " + std::to_string(c.row) + " " + std::to_string(c.col);
        SCOPED_TRACE(cap);
        Fresh();
        Check(c, cap);
    }
}

// The entry's string capabilities; keys (k...) and their labels (lf...) apart.
std::vector<std::string> StringCapabilities(const std::string& entry, bool keys) {
    // With -1 infocmp prints one capability to a line, which lets the loop below take each line as
    // one item.
    std::istringstream in(CommandOutput("infocmp -1 " + entry));
    std::vector<std::string> caps;
    std::string line;
    bool names = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first line that is not a comment holds the entry's names and aliases, not a
        // capability.
        if (!names) {
            names = true;
            continue;
        }
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        std::string item = line.substr(start);
        size_t eq = item.find('=');
        // The name ends at the first '=', '#' or ','. A line "cub1=^H," gives cub1, while
        // "cols#80," and "am," have no '=' and are skipped below as a number and a flag.
        std::string name = item.substr(0, std::min(eq, item.find_first_of("#,")));
        if (eq == std::string::npos || name.rfind("lf", 0) == 0)
            continue;
        if ((name[0] == 'k') == keys)
            caps.push_back(name);
    }
    return caps;
}

TEST_P(LetterTerminfo, EveryCapabilityIsCheckedOrRemovedWithItsReason) {
    // The cup capability is in no entry's checks because Addresses tests it for all of them, so it
    // is entered here by hand.
    std::set<std::string> covered = {"cup"};
    for (const TCheck& c : GetParam().checks) {
        covered.insert(c.cap);
        if (c.cap2)
            covered.insert(c.cap2);
    }
    for (const TRemoved& r : GetParam().removed) {
        // A capability in both lists would contradict itself: it cannot be shown to work and be
        // left out as unsupported.
        EXPECT_FALSE(covered.count(r.cap)) << r.cap << " is checked and removed";
        EXPECT_NE(std::string(r.reason), "");
        covered.insert(r.cap);
    }
    std::vector<std::string> caps = StringCapabilities(GetParam().name, false);
    // If infocmp gave nothing, the loop below would have nothing to compare and the test would
    // pass, so a plausible number of capabilities is required first.
    ASSERT_GT(caps.size(), 8u);
    for (const std::string& cap : caps)
        EXPECT_TRUE(covered.count(cap)) << cap << " is neither checked nor removed";
}

// Works in both directions: each key capability must be sent by every key that stands for it, and
// every other slot of the key map must be empty.
TEST_P(LetterTerminfo, DefaultKeysSendTheEntrysKeyCapabilities) {
    // The defaults go into a local record, so the shared settings are not touched.
    EmulationType record;
    SetDefaultEmulationSettings(record, GetParam().emulation);
    std::set<int> mapped;
    for (const std::string& cap : StringCapabilities(GetParam().name, true)) {
        SCOPED_TRACE(cap);
        std::span<const int> indices = TerminfoKeyIndices(cap);
        ASSERT_FALSE(indices.empty()) << "a key capability without a key";
        std::string bytes = Tput(GetParam().name, cap);
        // One capability may belong to several keys, and each of them must send the same bytes
        // when unshifted. The map stores caret notation, so it is expanded before being compared
        // with tput's raw output.
        for (int index : indices) {
            EXPECT_EQ(ExpandCaretNotation(record.KeyMap[index][kKeyUnshifted]), bytes);
            mapped.insert(index);
        }
    }
    // Only the unshifted slots seen above may hold a text. A key that is mapped unshifted must
    // still be empty in its other shift states.
    for (int index = 0; index < kMappableKeys; ++index)
        for (int shift = 0; shift < kKeyShiftStates; ++shift)
            if (!(shift == kKeyUnshifted && mapped.count(index))) {
                EXPECT_STREQ(record.KeyMap[index][shift], "") << index << "," << shift;
            }
}

TEST_P(LetterTerminfo, FactoryBuildsItForItsNumber) {
    TCreateEmulationStatus status;
    std::unique_ptr<TEmulation> e = CreateEmulation(nullptr, GetParam().emulation, &status);
    EXPECT_EQ(status, TCreateEmulationStatus::Created);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetColumns(), 80);
    EXPECT_EQ(e->GetRows(), 24);
    EXPECT_TRUE(EmulationBuilt(GetParam().emulation));
}

// The capabilities make_curses_corpus.sh leaves out of each entry are the table's.
TEST(LetterCorpus, ScriptRemovesOnlyWhatTheTableRemoves) {
    std::istringstream script(zv_corpus::ReadFile(std::filesystem::path(ZV_TERMINAL_CORPUS) / ".." /
                                                  "make_curses_corpus.sh"));
    std::string line, list;
    // The prefix removed=" is 9 characters long and the closing quote is one more, hence size -
    // 10: removed="h19:am,hs" has 19 characters and leaves the 9 of h19:am,hs. The whole list must
    // stand on one line that ends with the quote.
    while (std::getline(script, line))
        if (line.rfind("removed=\"", 0) == 0)
            list = line.substr(9, line.size() - 10);
    ASSERT_FALSE(list.empty());
    std::istringstream items(list);
    std::string item;
    // Items are separated by blanks and each is an entry's name, a colon and its capabilities with
    // commas between them. Only this direction is tested, so the table may list removals the
    // script does not make.
    while (items >> item) {
        std::string type = item.substr(0, item.find(':'));
        auto entry = std::find_if(Entries().begin(), Entries().end(),
                                  [&](const TEntry& e) { return type == e.name; });
        // This has to stop the test, because the lines below read the entry found.
        ASSERT_NE(entry, Entries().end()) << type;
        std::istringstream caps(item.substr(item.find(':') + 1));
        std::string cap;
        while (std::getline(caps, cap, ','))
            EXPECT_TRUE(std::any_of(entry->removed.begin(), entry->removed.end(),
                                    [&](const TRemoved& r) { return cap == r.cap; }))
                << type << " " << cap;
    }
}

// What curses sent to the entry (make_curses_corpus.sh, the removed capabilities left out of
// the entry) shows the screens curses had, whatever the block boundaries: seed 0 gives
// each screen's bytes in one block, the others random splits down to single bytes.
TEST_P(LetterTerminfo, CursesScreensAsCursesHasThem) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE("block seed " + std::to_string(seed));
        // The last argument is true for the ibm3101, adm3a, dg100 and dg200, where curses never
        // writes the bottom-right cell and the comparison has to allow for it.
        zv_corpus::CheckCursesScreens(
            ZV_TERMINAL_CORPUS, GetParam().name, seed,
            [&] { return CreateEmulation(nullptr, GetParam().emulation); },
            GetParam().lastCellUnwritten);
    }
}

// The entry's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Entries, LetterTerminfo, ::testing::ValuesIn(Entries()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LetterFactory, ModelsAndClasses) {
    // One class serves the three Data General numbers, so the class alone would not show which
    // model was built. Any other emulation gives -1.
    auto model = [](int number) {
        std::unique_ptr<TEmulation> e = CreateEmulation(nullptr, number);
        auto* dg = dynamic_cast<TDGEmulation*>(e.get());
        return dg ? dg->Model() : -1;
    };
    EXPECT_EQ(model(kEmulationDg100), 100);
    EXPECT_EQ(model(kEmulationDg200), 200);
    EXPECT_EQ(model(kEmulationDg210), 210);
    // The emulation is a temporary that is destroyed at the end of the statement, so the cast
    // pointer is only compared with null and never kept.
    EXPECT_NE(dynamic_cast<THeathEmulation*>(CreateEmulation(nullptr, kEmulationHeath19).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TIBM3101Emulation*>(CreateEmulation(nullptr, kEmulationIbm3101).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TAddsEmulation*>(CreateEmulation(nullptr, kEmulationAddsVp60).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TADM3AEmulation*>(CreateEmulation(nullptr, kEmulationAdm3a).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TH1500Emulation*>(CreateEmulation(nullptr, kEmulationHazeltine1500).get()),
        nullptr);
}

// Fault injection: a stream dense in every lead-in, control, command letter and argument
// of these terminals, given whole and in random blocks, leaves the same cells, cursor,
// replies, printer bytes and scrollback.
TEST(LetterBlockSplits, RandomSplitsGiveIdenticalScreens) {
    // The lead-ins 0x1B, '~' and 0x1E and the letter 'Y' are listed twice to be drawn twice as
    // often, so that many commands get started and many are interrupted by another.
    static const uint8_t alphabet[] = {0x1B, 0x1B, '~', '~', 0x1E, 0x1E, 0x10, 0x0B, 0x11,
                                       0x05, '0',  '3', '4', 'Y',  'Y',  '=',  'x',  'n',
                                       'C',  'D',  'E', 'z', '@',  0x80, 0xFF, 0x7F};
    // The fixed seed gives the same stream on every run, so a failure can be repeated.
    zv_corpus::TLcg r(77);
    std::string stream;
    while (stream.size() < 30000) {
        // One byte in four on average is any value at all, one is from 0x20 to 0x7F, and the other
        // two come from the alphabet.
        uint32_t pick = r.Next(4);
        stream.push_back(char(pick == 0   ? r.Next(256)
                              : pick == 1 ? 0x20 + r.Next(0x60)
                                          : alphabet[r.Next(sizeof alphabet)]));
    }
    // The emulation holds a pointer to the view, so view is declared first and destroyed last. The
    // runs are kept on the heap so that this address stays valid when feed returns one.
    struct TRun {
        TRecordingView view;
        std::unique_ptr<TEmulation> emu;
        std::string replies;
    };
    auto feed = [&](int number, uint32_t seed) {
        auto run = std::make_unique<TRun>();
        run->emu = CreateEmulation(&run->view, number);
        run->emu->Create();
        zv_corpus::TLcg blocks(seed);
        for (size_t at = 0; at < stream.size();) {
            // Seed 0 sends the whole stream in one block. Seed 1 always gives blocks of one byte,
            // since 1 + Next(1) is 1, and the others give 1 to 64 bytes, cut to what is left at
            // the end.
            size_t n = seed == 0 ? stream.size() : 1 + blocks.Next(seed == 1 ? 1 : 64);
            n = std::min(n, stream.size() - at);
            run->emu->Receive(std::string_view(stream).substr(at, n));
            at += n;
            uint8_t b;
            // The replies are drained after every block and joined, so their text can be compared
            // however the stream was cut.
            while (run->emu->TakeOutgoing(b))
                run->replies.push_back(char(b));
        }
        return run;
    };
    // This test does not use the fixture, so it has to reset the shared settings itself before any
    // emulation is created.
    ResetSettings();
    SetDefaultEmulationSettings(EmulationSettings());
    for (int number :
         {kEmulationHeath19, kEmulationIbm3101, kEmulationAddsVp60, kEmulationAdm3a,
          kEmulationHazeltine1500, kEmulationDg100, kEmulationDg200, kEmulationDg210}) {
        SCOPED_TRACE(FindEmulationInfo(number)->displayName);
        auto whole = feed(number, 0);
        for (uint32_t seed = 1; seed < 5; ++seed) {
            SCOPED_TRACE("block seed " + std::to_string(seed));
            auto split = feed(number, seed);
            for (int row = 0; row < 24; ++row)
                for (int col = 0; col < 80; ++col) {
                    // The test stops at the first cell that differs, since one slip in the parsing
                    // can change much of the screen and would report up to 1920 cells.
                    ASSERT_EQ(split->emu->GetCellChar(col, row), whole->emu->GetCellChar(col, row))
                        << col << "," << row;
                    ASSERT_EQ(split->emu->GetCellAttribute(col, row),
                              whole->emu->GetCellAttribute(col, row))
                        << col << "," << row;
                }
            EXPECT_EQ(split->emu->GetCursorCol(), whole->emu->GetCursorCol());
            EXPECT_EQ(split->emu->GetCursorRow(), whole->emu->GetCursorRow());
            EXPECT_EQ(split->replies, whole->replies);
            EXPECT_EQ(split->view.printed, whole->view.printed);
            EXPECT_EQ(split->emu->GetScrollbackText("\n"), whole->emu->GetScrollbackText("\n"));
        }
        // The ADDS and the ADM-3A answer nothing; the Hazeltine and Data General print
        // nothing.
        bool answers = number != kEmulationAddsVp60 && number != kEmulationAdm3a;
        bool prints = number != kEmulationHazeltine1500 && number != kEmulationDg100 &&
                      number != kEmulationDg200 && number != kEmulationDg210;
        EXPECT_EQ(whole->replies.empty(), !answers) << "replies";
        EXPECT_EQ(whole->view.printed.empty(), !prints) << "printer";
    }
}

} // namespace
