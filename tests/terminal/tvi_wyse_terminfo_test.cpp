// The TVI and Wyse emulations against the terminal database (ncurses-term): every string
// capability an entry defines is either sent with `tput -T ENTRY` into the emulation of
// that terminal and checked to do what the capability means, or named in the entry's list
// of removed capabilities with the reason. The key maps are compared with the entries'
// key capabilities, and host function-key programming is shown never to reach them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "recording_view.h"
#include "terminal/caret_notation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_settings.h"
#include "terminal/key_names.h"
#include "terminal/tvi_emulation.h"

namespace {

// ok stays false when the process cannot be started or ends with a non-zero status. out keeps
// whatever was written before that, so a caller that needs a valid answer has to look at ok.
struct TRun {
    bool ok = false;
    std::string out;
};

// Runs the command through the shell with its error output discarded, so a missing entry or
// capability shows as ok being false or out being empty and not as noise in the test log.
TRun Shell(const std::string& command) {
    TRun r;
    std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Appending by count and not as a C string keeps NUL bytes, which a capability may contain as
    // padding.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    // pclose waits for the process and gives its wait status, which is 0 only for a normal exit
    // with code 0.
    r.ok = pclose(p) == 0;
    return r;
}

// args goes to the shell unquoted on purpose: "cup 23 47" has to split into the capability and its
// two parameters. tput exits with an error for a string capability the entry lacks, which arrives
// here as ok being false.
TRun Tput(const std::string& entry, const std::string& args) {
    return Shell("tput -T " + entry + " " + args);
}

// The string capabilities of an entry, by name.
std::set<std::string> StringCaps(const std::string& entry) {
    std::set<std::string> caps;
    // With -1 infocmp prints one capability to a line, which is what lets the loop read a name
    // from each. If the entry does not exist the output is empty and so is the set; the capability
    // test asserts against that.
    std::istringstream in(Shell("infocmp -1 " + entry).out);
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        size_t eq = line.find('=');
        // String capabilities have the form name=value, numbers use # and flags stand alone, so
        // lines without = are passed over, as are comment lines. The first = ends the name even
        // when the value has more of them: a tab followed by "cup=\E=..." gives start 1 and eq 4,
        // hence "cup".
        if (start == std::string::npos || line[start] == '#' || eq == std::string::npos)
            continue;
        caps.insert(line.substr(start, eq - start));
    }
    return caps;
}

// One terminal type to test: name is what tput and infocmp look up, number is what the emulation
// factory and the default settings take. The two must mean the same terminal, as nothing else ties
// them together.
struct TEntry {
    const char* name;
    int number;
    // Capabilities not checked, each with the reason.
    std::vector<std::pair<const char*, const char*>> removed;
};

// What no entry sends to the screen.
const std::map<std::string, std::string>& NotScreenOutput() {
    static const std::map<std::string, std::string> caps = {
        {"acsc", "a table of line-drawing characters, not bytes to send"},
        {"if", "the name of a file, not bytes to send"},
        {"ip", "padding after each inserted character"},
    };
    return caps;
}

// The reason strings here are for the reader: the tests look at the names in a removed list and
// never print the reasons.
constexpr const char* kNoTabs = "the entry cannot set tab stops (no hts) and a reset clears them";
constexpr const char* kCookieInPlace =
    "on the 912 and 920 the attribute cell is written without moving the cursor, while the "
    "entry's xmc#1 has the cookie take the cursor's cell";
constexpr const char* kNoCookie =
    "the entry has no xmc: on the terminal the attribute takes no cell, in the emulation "
    "every ESC G attribute is a cell of its own";
constexpr const char* kEscC = "uses ESC c, a Wyse 60 command the emulation does not have";
constexpr const char* kPrinter =
    "printer controller: the emulation keeps a copy-print flag and prints nothing";
constexpr const char* kUpWraps =
    "cursor up from the top row wraps to the bottom on the terminal; the emulation stops "
    "at row 0";
constexpr const char* kInit =
    "initialisation: sets modes (ESC e, ESC O, ESC w, ESC c, ...) the emulation does not "
    "have, whose bytes then show";

