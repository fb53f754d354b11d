// The emulation base (outgoing ring, caret notation, keys), the factory, key names and the
// settings record.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "recording_view.h"
#include "terminal/ansi_emulation.h"
#include "terminal/caret_notation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_settings.h"
#include "terminal/key_names.h"
#include "terminal/vt_emulation.h"
#include "tests/support/scratch_dir.h"

namespace {

// Drives the emulation base without a window: bytes go in through Receive, SendByte, SendString or
// KeyDown, and results are read back from the outgoing ring or from counters on a recording view.
// The fixture gives its tests a created ANSI emulation with default settings. Drain empties the
// ring, so each expectation sees just what was queued since the last one. A test that edits the
// settings must call SetOptions again to hand the change to emu. The plain TEST cases cover the
// factory, the number and key tables, caret notation, the settings record and placement, and need
// no fixture.
class EmulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global to the process, so they are reset before the fixture changes
        // them; otherwise a key map or update mode from an earlier test would carry over.
        ResetSettings();
        Settings().Config.TerminalUpdate = 2;
        SetDefaultEmulationSettings(EmulationSettings(), kEmulationAnsi);
        emu.SetOptions(CurrentEmulationOptions());
        emu.Create();
    }
    // Takes bytes until TakeOutgoing reports an empty ring. The result is a std::string built byte
    // by byte, so zero bytes count as well.
    std::string Drain() {
        std::string out;
        uint8_t b;
        while (emu.TakeOutgoing(b))
            out.push_back(char(b));
        return out;
    }
    // Declared before emu, which is built with its address: members are constructed in this order
    // and destroyed in reverse, so the view outlives the emulation.
    TRecordingView view;
    TAnsiEmulation emu{&view};
};

// A ring of 4096 holds 4095 bytes, one slot staying free, so the 4096th byte is the one that
// forces the doubling to 8192. Growing must neither drop nor reorder what is already queued.
TEST_F(EmulationTest, RingGrowsAndKeepsOrder) {
    EXPECT_EQ(emu.OutgoingQueueSize(), 4096);
    std::string sent;
    for (int i = 0; i < 4096; ++i) {
        ASSERT_TRUE(emu.SendByte(uint8_t(i * 7)));
        sent.push_back(char(i * 7));
    }
    EXPECT_EQ(emu.OutgoingQueueSize(), 8192);
    EXPECT_EQ(Drain(), sent);
}

// Queueing and draining 3000 bytes first moves the ring's positions away from its start. The next
// 5000 bytes then run past the end of the 4096 buffer before it grows, so growth has to join the
// two pieces in the right order.
TEST_F(EmulationTest, RingGrowsAfterWrapping) {
    for (int i = 0; i < 3000; ++i)
        emu.SendByte('x');
    Drain();
    std::string sent;
    for (int i = 0; i < 5000; ++i) {
        emu.SendByte(uint8_t(i));
        sent.push_back(char(i));
    }
    EXPECT_EQ(emu.OutgoingQueueSize(), 8192);
    EXPECT_EQ(Drain(), sent);
}

// Growth stops at 16384, which leaves room for 16383 bytes. The byte after that is refused by a
// false result and reported to the view.
TEST_F(EmulationTest, FullRingRefusesVisiblyAndLosesNothingQueued) {
    int stored = 0;
    while (emu.SendByte(uint8_t(stored)))
        ++stored;
    EXPECT_EQ(emu.OutgoingQueueSize(), 16384);
    EXPECT_EQ(stored, 16383);
    EXPECT_EQ(view.outgoingFull, 1);
    EXPECT_FALSE(emu.SendString("more", false));
    EXPECT_EQ(view.outgoingFull, 1); // once per full ring
    std::string out = Drain();
    ASSERT_EQ(out.size(), 16383u);
    // The bytes queued were the counter values 0 to 16382 cut to eight bits, so the last one out
    // is 16382 mod 256 = 254; a refused byte that had overwritten the tail would show here.
    EXPECT_EQ(uint8_t(out.back()), uint8_t(16382));
    EXPECT_TRUE(emu.SendByte('a'));
}

