/*
 * Drives the host command language end to end: text is split into blocks, its variables, group
 * values and pick lists are expanded, and the result is compared with what reached the fake host.
 * Commands enter through the Send helper, through clicks on buttons and fields, or through the
 * define and query commands. The fake host hands out the scripted answers and picks in turn, and
 * once they are used up the next question counts as cancelled. It also records questions, lists,
 * errors and sent text, and these records grow during a test, so later checks index them by
 * position.
 */
#include "rip/rip_host_commands.h"

#include <gtest/gtest.h>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/profile.h"
#include "tests/rip/fake_field_host.h"
#include "tests/support/scratch_dir.h"

using namespace rip;

namespace {

class HostCommands : public ::testing::Test {
protected:
    // Stored variables go to an INI file in the start folder; a scratch folder for each test keeps
    // one test's values out of the next.
    void SetUp() override { SetStartDir(dir_.Path()); }
    // Sends text as a field's click would.
    std::string Send(std::string_view text, TRipSendCause cause = TRipSendCause::User) {
        // Only the sent text is cleared, so each call returns its own output while asked, picked
        // and errors keep counting.
        host_.sent.clear();
        SendHostCommand(host_.fields, nullptr, text, 0, cause);
        return host_.sent;
    }
    // The group is a number here but one character in command text: group 10 is written A, as in
    // "[A:]" or "$?A$".
    TRipButtonStyle Radio(int group) {
        TRipButtonStyle s;
        s.flags = kRipStyleClickable | kRipStyleRadio | kRipStylePlainFace;
        s.group = int16_t(group);
        return s;
    }
    // The checkbox bit lives in flags2, unlike the radio bit, which is in flags.
    TRipButtonStyle Checkbox(int group) {
        TRipButtonStyle s;
        s.flags = kRipStyleClickable | kRipStylePlainFace;
        s.flags2 = kRipStyle2Checkbox;
        s.group = int16_t(group);
        return s;
    }
    // Declared before the host so that the folder is destroyed after it.
    TScratchDir dir_;
    TFakeFieldHost host_;
};

} // namespace

