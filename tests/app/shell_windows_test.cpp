// The shell's windows: message boxes and dialog bases, help routing, the main frame with
// its menu, bars and command enabling, window positions, and the program's start and end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/activity_log.h"
#include "app/dialog_base.h"
#include "app/help_frame.h"
#include "app/loading_box.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zevlin_app.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

// Help requests as the help engine receives them.
struct THelpCall {
    UINT command;
    uint32_t data;
};
// Shared by the tests through the fixture, which empties it before a test runs. The tests compare
// its exact size, so a call left over from an earlier test would make them fail.
std::vector<THelpCall> gHelpCalls;
// Notes the command and data and returns true. The window and the help file name are dropped, so
// tests using this recorder cannot tell which window asked.
bool RecordHelp(TWindow*, const std::string&, UINT command, uint32_t data) {
    gHelpCalls.push_back({command, data});
    return true;
}

// Runs the test in a fresh start directory.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        // The serial ports of the machine are not the tests': COM1 names a device that does
        // not exist, so the program runs on the null port.
        WritePrivateProfileString("Ports", "COM1", dir_.File("no-such-tty").c_str(),
                                  ProgramIniPath().c_str());
        gHelpCalls.clear();
        SetHelpEngine(RecordHelp);
    }
    // A null engine puts the host's own engine back, so the recorder does not stay installed after
    // the test.
    void TearDown() override { SetHelpEngine(nullptr); }
    // Must stay declared before in_, which is built from its path. Members are destroyed in
    // reverse order, so in_ also goes while the directory object still exists.
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
};

// ---------------------------------------------------------------------------------------
// Message boxes

struct TBoxSeen {
    // Set by the test before the box opens: the command that will close it. The other fields are
    // filled in by InspectAndClose while the box is up.
    int closeWith = IDOK;
    std::string caption, text;
    std::vector<int> buttons;
    bool hasIcon = false;
    TRect textRect, iconRect;
};

// Hook for WhenModal, run while the box is on the screen. It reads the text control (100), the
// icon control (101) and the buttons, then sends the closing command. Everything has to be read
// before that command, because the windows are gone afterwards, and without the command the modal
// call would not return.
void InspectAndClose(void* p) {
    auto* seen = static_cast<TBoxSeen*>(p);
    HWND box = ActiveModalDialog();
    seen->caption = GetWindowText(box);
    seen->text = GetWindowText(GetDlgItem(box, 100));
    // Probed in ascending order, so the expected button lists must be ascending too, whatever the
    // order of the buttons on the screen.
    for (int id : {1, 2, 6, 7, 900})
        if (GetDlgItem(box, id))
            seen->buttons.push_back(id);
    seen->hasIcon = SendMessage(GetDlgItem(box, 101), STM_GETICON) != 0;
    seen->textRect = GetChildRect(GetDlgItem(box, 100));
    seen->iconRect = GetChildRect(GetDlgItem(box, 101));
    SendMessage(box, WM_COMMAND, WPARAM(seen->closeWith), MakeCommandLParam(nullptr, 0));
}