// With caret on, a letter after ^ gives a control code in either case, ^| gives a plain caret, and
// ^~ queues nothing but pauses 500 ms, so two of them add up to 1000. A caret at the end or before
// an unknown character such as 1 is sent as it stands. With caret off the text goes out untouched.
TEST_F(EmulationTest, SendStringCaretNotation) {
    struct {
        const char* text;
        bool caret;
        std::string queued;
        uint32_t pause;
    } cases[] = {
        {"AT^M", true, "AT\r", 0}, {"^a^A", true, "\x01\x01", 0}, {"^|", true, "^", 0},
        {"x^", true, "x^", 0},     {"^1", true, "^1", 0},         {"^[[A", true, "\x1b[A", 0},
        {"A^~B", true, "AB", 500}, {"^~^~", true, "", 1000},      {"^M^~", false, "^M^~", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        view.pausedMs = 0;
        EXPECT_TRUE(emu.SendString(c.text, c.caret));
        EXPECT_EQ(Drain(), c.queued);
        EXPECT_EQ(view.pausedMs, c.pause);
    }
    // Only the string sent with caret notation reaches the recording, and in its expanded form:
    // "b" with caret off leaves it at "a\r".
    view.recorded.clear();
    emu.SendString("a^M", true);
    EXPECT_EQ(view.recorded, "a\r");
    emu.SendString("b", false);
    EXPECT_EQ(view.recorded, "a\r");
}

// The pause calls out to the view, and here that call deletes the emulation while SendString is
// still running. SendString must notice on return, touch no member and give false, leaving "CD"
// unsent.
TEST(EmulationPause, DeletedDuringPauseStopsSafely) {
    ResetSettings();
    SetDefaultEmulationSettings(EmulationSettings());
    TRecordingView view;
    auto* emu = new TAnsiEmulation(&view);
    emu->Create();
    view.onPause = [&] {
        delete emu;
        emu = nullptr;
    };
    std::string text = "AB^~CD";
    EXPECT_FALSE(emu->SendString(text, true));
    EXPECT_EQ(emu, nullptr);
}

// ^~ stands for a pause and has no character, so expansion drops it. The way back writes a caret
// as ^|, while 0x7F has no caret form and stays as it is.
TEST(CaretNotation, BothWays) {
    EXPECT_EQ(ExpandCaretNotation("^[[A^M^|^~x^"), "\x1b[A\r^x^");
    EXPECT_EQ(ToCaretNotation("\x1b[A\r^x\x7f"), "^[[A^M^|x\x7f");
    for (int c = 0; c < 256; ++c) {
        std::string one(1, char(c));
        EXPECT_EQ(ExpandCaretNotation(ToCaretNotation(one)), one) << c;
    }
}

// 0x100 is the extended-key flag, which tells the gray keys from keypad keys with the same virtual
// code. The default map's texts are in caret notation and are expanded before they are queued.
TEST_F(EmulationTest, KeyDownThroughDefaultMap) {
    EXPECT_TRUE(emu.KeyDown(0x26, 0x100)); // gray Up
    EXPECT_EQ(Drain(), "\x1b[A");
    EXPECT_TRUE(emu.KeyDown(0x70, 0)); // F1
    EXPECT_EQ(Drain(), "\x1bOP");
    EXPECT_TRUE(emu.KeyDown(0x2E, 0x100)); // gray Delete
    EXPECT_EQ(Drain(), "\x7f");
    EXPECT_TRUE(emu.KeyDown(0x24, 0)); // keypad Home, Num Lock off
    EXPECT_EQ(Drain(), "\x1b[H");
}

// A false result means the key is not in the map at all. A mappable key without a text still gives
// true, but is posted back through the view, so nothing is queued for it. Insert with Shift or
// Ctrl is taken for the clipboard instead.
TEST_F(EmulationTest, KeyDownUnmappedAndSpecialKeys) {
    EXPECT_FALSE(emu.KeyDown('A', 0)); // not mappable
    EXPECT_TRUE(emu.KeyDown(0x09, 0)); // Tab: not mapped, goes back as a key message
    ASSERT_EQ(view.posted.size(), 1u);
    EXPECT_EQ(view.posted[0].first, 0x09);
    view.modifiers = kModShift;
    EXPECT_TRUE(emu.KeyDown(0x26, 0x100)); // Shift+Up: not mapped either
    EXPECT_EQ(view.posted.size(), 2u);
    EXPECT_TRUE(emu.KeyDown(0x2D, 0x100)); // Shift+Insert pastes
    EXPECT_EQ(view.pastes, 1);
    view.modifiers = kModCtrl;
    EXPECT_TRUE(emu.KeyDown(0x2D, 0)); // Ctrl+Insert copies
    EXPECT_EQ(view.copies, 1);
    EXPECT_EQ(Drain(), "");
    view.modifiers = kModCtrl | kModShift;
    std::strcpy(EmulationSettings().KeyMap[kKeyF1][kKeyCtrlShift], "cs^M");
    emu.SetOptions(CurrentEmulationOptions());
    EXPECT_TRUE(emu.KeyDown(0x70, 0));
    EXPECT_EQ(Drain(), "cs\r");
}

// While Num Lock serves as the keypad toggle, KeyDown declines it. With the toggle off it sends
// its mapped text, and the view is asked once to switch Num Lock off again.
TEST_F(EmulationTest, NumLock) {
    view.modifiers = 0;
    EXPECT_FALSE(emu.KeyDown(0x90, 0x100)); // keypad toggle
    EmulationSettings().NumLockKeypadToggle = 0;
    std::strcpy(EmulationSettings().KeyMap[kKeyNumLock][0], "^[OP");
    emu.SetOptions(CurrentEmulationOptions());
    EXPECT_TRUE(emu.KeyDown(0x90, 0x100));
    EXPECT_EQ(Drain(), "\x1bOP");
    EXPECT_EQ(view.numLockOffs, 1);
}

// TerminalUpdate 2, set by the fixture, forces no update during a block; 0 forces one for each
// character, so "de" gives two.
TEST_F(EmulationTest, ReceiveUpdatesPerCharacterOnlyInCharacterMode) {
    emu.Receive("abc");
    EXPECT_EQ(view.forcedUpdates, 0);
    EXPECT_EQ(view.caretCol, 3);
    Settings().Config.TerminalUpdate = 0;
    emu.SetOptions(CurrentEmulationOptions());
    emu.Receive("de");
    EXPECT_EQ(view.forcedUpdates, 2);
}

// A received block ends the selection once, at its first change of the cells; a block
// that changes no cell keeps it. Cell changes outside a block end it each time.
TEST_F(EmulationTest, CellChangesEndTheSelectionOnceABlock) {
    int before = view.selectionClears;
    emu.Receive("x");
    EXPECT_EQ(view.selectionClears, before + 1);
    emu.Receive("many characters\r\nand a line feed\x1b[2;5Hthen more\x1b[K\x1b[L\x1b[M");
    EXPECT_EQ(view.selectionClears, before + 2);
    // Carriage return, cursor positioning and a rendition change move or set state but write no
    // cell, so the count stays.
    emu.Receive("\r\x1b[5;5H\x1b[1m");
    EXPECT_EQ(view.selectionClears, before + 2);
    emu.Receive("y");
    EXPECT_EQ(view.selectionClears, before + 3);
    emu.ClearScreen();
    emu.Screen().PutChar(0, 0, 'z', 7);
    // Outside a block nothing is merged: ClearScreen accounts for 24, as many as the screen has
    // rows, and the single PutChar for one more.
    EXPECT_EQ(view.selectionClears, before + 3 + 24 + 1);
}

// With line updates every line is shown before the screen scrolls it away.
TEST_F(EmulationTest, LineUpdatesShowEachLineBeforeAScroll) {
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "line\r\n";
    emu.Receive(lines);
    EXPECT_EQ(view.forcedUpdates, 0);
    TEmulationOptions o = emu.Options();
    o.terminalUpdate = 1;
    emu.SetOptions(o);
    // The first 30 lines have already brought the caret to the bottom of the 24 rows, so each of
    // these 30 line feeds scrolls and forces one update.
    emu.Receive(lines);
    EXPECT_EQ(view.forcedUpdates, 30);
}

// The default attribute follows the colours of the options handed in while the emulation
// runs (the colour dialog), also as a rendition reset gives it without strict colour.
TEST_F(EmulationTest, DefaultAttributeFollowsTheOptionsColours) {
    auto RGB = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
    TEmulationOptions o = emu.Options();
    auto colours = [&](uint32_t fore, uint32_t back) {
        o.settings.Foreground = fore;
        o.settings.Background = back;
        emu.SetOptions(o);
    };
    o.settings.StrictColor = 0;
    colours(RGB(255, 255, 0), RGB(0, 0, 128));
    // The high digit is the background and the low digit the foreground, in ANSI colour order:
    // dark blue is 4 and bright yellow is 3 + 8 = B.
    EXPECT_EQ(emu.DefaultAttribute(), 0x4B);
    emu.Receive("\x1b[0m");
    EXPECT_EQ(emu.Attribute(), 0x4B);
    colours(PaletteIndex(2), RGB(0, 0, 128));
    emu.Receive("\x1b[0m");
    EXPECT_EQ(emu.Attribute(), 0x42);
    colours(PaletteIndex(2), RGB(128, 0, 0));
    // ClearScreen takes up the new default without a rendition reset: palette index 2 on dark red,
    // which is 1, gives 0x12 for both the attribute and the cleared cells.
    emu.ClearScreen();
    EXPECT_EQ(emu.Attribute(), 0x12);
    EXPECT_EQ(emu.GetCellAttribute(5, 5), 0x12);
}

// Trailing blanks are cut from each row but its line end stays. The two text rows take 10
// characters and the other 22 rows two each. Clearing with ESC[2J moves the text to the
// scrollback, so the clipboard then gets 24 bare line ends, 48 characters.
TEST_F(EmulationTest, ScreenAndScrollbackText) {
    emu.Receive("one\r\ntwo");
    std::string screen = emu.GetScreenText("\r\n");
    EXPECT_EQ(screen.substr(0, 10), "one\r\ntwo\r\n");
    EXPECT_EQ(screen.size(), 10u + 22 * 2);
    emu.Receive("\x1b[2J");
    std::string all = emu.GetScrollbackText("\n");
    EXPECT_EQ(all.substr(0, 8), "one\ntwo\n");
    emu.ScreenToClipboard();
    EXPECT_EQ(view.clipboard.size(), 48u);
}

TEST_F(EmulationTest, TrapScreenAppendsBannerAndRows) {
    TScratchDir dir;
    std::string file = dir.File("screen.trp");
    emu.Receive("hello\r\nworld");
    emu.TrapScreen(file.c_str());
    emu.TrapScreen(file.c_str());
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    EXPECT_EQ(s.rfind("*--*", 0), 0u);
    EXPECT_NE(s.find("hello\nworld\n"), std::string::npos);
    // Each call adds one banner line and 24 rows, 25 line ends; the second call appends, so there
    // are 50.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2 * 25);
    EXPECT_EQ(s.find('\r'), std::string::npos);
    // A file that cannot be opened is reported to the view, while a null name makes the emulation
    // ask the view instead.
    emu.TrapScreen((dir.File("missing") + "/x.trp").c_str());
    ASSERT_EQ(view.trapFailures.size(), 1u);
    emu.TrapScreen(nullptr);
    EXPECT_EQ(view.trapAsks, 1);
}

TEST_F(EmulationTest, RightButtonSendsSelectionOrCr) {
    emu.SendSelection();
    EXPECT_EQ(Drain(), "\r");
}

// A known number without a class behind it gives NotBuilt, a number outside 0 to 33 gives
// OutOfRange, and both return null. The view may be null at creation.
TEST(EmulationFactory, BuildsWhatExists) {
    TCreateEmulationStatus status;
    auto ansi = CreateEmulation(nullptr, kEmulationAnsi, &status);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(status, TCreateEmulationStatus::Created);
    EXPECT_NE(dynamic_cast<TAnsiEmulation*>(ansi.get()), nullptr);
    auto tty = CreateEmulation(nullptr, kEmulationTty, &status);
    ASSERT_NE(tty, nullptr);
    EXPECT_EQ(dynamic_cast<TAnsiEmulation*>(tty.get()), nullptr);
    EXPECT_EQ(tty->GetColumns(), 80);
    EXPECT_EQ(tty->GetRows(), 24);
    EXPECT_EQ(CreateEmulation(nullptr, kEmulationRipscrip, &status), nullptr);
    EXPECT_EQ(status, TCreateEmulationStatus::NotBuilt);
    EXPECT_EQ(CreateEmulation(nullptr, 34, &status), nullptr);
    EXPECT_EQ(status, TCreateEmulationStatus::OutOfRange);
    EXPECT_EQ(CreateEmulation(nullptr, -1, &status), nullptr);
    EXPECT_EQ(status, TCreateEmulationStatus::OutOfRange);
}

// Every number built as a VT terminal gets the level of its terminal.
TEST(EmulationFactory, VtLevels) {
    // Several numbers share one class and differ just by level, so a Wyse 75 runs as level 102 and
    // a TVI 922 as level 220.
    const std::pair<int, int> levels[] = {{kEmulationTvi922, 220}, {kEmulationVt100, 100},
                                          {kEmulationVt102, 102},  {kEmulationVt220, 220},
                                          {kEmulationVt320, 320},  {kEmulationWyse75, 102},
                                          {kEmulationWyse85, 220}, {kEmulationWyse185, 320}};
    for (auto [number, level] : levels) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(EmulationBuilt(number));
        auto e = CreateEmulation(nullptr, number);
        auto* vt = dynamic_cast<TVTEmulation*>(e.get());
        ASSERT_NE(vt, nullptr);
        EXPECT_EQ(vt->Level(), level);
        EXPECT_EQ(vt->GetColumns(), 80);
        EXPECT_EQ(vt->GetRows(), 24);
    }
}