const std::vector<TEntry>& Entries() {
    // A function-local static is built on first use, so the list exists whenever the test
    // registration below asks for it, and TScreenRun can look its entry up by reference.
    static const std::vector<TEntry> entries = {
        {"tvi910", kEmulationTvi910, {{"ht", kNoTabs}, {"cbt", kNoTabs}}},
        {"tvi912",
         kEmulationTvi912,
         {{"smso", kCookieInPlace},
          {"rmso", kCookieInPlace},
          {"smul", kCookieInPlace},
          {"rmul", kCookieInPlace}}},
        {"tvi920",
         kEmulationTvi920,
         {{"smso", kCookieInPlace},
          {"rmso", kCookieInPlace},
          {"smul", kCookieInPlace},
          {"rmul", kCookieInPlace}}},
        {"tvi925", kEmulationTvi925, {}},
        {"tvi950",
         kEmulationTvi950,
         {{"is2", kInit},
          {"mc4", kPrinter},
          {"mc5", kPrinter},
          {"rmacs", "written \\E%% without parameters, so tput and curses send ESC % and a "
                    "stray %, which shows"}}},
        {"wy30",
         kEmulationWyse30,
         {{"ll", kUpWraps}, {"mc4", kPrinter}, {"mc5", kPrinter}, {"is2", kInit}}},
        {"wy50",
         kEmulationWyse50,
         {{"ll", kUpWraps},
          {"mc4", kPrinter},
          {"mc5", kPrinter},
          {"is1", kInit},
          {"is2", kInit},
          {"rev", "ESC ` 6 makes protected text reverse on the terminal; the emulation "
                  "always shows protected text in half intensity"}}},
        {"wy60",
         kEmulationWyse60,
         {{"ll", kUpWraps},
          {"mc4", kPrinter},
          {"mc5", kPrinter},
          {"is1", kInit},
          {"is2", kInit},
          {"is3", kInit},
          {"rs1", kInit},
          {"rs2", kInit},
          {"rs3", kInit},
          {"smacs", kEscC},
          {"rmacs", kEscC},
          {"sgr0", kEscC},
          {"sgr", kEscC},
          {"smxon", kEscC},
          {"rmxon", kEscC},
          {"smso", kNoCookie},
          {"smul", kNoCookie},
          {"rev", kNoCookie},
          {"blink", kNoCookie},
          {"dim", kNoCookie},
          {"invis", kNoCookie},
          {"rmso", kNoCookie},
          {"rmul", kNoCookie},
          {"smcup", "ESC w: display pages the emulation does not have"},
          {"rmcup", "ESC w: display pages the emulation does not have"},
          {"pfloc", "ESC Z: local function keys the emulation does not have"},
          {"pfx", "ESC Z: function-key programming the emulation does not have"},
          {"dclk", "ESC ` b: the clock, which the emulation does not have"},
          {"rmclk", "ESC ` c: the clock, which the emulation does not have"}}},
        {"wy100", kEmulationWyse100, {{"is2", kInit}}},
    };
    return entries;
}

// One entry's emulation with every row full of its letter (the last row but its last
// cell), tab stops every 8 columns where the entry can set them, and the cursor at 10,5.
class TScreenRun {
public:
    // The settings are global, so they are reset first and the model's defaults loaded before the
    // emulation is created; otherwise one run would inherit what an earlier one changed. The entry
    // is held by reference and must outlive the run.
    explicit TScreenRun(const TEntry& entry) : entry_(entry) {
        ResetSettings();
        Settings().Config.TerminalUpdate = 2;
        SetDefaultEmulationSettings(EmulationSettings(), entry.number);
        EmulationSettings().Background = PaletteIndex(0);
        std::unique_ptr<TEmulation> e = CreateEmulation(&view, entry.number);
        emu.reset(dynamic_cast<TTVIEmulation*>(e.release()));
        // A constructor cannot use the ASSERT macros, so a wrong type leaves emu null and the test
        // asserts on that before it runs a check.
        if (!emu)
            return;
        emu->Create();
        // The tab stops go in before the rows are filled, because the tabs program moves the
        // cursor and may write over the screen. If it fails, as for an entry that cannot set
        // stops, nothing is sent.
        TRun tabs = Shell(std::string("tabs -8 -T ") + entry.name);
        if (tabs.ok)
            emu->Receive(tabs.out);
        for (int r = 0; r < 24; ++r) {
            // ESC = takes the row and then the column, each as a character offset by 32: row 5 is
            // sent as 37, which is %, and the space is column 0. Addressing each row avoids
            // depending on where the cursor rests after column 79.
            emu->Receive(std::string("\x1b=") + char(32 + r) + ' ');
            // Row 23 gets 79 letters. Writing its last cell could wrap and scroll the screen, and
            // every row would then be off by one.
            emu->Receive(Full(r).substr(0, r == 23 ? 79 : 80));
        }
        emu->GotoXY(10, 5);
        // Drops any reply the setup caused, so that the first Send returns just the answer to its
        // own capability.
        Outgoing();
    }

