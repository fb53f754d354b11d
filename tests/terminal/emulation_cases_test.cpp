// The emulation cases of cases/*.txt: bytes in; cells, attributes, cursor, replies and what
// the window was asked out. The format is described at the top of cases/ansi.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "emulation_test_settings.h"
#include "recording_view.h"
#include "terminal/ansi_emulation.h"
#include "terminal/avatar_emulation.h"
#include "terminal/debug_emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/tty_emulation.h"
#include "terminal/tvi_emulation.h"
#include "terminal/vidtex_emulation.h"
#include "terminal/vt52_emulation.h"
#include "terminal/vt52_relatives.h"
#include "terminal/vt_emulation.h"

namespace {

// Runs text cases against the terminal emulations, one test for each case. The case files are read
// into a list while the tests are being registered, and one test body then works through a case's
// lines in order. Some lines configure the emulation, the view or the settings, others feed bytes,
// and the rest check what came of it. The lines share one emulation, one recording view and the
// replies collected so far, so the order of the lines matters. Settings are global to the process
// and are therefore reset before a case starts.
struct TLine {
    int number;
    std::string key, rest;
};

// The name is the whole text after "case ", blanks included; CaseName turns it into an identifier
// later. The lines keep the order of the file, which is the order they run in.
struct TCase {
    std::string file, name;
    int line = 0;
    std::vector<TLine> lines;
};

std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to pair with and is copied as it is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'e':
            out.push_back('\x1b');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 's':
            out.push_back(' ');
            break;
        case '0':
            // The result may hold NUL bytes, so compare it as a std::string; through c_str() it
            // would end here.
            out.push_back('\0');
            break;
        case 'x':
            // Here i stands on the x, so the digits are at i + 1 and i + 2. Skipping two leaves i
            // on the last digit and the loop's own step moves past it. Two hexadecimal digits must
            // follow, as stoi throws when it finds none.
            out.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    return out;
}

// Reads the case files of the directory compiled in as ZV_TERMINAL_CASES. It runs before the first
// test body, because gtest needs the list to register the tests. A directory that cannot be opened
// makes the iterator throw.
std::vector<TCase> LoadCases() {
    std::vector<TCase> cases;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(ZV_TERMINAL_CASES))
        if (e.path().extension() == ".txt")
            files.push_back(e.path());
    // A directory is listed in no fixed order; sorting gives the tests the same order on each run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            // Counted before blank and comment lines are skipped, so the number matches what an
            // editor shows.
            ++number;
            if (text.empty() || text[0] == '#')
                continue;
            // Only the first blank separates key and rest; later ones belong to the rest. "row 3
            // x" gives the key "row" and the rest "3  x". Without a blank, the whole line is the
            // key and the rest is empty.
            size_t space = text.find(' ');
            std::string key = text.substr(0, space);
            std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
            if (key == "case") {
                cases.push_back({path.filename().string(), rest, number, {}});
                continue;
            }
            // back() needs an element, so lines ahead of the very first case are dropped.
            if (!cases.empty())
                cases.back().lines.push_back({number, key, rest});
        }
    }
    return cases;
}

// The fixture is empty: what a case needs is local to the test body or lives in the global
// settings.
class EmulationCase : public ::testing::TestWithParam<TCase> {};

// The emulations the cases build through the factory, by the terminfo name of the terminal.
int FactoryEmulation(const std::string& kind) {
    // There is no entry for tty, vt52 or ansi, because the test body constructs those directly. A
    // new name here needs nothing else to be usable in an "emu" line.
    static const std::pair<const char*, int> names[] = {
        {"h19", kEmulationHeath19},          {"ibm3101", kEmulationIbm3101},
        {"adds", kEmulationAddsVp60},        {"adm3a", kEmulationAdm3a},
        {"hz1500", kEmulationHazeltine1500}, {"dg100", kEmulationDg100},
        {"dg200", kEmulationDg200},          {"dg210", kEmulationDg210},
        {"avatar", kEmulationAvatar},        {"debugascii", kEmulationDebugAscii},
        {"debughex", kEmulationDebugHex},    {"vidtex", kEmulationVidtex},
        {"vt100", kEmulationVt100},          {"vt102", kEmulationVt102},
        {"vt220", kEmulationVt220},          {"vt320", kEmulationVt320},
        {"tvi910", kEmulationTvi910},        {"tvi912", kEmulationTvi912},
        {"tvi920", kEmulationTvi920},        {"tvi925", kEmulationTvi925},
        {"tvi950", kEmulationTvi950},        {"tvi955", kEmulationTvi955},
        {"wy30", kEmulationWyse30},          {"wy50", kEmulationWyse50},
        {"wy60", kEmulationWyse60},          {"wy100", kEmulationWyse100},
    };
    for (const auto& [name, number] : names)
        if (kind == name)
            return number;
    // The caller takes any number from 0 up as found, so "unknown" has to be negative.
    return -1;
}