TEST(EmulationNumbers, Table) {
    ASSERT_EQ(EmulationTable().size(), 34u);
    EXPECT_STREQ(FindEmulationInfo(30)->displayName, "Wyse 75");
    EXPECT_EQ(FindEmulationInfo(30)->cls, TEmulationClass::Vt);
    EXPECT_EQ(FindEmulationInfo(30)->model, 102);
    EXPECT_EQ(FindEmulationInfo(34), nullptr);
    EXPECT_EQ(FindEmulationKeyword("ansi"), kEmulationAnsi);
    EXPECT_EQ(FindEmulationKeyword("Wyse185"), kEmulationWyse185);
    EXPECT_EQ(FindEmulationKeyword("VT10"), -1);
}

// The second argument is the extended flag, needed because one code can name two keys. For Delete,
// 1 is the gray key and 0 the keypad's; for Enter it is the other way round, 1 being the keypad's.
// Indices run from 0 to 54; past that the name is null.
TEST(KeyNames, Lookups) {
    EXPECT_EQ(MappableKeys().size(), 55u);
    EXPECT_EQ(FindKeyIndex(0x2E, 1), 18);
    EXPECT_EQ(FindKeyIndex(0x2E, 0), 44);
    EXPECT_EQ(FindKeyIndex(0x0D, 1), 32);
    EXPECT_EQ(FindKeyIndex(0x0D, 0), 14);
    EXPECT_EQ(FindKeyIndex('A', 0), -1);
    EXPECT_STREQ(GetKeyNameByCode(0x7B, 0), "F12");
    EXPECT_STREQ(GetKeyNameByIndex(54), "Pad Pageup");
    EXPECT_EQ(GetKeyNameByIndex(55), nullptr);
    EXPECT_EQ(GetKeyNameByCode('A', 0), nullptr);
}