    // Rows 0 to 23 get A to X, all different, so a row that moved by one shows up as the wrong
    // letter. Row 5, where most checks work, is all F and cannot be mistaken for the X, Y, Z or q
    // that they write.
    static char Letter(int row) { return char('A' + row % 26); }
    // The text expected of an untouched row: 80 letters, or 79 for row 23. The comparisons rely on
    // GetLineText leaving off trailing blanks.
    static std::string Full(int row) { return std::string(row == 23 ? 79 : 80, Letter(row)); }

    // Sends the capability; returns what the emulation answered.
    std::string Send(const std::string& args) {
        TRun r = Tput(entry_.name, args);
        // Empty output counts as a failure too, since a check that sent nothing could pass without
        // testing anything. The failure is recorded and the check goes on.
        EXPECT_TRUE(r.ok && !r.out.empty()) << "tput -T " << entry_.name << " " << args;
        emu->Receive(r.out);
        return Outgoing();
    }
    std::string Outgoing() {
        std::string reply;
        uint8_t b;
        // Takes the reply one byte at a time until none is left, so a second call straight after
        // returns an empty string.
        while (emu->TakeOutgoing(b))
            reply.push_back(char(b));
        return reply;
    }
    // True if the entry defines the capability and does not list it as removed. Checks ask this
    // before they use a second capability as a helper, so that a known difference in the helper
    // does not fail them.
    bool Has(const std::string& cap) const {
        if (!StringCapsOf().count(cap))
            return false;
        for (const auto& [name, reason] : entry_.removed)
            if (cap == name)
                return false;
        return true;
    }
    const std::set<std::string>& StringCapsOf() const {
        // A new TScreenRun is built for each capability, so the names are cached for the whole
        // process to avoid an infocmp run each time. The returned reference stays valid because
        // std::map does not move its elements on insertion.
        static std::map<std::string, std::set<std::string>> cache;
        auto it = cache.find(entry_.name);
        if (it == cache.end())
            it = cache.emplace(entry_.name, StringCaps(entry_.name)).first;
        return it->second;
    }

    void ExpectCursor(int col, int row) {
        EXPECT_EQ(emu->GetCursorCol(), col) << "cursor column";
        EXPECT_EQ(emu->GetCursorRow(), row) << "cursor row";
    }
    void ExpectRowsKept(int first, int end) {
        // The range is half open: 0, 24 means the whole screen and 6, 24 the rows below the
        // cursor's row.
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu->GetLineText(r), Full(r)) << "row " << r;
    }
    void ExpectRowsBlank(int first, int end) {
        for (int r = first; r < end; ++r)
            EXPECT_EQ(emu->GetLineText(r), "") << "row " << r;
    }
    // Nothing shown, the cursor kept, no command left open.
    void ExpectUnchanged() {
        ExpectRowsKept(0, 24);
        ExpectCursor(10, 5);
        // A command still waiting for bytes would leave the screen looking right but swallow the
        // start of the next text, so the parser has to be back in state 0.
        EXPECT_EQ(emu->ParserState(), 0);
    }
    // The attribute of the cell that shows ch on row 5.
    uint16_t AttrOf(char ch) {
        // The character is looked up by value because its column varies: where the attribute takes
        // a cell of its own, the text after it starts one column further right.
        std::string row = emu->GetLineText(5);
        size_t col = row.find(ch);
        EXPECT_NE(col, std::string::npos) << ch << " not on row 5: " << row;
        return col == std::string::npos ? 0 : emu->GetCellAttribute(int(col), 5);
    }
    // X written with the attribute on, Y after the off sequence: X satisfies is, Y is normal.
    void ExpectAttribute(const std::string& on, const std::string& off,
                         const std::function<bool(uint16_t)>& is) {
        // The order matters: Y is written after the off sequence and must have exactly the normal
        // attribute, which shows that the off sequence ended the attribute and did not just change
        // it. X alone would not prove that.
        Send(on);
        emu->Receive(std::string("X"));
        Send(off);
        emu->Receive(std::string("Y"));
        uint16_t x = AttrOf('X');
        EXPECT_TRUE(is(x)) << on << ": attribute " << std::hex << x;
        EXPECT_EQ(AttrOf('Y'), kTviNormal) << off;
    }
    // The sequence to end rev, blink, dim and invis with: sgr0 where it may be used, otherwise
    // rmso.
    std::string AttributeOff() { return Has("sgr0") ? "sgr0" : "rmso"; }

    // view is declared before emu because the emulation works through a pointer to it: members are
    // destroyed in reverse order, so the emulation goes first.
    const TEntry& entry_;
    TRecordingView view;
    std::unique_ptr<TTVIEmulation> emu;
};

bool Standout(uint16_t a) {
    // Just the low byte is compared, so a flag in the high byte does not count as standout by
    // itself.
    return (a & 0xFF) != kTviNormal;
}

using TCheck = std::function<void(TScreenRun&)>;