// Base 0 lets the prefix choose: "25" is 25, "0x19" is 25 too, and "031" is octal and again 25.
// Text without a number makes stol throw.
int ParseInt(const std::string& s) {
    return int(std::stol(s, nullptr, 0));
}

// Applies one key=value item to the global settings. Items are split at blanks, so a blank inside
// an answerback has to be written \s. The answerback is cut to the size of its field, and fg and
// bg take a palette index where fgrgb takes the whole 32-bit value. A running emulation learns of
// the change only when the caller hands it the options.
void ApplySetting(const std::string& item) {
    size_t eq = item.find('=');
    std::string k = item.substr(0, eq), v = item.substr(eq + 1);
    EmulationType& s = EmulationSettings();
    if (k == "strict")
        s.StrictColor = int16_t(ParseInt(v));
    else if (k == "wrap")
        s.LineWrap = int16_t(ParseInt(v));
    else if (k == "dbs")
        s.DestructiveBackspace = int16_t(ParseInt(v));
    else if (k == "addlf")
        s.AddLfToCr = int16_t(ParseInt(v));
    else if (k == "enq")
        s.EnquiryMode = int16_t(ParseInt(v));
    else if (k == "answer")
        std::snprintf(s.Answerback, sizeof s.Answerback, "%s", Decode(v).c_str());
    else if (k == "fg")
        s.Foreground = PaletteIndex(uint16_t(ParseInt(v)));
    else if (k == "bg")
        s.Background = PaletteIndex(uint16_t(ParseInt(v)));
    else if (k == "fgrgb")
        s.Foreground = uint32_t(std::stoul(v, nullptr, 0));
    else if (k == "xlate") {
        // xlate=IN:OUT, hexadecimal bytes
        size_t colon = v.find(':');
        // Changes a single entry of the table: xlate=41:61 puts 0x61 at index 0x41. IN is used as
        // an index, so it must stay within 00 to FF.
        s.IncomingXlate[std::stoi(v.substr(0, colon), nullptr, 16)] =
            uint8_t(std::stoi(v.substr(colon + 1), nullptr, 16));
    } else if (k == "music")
        Settings().Config.AnsiMusic = uint16_t(ParseInt(v));
    else if (k == "update")
        Settings().Config.TerminalUpdate = uint16_t(ParseInt(v));
    else
        ADD_FAILURE() << "unknown setting " << k;
}

// Takes the waiting bytes out of the emulation until none is left, so each byte is collected once
// and the next call starts with what was sent since.
std::string Outgoing(TEmulation& e) {
    std::string out;
    uint8_t b;
    while (e.TakeOutgoing(b))
        out.push_back(char(b));
    return out;
}