// The flags come in the order Alt, Ctrl, Shift, and Alt wins when several are held. A result of 0
// means the combination has no doorway code.
TEST(KeyNames, Doorway) {
    EXPECT_EQ(DoorwayKeys().size(), 88u);
    EXPECT_EQ(DoorwayScanCode(0x25, 1, false, true, false), 0x73); // Ctrl+Left
    EXPECT_EQ(DoorwayScanCode(0x26, 1, true, false, false), 0x98); // Alt+gray Up
    EXPECT_EQ(DoorwayScanCode(0x26, 0, true, false, false), 0);    // Alt+keypad Up
    EXPECT_EQ(DoorwayScanCode(0x70, 0, false, false, true), 0x54); // Shift+F1
    EXPECT_EQ(DoorwayScanCode(0x41, 0, true, true, true), 0x1E);   // Alt first
    EXPECT_EQ(DoorwayScanCode(0x41, 0, false, false, false), 0);
}

TEST(EmulationSettingsRecord, Defaults) {
    EmulationType r;
    // Filled with a pattern first, so a checked field that the defaults failed to set would show
    // 0x55 instead of passing by chance as zero.
    std::memset(&r, 0x55, sizeof r);
    SetDefaultEmulationSettings(r);
    // The unary plus passes a promoted copy, so the check holds no reference into the record and a
    // byte field prints as a number.
    EXPECT_EQ(+r.StrictColor, 1);
    EXPECT_EQ(+r.LineWrap, 1);
    EXPECT_EQ(+r.ScreenHeight, 25);
    EXPECT_EQ(+r.ScreenWidth, 80);
    EXPECT_EQ(+r.EnquiryMode, kEnquiryCisBPlus);
    EXPECT_STREQ(r.Font.FaceName, "Terminal");
    EXPECT_EQ(+r.Font.CharSet, 255);
    EXPECT_EQ(+r.Foreground, 0x01000007u);
    EXPECT_EQ(+r.Background, 0x01000004u);
    EXPECT_EQ(+r.IncomingXlate[200], 200);
    EXPECT_EQ(+r.OutgoingXlate[0], 0);
    EXPECT_EQ(r.KeyMap[kKeyGrayUp][0][0], 0); // no number: no keys
    SetDefaultEmulationSettings(r, kEmulationAnsi);
    EXPECT_STREQ(r.KeyMap[kKeyGrayUp][0], "^[[A");
    EXPECT_STREQ(r.KeyMap[kKeyF1 + 11][0], "^[[24~");
    EXPECT_EQ(r.KeyMap[kKeyGrayUp][kKeyShift][0], 0);
    // The record still holds the ANSI keys here, so this also shows that setting defaults clears
    // an old key map.
    SetDefaultEmulationSettings(r, kEmulationTty);
    EXPECT_EQ(r.KeyMap[kKeyGrayUp][0][0], 0);
}

// Each axis is handled alone: a smaller size is centred, as (640 - 320) / 2 = 160, and a larger
// one is cut to the client and starts at 0. At 300 by 500 the width is centred at 170 while the
// height is cut to 480.
TEST(EmulationPlacement, CenterInClient) {
    EXPECT_EQ(CenterInClient(640, 480, 800, 400), (TPlacement{0, 40, 640, 400}));
    EXPECT_EQ(CenterInClient(640, 480, 320, 240), (TPlacement{160, 120, 320, 240}));
    EXPECT_EQ(CenterInClient(640, 480, 800, 600), (TPlacement{0, 0, 640, 480}));
    EXPECT_EQ(CenterInClient(640, 480, 300, 500), (TPlacement{170, 0, 300, 480}));
}

} // namespace