// What each capability must do, from the screen above.
const std::map<std::string, TCheck>& Checks() {
    using S = TScreenRun;
    auto move = [](const std::string& cap, int col, int row) {
        // The inner function captures by copy, as it is kept in the static map and runs long after
        // cap, col and row have gone. cap may carry parameters, as in "hpa 30", since it is passed
        // to tput unchanged.
        return [=](S& s) {
            EXPECT_EQ(s.Send(cap), "");
            s.ExpectCursor(col, row);
            s.ExpectRowsKept(0, 24);
        };
    };
    auto unchanged = [](const std::string& cap) {
        return [=](S& s) {
            EXPECT_EQ(s.Send(cap), "");
            s.ExpectUnchanged();
        };
    };
    static const std::map<std::string, TCheck> checks = {
        {"bel",
         [](S& s) {
             s.Send("bel");
             // The view belongs to this run, so the count starts at zero and one bell must give
             // exactly one beep.
             EXPECT_EQ(s.view.beeps, 1);
             s.ExpectUnchanged();
         }},
        {"cr", move("cr", 0, 5)},
        {"cub1", move("cub1", 9, 5)},
        {"cuf1", move("cuf1", 11, 5)},
        {"cuu1", move("cuu1", 10, 4)},
        {"cud1", move("cud1", 10, 6)},
        {"home", move("home", 0, 0)},
        {"ind", move("ind", 10, 6)},
        {"nel", move("nel", 0, 6)},
        {"ll", move("ll", 0, 23)},
        {"hpa", move("hpa 30", 30, 5)},
        {"vpa", move("vpa 20", 10, 20)},
        {"ht", move("ht", 16, 5)},
        {"cbt", move("cbt", 8, 5)},
        {"cup",
         [](S& s) {
             // These pairs are row, column, the order tput takes for cup, while ExpectCursor takes
             // column, row; hence the swapped indexes below. They include both opposite corners,
             // and the cursor must reach 23, 79 without scrolling.
             const int cases[][2] = {{23, 47}, {0, 0}, {12, 79}, {23, 79}, {7, 3}};
             for (const auto& c : cases) {
                 s.Send("cup " + std::to_string(c[0]) + " " + std::to_string(c[1]));
                 s.ExpectCursor(c[1], c[0]);
             }
             s.ExpectRowsKept(0, 24);
         }},
        {"tbc",
         [](S& s) {
             // With the stops cleared, a tab from column 0 has nowhere to go and must leave the
             // cursor there; any stop left over would pull it to the right.
             s.Send("tbc");
             s.Send("cr");
             s.Send("ht");
             s.ExpectCursor(0, 5);
         }},
        {"hts",
         [](S& s) {
             // Clearing first makes column 21 the sole stop. It is no multiple of 8 either, so a
             // tab that lands there cannot have used one of the stops set up at the start.
             s.Send("tbc");
             s.emu->GotoXY(21, 5);
             s.Send("hts");
             s.Send("cr");
             s.Send("ht");
             s.ExpectCursor(21, 5);
             s.ExpectRowsKept(0, 24);
         }},
        {"clear",
         [](S& s) {
             s.Send("clear");
             s.ExpectRowsBlank(0, 24);
             s.ExpectCursor(0, 0);
         }},
        {"el",
         [](S& s) {
             s.Send("el");
             // The cell under the cursor is erased as well: columns 0 to 9 keep their ten letters
             // and the rest of the row goes blank.
             EXPECT_EQ(s.emu->GetLineText(5), S::Full(5).substr(0, 10));
             s.ExpectRowsKept(0, 5);
             s.ExpectRowsKept(6, 24);
             s.ExpectCursor(10, 5);
         }},
        {"ed",
         [](S& s) {
             s.Send("ed");
             s.ExpectRowsKept(0, 5);
             EXPECT_EQ(s.emu->GetLineText(5), S::Full(5).substr(0, 10));
             s.ExpectRowsBlank(6, 24);
             s.ExpectCursor(10, 5);
         }},
        {"il1",
         [](S& s) {
             s.Send("il1");
             s.ExpectRowsKept(0, 5);
             EXPECT_EQ(s.emu->GetLineText(5), "");
             // Each row below takes the text of the one above it and the old row 23 drops off the
             // bottom. The check on the cursor covers its row and leaves the column open.
             for (int r = 6; r < 24; ++r)
                 EXPECT_EQ(s.emu->GetLineText(r), S::Full(r - 1)) << "row " << r;
             EXPECT_EQ(s.emu->GetCursorRow(), 5);
         }},
        {"dl1",
         [](S& s) {
             s.Send("dl1");
             s.ExpectRowsKept(0, 5);
             // The rows below move up by one, so row 22 ends with the 79 letters of the old row 23
             // and row 23 is blank.
             for (int r = 5; r < 23; ++r)
                 EXPECT_EQ(s.emu->GetLineText(r), S::Full(r + 1)) << "row " << r;
             EXPECT_EQ(s.emu->GetLineText(23), "");
             EXPECT_EQ(s.emu->GetCursorRow(), 5);
         }},
        {"ich1",
         [](S& s) {
             s.Send("ich1");
             std::string f = S::Full(5);
             // The row stays 80 cells wide: 10 letters, the new blank and 69 letters, with the
             // last letter pushed off the edge.
             EXPECT_EQ(s.emu->GetLineText(5), f.substr(0, 10) + " " + f.substr(10, 69));
             s.ExpectCursor(10, 5);
         }},
        {"dch1",
         [](S& s) {
             s.Send("dch1");
             // The row closes up to 79 letters, and nothing is pulled up from row 6 to fill the
             // gap.
             EXPECT_EQ(s.emu->GetLineText(5), S::Full(5).substr(0, 79));
             s.ExpectCursor(10, 5);
             s.ExpectRowsKept(6, 24);
         }},
        {"smir",
         [](S& s) {
             s.Send("smir");
             s.emu->Receive(std::string("X"));
             s.Send("rmir");
             s.emu->Receive(std::string("Y"));
             std::string f = S::Full(5);
             // X is inserted at column 10 and pushes the letters right; after rmir, Y replaces the
             // letter at column 11. That makes 10 + 2 + 68 = 80 cells. Had insert mode stayed on,
             // 69 letters would follow the Y column's position instead of 68.
             EXPECT_EQ(s.emu->GetLineText(5), f.substr(0, 10) + "XY" + f.substr(11, 68));
             EXPECT_FALSE(s.emu->InsertMode());
         }},
        {"rmir",
         [](S& s) {
             s.Send("rmir");
             EXPECT_FALSE(s.emu->InsertMode());
         }},
        {"ri",
         [](S& s) {
             s.Send("ri");
             s.ExpectCursor(10, 4);
             s.ExpectRowsKept(0, 24);
             // The second half starts on the top row, where the same sequence has to scroll: the
             // cursor stays, row 0 goes blank and every other row takes the text of the one above.
             s.emu->GotoXY(3, 0);
             s.Send("ri");
             s.ExpectCursor(3, 0);
             EXPECT_EQ(s.emu->GetLineText(0), "");
             for (int r = 1; r < 24; ++r)
                 EXPECT_EQ(s.emu->GetLineText(r), S::Full(r - 1)) << "row " << r;
         }},
        {"smso", [](S& s) { s.ExpectAttribute("smso", "rmso", Standout); }},
        {"rmso", [](S& s) { s.ExpectAttribute("smso", "rmso", Standout); }},
        {"smul",
         [](S& s) {
             s.ExpectAttribute("smul", "rmul", [](uint16_t a) { return a & kAttrUnderline; });
         }},
        {"rmul",
         [](S& s) {
             s.ExpectAttribute("smul", "rmul", [](uint16_t a) { return a & kAttrUnderline; });
         }},
        {"rev",
         [](S& s) {
             // Any bit in 0xF0 passes as reverse: 0x70 does and 0x07 does not.
             s.ExpectAttribute("rev", s.AttributeOff(), [](uint16_t a) { return (a & 0xF0); });
         }},
        {"blink",
         [](S& s) {
             s.ExpectAttribute("blink", s.AttributeOff(),
                               [](uint16_t a) { return a & kAttrBlink; });
         }},
        {"dim",
         [](S& s) {
             // Dim is the absence of the bright bit, so the test is negated.
             s.ExpectAttribute("dim", s.AttributeOff(),
                               [](uint16_t a) { return !(a & kAttrBright); });
         }},
        {"invis",
         [](S& s) {
             // Invisible means that the two halves of the low byte are equal: 0x00 and 0x77 pass,
             // 0x07 does not.
             s.ExpectAttribute("invis", s.AttributeOff(),
                               [](uint16_t a) { return (a & 0x0F) == ((a >> 4) & 0x0F); });
         }},
        {"sgr0", [](S& s) { s.ExpectAttribute("smso", "sgr0", Standout); }},
        {"sgr",
         [](S& s) {
             // sgr takes nine flags, of which the first is standout; with all nine at 0 it has to
             // bring back the normal attribute.
             s.ExpectAttribute("sgr 1 0 0 0 0 0 0 0 0", "sgr 0 0 0 0 0 0 0 0 0", Standout);
         }},
        {"prot",
         [](S& s) {
             s.Send("prot");
             s.emu->Receive(std::string("X"));
             EXPECT_TRUE(s.AttrOf('X') & kAttrProtected);
         }},
        {"smacs",
         [](S& s) {
             // No line-drawing set: the characters show as they are.
             s.Send("smacs");
             s.emu->Receive(std::string("q"));
             // rmacs is sent only where it may be used. On the tvi950 its stray % would show and
             // leave the cursor at column 12 instead of 11.
             if (s.Has("rmacs"))
                 s.Send("rmacs");
             EXPECT_EQ(s.emu->GetCellChar(10, 5), 'q');
             s.ExpectCursor(11, 5);
         }},
        {"rmacs",
         [](S& s) {
             s.Send("rmacs");
             s.ExpectUnchanged();
         }},
        {"civis",
         [](S& s) {
             s.Send("civis");
             EXPECT_FALSE(s.emu->CursorVisible());
         }},
        {"cnorm",
         [](S& s) {
             // The cursor is hidden first, where the entry can do that, so that cnorm has
             // something to undo; otherwise a cnorm that does nothing could pass.
             if (s.Has("civis"))
                 s.Send("civis");
             s.Send("cnorm");
             EXPECT_TRUE(s.emu->CursorVisible());
             s.ExpectUnchanged();
         }},
        {"cvvis",
         [](S& s) {
             s.Send("cnorm");
             s.Send("cvvis");
             EXPECT_TRUE(s.emu->CursorVisible() && s.emu->BlockCursor());
             s.ExpectUnchanged();
         }},
        {"flash", unchanged("flash")},
        {"dsl", unchanged("dsl")},
        {"smln", unchanged("smln")},
        {"rmln", unchanged("rmln")},
        {"smam", unchanged("smam")},
        {"rmam", unchanged("rmam")},
        {"is2", unchanged("is2")},
        {"tsl",
         [](S& s) {
             // The status line is not shown; the screen keeps its text and cursor.
             s.Send("tsl");
             s.emu->Receive(std::string("status text"));
             s.Send("fsl");
             // Besides the status text not showing, this requires fsl to bring the cursor back to
             // 10,5 and to leave no command open.
             s.ExpectUnchanged();
         }},
        {"fsl",
         [](S& s) {
             s.Send("tsl");
             s.Send("fsl");
             // Z must land at the old cursor position. If fsl had not ended the status text, Z
             // would go there and the cell would still show F.
             s.emu->Receive(std::string("Z"));
             EXPECT_EQ(s.emu->GetCellChar(10, 5), 'Z');
         }},
        {"pfx",
         [](S& s) {
             s.Send("pfx 1 hello");
             s.ExpectUnchanged();
         }},
        {"pln",
         [](S& s) {
             s.Send("pln 1 label");
             s.ExpectUnchanged();
         }},
        {"mc0",
         [](S& s) {
             s.Send("mc0");
             // 82 is one full row of 80 letters plus CR and LF, so this compares the first printed
             // line; the screen itself must not change.
             EXPECT_EQ(s.view.printed.substr(0, 82), S::Full(0) + "\r\n");
             s.ExpectUnchanged();
         }},
    };
    return checks;
}