// The low four bits choose the buttons and the next four the icon: 0x24 is 4 (Yes and No) with
// icon 0x20. Button styles 2 and 5 fall back to a lone OK, and icon value 0x50 gives no icon.
// 0xF34 counts as 0x34, so it has Yes, No and an icon.
TEST_F(ShellTest, MessageBoxStylesChooseButtonsAndIcon) {
    struct Case {
        uint16_t style;
        std::vector<int> buttons;
        bool icon;
        int press;
    } cases[] = {
        {0x00, {1}, false, IDOK},
        {0x01, {1, 2}, false, IDCANCEL},
        {0x24, {6, 7}, true, IDNO},
        {0x03, {2, 6, 7}, false, IDYES},
        {0x06, {2, 6, 7, 900}, false, 900},
        {0x07, {2, 6, 7}, false, IDNO}, // Yes, Hangup (7), Cancel
        {0x02, {1}, false, IDOK},
        {0x05, {1}, false, IDOK},
        {0x10, {1}, true, IDOK},
        {0x40, {1}, true, IDOK},
        {0x50, {1}, false, IDOK},
        {0x104, {6, 7}, false, IDYES}, // bits above the lowest eight are ignored
        {0xF34, {6, 7}, true, IDYES},
    };
    for (const Case& c : cases) {
        TBoxSeen seen;
        seen.closeWith = c.press;
        // The hook must be armed before ShowMessageBox, which does not return until the box has
        // been closed. The result is the id of the command the hook sent, so a row also proves
        // that its button's id comes back unchanged.
        WhenModal(InspectAndClose, &seen);
        const int r = ShowMessageBox(nullptr, "Message text", "Caption", c.style);
        EXPECT_EQ(r, c.press) << std::hex << c.style;
        EXPECT_EQ(seen.buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(seen.hasIcon, c.icon) << std::hex << c.style;
        EXPECT_EQ(seen.caption, "Caption");
        EXPECT_EQ(seen.text, "Message text");
    }
}

// With an icon the text starts to the right of it. Without one the text's left edge moves to where
// the icon stands and its right edge stays put, so the text gets wider instead of shifting.
TEST_F(ShellTest, WithoutAnIconTheTextTakesTheIconsRoom) {
    TBoxSeen with, without;
    WhenModal(InspectAndClose, &with);
    ShowMessageBox(nullptr, "x", "c", 0x30);
    WhenModal(InspectAndClose, &without);
    ShowMessageBox(nullptr, "x", "c", 0x00);
    EXPECT_GT(with.textRect.left, with.iconRect.left);
    EXPECT_EQ(without.textRect.left, without.iconRect.left);
    EXPECT_EQ(without.textRect.right, with.textRect.right);
}

// What a box showing a long message looks like inside.
struct TLongBoxSeen {
    TRect client, text, shade, button;
    // The height the text takes when wrapped at the control's present width. It becomes -1 when
    // the box is not a TDialog, which the test's check for a value above zero then reports.
    int textNeeds = 0;
    bool fitsScreen = false;
};

// Measures the box from inside its modal loop and closes it with OK. The child rectangles are
// compared with the client area, while the fit on the screen is judged by the outer rectangle,
// which includes the frame and caption.
void InspectLongBox(void* p) {
    auto* seen = static_cast<TLongBoxSeen*>(p);
    HWND box = ActiveModalDialog();
    auto* dlg = dynamic_cast<TDialog*>(TWindow::FromHandle(box));
    seen->client = GetClientRect(box);
    seen->text = GetChildRect(GetDlgItem(box, 100));
    seen->button = GetChildRect(GetDlgItem(box, IDOK));
    // Asks for the height at the width the control really got, so the answer can be compared
    // directly with the control's own height.
    seen->textNeeds = dlg ? dlg->TextHeightForWidth(100, seen->text.Width()) : -1;
    const TRect outer = GetWindowRect(box);
    seen->fitsScreen = outer.Width() <= GetSystemMetricsScreenWidth() &&
                       outer.Height() <= GetSystemMetricsScreenHeight();
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

TEST_F(ShellTest, MessageBoxesGrowToShowTheirWholeText) {
    // The resource strings serve as formats here and take two strings, the path and a detail.
    // snprintf cuts the result at 600 bytes, so a longer translation could not write past the
    // buffer.
    char settings[600], notWritten[600], unreadable[600];
    const std::string path = "/home/someone/a rather long folder name/zevlin/zvwin.cnf";
    std::snprintf(settings, sizeof settings, LoadResString(9002), path.c_str(), "1234");
    std::snprintf(notWritten, sizeof notWritten, LoadResString(9003), path.c_str(),
                  "Permission denied");
    std::snprintf(unreadable, sizeof unreadable, LoadResString(9004), path.c_str(),
                  "Input/output error");
    // Sixty times 46 characters makes 2760, far more than the other messages, so this case tests
    // growth in height and the limit set by the screen together.
    std::string huge;
    for (int i = 0; i < 60; ++i)
        huge += "Every word of this long message must be seen. ";
    struct Case {
        const char* text;
        uint16_t style;
    } cases[] = {{settings, 0x30}, {notWritten, 0x10}, {unreadable, 0x00}, {huge.c_str(), 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLongBoxSeen seen;
        WhenModal(InspectLongBox, &seen);
        ShowMessageBox(nullptr, c.text, "Error", c.style);
        // Guards the next check: a failed measurement of -1 would otherwise pass as a text that
        // fits.
        EXPECT_GT(seen.textNeeds, 0);
        EXPECT_LE(seen.textNeeds, seen.text.Height());
        // The text, then the button row below it, all inside the box, the box on the screen.
        EXPECT_LE(seen.text.bottom, seen.button.top);
        EXPECT_LE(seen.button.bottom, seen.client.bottom);
        EXPECT_LE(seen.text.right, seen.client.right);
        EXPECT_TRUE(seen.fitsScreen);
        // The OK button stays in the middle.
        EXPECT_NEAR(seen.button.left + seen.button.Width() / 2, seen.client.Width() / 2, 2);
    }
    // A short message keeps the template's size.
    TLongBoxSeen small;
    // Armed already here, but the probe below is made with Create and not run modally, so the hook
    // waits for the message box.
    WhenModal(InspectLongBox, &small);
    // An untouched dialog from template 169 supplies the expected size, so the test holds no pixel
    // numbers that would depend on the font. Its client area is read before Destroy.
    TDialog probe(nullptr, 169);
    ASSERT_TRUE(probe.Create());
    const TRect templateSize = probe.GetClientRect();
    probe.Destroy();
    ShowMessageBox(nullptr, "Short.", "Info", 0x40);
    EXPECT_EQ(small.client, templateSize);
}

// Centring adds half the difference in size to the parent's corner: in the first row x is 100 +
// (400 - 200) / 2 = 200 and y is 100 + (400 - 100) / 2 = 250. The result is then held on the
// screen: in the third row x would be 950 but is limited to 1000 - 300 = 700. For a window larger
// than the screen the top left limit wins, which gives 0, 0.
TEST(Centring, ADialogStaysOnTheScreenWhenItFits) {
    const TRect screen(0, 0, 1000, 800);
    struct Case {
        TRect parent;
        int w, h;
        TPoint expected;
    } cases[] = {
        {{100, 100, 500, 500}, 200, 100, {200, 250}},     // centred over the parent
        {{-300, -200, 100, 200}, 200, 100, {0, 0}},       // parent partly off the top left
        {{800, 600, 1400, 1000}, 300, 300, {700, 500}},   // off the bottom right
        {{-500, -500, 1500, 1300}, 200, 100, {400, 350}}, // parent larger than the screen
        {{0, 0, 1000, 800}, 1200, 900, {0, 0}},           // larger than the screen: top left on it
    };
    for (const Case& c : cases) {
        const TPoint p = CenteredPosition(screen, c.parent, c.w, c.h);
        EXPECT_EQ(p, c.expected) << c.parent.left << "," << c.parent.top;
    }
}

// ---------------------------------------------------------------------------------------
// Help

TEST_F(ShellTest, HelpButtonOpensTheContextOrSaysThereIsNone) {
    {
        // The last argument is the help context. The dialog is only created, not run, so command
        // 998 from the Help button can be sent to it directly.
        THelpDialog dlg(nullptr, 169, 4123);
        ASSERT_TRUE(dlg.Create());
        dlg.SendMessage(WM_COMMAND, 998, MakeCommandLParam(nullptr, 0));
        ASSERT_EQ(gHelpCalls.size(), 1u);
        EXPECT_EQ(gHelpCalls[0].command, UINT(HELP_CONTEXT));
        EXPECT_EQ(gHelpCalls[0].data, 4123u);
        dlg.Destroy();
    }
    // Context -1 means there is no topic. The button then opens a message box, so a hook has to be
    // waiting before the command is sent, or SendMessage would not come back.
    THelpDialog none(nullptr, 169, -1);
    ASSERT_TRUE(none.Create());
    TBoxSeen seen;
    WhenModal(InspectAndClose, &seen);
    none.SendMessage(WM_COMMAND, 998, MakeCommandLParam(nullptr, 0));
    EXPECT_EQ(seen.text, LoadResString(839));
    EXPECT_EQ(seen.caption, LoadResString(502));
    // Still the one call from the first dialog: the box replaces the help request and does not
    // come in addition to it.
    EXPECT_EQ(gHelpCalls.size(), 1u);
    none.Destroy();
}

TEST_F(ShellTest, HelpNotInstalledIsSaidPlainly) {
    SetHelpEngine(nullptr); // the host's engine: there is no zvwin.hlp here
    TBoxSeen seen;
    WhenModal(InspectAndClose, &seen);
    // The failure is shown in a modal box. Only the file name is looked for, so the wording around
    // it may change freely.
    ShowHelp(HELP_CONTEXT, 4001);
    EXPECT_NE(seen.text.find("zvwin.hlp"), std::string::npos) << seen.text;
}

TEST(MenuHelp, OnlyItemsWithTopicsGiveHelp) {
    // One object goes through all the rows, so the rows depend on their order. The popup title
    // follows item 101 and must clear it, and the closing row follows 408 and must clear that.
    TMenuHelp help;
    help.SetTable(TMainFrame::HelpTable());
    struct Case {
        UINT item, flags, menu;
        uint16_t current;
    } cases[] = {
        {101, MF_HILITE, 1, 101},     {0, MF_POPUP | MF_HILITE, 1, 0}, // a popup title
        {0, MF_SEPARATOR, 1, 0},                                       // a separator
        {805, MF_MENUBREAK, 1, 0},                                     // column break
        {32005, MF_HILITE, 1, 0},                                      // the system's own items
        {32001, MF_HILITE, 1, 32001}, {408, MF_HILITE, 1, 408},
        {408, 0xFFFF, 0, 0}, // the menu closes
    };
    for (const Case& c : cases) {
        // The flags count as well as the id: 805 has an entry in the table, yet with MF_MENUBREAK
        // it gives no current item.
        help.MenuSelect(c.item, c.flags, c.menu);
        EXPECT_EQ(help.CurrentItem(), c.current) << c.item << " " << c.flags;
    }
}

TEST(MenuHelp, TableHasEveryCommandOnceWithItsTopic) {
    const TMenuHelpEntry* t = TMainFrame::HelpTable();
    int n = 0;
    std::vector<uint16_t> ids;
    // The table has no stored length; an entry with id 0xFFFF ends it. The 67 entries before it
    // match the number of items in kMenuItems, so a new menu command needs changes in both.
    for (; t[n].id != 0xFFFF; ++n)
        ids.push_back(t[n].id);
    EXPECT_EQ(n, 67);
    EXPECT_EQ(t[n].helpContext, 0xFFFF);
    EXPECT_EQ(ids.front(), 101);
    EXPECT_EQ(ids.back(), 805);
    // Returns int so that -1, for an id without an entry, cannot be mistaken for a 16-bit topic
    // number such as 0xFFFF.
    auto topic = [&](uint16_t id) {
        for (int i = 0; i < n; ++i)
            if (t[i].id == id)
                return int(t[i].helpContext);
        return -1;
    };
    EXPECT_EQ(topic(408), 4053);
    EXPECT_EQ(topic(409), 4053);
    EXPECT_EQ(topic(901), 4059);
    EXPECT_EQ(topic(711), 4115);
    EXPECT_EQ(topic(102), -1);
    EXPECT_EQ(topic(507), -1);
}

// ---------------------------------------------------------------------------------------
// Main frame

// Every item of the main menu with its id, popup by popup.
const std::vector<std::pair<UINT, std::string>> kMenuItems = {
    {101, "&Upload..."},
    {103, "&Download..."},
    {104, "&View a File..."},
    {112, "View &GIF File..."},
    {105, "&Edit a File..."},
    {106, "&Capture..."},
    {107, "&Log Toggle"},
    {108, "L&og View"},
    {109, "&Printer Toggle"},
    {110, "&Shell to Dos"},
    {111, "E&xit"},
    {901, "&Copy\tCtrl+Insert"},
    {902, "&Paste\tShift+Insert"},
    {903, "&Clipboard"},
    {904, "C&apture File"},
    {905, "&File..."},
    {906, "&Printer"},
    {907, "&Clipboard"},
    {908, "C&apture File"},
    {909, "&File..."},
    {910, "&Printer"},
    {201, "&Directory..."},
    {202, "&Manual Dial..."},
    {301, "Receive &Log..."},
    {302, "&Auto Receive..."},
    {303, "&Receive"},
    {304, "&Send..."},
    {401, "&Select..."},
    {402, "&Fine-tune..."},
    {403, "&Hangup"},
    {404, "&Break"},
    {405, "&XonXoff"},
    {406, "Full &Duplex "},
    {407, "&Reset Modem"},
    {408, "&Auto Answer On"},
    {409, "Auto Answer &Off"},
    {501, "&Emulation..."},
    {505, "&Clear Screen"},
    {510, "&Reset Emulation"},
    {502, "&Doorway Mode"},
    {503, "&Add LF to CR"},
    {504, "&8th Bit Strip"},
    {506, "&Split Screen"},
    {508, "Scroll&back"},
    {509, "Scrollback Rec&ord"},
    {601, "&Execute..."},
    {602, "&Quicklearn..."},
    {606, "Edi&t..."},
    {603, "&Compile..."},
    {604, "&Debug..."},
    {605, "&Host Mode Script"},
    {701, "&Path Definitions..."},
    {702, "&File Definitions..."},
    {703, "&Executable Programs..."},
    {711, "&Phonebook..."},
    {704, "&Device..."},
    {705, "F&ax..."},
    {706, "&Emulations..."},
    {707, "P&rotocols..."},
    {708, "&Sounds..."},
    {709, "Desk&top..."},
    {710, "&Macro Keys..."},
    {801, "&Contents"},
    {802, "&Index"},
    {803, "&How to Use Help"},
    {804, "Command &Overview"},
    {805, "&About ZevlinPro..."},
};

TEST_F(ShellTest, MainFrameHasTheWholeMenuBarsAndPanes) {
    SetDefaultConfig();
    TMainFrame frame("ZevlinPro", new TWindow(nullptr));
    ASSERT_TRUE(frame.Create());
    frame.Show(SW_SHOW);
    Settle();
    EXPECT_EQ(frame.GetCaption(), "ZevlinPro");
    std::vector<UINT> ids = frame.MenuCommandIds();
    // The count catches an item too many, and the loop catches one that is missing or renamed.
    // Looking up by id is necessary because some texts, such as "&Printer", occur twice. The
    // comparison is exact, including tabs and the blank at the end of "Full &Duplex ".
    EXPECT_EQ(ids.size(), kMenuItems.size());
    for (auto& [id, text] : kMenuItems)
        EXPECT_EQ(MenuItemText(frame, id), text) << id;
    // The control bar, left to right.
    const std::vector<std::pair<int, int>> buttons = {
        {136, 201}, {0, 0}, {137, 101}, {138, 103}, {0, 0},     {120, 508}, {139, 106},
        {140, 109}, {0, 0}, {141, 401}, {142, 402}, {160, 403}, {0, 0},     {143, 601}};
    const auto& gadgets = frame.ControlBar()->Gadgets();
    // Fatal on purpose: the loop below indexes the gadgets by the length of the expected list.
    ASSERT_EQ(gadgets.size(), buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The cast gives null for a gadget that is not a button. A pair of zeros in the expected
        // list stands for such a gadget, and the other pairs are bitmap id and command id.
        auto* b = dynamic_cast<TButtonGadget*>(gadgets[i].get());
        if (buttons[i].first == 0) {
            EXPECT_EQ(b, nullptr) << i;
            continue;
        }
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->GetBitmapId(), buttons[i].first);
        EXPECT_EQ(b->GetId(), buttons[i].second);
    }
    EXPECT_EQ(frame.ControlBar()->Attr.Id, 1001);
    // The status bar: message pane and four text panes 101 to 104.
    for (int id : {101, 102, 103, 104})
        EXPECT_NE(frame.StatusBar()->GadgetWithId(id), nullptr) << id;
    // The panes do not share the bar equally: 101 has to come out wider than 103.
    EXPECT_GT(frame.StatusBar()->GadgetWithId(101)->GetBounds().Width(),
              frame.StatusBar()->GadgetWithId(103)->GetBounds().Width());
    GrabToPng(frame, ScreenshotPath("main_frame"));
    frame.Destroy();
}

// Asks the frame directly, through EvCommandEnable, what it would answer for a command. A fresh
// enabler is used for each question, so the state left by one answer cannot pass for the next.
TEST_F(ShellTest, BarCommandIsCheckedWhileTheBarShowsAndUnhandledCommandsAreGrey) {
    SetDefaultConfig();
    TMainFrame frame("ZevlinPro", new TWindow(nullptr));
    ASSERT_TRUE(frame.Create());
    frame.Show(SW_SHOW);
    Settle();
    TCommandEnabler bar(TMainFrame::kControlBarId, &frame);
    frame.EvCommandEnable(bar);
    EXPECT_TRUE(bar.Enabled());
    EXPECT_EQ(bar.Check(), TCommandEnabler::Checked);
    frame.ShowControlBar(false);
    Settle();
    TCommandEnabler hidden(TMainFrame::kControlBarId, &frame);
    frame.EvCommandEnable(hidden);
    EXPECT_EQ(hidden.Check(), TCommandEnabler::Unchecked);
    EXPECT_FALSE(frame.ControlBarShown());
    // Nobody handles the phonebook yet: its menu item is grey; the help command is the
    // frame's own and stays enabled.
    frame.UpdateMenuItems();
    // UpdateMenuItems must run first, since the item's grey state is read from the menu itself and
    // not asked of the frame.
    EXPECT_FALSE(MenuItemEnabled(frame, 201));
    TCommandEnabler help(998, &frame);
    frame.EvCommandEnable(help);
    EXPECT_TRUE(help.Enabled());
    frame.Destroy();
}

// Goes the whole way from the highlighted item through the help table to the engine. Items 408 and
// 409 share topic 4053, so the second press shows that the lookup goes by id and not by position.
TEST_F(ShellTest, F1OnAHighlightedMenuItemOpensItsTopic) {
    SetDefaultConfig();
    TMainFrame frame("ZevlinPro", new TWindow(nullptr));
    ASSERT_TRUE(frame.Create());
    PressF1OnMenuItem(frame, 707); // Options, Protocols
    ASSERT_EQ(gHelpCalls.size(), 1u);
    EXPECT_EQ(gHelpCalls[0].command, UINT(HELP_CONTEXT));
    EXPECT_EQ(gHelpCalls[0].data, 4121u);
    PressF1OnMenuItem(frame, 409);
    ASSERT_EQ(gHelpCalls.size(), 2u);
    EXPECT_EQ(gHelpCalls[1].data, 4053u);
    // A pop-up title has no topic: nothing opens.
    frame.SendMessage(WM_MENUSELECT, 0, MAKELPARAM(MF_POPUP | MF_HILITE, 1));
    // The messages are sent by hand in the order a running menu sends them: the selection first,
    // then the idle message while the menu waits. The selection of the popup title must have
    // replaced item 409, or its topic would open again.
    frame.SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_EQ(gHelpCalls.size(), 2u);
    frame.Destroy();
}

TEST_F(ShellTest, SettingsHideTheBarsAtSetup) {
    SetDefaultConfig();
    // Changed after SetDefaultConfig, which would overwrite it, and before Create, because the
    // frame takes the setting over during its setup. The status bar has to stay visible, which
    // shows that the two bars are hidden separately.
    Settings().Config.ShowToolbar = 0;
    TMainFrame frame("ZevlinPro", new TWindow(nullptr));
    ASSERT_TRUE(frame.Create());
    frame.Show(SW_SHOW);
    Settle();
    EXPECT_FALSE(frame.ControlBar()->IsWindowVisible());
    EXPECT_TRUE(frame.StatusBar()->IsWindowVisible());
    frame.Destroy();
}

TEST_F(ShellTest, CaptionSavedAtMinimiseComesBackOnRestore) {
    SetDefaultConfig();
    TMainFrame frame("ZevlinPro", new TWindow(nullptr));
    ASSERT_TRUE(frame.Create());
    // The caption is saved on this command, so it must come before the title is changed.
    // RestoreCaption then puts the saved text back over the progress text.
    frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    frame.SetCaption("12% of FILE.ZIP"); // a transfer writes progress into the minimised title
    frame.RestoreCaption();
    EXPECT_EQ(frame.GetCaption(), "ZevlinPro");
    frame.Destroy();
}

TEST_F(ShellTest, F1GoesToTheNearestFrameOrToTheDialog) {
    TZevlin app(0, nullptr);
    app.InitApplication();
    app.InitInstance();
    TFrameWindow* frame = app.GetMainWindow();
    ASSERT_NE(frame, nullptr);
    // F1 in a window of the frame other than the terminal (whose key map has F1): the
    // frame's help command (context 0).
    auto* mainFrame = dynamic_cast<TMainFrame*>(frame);
    ASSERT_NE(mainFrame, nullptr);
    // Built by hand and given straight to ProcessAppMsg, whose result says whether the application
    // took the key or leaves it to normal dispatch.
    TMsg msg{mainFrame->StatusBar()->GetHandle(), WM_KEYDOWN, VK_F1, 0};
    EXPECT_TRUE(app.ProcessAppMsg(msg));
    // Lets a help command that was posted, and not sent, reach the frame before the calls are
    // counted.
    app.PumpWaitingMessages();
    ASSERT_EQ(gHelpCalls.size(), 1u);
    EXPECT_EQ(gHelpCalls[0].data, 0u);
    // Other keys are not taken.
    TMsg other{TerminalWindow()->GetHandle(), WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(app.ProcessAppMsg(other));
    // F1 in a running dialog: the dialog's help.
    {
        THelpDialog dlg(frame, 169, 4150);
        WhenModal(
            [](void* p) {
                auto* d = static_cast<THelpDialog*>(p);
                PressVirtualKey(*d, VK_F1);
                // Posted, not sent, so the closing command cannot overtake a key press that is
                // still in the queue; otherwise the dialog could end before it saw F1.
                d->PostMessage(WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
            },
            &dlg);
        dlg.Execute();
    }
    ASSERT_EQ(gHelpCalls.size(), 2u);
    EXPECT_EQ(gHelpCalls[1].data, 4150u);
    // The window is destroyed and the instance ended before the frame object is deleted. The
    // delete is the test's own job, as the object outlives its window.
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

// ---------------------------------------------------------------------------------------
// Window positions

TEST_F(ShellTest, ReadWindowPositionTakesFiveNumbersOrTheDefaults) {
    const std::string ini = ProgramIniPath();
    struct Case {
        const char* value; // nullptr: no key
        int l, t, r, b;
        int x, y, w, h;
        bool maximised;
    } cases[] = {
        {"10 20 300 200 0", 0, 0, 0, 0, 10, 20, 300, 200, false},
        {"10 20 300 200 1", 0, 0, 0, 0, 10, 20, 300, 200, true},
        {"10 20 300 200", 5, 6, 105, 56, 5, 6, 100, 50, false}, // four numbers: absent
        {nullptr, 5, 6, 105, 56, 5, 6, 100, 50, false},
        {"1000 2000 300 400 17", 5, 6, 105, 56, 1000, 2000, 300, 400, true}, // cut at 19: "... 1"
        {"1000 2000 3000 4000 1", 5, 6, 105, 56, 5, 6, 100, 50, false},      // cut: four numbers
    };
    const int sw = GetSystemMetricsScreenWidth(), sh = GetSystemMetricsScreenHeight();
    for (const Case& c : cases) {
        // A null value removes the key, so the row without a value does not see what the row
        // before it wrote.
        WritePrivateProfileString("WindowPositions", "Viewer", c.value, ini.c_str());
        // A new window for each row, since a WS_MAXIMIZE bit set by an earlier row would otherwise
        // stay in the style.
        TWindow w(nullptr);
        ReadWindowPosition(w, "Viewer", c.l, c.t, c.r, c.b);
        EXPECT_EQ(w.Attr.X, c.x) << (c.value ? c.value : "none");
        EXPECT_EQ(w.Attr.Y, c.y);
        EXPECT_EQ(w.Attr.W, c.w);
        EXPECT_EQ(w.Attr.H, c.h);
        EXPECT_EQ(bool(w.Attr.Style & WS_MAXIMIZE), c.maximised);
    }
    // Without a value or a rectangle: the middle of the screen.
    WritePrivateProfileString("WindowPositions", "Viewer", nullptr, ini.c_str());
    TWindow w(nullptr);
    // Four zeros count as no rectangle. The window then takes half the screen each way, starting a
    // quarter in: on a screen 1024 wide, x is 256 and the width 512.
    ReadWindowPosition(w, "Viewer", 0, 0, 0, 0);
    EXPECT_EQ(w.Attr.X, sw / 4);
    EXPECT_EQ(w.Attr.W, sw / 2);
    EXPECT_EQ(w.Attr.H, sh / 2);
}

// ---------------------------------------------------------------------------------------
// Start and end

std::string ReadFile(const std::string& path) {
    std::string s;
    hostfs::ReadWholeFile(path, s);
    return s;
}

TEST_F(ShellTest, FirstStartWritesSettingsAndProgramPathAndTheEndStoresThePlace) {
    {
        TZevlin app(0, nullptr);
        app.InitApplication();
        app.InitInstance();
        Settle();
        const std::string cnf = ReadFile(dir_.File("zvwin.cnf"));
        // The size follows from the layout: ten device records of 619 bytes from offset 1606 end
        // at 1606 + 6190 = 7796. The check is fatal because the lines below read at fixed offsets.
        ASSERT_EQ(cnf.size(), 7796u);
        // Text fields are padded to a fixed size, so c_str() is used to stop at the first zero
        // byte.
        EXPECT_EQ(std::string(cnf.c_str()), dir_.Path() + "/download");
        EXPECT_EQ(cnf.substr(584, 3), "prn");
        EXPECT_EQ(std::string(cnf.c_str() + 1606), "COM1 2400 8N1");
        // The first start fills in device 0 only. The other nine have an empty name but already
        // carry the text 21 bytes into the record: for k = 1 the record starts at 2225 and the
        // text at 2246.
        for (int k = 1; k < 10; ++k) {
            EXPECT_EQ(cnf[1606 + 619 * k], '\0') << k;
            EXPECT_EQ(std::string(cnf.c_str() + 1606 + 619 * k + 21), "ATZ^M") << k;
        }
        EXPECT_EQ(ReadProfileString(ProgramIniPath(), "General", "Program"), hostfs::ProgramPath());
        TFrameWindow* frame = app.GetMainWindow();
        // Moves the frame to a place unlike the default, so the stored position checked below can
        // only come from this move.
        frame->MoveWindow(40, 50, 640, 420);
        Settle();
        // File, Exit closes the frame and ends the loop.
        frame->UpdateMenuItems();
        ASSERT_TRUE(MenuItemEnabled(*frame, 111));
        frame->SendMessage(WM_COMMAND, 111, MakeCommandLParam(nullptr, 0));
        app.PumpWaitingMessages();
        // Closing ends the window but not the object, which is why the frame can still be asked
        // here and is deleted further down.
        EXPECT_FALSE(frame->IsCreated());
        EXPECT_TRUE(app.QuitRequested());
        app.TermInstance(0);
        delete frame;
    }
    const std::string pos = ReadProfileString(ProgramIniPath(), "WindowPositions", "MainWindow");
    EXPECT_EQ(pos, "40 50 640 420 0");
    {
        // The second start reads the settings back and puts the frame where it was.
        ResetSettings();
        TZevlin app(0, nullptr);
        app.InitApplication();
        // Checked between the two init calls: the settings are already loaded by InitApplication,
        // before there is a frame. The reset above matters, because values left in memory by the
        // first run would satisfy this check without the file being read.
        EXPECT_EQ(std::string(Settings().Devices[0].Name), "COM1 2400 8N1");
        app.InitInstance();
        TFrameWindow* frame = app.GetMainWindow();
        EXPECT_EQ(frame->Attr.X, 40);
        EXPECT_EQ(frame->Attr.Y, 50);
        EXPECT_EQ(frame->Attr.W, 640);
        EXPECT_EQ(frame->Attr.H, 420);
        Settle();
        ASSERT_TRUE(frame->IsCreated());
        // The client area is as wide as the window itself, so the restored width appears here
        // without a border taken off.
        EXPECT_EQ(frame->GetClientRect().Width(), 640);
        frame->Destroy();
        app.TermInstance(0);
        delete frame;
    }
}

TEST_F(ShellTest, TheEndIsLoggedWhenTheLogIsOpen) {
    SetDefaultConfig();
    Settings().Config.LogAutostart = 1;
    Settings().Config.LogDateTimeStamp = 0;
    // The options must be in the file before the application starts, because InitApplication reads
    // the settings from there. Time stamps are off so that the log line can be compared exactly.
    ASSERT_TRUE(SaveConfig());
    {
        TZevlin app(0, nullptr);
        app.InitApplication();
        app.InitInstance();
        app.TermInstance(0);
        TFrameWindow* frame = app.GetMainWindow();
        frame->Destroy();
        delete frame;
        // Closed before the file is read, so that the line is no longer waiting in a buffer.
        Log().Close();
    }
    // Compares the whole file, so a further line logged during start or end would fail the test as
    // well.
    EXPECT_EQ(ReadFile(Settings().Config.LogFile), "Exited ZevlinPro/Win\n");
}

TEST_F(ShellTest, SplashGoesAtTheFirstIdleMoment) {
    TZevlin app(0, nullptr);
    TLoadingBox* box = CreateLoadingBox();
    ASSERT_TRUE(box->IsWindowVisible());
    GrabToPng(*box, ScreenshotPath("splash"));
    app.SetSplash(box);
    // After this call box is a dangling pointer, so the test must not look at it again.
    app.IdleAction(0); // the box is deleted here
    // Clears the application's pointer too. Nothing is left to inspect, so the test passes by
    // getting through the deletion and the application's end without a crash.
    app.SetSplash(nullptr);
    SUCCEED();
}

} // namespace