TEST_F(HostCommands, ExpansionTable) {
    struct Case {
        const char* text;
        const char* sent;
    };
    // "^M" gives byte 13 and "`[" gives byte 27, so in "`[[0m" the second bracket is plain text. A
    // lone "$" and an unclosed "[" also stay as they are, and "[0:]" stores its text in group 0
    // instead of sending it.
    const Case cases[] = {
        {"ab^Mc", "ab\rc"},
        {"`[[0m", "\x1b[0m"},
        {"end^", "end"}, // a caret with nothing to combine with is dropped
        {"one$", "one$"},
        {"$RIPVER$", "RIPSCRIP015440"},
        {"$APP5$$SBARON$$TABOFF$x", "x"},
        {"$MSTAT$:$STATBAR$:$TIMEZONE$", "YES:NO:NONE"},
        // Blank ends make no INI key: no variable, no question.
        {"cost $5 or $", "cost $5 or $"},
        {"[0:]stored", ""},
        {"plain[ZZ", "plain[ZZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.text), c.sent) << c.text;
    }
    EXPECT_TRUE(host_.asked.empty());
    EXPECT_EQ(host_.fields.Group(0), "stored");
}

TEST_F(HostCommands, BlocksSplitAtTagsAndGroupLists) {
    const auto blocks = SplitHostCommand("lead[A:]yes[12]go $?$[x]tail");
    // Stops the test here on a wrong count, since the lines below index the blocks.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].tag, -1);
    EXPECT_EQ(blocks[0].text, "lead");
    EXPECT_EQ(blocks[1].tag, 10);
    EXPECT_EQ(blocks[1].text, "yes");
    // "[12]" has no colon, so it lists groups the block depends on instead of naming one to store
    // in. The later "[x]" starts no block and stays in the text.
    EXPECT_EQ(blocks[2].groups, "12");
    EXPECT_EQ(blocks[2].text, "go $?$[x]tail");
}

TEST_F(HostCommands, RadioValueReachesALaterField) {
    host_.fields.Style() = Radio(10);
    host_.fields.AddButton(10, 10, 50, 30, 'Y', 0, "<>Yes<>[A:]yes");
    host_.fields.AddField(100, 100, 120, 120, false, false, "answer=$?A$^M");
    host_.fields.MouseClick(20, 20);
    // The click only stores "yes" in the group; nothing is sent until a later command asks for it
    // with "$?A$".
    EXPECT_EQ(host_.fields.Group(10), "yes");
    EXPECT_EQ(host_.sent, "");
    host_.fields.MouseClick(110, 110);
    EXPECT_EQ(host_.sent, "answer=yes\r");
}

TEST_F(HostCommands, EmptyGroupChecks) {
    // Radio buttons: highlighted, message 703, nothing sent.
    host_.fields.Style() = Radio(10);
    host_.fields.AddButton(10, 10, 50, 30, 0, 0, "<><>[A:]x");
    EXPECT_EQ(host_.canvas.Pixel(20, 20), 0);
    // "[A]" requires a value in group 10 and "$?$" stands for it. The only radio button is not
    // selected, so the whole command is held back.
    EXPECT_EQ(Send("[A]go $?$"), "");
    EXPECT_EQ(host_.errors, std::vector<uint16_t>{703});
    EXPECT_EQ(host_.canvas.Pixel(20, 20), 15); // drawn pressed
    // Only checkboxes: an empty value is an answer.
    host_.fields.DeleteAll();
    host_.fields.Style() = Checkbox(10);
    host_.fields.AddButton(10, 10, 50, 30, 0, 0, "<><>[A:]x");
    EXPECT_EQ(Send("[A]go $?$."), "go .");
    EXPECT_EQ(Send("v=$?A$."), "v=.");
    // No buttons of the group at all: message 704.
    host_.fields.DeleteAll();
    host_.errors.clear();
    // Not even "pre" goes out, though it stands before the block that names the missing group: a
    // failed group check stops the whole command.
    EXPECT_EQ(Send("pre[A]go"), "");
    EXPECT_EQ(Send("v=$?A$"), "");
    EXPECT_EQ(host_.errors, (std::vector<uint16_t>{704, 704}));
}

TEST_F(HostCommands, CheckboxGroupJoinsSelectedValuesInBagOrder) {
    host_.fields.Style() = Checkbox(3);
    host_.fields.AddButton(10, 10, 50, 30, 0, 0, "<>X<>[3:]x");
    host_.fields.AddButton(60, 10, 100, 30, 0, 0, "<>Y<>[3:]y");
    host_.fields.MouseClick(70, 20); // y first
    EXPECT_EQ(host_.fields.Group(3), "y");
    host_.fields.MouseClick(20, 20);
    // The value follows the order in which the buttons were added, x then y, although y was
    // clicked first.
    EXPECT_EQ(host_.fields.Group(3), "xy");
    host_.fields.MouseClick(70, 20); // y off again
    EXPECT_EQ(host_.fields.Group(3), "x");
}

TEST_F(HostCommands, GroupValuesExpandOnceDeep) {
    host_.fields.Group(1) = "$RIPVER$";
    // Sending "$?2$" puts in "<$?2$>"; the inner "$?2$" is replaced by the same text once more,
    // which gives "<<$?2$>>". Without a limit on the depth this would never end.
    host_.fields.Group(2) = "<$?2$>";
    EXPECT_EQ(Send("$?1$"), "RIPSCRIP015440");
    // The value names itself: expanded once, then taken as it is.
    EXPECT_EQ(Send("$?2$"), "<<$?2$>>");
}

TEST_F(HostCommands, PickLists) {
    // Picks count from 0, so 1 takes "Bl~ue@b": the label is shown without its "~", and the part
    // after "@" is what gets sent.
    host_.picks = {1};
    EXPECT_EQ(Send("((Colour?::_Red@r,Bl~ue@b))!"), "b!");
    ASSERT_EQ(host_.picked.size(), 1u);
    EXPECT_EQ(host_.picked[0].question, "Colour?");
    EXPECT_EQ(host_.picked[0].labels, (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_FALSE(host_.picked[0].noCancel);
    // Cancel sends nothing of the list, the rest still goes; "((*" cannot be cancelled.
    EXPECT_EQ(Send("a((*x,y))b"), "ab");
    EXPECT_TRUE(host_.picked[1].noCancel);
    EXPECT_EQ(host_.picked[1].question, LoadResString(705));
    // A "::" after the list is not its question.
    host_.picks = {0};
    // An item without "@" sends its own label, here "p".
    EXPECT_EQ(Send("((p,q))c::d"), "pc::d");
    EXPECT_EQ(host_.picked[2].question, LoadResString(705));
    // More than 20 items grow the list.
    std::string many = "((";
    // Builds "((L0@0,L1@1" and so on up to "L24@24", so label and sent value differ and pick 24
    // must return "24".
    for (int i = 0; i < 25; ++i)
        many += std::string(i ? "," : "") + "L" + std::to_string(i) + "@" + std::to_string(i);
    host_.picks = {24};
    EXPECT_EQ(Send(many + "))"), "24");
    EXPECT_EQ(host_.picked[3].labels.back(), "L24");
    // Never closed: the expansion ends with the list.
    host_.picks = {1};
    EXPECT_EQ(Send("((m,n"), "n");
}

TEST_F(HostCommands, UnknownVariableAsksEachTime) {
    // An answer to an unknown variable is used once and not stored, which is why the second send
    // asks again and gets "ann".
    host_.answers = {"joe", "ann"};
    EXPECT_EQ(Send("name=$FIRSTNAME$."), "name=joe.");
    EXPECT_EQ(Send("name=$FIRSTNAME$."), "name=ann.");
    ASSERT_EQ(host_.asked.size(), 2u);
    EXPECT_NE(host_.asked[0].question.find("FIRSTNAME"), std::string::npos);
    // rfind with position 0 matches only at the start, so the question must begin with this
    // string.
    EXPECT_EQ(host_.asked[0].question.rfind(LoadResString(702), 0), 0u);
    EXPECT_EQ(host_.asked[0].width, 60);
    EXPECT_FALSE(host_.asked[0].emptyAllowed);
    // Cancelled: nothing for the variable.
    EXPECT_EQ(Send("name=$FIRSTNAME$."), "name=.");
    // A stored value goes out unasked.
    ASSERT_TRUE(WriteRipVariable("FIRSTNAME", "kim", ""));
    EXPECT_EQ(Send("$FIRSTNAME$"), "kim");
    // The cancelled question was the third; the stored value added none.
    EXPECT_EQ(host_.asked.size(), 3u);
}

TEST_F(HostCommands, DefineCommandParts) {
    struct Case {
        const char* text;
        bool defines;
        const char* name;
        const char* question;
        const char* answer;
        int width;
    };
    // Must outlive the table, which keeps only a pointer to its characters. The 100 letters are
    // cut to the width of 60.
    const std::string longDefault = "NAME:" + std::string(100, 'd');
    const Case cases[] = {
        {"NAME:?Your name??Really?joe", true, "NAME", "Really", "joe", 60},
        {"NAME:?Q??more", false, "", "", "", 0},
        {"NAME:?Q?", true, "NAME", "Q", "", 60},
        {"NAME,10:hello", true, "NAME", "", "hello", 10},
        {"NAME,999:x", true, "NAME", "", "x", 60},
        {"NAME,99999999999999:x", true, "NAME", "", "x", 60},
        {longDefault.c_str(), true, "NAME", "",
         "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd", 60},
        {"NAME:?unclosed", false, "", "", "", 0},
        {"NAME,1x:y", false, "", "", "", 0},
        {"NAME", false, "", "", "", 0},
    };
    for (const Case& c : cases) {
        // A new request for each case, so nothing left from an earlier parse can satisfy a check.
        TRipDefineRequest r;
        ASSERT_EQ(ParseRipDefine(c.text, r), c.defines) << c.text;
        if (!c.defines)
            continue;
        EXPECT_EQ(r.name, c.name) << c.text;
        EXPECT_EQ(r.question, c.question) << c.text;
        EXPECT_EQ(r.answer, c.answer) << c.text;
        EXPECT_EQ(r.width, c.width) << c.text;
    }
}

TEST_F(HostCommands, DefineCommandStoresOnOkOnly) {
    host_.answers = {"blue"};
    // Mode 2 permits an empty answer; mode 0 below does not.
    RunRipDefineCommand(host_.fields, 2, "COLOUR:?Colour?red");
    ASSERT_EQ(host_.asked.size(), 1u);
    EXPECT_EQ(host_.asked[0].question, "Colour");
    EXPECT_EQ(host_.asked[0].start, "red");
    EXPECT_TRUE(host_.asked[0].emptyAllowed);
    EXPECT_EQ(ReadRipVariable("COLOUR", nullptr), "blue");
    EXPECT_EQ(ReadProfileString(dir_.File("zvwin.ini"), "RipTextVariables", "COLOUR"), "blue");
    // No answer is left, so this is cancelled: neither the default "green" nor an empty value may
    // replace "blue".
    RunRipDefineCommand(host_.fields, 0, "COLOUR:green"); // cancelled
    EXPECT_FALSE(host_.asked[1].emptyAllowed);
    EXPECT_EQ(ReadRipVariable("COLOUR", nullptr), "blue");
}

TEST_F(HostCommands, NamesUnfitForKeysAreRefused) {
    // In an INI file "=" ends the key, "[" opens a section and ";" a comment, and blanks at the
    // ends get trimmed, so such names could not be read back.
    for (const char* name : {"A=B", "[SECTION]", ";NOTE", " PAD", "PAD ", ""}) {
        EXPECT_FALSE(IsRipVariableName(name)) << name;
        EXPECT_FALSE(WriteRipVariable(name, "v", ""));
    }
    host_.answers = {"x"};
    RunRipDefineCommand(host_.fields, 0, "A=B:v");
    // The name is refused before the question, so the waiting answer is not used.
    EXPECT_TRUE(host_.asked.empty());
    EXPECT_TRUE(IsRipVariableName("USER_NAME-2"));
}

// A value typed while connected to host A goes to host B when B's button is clicked, but
// never by B's own doing.
TEST_F(HostCommands, ATypedValueLeavesItsHostOnlyByAClick) {
    host_.connection = "A";
    host_.answers = {"secret"};
    RunRipDefineCommand(host_.fields, 0, "PASS:");
    std::string entry;
    // The second argument receives the connection the value was typed on, which decides whether it
    // may go out unasked.
    EXPECT_EQ(ReadRipVariable("PASS", &entry), "secret");
    EXPECT_EQ(entry, "A");
    // On A its query sends it.
    EXPECT_EQ(Send("pw=$PASS$", TRipSendCause::Automatic), "pw=secret");
    EXPECT_EQ(host_.asked.size(), 1u);

    host_.connection = "B";
    host_.sent.clear();
    RunRipQueryCommand(host_.fields, 0, "pw=$PASS$");
    // The query runs without a click, so on B the stored value is withheld and the user is asked
    // instead. That question is cancelled, which leaves only "pw=".
    EXPECT_EQ(host_.sent, "pw=");
    ASSERT_EQ(host_.asked.size(), 2u);
    EXPECT_EQ(host_.asked[1].start, ""); // the question does not offer A's value
    // A button selected at creation sends on its own too.
    TRipButtonStyle s = Radio(4);
    host_.fields.Style() = s;
    host_.sent.clear();
    // The 1 creates the button already selected, so its command runs inside AddButton, before any
    // click.
    host_.fields.AddButton(10, 10, 50, 30, 0, 1, "<><>pw=$PASS$");
    EXPECT_EQ(host_.sent, "pw=");
    EXPECT_EQ(host_.asked.size(), 3u);
    // B's button clicked by the user does send it.
    host_.sent.clear();
    host_.fields.MouseClick(20, 20);
    EXPECT_EQ(host_.sent, "pw=secret");
    EXPECT_EQ(host_.asked.size(), 3u);
}

TEST_F(HostCommands, ClickedButtonThatDeletesItself) {
    host_.fields.Style() = Checkbox(1);
    // "$MKILL$" removes the button while its own command is running. The rest of the text must
    // survive that: "gone" is still sent, but "late" is no longer stored in group 1.
    host_.fields.AddButton(10, 10, 50, 30, 'K', 0, "<>Kill<>$MKILL$gone[1:]late");
    host_.fields.AddField(100, 100, 110, 110, false, false, "$MKILL$field");
    host_.fields.MouseClick(20, 20);
    EXPECT_TRUE(host_.fields.Regions().empty());
    EXPECT_EQ(host_.sent, "gone");
    EXPECT_EQ(host_.fields.Group(1), "");
    // A reset in the command of a button that resets after its click.
    TRipButtonStyle s;
    s.flags = kRipStyleClickable | kRipStyleReset | kRipStyleInvert;
    host_.fields.Style() = s;
    host_.fields.AddButton(10, 10, 50, 30, 'R', 0, "<>R<>$RESET$[2:]v");
    host_.sent.clear();
    // Hot keys ignore case: the button was added with 'R'.
    EXPECT_TRUE(host_.fields.HotKey('r'));
    EXPECT_EQ(host_.emulationResets, 1);
    EXPECT_EQ(host_.fullResets, 1);
    EXPECT_TRUE(host_.fields.Regions().empty());
}

TEST_F(HostCommands, QueryModes) {
    RunRipQueryCommand(host_.fields, 1, "g$RIPVER$");
    RunRipQueryCommand(host_.fields, 2, "t");
    RunRipQueryCommand(host_.fields, 3, "x");
    EXPECT_EQ(host_.sent, "");
    // Modes 1 and 2 keep the text unexpanded for later clicks, and mode 3 changes neither of them.
    EXPECT_EQ(host_.fields.GraphicsClickCommand(), "g$RIPVER$");
    EXPECT_EQ(host_.fields.TextClickCommand(), "t");
    // "$OFF$" clears the stored command instead of being kept as text.
    RunRipQueryCommand(host_.fields, 1, "$OFF$");
    EXPECT_EQ(host_.fields.GraphicsClickCommand(), "");
    RunRipQueryCommand(host_.fields, 0, "now^M");
    EXPECT_EQ(host_.sent, "now\r");
}