class TviWyseTerminfo : public ::testing::TestWithParam<TEntry> {};

// Works from what the installed database defines and not from the table of checks, so a capability
// that is new in the database fails here until it gets a check or a reason.
TEST_P(TviWyseTerminfo, EveryCapabilityDoesWhatTheDatabaseSays) {
    const TEntry& entry = GetParam();
    std::set<std::string> caps = StringCaps(entry.name);
    ASSERT_FALSE(caps.empty()) << "no terminfo entry " << entry.name << " (ncurses-term)";
    std::set<std::string> removed;
    for (const auto& [name, reason] : entry.removed) {
        // Keeps the removed list honest in the other direction: a name the entry no longer defines
        // has to come off the list.
        EXPECT_TRUE(caps.count(name)) << name << " is listed as removed but not defined";
        removed.insert(name);
    }
    for (const std::string& cap : caps) {
        // Names starting with k are what keys send to the host. The key map test below covers
        // those.
        if (cap[0] == 'k' || NotScreenOutput().count(cap) || removed.count(cap))
            continue;
        SCOPED_TRACE(std::string(entry.name) + " " + cap);
        auto check = Checks().find(cap);
        if (check == Checks().end()) {
            // Recorded without ending the test, so one run reports each unhandled capability.
            ADD_FAILURE() << "capability " << cap << " neither checked nor listed as removed";
            continue;
        }
        // A fresh screen for each capability: checks may leave modes, attributes or tab stops
        // changed, and none of that may reach the next one.
        TScreenRun run(entry);
        ASSERT_NE(run.emu, nullptr);
        check->second(run);
        // Send already takes out the replies to its own capability, so anything found here was
        // caused by what the check did after its last Send.
        EXPECT_EQ(run.Outgoing(), "");
    }
}

