// The RIPscrip emulation's parser, replies, keys and life cycle, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rip/rip_emulation.h"
#include "rip/rip_icon_files.h"
#include "terminal/emulation_factory.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"

namespace rip {
namespace {

// Stands in for dialogs and transfers. Each transfer is kept as one string, such as "down 1
// /icons/evil.zip", and a question is answered at once; onAsk lets a test act while the question
// is open.
class TRecordingEnvironment : public TRipEnvironment {
public:
    std::vector<std::string> transfers;
    int asked = 0;
    std::function<void()> onAsk;
    std::string IconFolder() override { return "/icons"; }
    void StartTransfer(bool upload, int protocol, const std::string& path) override {
        transfers.push_back((upload ? "up " : "down ") + std::to_string(protocol) + " " + path);
    }
    bool AskValue(const std::string&, std::string& answer, int, bool) override {
        ++asked;
        if (onAsk)
            onAsk();
        answer = "typed";
        return false;
    }
};

// A created emulation with its environment. The environment is declared first, so it is destroyed
// last and the emulation's pointer to it stays valid throughout. Options and environment are set
// before Create.
struct TRig {
    TRecordingEnvironment env;
    TRipEmulation emu;
    TRig() {
        emu.SetOptions(DefaultEmulationOptions(kEmulationRipscrip));
        emu.SetEnvironment(&env);
        emu.Create();
    }
    // Returns everything waiting to go out, including replies left over from earlier calls; tests
    // that want only new output call Replies first.
    std::string Feed(std::string_view bytes) {
        emu.Receive(bytes);
        return Replies();
    }
    std::string Replies() {
        std::string out;
        uint8_t b;
        while (emu.TakeOutgoing(b))
            out += char(b);
        return out;
    }
};

// What a line does: the drawing colour, the text cursor column (text shown), the write
// mode and what went to the host.
struct TParserCase {
    const char* name;
    std::string input;
    int colour;
    int column;
    int writeMode;
    std::string replies;
};

// The parameterised suite is registered as Lines/RipParserTest; the plain tests of the same name
// below run apart from it and take no case.
class RipParserTest : public testing::TestWithParam<TParserCase> {};

TEST_P(RipParserTest, LineHasItsEffect) {
    const TParserCase& c = GetParam();
    TRig rig;
    // Sets a colour other than the default 15 and ends the line. In the table a colour of 1 thus
    // means that no colour command took effect, and each input begins at a line start in column 0.
    rig.Feed("!|c01\r\n");
    const std::string replies = rig.Feed(c.input);
    EXPECT_EQ(rig.emu.DrawingColour(), c.colour);
    EXPECT_EQ(rig.emu.GetCursorCol(), c.column);
    EXPECT_EQ(rig.emu.WriteMode(), c.writeMode);
    EXPECT_EQ(replies, c.replies);
}

// A base-36 parameter of the given width.
std::string B36(int value, int width = 2) {
    // Filled from the last digit to the first, with leading zeros: 200 is 5 * 36 + 20, which gives
    // "5K". Digits that do not fit the width are lost, and the value must not be negative.
    std::string out(size_t(width), '0');
    for (int i = width - 1; i >= 0; --i, value /= 36)
        out[size_t(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36];
    return out;
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// Colours are two base-36 digits, so "0F" is 15 and "0E" is 14. The column counts the characters
// shown as text: "ab!|c0F" shows all seven, since '!' opens a command only at a line start, while
// Ctrl-A does so in mid-line too. Literals are split after \x1b because a hex escape would
// otherwise swallow the digits that follow it.
const TParserCase kParserCases[] = {
    {"CommandAtLineStart", "!|c0F", 15, 0, 0, ""},
    {"BangAfterTextIsText", "ab!|c0F", 1, 7, 0, ""},
    {"CtrlAInMidLineIsACommand", "ab\x01|c0F", 15, 2, 0, ""},
    {"CtrlBAtLineStart", "\x02|c0F", 15, 0, 0, ""},
    {"BangCrLfShowsNothing", "!\r\n", 1, 0, 0, ""},
    {"BangThenPrintableShowsBoth", "!x", 1, 2, 0, ""},
    {"ContinuationInsideParameter", "!|c0\\\r\nF", 15, 0, 0, ""},
    {"ContinuationWithLfOnly", "!|c\\\n0F", 15, 0, 0, ""},
    {"CommandsFollowOnOneLine", "!|c0E|W01|c0F", 15, 0, 1, ""},
    {"WriteModeCutShortRunsAndNextFollows", "!|W1|c0F", 15, 0, 1, ""},
    {"LevelDigitThenBarLosesNextCommand", "!|1|c0F|c0E", 14, 0, 0, ""},
    {"LowerCaseDigitAbandons", "!|c0f", 1, 0, 0, ""},
    {"AbandonedSkipsToNextBar", "!|c0f|c0E", 14, 0, 0, ""},
    {"ColourOutOfRangeIgnored", "!|c0G", 1, 0, 0, ""},
    {"UnknownLetterSkipped", "!|z12|c0F", 15, 0, 0, ""},
    {"UnknownLevelSkipped", "!|99c0F|c0E", 14, 0, 0, ""},
    {"HighLetterSkipped", "!|\x90|c0F", 15, 0, 0, ""},
    {"LongLevelSaturates", "!|" + Repeat('9', 40) + "c0F|c0E", 14, 0, 0, ""},
    {"CrEndsCommandLine", "!|c0\r\nx", 1, 1, 0, ""},
    {"CharAfterCrIsReinterpreted", "!|c0F\r!|c0E", 14, 0, 0, ""},
    {"QueryMode0Sends",
     "!|1\x1b"
     "0000hello\r\n",
     1, 0, 0, "hello"},
    {"TextEndsAtBarAndNextFollows",
     "!|1\x1b"
     "0000hi|c0F",
     15, 0, 0, "hi"},
    {"EscapedBarIsLiteral",
     "!|1\x1b"
     "0000a\\|b\r\n",
     1, 0, 0, "a|b"},
    {"TextOf1024Kept",
     "!|1\x1b"
     "0000" +
         Repeat('a', 1024) + "\r\n",
     1, 0, 0, Repeat('a', 1024)},
    {"TextPast1024Dropped",
     "!|1\x1b"
     "0000" +
         Repeat('a', 1024) + "bbb\r\n",
     1, 0, 0, Repeat('a', 1024)},
    {"CsiBangReplies", "\x1b[!", 1, 0, 0, "RIPSCRIP015440"},
    {"CsiZeroBangReplies", "\x1b[0!", 1, 0, 0, "RIPSCRIP015440"},
    {"CsiOtherBangNothing", "\x1b[7!", 1, 0, 0, ""},
    {"CsiOneBangTurnsOff", "\x1b[1!!|c0F", 1, 5, 0, ""},
    {"CsiTwoBangTurnsOn", "\x1b[1!\x1b[2!!|c0F", 15, 0, 0, ""},
    {"QueryWhileOffStillReplies", "\x1b[1!\x1b[!", 1, 0, 0, "RIPSCRIP015440"},
    {"ResetCommand", "!|c0E|W01|*", 15, 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, RipParserTest, testing::ValuesIn(kParserCases),
                         [](const testing::TestParamInfo<TParserCase>& info) {
                             // The name becomes part of the test's name, so each must be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(RipParserTest, EmptyPointListEndsAtOnce) {
    TRig rig;
    // "P" with no points: the next characters are a new command, not coordinates.
    rig.Feed("!|P00|c0E");
    EXPECT_EQ(rig.emu.DrawingColour(), 14);
    rig.Feed("\r\n!|l00|p00|c0D");
    EXPECT_EQ(rig.emu.DrawingColour(), 13);
}

TEST(RipParserTest, PointListAbandonedByNonDigit) {
    TRig rig;
    // The count promises two points; the first is complete, and the second breaks off at the
    // lower-case x, which is no digit. The whole list is dropped, and parsing resumes at the next
    // bar.
    rig.Feed("!|c0F|P02000010x|c0E\r\n");
    EXPECT_EQ(rig.emu.DrawingColour(), 14);
    for (uint8_t p : rig.emu.Picture().Pixels())
        ASSERT_NE(p, 15); // no outline drawn
}

TEST(RipParserTest, LongParameterSaturatesAndIsRefused) {
    TRig rig;
    // "1R"'s eight digits exceed 32 bits; the file name still arrives whole.
    rig.Feed("!|1RZZZZZZZZscene.rip|c0E\r\n");
    EXPECT_EQ(rig.emu.DrawingColour(), 14);
}

TEST(RipParserTest, PaletteValuesPastTheTableKeepTheirEntry) {
    TRig rig;
    // Sixteen two-digit values: "00", then 52 for entry 1 up to 66 for entry 15. The last three,
    // "1S" to "1U", are 64 to 66 and lie past the highest colour, 63.
    rig.Feed("!|Q001G1H1I1J1K1L1M1N1O1P1Q1R1S1T1U\r\n");
    const auto& p = rig.emu.Palette();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 52);                                  // "1G"
    EXPECT_EQ(p[15], 66 < 64 ? 66 : kDefaultPalette[15]); // "1U" = 66 keeps the entry
    rig.Feed("!|a011R\r\n");                              // 63 is the last colour
    EXPECT_EQ(rig.emu.Palette()[1], 63);
    rig.Feed("!|a011S\r\n"); // 64 ignored
    EXPECT_EQ(rig.emu.Palette()[1], 63);
}

// A received stream damaged on the line (bytes dropped, bits flipped) resynchronises at
// the next clean line: the command there has its full effect.
TEST(RipParserTest, ResynchronisesAfterLineDamage) {
    std::ostringstream scene;
    for (const char* name : {"polygons", "region_text", "parser", "text_window", "buttons"}) {
        std::ifstream in(std::string(ZV_RIP_SCENES) + "/" + name + ".rip", std::ios::binary);
        scene << in.rdbuf();
    }
    const std::string clean = scene.str();
    // Stops the test when the scenes could not be read; an empty stream has nothing to damage and
    // would prove nothing.
    ASSERT_GT(clean.size(), 200u);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        TLineFaults faults;
        // 20000 parts per million is 2 percent, for dropping and for corrupting alike. The seed
        // varies the damage and is printed on failure, so a bad case can be repeated.
        faults.dropPpm = 20000;
        faults.corruptPpm = 20000;
        faults.seed = seed;
        TLineFilter filter(faults, 0);
        std::string damaged;
        filter.Pass(clean.data(), clean.size(), damaged);
        TRig rig;
        rig.Feed(damaged);
        // CAN ends any sequence the damage left open in the text layer.
        rig.Feed("\x18\r\n!|S0109|B0I0I0S0S|c0C\r\n");
        EXPECT_EQ(rig.emu.DrawingColour(), 12) << "seed " << seed;
        const TRipCanvas& c = rig.emu.Picture();
        EXPECT_EQ(c.Pixel(18, 18), 9) << "seed " << seed;
        EXPECT_EQ(c.Pixel(28, 28), 9) << "seed " << seed;
    }
}

TEST(RipEmulationTest, FactoryBuildsTwelveOnceInstalled) {
    // The maker is shared by the whole process, so it is cleared first to see the state before
    // installation, whatever ran earlier. The install call that follows leaves it registered for
    // later tests.
    SetEmulationMaker(TEmulationClass::Rip, nullptr);
    EXPECT_FALSE(EmulationBuilt(kEmulationRipscrip));
    InstallRipEmulation();
    EXPECT_TRUE(EmulationBuilt(kEmulationRipscrip));
    std::unique_ptr<TEmulation> emu = CreateEmulation(nullptr, kEmulationRipscrip);
    ASSERT_NE(emu, nullptr);
    EXPECT_NE(dynamic_cast<TRipEmulation*>(emu.get()), nullptr);
    EXPECT_STREQ(emu->StreamableName(), "TRipEmulation");
}

TEST(RipEmulationTest, VirtualOperationsAnswerAsAPicture) {
    TRig rig;
    EXPECT_FALSE(rig.emu.HasScrollback());
    EXPECT_EQ(rig.emu.SetScrollbackMode(true), 0);
    EXPECT_EQ(rig.emu.GetColumns(), 80);
    EXPECT_EQ(rig.emu.GetRows(), 43);
    EXPECT_EQ(rig.emu.GetScreenText("\n"), "");
    rig.emu.SetForeground(4);
    rig.emu.SetBackground(2);
    // The background goes into the high four bits and the foreground into the low four: 2 and 4
    // make 0x24.
    EXPECT_EQ(rig.emu.TextLayer().Attribute(), 0x24);
    rig.emu.GotoXY(5, 3);
    EXPECT_EQ(rig.emu.GetCursorCol(), 5);
    EXPECT_EQ(rig.emu.GetCursorRow(), 3);
}

TEST(RipEmulationTest, Vt102KeysOnlyInVt102Mode) {
    TRig rig;
    rig.emu.KeyDown(0x25, 0); // Left, normal mode: the key map, not the table
    // Taking the replies also empties the queue, so the bytes of normal mode cannot mix with those
    // checked after the switch.
    const std::string normal = rig.Replies();
    EXPECT_NE(normal, "\x1b[D");
    rig.emu.SetKeyMode(1);
    // Key 0x25 comes again as the last entry: it now sends the sequence it did not send above,
    // which shows that SetKeyMode made the difference.
    const std::pair<uint16_t, const char*> keys[] = {
        {0x70, "\x1b[M"}, {0x79, "\x1b[V"}, {0x21, "\x1b[I"}, {0x22, "\x1b[G"},
        {0x23, "\x1b[F"}, {0x24, "\x1b[H"}, {0x2D, "\x1b[L"}, {0x26, "\x1b[A"},
        {0x28, "\x1b[B"}, {0x27, "\x1b[C"}, {0x25, "\x1b[D"}};
    for (const auto& [key, text] : keys) {
        EXPECT_TRUE(rig.emu.KeyDown(key, 0));
        EXPECT_EQ(rig.Replies(), text) << key;
    }
}

TEST(RipEmulationTest, HotKeyClicksButtonInsteadOfSending) {
    TRig rig;
    // A clickable plain button style, then a button with the hot key "Q".
    rig.Feed("!|1B" + B36(0) + B36(0) + B36(2) + B36(0x0500, 4) + B36(2) + B36(15) + B36(0) +
             B36(15) + B36(8) + B36(7) + B36(0) + B36(0) + B36(15) + B36(15) + B36(0, 6) + "\r\n");
    // The hot key travels as its character code: 'Q' is 81, or "29". The texts are split by "<>":
    // an empty one, the label OK, and the command, here plain text that goes to the host.
    rig.Feed("!|1U" + B36(100) + B36(100) + B36(200) + B36(140) + B36('Q') + "00<>OK<>yes\r\n");
    rig.Replies();
    // The button was defined with a capital Q, so the match ignores case. The typed letter itself
    // is not sent, just the button's text.
    rig.emu.SendByte('q');
    EXPECT_EQ(rig.Replies(), "yes");
    rig.emu.Fields().SetHotKeys(false);
    rig.emu.SendByte('q');
    EXPECT_EQ(rig.Replies(), "q");
}

// A button whose own command deletes every field, or resets the terminal, is clicked by
// its hot key: the command finishes without the button it ran for (clean under ASan).
TEST(RipEmulationTest, ButtonCommandThatDeletesItsButton) {
    // Names between dollar signs are run, and the rest is sent. The first two commands delete the
    // button before their text goes out, so that text must not be read from the button any more;
    // the third deletes it after sending.
    for (const char* command : {"$MKILL$gone", "$RESET$gone", "gone$MKILL$$RESET$"}) {
        TRig rig;
        rig.Feed("!|1B" + B36(0) + B36(0) + B36(2) + B36(0x0500, 4) + B36(2) + B36(15) + B36(0) +
                 B36(15) + B36(8) + B36(7) + B36(0) + B36(0) + B36(15) + B36(15) + B36(0, 6) +
                 "\r\n");
        rig.Feed("!|1U" + B36(100) + B36(100) + B36(200) + B36(140) + B36('Q') + "00<>OK<>" +
                 command + "\r\n");
        // Makes sure the button was really defined; otherwise the empty list at the end would
        // prove nothing.
        ASSERT_EQ(rig.emu.Fields().Regions().size(), 1u);
        rig.Replies();
        EXPECT_TRUE(rig.emu.SendByte('q'));
        EXPECT_EQ(rig.Replies(), "gone") << command;
        EXPECT_TRUE(rig.emu.Fields().Regions().empty()) << command;
    }
}

// A dialog of a received command pumps messages; bytes that arrive meanwhile wait and
// are parsed after the command, not inside it.
TEST(RipEmulationTest, BytesArrivingDuringADialogWait) {
    TRig rig;
    bool busyInside = false;
    rig.env.onAsk = [&] {
        busyInside = rig.emu.Busy();
        // Receive is entered again from within the command that opened the dialog. The bytes must
        // only be queued: the colour is still the default 15 on the next line.
        rig.emu.Receive(std::string_view("!|c0E\r\n"));
        EXPECT_EQ(rig.emu.DrawingColour(), 15);
    };
    rig.Feed("!|1D00000NAME:?Your name?\r\n");
    EXPECT_EQ(rig.env.asked, 1);
    EXPECT_TRUE(busyInside);
    // The queued line was parsed before the outer Receive returned, with no further call needed.
    EXPECT_EQ(rig.emu.DrawingColour(), 14);
}

TEST(RipEmulationTest, TransfersStayInTheIconFolder) {
    TRig rig;
    // The doubled backslash in the stream stands for a single one, so the name is ..\..\evil.zip,
    // of which the last part remains. The first digit picks the direction, 1 meaning upload, and
    // the second the protocol, where 0 is started as 1.
    rig.Feed("!|9\x1b"
             "00000000..\\\\..\\\\evil.zip<>\r\n");
    rig.Feed("!|9\x1b"
             "10000000/etc/passwd<>\r\n");
    rig.Feed("!|9\x1b"
             "07000000x<>\r\n");
    rig.Feed("!|9\x1b"
             "00000000..<>\r\n");
    rig.Feed("!|9\x1b"
             "00000000C:X.ICN<>\r\n");
    // Five requests give four transfers: the name ".." leaves nothing usable and starts none.
    // Protocol 7 gets the bare folder instead of a file name, and a drive prefix such as C: is cut
    // off like a directory.
    const std::vector<std::string> expected = {"down 1 /icons/evil.zip", "up 1 /icons/passwd",
                                               "down 7 /icons", "down 1 /icons/X.ICN"};
    EXPECT_EQ(rig.env.transfers, expected);
}

// Icon writes and reads a host names stay inside the icon folder, whatever the name says.
TEST(RipEmulationTest, IconWritesStayInTheIconFolder) {
    TScratchDir dir;
    // The icon folder sits one level below the scratch folder, so a file written just outside it
    // still lands where the listing below finds it.
    const std::string icons = dir.File("icons");
    ASSERT_TRUE(std::filesystem::create_directory(icons));
    struct TFolderEnvironment : TRecordingEnvironment {
        std::string folder;
        std::string IconFolder() override { return folder; }
    } env;
    env.folder = icons;
    TRipIconFiles files(icons, ProgramFontEngine());
    TRipEmulation emu;
    emu.SetOptions(DefaultEmulationOptions(kEmulationRipscrip));
    emu.SetEnvironment(&env);
    emu.SetIconStore(&files);
    emu.Create();
    // Draws a bar in colour 9 from (10, 10) to (30, 30) and copies the same area, so that the
    // write commands have an image to save.
    emu.Receive(std::string_view("!|S0109|B0A0A0U0U|1C0A0A0U0U0\r\n"));
    for (const char* name : {"..\\\\..\\\\up.icn", "/etc/abs.icn", "C:\\\\DRIVE.ICN", "..", ""})
        emu.Receive("!|1W0" + std::string(name) + "\r\n");
    std::vector<std::string> written;
    // Walks the whole scratch folder, not just the icon folder, and keeps relative paths, so a
    // misplaced file would appear in the list.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (e.is_regular_file())
            written.push_back(std::filesystem::relative(e.path(), dir.Path()).string());
    // Directory order is unspecified, so the names are sorted before comparing; byte order puts
    // the capital D before the small a. The names ".." and "" must have produced no file.
    std::sort(written.begin(), written.end());
    const std::vector<std::string> expected = {"icons/DRIVE.ICN", "icons/abs.icn", "icons/up.icn"};
    EXPECT_EQ(written, expected);
    // And one of them drawn back from a hostile name, the same picture.
    emu.Receive(std::string_view("!|1I5K5K00000../../up.icn\r\n"));
    EXPECT_EQ(emu.Picture().Pixel(200, 200), 9);
}

TEST(RipEmulationTest, ResetKeepsPictureAndTextWindow) {
    TRig rig;
    // Everything Reset might touch is first moved off its default: a text window ending at column
    // 9, a bar in 14, colour 12 and write mode 1. The first two must survive the reset, and the
    // last two must go back to 15 and 0.
    rig.Feed("!|w0000090900|S010E|B" + B36(200) + B36(200) + B36(210) + B36(210) + "|c0C|W01\r\n");
    rig.emu.Reset();
    EXPECT_EQ(rig.emu.Picture().Pixel(205, 205), 14);
    EXPECT_EQ(rig.emu.TextLayer().Definition().x1, 9);
    EXPECT_EQ(rig.emu.DrawingColour(), 15);
    EXPECT_EQ(rig.emu.WriteMode(), 0);
    EXPECT_EQ(rig.emu.ParserState(), TRipEmulation::kLineStart);
}

} // namespace
} // namespace rip
