// The RIPscrip fields' dialogs and a button worked with the mouse, under the offscreen
// platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame_window.h"
#include "rip/ui/rip_define_dialog.h"
#include "rip/ui/rip_options_dialog.h"
#include "rip/ui/rip_pick_dialog.h"
#include "tests/rip/fake_field_host.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

using namespace rip;

namespace {

// Results that the modal callbacks leave for the test bodies. A callback runs while the dialog
// call is still blocking, so it has no way to return what it read. The tests reset gSeen first,
// and cancelEnabled starts true, so a false there has to come from a callback.
struct Seen {
    std::string question, text, boxCaption, boxText;
    bool cancelEnabled = true;
    int listCount = 0;
};
Seen gSeen;

// Sends the command the OK button would send. SendMessage comes back after the dialog has handled
// it, so the caller can check at once whether the dialog is still open.
void PressOk(HWND dialog) {
    SendMessage(dialog, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

// Runs on the message box raised over the define dialog. It saves the caption and the text
// (control 100), then closes the box, which lets the refused PressOk in AnswerAfterARefusal
// return.
void ReadBoxAndClose(void*) {
    HWND box = ActiveModalDialog();
    gSeen.boxCaption = GetWindowText(box);
    gSeen.boxText = GetWindowText(GetDlgItem(box, 100));
    PressOk(box);
}

// Empties the answer, presses OK (refused with a message), then types one and presses OK.
void AnswerAfterARefusal(void*) {
    // In the define dialog control 101 holds the question and 102 the edit field. Both are read
    // before the field is emptied, so gSeen keeps the default that was offered.
    HWND d = ActiveModalDialog();
    gSeen.question = GetWindowText(GetDlgItem(d, 101));
    gSeen.text = GetWindowText(GetDlgItem(d, 102));
    SetWindowText(GetDlgItem(d, 102), "");
    // Has to be armed before OK is pressed: the refusal box is modal, so PressOk does not return
    // until a callback has closed it.
    WhenModal(ReadBoxAndClose, nullptr);
    PressOk(d);
    ASSERT_EQ(ActiveModalDialog(), d); // the dialog stays
    SetWindowText(GetDlgItem(d, 102), "typed");
    PressOk(d);
}

// Types an answer before cancelling, so that the test can tell a discarded entry from one that was
// never made.
void CancelDefine(void*) {
    HWND d = ActiveModalDialog();
    SetWindowText(GetDlgItem(d, 102), "thrown away");
    SendMessage(d, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
}

// Takes row 1, counted from zero, by a double click. Here 101 is the list and 102 the question,
// the reverse of the define dialog.
void PickSecond(void*) {
    HWND d = ActiveModalDialog();
    gSeen.question = GetWindowText(GetDlgItem(d, 102));
    gSeen.listCount = int(SendMessage(GetDlgItem(d, 101), LB_GETCOUNT, 0, 0));
    gSeen.cancelEnabled = IsWindowEnabled(GetDlgItem(d, IDCANCEL));
    // The row is selected first because the double click notice names the list but no row. Setting
    // the selection by message sends no notice of its own, so the double click is sent by hand.
    SendMessage(GetDlgItem(d, 101), LB_SETCURSEL, 1, 0);
    // A double click on the item acts as OK.
    SendMessage(d, WM_COMMAND, 101, MakeCommandLParam(GetDlgItem(d, 101), LBN_DBLCLK));
}

void CancelPick(void*) {
    HWND d = ActiveModalDialog();
    SendMessage(d, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
}

} // namespace

TEST(RipDefineDialog, RefusesAnEmptyAnswerAndKeepsTheLimit) {
    gSeen = {};
    std::string answer = "default";
    WhenModal(AnswerAfterARefusal, nullptr);
    // The last argument, false, forbids an empty answer, which is what makes the first OK in the
    // callback fail with string 701 under caption 502.
    EXPECT_TRUE(RunRipDefineDialog(nullptr, "Your name?", answer, 60, false));
    EXPECT_EQ(gSeen.question, "Your name?");
    EXPECT_EQ(gSeen.text, "default");
    EXPECT_EQ(gSeen.boxCaption, LoadResString(502));
    EXPECT_EQ(gSeen.boxText, LoadResString(701));
    EXPECT_EQ(answer, "typed");

    // After Cancel the call gives false and the caller's string still holds "typed" from the first
    // run, not "thrown away".
    WhenModal(CancelDefine, nullptr);
    EXPECT_FALSE(RunRipDefineDialog(nullptr, "Q", answer, 60, true));
    EXPECT_EQ(answer, "typed");
}

// A default longer than the width is cut before it is shown: with width 4, "abcdefgh" appears as
// "abcd", and OK without any typing returns just that.
TEST(RipDefineDialog, TheWidthLimitsTheAnswer) {
    gSeen = {};
    std::string answer = "abcdefgh";
    WhenModal(
        [](void*) {
            HWND d = ActiveModalDialog();
            gSeen.text = GetWindowText(GetDlgItem(d, 102));
            PressOk(d);
        },
        nullptr);
    EXPECT_TRUE(RunRipDefineDialog(nullptr, "Q", answer, 4, true));
    EXPECT_EQ(gSeen.text, "abcd");
    EXPECT_EQ(answer, "abcd");
}

// The result is the zero-based index of the chosen label, so double clicking "Blue" gives 1, and a
// cancelled list gives -1. The last argument is the mark that disables Cancel.
TEST(RipPickDialog, ShowsTheListAndTakesADoubleClick) {
    gSeen = {};
    WhenModal(PickSecond, nullptr);
    EXPECT_EQ(RunRipPickDialog(nullptr, "Colour?", {"Red", "Blue", "Green"}, false), 1);
    EXPECT_EQ(gSeen.question, "Colour?");
    EXPECT_EQ(gSeen.listCount, 3);
    EXPECT_TRUE(gSeen.cancelEnabled);

    WhenModal(PickSecond, nullptr);
    EXPECT_EQ(RunRipPickDialog(nullptr, "Q", {"a", "b"}, true), 1);
    EXPECT_FALSE(gSeen.cancelEnabled);
    // Without the mark Cancel ends the list with nothing chosen.
    WhenModal(CancelPick, nullptr);
    EXPECT_EQ(RunRipPickDialog(nullptr, "Q", {"a", "b"}, false), -1);
    // With it Cancel cannot end the list either way (Escape sends the same command).
    WhenModal(
        [](void*) {
            HWND d = ActiveModalDialog();
            SendMessage(d, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
            // The field is borrowed here: it records that the same dialog is still on top after
            // the Cancel command, not that a button is enabled. The OK that follows returns 0, the
            // first row, although the callback selected none.
            gSeen.cancelEnabled = ActiveModalDialog() == d;
            PressOk(d);
        },
        nullptr);
    EXPECT_EQ(RunRipPickDialog(nullptr, "Q", {"a", "b"}, true), 0);
    EXPECT_TRUE(gSeen.cancelEnabled);
}

// The dialogs as a host command reaches them through the emulation.
class DialogHost : public TFakeFieldHost {
public:
    // Both overrides open the real dialogs with no owner window, while the base class still
    // collects in sent what the fields transmit.
    bool AskValue(const std::string& question, std::string& answer, int width,
                  bool emptyAllowed) override {
        return RunRipDefineDialog(nullptr, question, answer, width, emptyAllowed);
    }
    int AskPick(const std::string& question, const std::vector<std::string>& labels,
                bool noCancel) override {
        return RunRipPickDialog(nullptr, question, labels, noCancel);
    }
};

TEST(RipFieldDialogs, AHostCommandAsksThroughThem) {
    TScratchDir dir;
    SetStartDir(dir.Path());
    DialogHost host;
    gSeen = {};
    WhenModal(AnswerAfterARefusal, nullptr);
    // The command holds a variable, so the define dialog asks for it with an empty default. The
    // callback answers "typed", and "id=typed," goes out.
    SendHostCommand(host.fields, nullptr, "id=$CITY$,", 0, TRipSendCause::User);
    EXPECT_NE(gSeen.question.find("CITY"), std::string::npos);
    EXPECT_EQ(gSeen.text, "");
    WhenModal(PickSecond, nullptr);
    // In the pick list each label is followed by @ and the text to send. Row 1 is M, so "2" is
    // appended to what was sent before, giving "id=typed,2".
    SendHostCommand(host.fields, nullptr, "((Size::S@1,M@2,L@3))", 0, TRipSendCause::User);
    EXPECT_EQ(gSeen.question, "Size");
    EXPECT_EQ(host.sent, "id=typed,2");
}

// ---------------------------------------------------------------------------------------
// A button worked with the mouse

namespace {

// Client window that turns mouse messages into Press, Drag and Release on its own field host, so
// the test covers the way from a Qt event through the response table to the button.
class TFieldWindow : public TWindow {
public:
    TFieldWindow() : TWindow(nullptr) {}
    TFakeFieldHost host;
    LRESULT EvLButtonDown(WPARAM, LPARAM p) {
        // LOWORD and HIWORD give unsigned halves. The cast to int16_t brings back the sign for
        // points left of or above the window: 0xFFFB becomes -5 instead of 65531.
        host.fields.Press(int16_t(LOWORD(p)), int16_t(HIWORD(p)));
        return 0;
    }
    LRESULT EvMouseMove(WPARAM, LPARAM p) {
        host.fields.Drag(int16_t(LOWORD(p)), int16_t(HIWORD(p)));
        return 0;
    }
    LRESULT EvLButtonUp(WPARAM, LPARAM p) {
        host.fields.Release(int16_t(LOWORD(p)), int16_t(HIWORD(p)));
        return 0;
    }
    DECLARE_RESPONSE_TABLE(TFieldWindow);
};

// clang-format off
DEFINE_RESPONSE_TABLE1(TFieldWindow, TWindow)
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
END_RESPONSE_TABLE;
// clang-format on

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    // Follows Qt's rules: a move names no button of its own and reports those held down in the
    // button mask, while a release names the left button with the mask already empty. sendEvent is
    // synchronous, so the tests can check pixels right after the call.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(RipFieldMouse, PressedDraggedOutAndBackReleasedSends) {
    TScratchDir dir;
    SetStartDir(dir.Path());
    auto* client = new TFieldWindow;
    TFrameWindow frame(nullptr, "fields", client);
    frame.Attr.W = 660, frame.Attr.H = 400;
    ASSERT_TRUE(frame.Create());
    frame.Show(SW_SHOW);
    Settle();
    // The host is a member of the client window, so all checks through this reference come before
    // frame.Destroy().
    TFakeFieldHost& host = client->host;
    TRipButtonStyle style;
    style.flags = kRipStyleClickable | kRipStylePlainFace | kRipStyleInvert;
    style.surfaceColour = 7;
    host.fields.Style() = style;
    // The button covers 100,100 to 160,130, shows the label "Go" and sends "go^M", where ^M goes
    // out as a carriage return.
    host.fields.AddButton(100, 100, 160, 130, 'G', 0, "<>Go<>go^M");
    host.DefineTextWindow(0, 0, 0, 0, false, 0, true);
    QWidget* w = client->HostWidget();
    ASSERT_NE(w, nullptr);
    // A point just inside the button's corner. It reads the surface colour 7 at rest and 7 ^ 15 =
    // 8 while the button is shown inverted.
    const auto face = [&] { return host.canvas.Pixel(104, 104); };

    Mouse(w, QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton);
    EXPECT_TRUE(host.held);
    EXPECT_EQ(face(), 7 ^ 15);
    // Dragging out restores the face but keeps the press alive, so coming back inverts it again.
    // Nothing is sent until the release at 121,116, inside the button.
    Mouse(w, QEvent::MouseMove, {300, 300}, Qt::LeftButton);
    EXPECT_EQ(face(), 7);
    Mouse(w, QEvent::MouseMove, {120, 115}, Qt::LeftButton);
    EXPECT_EQ(face(), 7 ^ 15);
    EXPECT_EQ(host.sent, "");
    Mouse(w, QEvent::MouseButtonRelease, {121, 116}, Qt::NoButton);
    EXPECT_EQ(face(), 7);
    EXPECT_FALSE(host.held);
    EXPECT_EQ(host.sent, "go\r");

    // Out and not back: nothing goes.
    Mouse(w, QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, {5, 5}, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(face(), 7);
    EXPECT_EQ(host.sent, "go\r");
    EXPECT_FALSE(host.held);
    frame.Destroy();
}

// ---------------------------------------------------------------------------------------
// RIPscrip Options

class RipOptions : public ::testing::Test {
protected:
    // Each test gets default settings and a start folder of its own, so a config file found there
    // was written by the test itself.
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
    }
    TScratchDir dir_;
};

namespace {
struct OptionsSeen {
    bool trueType;
    bool types[3];
} gOptions;

// Control 101 is the TrueType check box. Controls 102 to 104 are the fill types in the order of
// RipFloodFill's values 0 to 2.
void ReadOptions(HWND d) {
    gOptions.trueType = SendMessage(GetDlgItem(d, 101), BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (int i = 0; i < 3; ++i)
        gOptions.types[i] = SendMessage(GetDlgItem(d, 102 + i), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
// The argument serves as a flag: null ends the dialog with Cancel, any other pointer with OK. The
// controls are read before they are changed, so gOptions holds what the dialog opened with.
void ChooseType1AndEnd(void* ok) {
    HWND d = ActiveModalDialog();
    ReadOptions(d);
    // Sets all three buttons, because BM_SETCHECK on one does not clear the others.
    for (int i = 0; i < 3; ++i)
        SendMessage(GetDlgItem(d, 102 + i), BM_SETCHECK, i == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessage(GetDlgItem(d, 101), BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, WM_COMMAND, ok ? IDOK : IDCANCEL, MakeCommandLParam(nullptr, 0));
}
} // namespace

TEST_F(RipOptions, TheDialogShowsAndSetsTheStoredOptions) {
    for (uint16_t fill : {0, 1, 2}) {
        Settings().Config.RipFloodFill = fill;
        // TrueType is on for fill 1 alone, so the check box is seen in both states during the
        // loop.
        Settings().Config.RipTrueType = fill == 1;
        WhenModal(ChooseType1AndEnd, nullptr); // cancelled
        EXPECT_EQ(RunRipOptions(nullptr), IDCANCEL);
        EXPECT_EQ(gOptions.trueType, fill == 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gOptions.types[i], i == fill) << fill << " " << i;
        // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the field.
        // Cancel must leave the setting as it was and write no config file.
        EXPECT_EQ(+Settings().Config.RipFloodFill, fill);
        EXPECT_FALSE(hostfs::FileExists(ConfigFilePath()));
    }
    Settings().Config.RipFloodFill = 2;
    Settings().Config.RipTrueType = 0;
    const TZevlinConfig before = Settings().Config;
    // Its value is never read; the callback needs just a pointer that is not null.
    static int ok = 1;
    WhenModal(ChooseType1AndEnd, &ok);
    EXPECT_EQ(RunRipOptions(nullptr), IDOK);
    // Changing two fields in a copy of the old config and comparing the whole structure also
    // catches any other field the dialog might alter.
    TZevlinConfig expected = before;
    expected.RipFloodFill = 0;
    expected.RipTrueType = 1;
    EXPECT_EQ(std::memcmp(&expected, &Settings().Config, sizeof expected), 0);
    std::string bytes;
    ASSERT_TRUE(hostfs::ReadWholeFile(ConfigFilePath(), bytes));
    // The file may be longer than the structure but has to begin with its bytes, so the size is
    // checked before memcmp reads that many.
    ASSERT_GE(bytes.size(), sizeof(TZevlinConfig));
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, sizeof expected), 0);
}