// Key capabilities and the key each stands for: index and shift state.
struct TKeyCap {
    std::string cap;
    // index and state pick the slot in the key map: KeyMap[index][state].
    int index;
    int state;
};

std::vector<TKeyCap> KeyCaps() {
    // The cursor and editing keys appear twice, as the gray keys and as those of the number pad,
    // because both are expected to send what the entry gives for the one capability.
    std::vector<TKeyCap> keys = {
        {"kcuu1", kKeyGrayUp, kKeyUnshifted},
        {"kcud1", kKeyGrayDown, kKeyUnshifted},
        {"kcuf1", kKeyGrayRight, kKeyUnshifted},
        {"kcub1", kKeyGrayLeft, kKeyUnshifted},
        {"khome", kKeyGrayHome, kKeyUnshifted},
        {"kHOM", kKeyGrayHome, kKeyShift},
        {"kich1", kKeyGrayInsert, kKeyUnshifted},
        {"kdch1", kKeyGrayDelete, kKeyUnshifted},
        {"kpp", kKeyGrayPageUp, kKeyUnshifted},
        {"knp", kKeyGrayPageDown, kKeyUnshifted},
        {"kcbt", kKeyTab, kKeyShift},
        {"kent", kKeyPadEnter, kKeyUnshifted},
        {"kbs", kKeyBackspace, kKeyUnshifted},
        {"kcuu1", kKeyPadUp, kKeyUnshifted},
        {"kcud1", kKeyPadDown, kKeyUnshifted},
        {"kcuf1", kKeyPadRight, kKeyUnshifted},
        {"kcub1", kKeyPadLeft, kKeyUnshifted},
        {"khome", kKeyPadHome, kKeyUnshifted},
        {"kHOM", kKeyPadHome, kKeyShift},
        {"kich1", kKeyPadInsert, kKeyUnshifted},
        {"kdch1", kKeyPadDelete, kKeyUnshifted},
        {"kpp", kKeyPadPageUp, kKeyUnshifted},
        {"knp", kKeyPadPageDown, kKeyUnshifted},
        // The entries of the older models name the tenth function key kf0.
        {"kf0", kKeyF1 + 9, kKeyUnshifted},
    };
    static const std::string names[12] = {"1", "2", "3", "4",  "5",  "6",
                                          "7", "8", "9", "10", "11", "12"};
    for (int n = 0; n < 12; ++n) {
        // n = 9 gives kf10 for the same slot that kf0 has above. As kf0 comes earlier in the list,
        // it wins where an entry defines both.
        keys.push_back({"kf" + names[n], kKeyF1 + n, kKeyUnshifted});
        keys.push_back({"kF" + names[n], kKeyF1 + n, kKeyShift});
    }
    return keys;
}