// Each line is dispatched on its key. An ASSERT ends the case where going on would use a null
// pointer or unread numbers; an EXPECT records the failure and lets the remaining lines run.
TEST_P(EmulationCase, Runs) {
    const TCase& c = GetParam();
    // Without this, a "set" line of one case would still be in force in the next.
    ResetEmulationTestSettings();
    // Declared before emu, so it is destroyed after it: the emulation holds a pointer to this
    // view.
    TRecordingView view;
    std::unique_ptr<TTTYEmulation> emu;
    // Gathers replies over several "in" and "bytes" lines until a "reply" line checks and empties
    // it.
    std::string reply;
    // Builds an emulation and replaces the current one, if there is any. Replies already collected
    // stay. FAIL returns from the lambda only, so the case is marked failed but its next lines
    // still run.
    auto make = [&](const std::string& kind) {
        if (kind == "tty")
            emu = std::make_unique<TTTYEmulation>(&view);
        else if (kind == "vt52")
            emu = std::make_unique<TVT52Emulation>(&view);
        else if (int number = FactoryEmulation(kind); number >= 0) {
            // The factory returns the general base type, but the checks below need the character
            // interface of TTTYEmulation, hence the cast.
            std::unique_ptr<TEmulation> made = CreateEmulation(&view, number);
            if (auto* tty = dynamic_cast<TTTYEmulation*>(made.get())) {
                // Ownership moves from made to emu; without the release both would delete the
                // object.
                made.release();
                emu.reset(tty);
            } else {
                // The ANSI emulation stands in after the failure so that the Create call below has
                // an object to work on.
                ADD_FAILURE() << "no character emulation for " << kind;
                emu = std::make_unique<TAnsiEmulation>(&view);
            }
        } else if (kind == "ansi")
            emu = std::make_unique<TAnsiEmulation>(&view);
        else
            FAIL() << "unknown emulation " << kind;
        emu->Create();
    };
    for (const TLine& l : c.lines) {
        // Puts file and line of the case into each failure message of this pass, which otherwise
        // would only name this source file.
        SCOPED_TRACE(c.file + ":" + std::to_string(l.number));
        if (l.key == "emu") {
            make(l.rest);
            continue;
        }
        if (l.key == "set") {
            // One line may carry several items, such as "set wrap=1 dbs=0".
            std::istringstream items(l.rest);
            std::string item;
            while (items >> item)
                ApplySetting(item);
            // A change reaches a running emulation as its owner hands it in.
            if (emu)
                emu->SetOptions(CurrentEmulationOptions());
            // Leaving here keeps a "set" line from building the default emulation, so settings can
            // be given ahead of "emu".
            continue;
        }
        // A case without an "emu" line gets the ANSI emulation at the first line that needs one.
        if (!emu)
            make("ansi");
        ASSERT_TRUE(emu);
        if (l.key == "size") {
            int cols, rows;
            ASSERT_EQ(std::sscanf(l.rest.c_str(), "%dx%d", &cols, &rows), 2);
            emu->SetScreenSize(cols, rows, true, -1);
        } else if (l.key == "doorway") {
            // Sets the flag on the view, while "doorway?" below reads it back after the emulation
            // may have changed it.
            view.doorway = ParseInt(l.rest) != 0;
        } else if (l.key == "recording") {
            emu->Buffer().SetRecording(ParseInt(l.rest) != 0);
        } else if (l.key == "in") {
            emu->Receive(Decode(l.rest));
            // Drained after each feed, so the replies are kept in the order they were sent.
            reply += Outgoing(*emu);
        } else if (l.key == "bytes") {
            // Each byte its own received block.
            for (char ch : Decode(l.rest))
                emu->Receive(std::string(1, ch));
            // Sent byte by byte, \e[2J arrives as four blocks, so the parser must keep its state
            // between calls. The replies are collected once, after the last byte.
            reply += Outgoing(*emu);
        } else if (l.key == "row") {
            size_t sp = l.rest.find(' ');
            int row = ParseInt(l.rest.substr(0, sp));
            // A row number with nothing after it expects an empty row.
            std::string want = sp == std::string::npos ? "" : Decode(l.rest.substr(sp + 1));
            EXPECT_EQ(emu->GetLineText(row), want) << "row " << row;
        } else if (l.key == "cursor") {
            int col, row;
            ASSERT_EQ(std::sscanf(l.rest.c_str(), "%d,%d", &col, &row), 2);
            // Column comes before row, here and in the "attr", "char" and "cell" lines.
            EXPECT_EQ(emu->GetCursorCol(), col) << "cursor column";
            EXPECT_EQ(emu->GetCursorRow(), row) << "cursor row";
        } else if (l.key == "attr") {
            int col, row;
            unsigned want;
            ASSERT_EQ(std::sscanf(l.rest.c_str(), "%d,%d %x", &col, &row, &want), 3);
            // The value is read as hexadecimal without a prefix: "attr 0,2 1F" expects 0x1F at
            // column 0 of row 2.
            EXPECT_EQ(emu->GetCellAttribute(col, row), want)
                << "attribute at " << col << "," << row;
        } else if (l.key == "char") {
            int col, row;
            unsigned want;
            ASSERT_EQ(std::sscanf(l.rest.c_str(), "%d,%d %x", &col, &row, &want), 3);
            EXPECT_EQ(emu->GetCellChar(col, row), want) << "character at " << col << "," << row;
        } else if (l.key == "curattr") {
            // Base 16 here, so "10" means 16, unlike the lines that go through ParseInt.
            EXPECT_EQ(emu->Attribute(), unsigned(std::stoul(l.rest, nullptr, 16)));
        } else if (l.key == "reply") {
            EXPECT_EQ(reply, Decode(l.rest));
            // Emptied so that the next "reply" line sees only what came after this one.
            reply.clear();
        } else if (l.key == "saved") {
            EXPECT_EQ(emu->Buffer().SavedLines(), ParseInt(l.rest));
        } else if (l.key == "music") {
            // back() on an empty list is undefined, so the case stops here. Only the last song is
            // compared; "songs" checks how many there were.
            ASSERT_FALSE(view.songs.empty()) << "no music played";
            EXPECT_EQ(view.songs.back(), Decode(l.rest));
        } else if (l.key == "songs") {
            EXPECT_EQ(int(view.songs.size()), ParseInt(l.rest));
        } else if (l.key == "printed") {
            // Unlike reply, the printed text is not cleared after the check, nor is the captured
            // text below.
            EXPECT_EQ(view.printed, Decode(l.rest));
        } else if (l.key == "captured") {
            EXPECT_EQ(view.captured, Decode(l.rest));
        } else if (l.key == "beeps") {
            EXPECT_EQ(view.beeps, ParseInt(l.rest));
        } else if (l.key == "doorway?") {
            EXPECT_EQ(view.doorway, ParseInt(l.rest) != 0);
        } else if (l.key == "echo?") {
            EXPECT_EQ(view.localEcho, ParseInt(l.rest));
        } else if (l.key == "margins") {
            auto* ansi = dynamic_cast<TAnsiEmulation*>(emu.get());
            ASSERT_NE(ansi, nullptr);
            int top, bottom;
            ASSERT_EQ(std::sscanf(l.rest.c_str(), "%d,%d", &top, &bottom), 2);
            EXPECT_EQ(ansi->TopMargin(), top);
            EXPECT_EQ(ansi->BottomMargin(), bottom);
        } else if (l.key == "avstate") {
            auto* avatar = dynamic_cast<TAvatarEmulation*>(emu.get());
            ASSERT_NE(avatar, nullptr);
            EXPECT_EQ(avatar->AvatarState(), ParseInt(l.rest));
        } else if (l.key == "state") {
            // Several unrelated classes have a parser state, so the casts are tried in turn and
            // the first that fits answers. An emulation that fits none fails at the last
            // assertion.
            if (auto* tvi = dynamic_cast<TTVIEmulation*>(emu.get())) {
                EXPECT_EQ(tvi->ParserState(), ParseInt(l.rest));
                continue;
            }
            if (auto* vidtex = dynamic_cast<TVidtexEmulation*>(emu.get())) {
                EXPECT_EQ(vidtex->ParserState(), ParseInt(l.rest));
                continue;
            }
            if (auto* letter = dynamic_cast<TEscLetterEmulation*>(emu.get())) {
                EXPECT_EQ(letter->ParserState(), ParseInt(l.rest));
                continue;
            }
            auto* ansi = dynamic_cast<TAnsiEmulation*>(emu.get());
            ASSERT_NE(ansi, nullptr);
            EXPECT_EQ(ansi->ParserState(), ParseInt(l.rest));
        } else if (l.key == "printer") {
            view.printerReady = ParseInt(l.rest) != 0;
        } else if (auto* vt = dynamic_cast<TVTEmulation*>(emu.get());
                   vt && (l.key == "keypad?" || l.key == "autoprint?" || l.key == "controller?" ||
                          l.key == "graphics?" || l.key == "cursorkeys?" || l.key == "leds" ||
                          l.key == "extent?" || l.key == "formfeed?")) {
            // Only a TVTEmulation gets here. For others vt is null, and "keypad?", "autoprint?"
            // and "controller?" go on to the branches below, which must therefore stay after this
            // one. Leds() is the final alternative, so a key added to the condition needs its own
            // alternative here. The comparison is between ints, as "leds" may be more than 0 or 1.
            int on = l.key == "keypad?"       ? vt->KeypadMode()
                     : l.key == "autoprint?"  ? vt->AutoPrint()
                     : l.key == "controller?" ? vt->PrinterController()
                     : l.key == "graphics?"   ? vt->GraphicsSet()
                     : l.key == "cursorkeys?" ? vt->CursorKeyMode()
                     : l.key == "extent?"     ? vt->PrintExtent()
                     : l.key == "formfeed?"   ? vt->PrintFormFeed()
                                              : vt->Leds();
            EXPECT_EQ(on, ParseInt(l.rest)) << l.key;
        } else if (l.key == "columns") {
            EXPECT_EQ(emu->GetColumns(), ParseInt(l.rest));
        } else if (l.key == "controller?") {
            auto* letter = dynamic_cast<TEscLetterEmulation*>(emu.get());
            ASSERT_NE(letter, nullptr);
            EXPECT_EQ(letter->PrinterController(), ParseInt(l.rest) != 0) << l.key;
        } else if (l.key == "keypad?" || l.key == "autoprint?") {
            auto* vt52 = dynamic_cast<TVT52Emulation*>(emu.get());
            ASSERT_NE(vt52, nullptr);
            bool on = l.key == "keypad?" ? vt52->KeypadMode() : vt52->AutoPrint();
            EXPECT_EQ(on, ParseInt(l.rest) != 0) << l.key;
        } else if (l.key == "protect?" || l.key == "writeprotect?" || l.key == "cursor?") {
            auto* tvi = dynamic_cast<TTVIEmulation*>(emu.get());
            ASSERT_NE(tvi, nullptr);
            // "cursor?" is what remains when the first two keys do not match.
            bool on = l.key == "protect?"        ? tvi->ProtectMode()
                      : l.key == "writeprotect?" ? tvi->WriteProtected()
                                                 : tvi->CursorVisible();
            EXPECT_EQ(on, ParseInt(l.rest) != 0) << l.key;
        } else if (l.key == "cell") {
            // cell C,R HEX: the whole character word (FFFF an attribute cell)
            int col, row;
            unsigned want;
            ASSERT_EQ(std::sscanf(l.rest.c_str(), "%d,%d %x", &col, &row, &want), 3);
            // Reads the word straight from the buffer, where "char" above asks the emulation
            // through GetCellChar.
            EXPECT_EQ(emu->Buffer().Cell(col, row).ch, want) << "cell at " << col << "," << row;
        } else if (l.key == "insert?" && dynamic_cast<TTVIEmulation*>(emu.get())) {
            // The branch condition has already made this cast succeed, so the result is not null.
            EXPECT_EQ(dynamic_cast<TTVIEmulation*>(emu.get())->InsertMode(), ParseInt(l.rest) != 0);
        } else if (l.key == "insert?") {
            if (auto* heath = dynamic_cast<THeathEmulation*>(emu.get())) {
                EXPECT_EQ(heath->InsertMode(), ParseInt(l.rest) != 0);
                continue;
            }
            auto* ansi = dynamic_cast<TAnsiEmulation*>(emu.get());
            ASSERT_NE(ansi, nullptr);
            EXPECT_EQ(ansi->InsertMode(), ParseInt(l.rest) != 0);
        } else {
            // Keys that only a TVTEmulation answers, such as "leds", also end up here when another
            // emulation is running.
            ADD_FAILURE() << "unknown key " << l.key;
        }
    }
    // A reply that no "reply" line took fails the case, so unexpected answers do not go unnoticed.
    EXPECT_TRUE(reply.empty()) << "replies not expected by the case: " << reply;
}

// Forms names such as ansi_cursor_up from ansi.txt and "cursor up". gtest wants them unique, so
// two cases of one file may not differ in punctuation alone.
std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
    std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_" + info.param.name;
    // gtest takes only letters, digits and underscores. The cast below is needed because isalnum
    // is undefined for negative values, which a plain char above 0x7F can have.
    for (char& ch : name)
        if (!std::isalnum(uint8_t(ch)))
            ch = '_';
    return name;
}

// The list is read at run time, so a case added to a text file becomes a test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Cases, EmulationCase, ::testing::ValuesIn(LoadCases()), CaseName);

} // namespace