struct TKeyEntry {
    const char* name;
    int number;
};

class TviWyseKeys : public ::testing::TestWithParam<TKeyEntry> {};

// Compares in both directions: a key the entry defines must be mapped to its bytes, and a key
// without a capability must be unmapped. The defaults go into a local variable, so the global
// settings are not touched.
TEST_P(TviWyseKeys, DefaultKeyMapIsTheEntrysKeys) {
    const TKeyEntry& entry = GetParam();
    EmulationType r;
    SetDefaultEmulationSettings(r, entry.number);
    // Every key of the map: what the entry says the key sends, or unmapped.
    std::string expected[kMappableKeys][kKeyShiftStates];
    for (const TKeyCap& k : KeyCaps()) {
        TRun t = Tput(entry.name, k.cap);
        // The first capability that gives bytes keeps the slot. One the entry lacks leaves it
        // empty, which is how an unmapped key is expected to look.
        if (t.ok && expected[k.index][k.state].empty())
            expected[k.index][k.state] = t.out;
    }
    int mapped = 0;
    for (int i = 0; i < kMappableKeys; ++i)
        for (int s = 0; s < kKeyShiftStates; ++s) {
            // strnlen bounds the read, so a string that fills its slot without a terminating NUL
            // is still read correctly.
            std::string text(r.KeyMap[i][s], strnlen(r.KeyMap[i][s], kKeyStringSize));
            // The map holds caret notation, as in ^K for the byte 0x0B, while tput gives the raw
            // bytes, so the map's text is expanded before comparing.
            EXPECT_EQ(ExpandCaretNotation(text), expected[i][s])
                << entry.name << " key " << GetKeyNameByIndex(i) << " state " << s;
            mapped += !text.empty();
        }
    // An empty map compared with an entry that gives nothing would match in each slot; this
    // minimum rules that out.
    EXPECT_GE(mapped, 10);
}

TEST(TviWyseKeys, HostFunctionKeyProgrammingNeverReachesTheKeyMap) {
    ResetSettings();
    // The programming strings end in different ways (0x19, 0x7F or CR), and the emulation has to
    // find each end. The tput output is added to the written-out bytes, so those are still tested
    // if tput gives nothing.
    const std::pair<int, std::string> cases[] = {
        {kEmulationTvi950, "\x1b|1@^[[A\x19"},
        {kEmulationWyse50,
         "\x1b|1@^[[A\x19\x1bz@hello\x7f\x1bz0label\r" + Tput("wy50", "pfx 1 text").out},
    };
    for (const auto& [number, bytes] : cases) {
        SetDefaultEmulationSettings(EmulationSettings(), number);
        // A copy taken after the defaults are loaded and before any bytes arrive. The global
        // settings are what the emulation could change, so they are what is compared.
        EmulationType before = EmulationSettings();
        TRecordingView view;
        std::unique_ptr<TEmulation> emu = CreateEmulation(&view, number);
        ASSERT_NE(emu, nullptr);
        emu->Create();
        emu->Receive(bytes);
        // Compares the whole array, including the bytes after each string's end, so even a write
        // that leaves the visible strings alone is found.
        EXPECT_EQ(std::memcmp(before.KeyMap, EmulationSettings().KeyMap, sizeof before.KeyMap), 0);
        // A blank first row shows that the strings were consumed completely: an end recognised too
        // early would let the rest appear as text.
        EXPECT_EQ(emu->GetLineText(0), "");
    }
}

// gtest accepts letters, digits and underscores in a test name suffix and requires it to be
// unique, which the entry names have to satisfy.
std::string EntryName(const ::testing::TestParamInfo<TEntry>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Entries, TviWyseTerminfo, ::testing::ValuesIn(Entries()), EntryName);

INSTANTIATE_TEST_SUITE_P(
    Entries, TviWyseKeys,
    ::testing::Values(TKeyEntry{"tvi910", kEmulationTvi910}, TKeyEntry{"tvi912", kEmulationTvi912},
                      TKeyEntry{"tvi920", kEmulationTvi920}, TKeyEntry{"tvi925", kEmulationTvi925},
                      TKeyEntry{"tvi950", kEmulationTvi950}, TKeyEntry{"tvi955", kEmulationTvi955},
                      TKeyEntry{"wy30", kEmulationWyse30}, TKeyEntry{"wy50", kEmulationWyse50},
                      TKeyEntry{"wy60", kEmulationWyse60}, TKeyEntry{"wy100", kEmulationWyse100}),
    [](const ::testing::TestParamInfo<TKeyEntry>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Create is not called and there is no view, so this covers construction alone: type, model number
// and the 80 x 24 size must be right by then.
TEST(TviWyseFactory, BuildsEachModel) {
    const std::pair<int, int> tvi[] = {{kEmulationTvi910, 910}, {kEmulationTvi912, 912},
                                       {kEmulationTvi920, 920}, {kEmulationTvi925, 925},
                                       {kEmulationTvi950, 950}, {kEmulationTvi955, 955}};
    for (const auto& [number, model] : tvi) {
        EXPECT_TRUE(EmulationBuilt(number));
        std::unique_ptr<TEmulation> e = CreateEmulation(nullptr, number);
        // The cast pointer only looks at the object; e keeps ownership and frees it at the end of
        // each pass.
        auto* t = dynamic_cast<TTVIEmulation*>(e.get());
        ASSERT_NE(t, nullptr) << number;
        EXPECT_EQ(t->Model(), model);
        // A Wyse object would pass the cast above as well, since it has a TVI part, so the plain
        // TVI models must be shown not to be one.
        EXPECT_EQ(dynamic_cast<TWyseEmulation*>(e.get()), nullptr);
        EXPECT_EQ(t->GetColumns(), 80);
        EXPECT_EQ(t->GetRows(), 24);
    }
    const std::pair<int, int> wyse[] = {{kEmulationWyse30, 30},
                                        {kEmulationWyse50, 50},
                                        {kEmulationWyse60, 60},
                                        {kEmulationWyse100, 100}};
    for (const auto& [number, model] : wyse) {
        EXPECT_TRUE(EmulationBuilt(number));
        std::unique_ptr<TEmulation> e = CreateEmulation(nullptr, number);
        auto* w = dynamic_cast<TWyseEmulation*>(e.get());
        ASSERT_NE(w, nullptr) << number;
        EXPECT_EQ(w->WyseModel(), model);
        EXPECT_EQ(w->Model(), 950); // its TVI part
    }
}

} // namespace
