// The terminal window with a port whose far end is the test: the pump, keys, scrollback,
// split screen, selection and the clipboard, capture and printer echo, the guards of
// nested loops and pauses, and a picture of a coloured screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <algorithm>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/about_dialog.h"
#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "phonebook/phone_window.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/gadgets.h"
#include "platform/ui/window_scroll_bar.h"
#include "script/runtime/script_debugger_window.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "terminal/script_session.h"
#include "terminal/text_window.h"
#include "terminal/tty_emulation.h"
#include "tests/support/fake_port.h"
#include "tests/support/main_window_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "transfer/abstract_protocol.h"
#include "viewers/picture_download_window.h"
#include "viewers/text_windows.h"

namespace {

void WriteFileForTest(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Message boxes the window opened, closed at once.
std::vector<std::string> gBoxes;
void CloseBox(void*) {
    HWND box = ActiveModalDialog();
    gBoxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

class TerminalWindowTest : public TMainWindowTest {
protected:
    void Configure() override {
        Settings().CurrentDevice.Duplex = 1;
        std::snprintf(Settings().Config.PrintFile, sizeof Settings().Config.PrintFile, "%s",
                      (dir_.Path() + "/printer.txt").c_str());
    }
    void SetUp() override {
        TMainWindowTest::SetUp();
        gBoxes.clear();
    }
    TTTYEmulation& Tty() { return *dynamic_cast<TTTYEmulation*>(window_->Emulation()); }
    std::string Row(int r) { return window_->Emulation()->GetLineText(r); }
};

TEST_F(TerminalWindowTest, ReceivedTextIsShownAndKeysGoOutThroughTheKeyMap) {
    port_->PeerSends("Hello \x1b[31mred\x1b[0m\r\nline two");
    Tick();
    EXPECT_EQ(Row(0), "Hello red");
    EXPECT_EQ(Row(1), "line two");
    EXPECT_EQ(window_->Emulation()->GetCellAttribute(6, 0) & 0x0F, 1); // red
    window_->EvChar('x');
    EXPECT_TRUE(window_->KeyDown(VK_UP, 0x100));
    EXPECT_TRUE(window_->KeyDown(VK_F1, 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "x\x1b[A\x1bOP");
    // A key without a mapping types its character.
    EXPECT_FALSE(window_->KeyDown('A', 0));
    // The status bar: the emulation's name and the line state.
    TStatusBar* bar = frame_->StatusBar();
    EXPECT_EQ(bar->Pane(1)->GetText(), "ANSI");
    EXPECT_EQ(bar->Pane(2)->GetText(), "Offline");
    port_->SetModemLines(MS_DCD);
    Tick();
    EXPECT_EQ(bar->Pane(2)->GetText(), "Online");
    EXPECT_EQ(bar->Pane(4)->GetText(), "00:00:00");
}

// The host's 132-column mode widens the shown screen and its scroll range at once; 80
// columns narrow it again.
TEST_F(TerminalWindowTest, ColumnModeFromTheHostLaysTheWindowOutAgain) {
    window_->SetEmulation(kEmulationVt100);
    Tick();
    TTextWindow* text = window_->TextWindow();
    const int narrow = text->GetWindowRect().Width();
    ASSERT_EQ(text->PixelSize().cx % 80, 0);
    const int cell = text->PixelSize().cx / 80;
    port_->PeerSends("\x1b[?3h");
    Tick();
    EXPECT_EQ(window_->Emulation()->GetColumns(), 132);
    EXPECT_EQ(text->PixelSize().cx, 132 * cell);
    // The frame is 900 pixels wide: either the whole screen shows or it scrolls to column 132.
    const int wide = text->GetWindowRect().Width();
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(text->RangeMax().x, std::max(0, 132 - wide / cell));
    port_->PeerSends("\x1b[?3l");
    Tick();
    EXPECT_EQ(text->GetWindowRect().Width(), narrow);
}

// The TVI's cursor attribute reaches the window's caret; another emulation gets the block
// caret back.
TEST_F(TerminalWindowTest, TviCursorAttributeShapesTheCaret) {
    window_->SetEmulation(kEmulationTvi950);
    Tick();
    TTextWindow* text = window_->TextWindow();
    EXPECT_TRUE(text->CaretBlock());
    const struct {
        const char* sequence;
        bool visible, block;
    } cases[] = {{"\x1b.3", true, false},
                 {"\x1b.0", false, false},
                 {"\x1b.2", false, true},
                 {"\x1b.1", true, true},
                 {"\x1b.4", true, false}};
    for (const auto& c : cases) {
        port_->PeerSends(c.sequence);
        Tick();
        EXPECT_EQ(text->CaretEnabled(), c.visible) << c.sequence + 1;
        EXPECT_EQ(text->CaretBlock(), c.block) << c.sequence + 1;
    }
    window_->SetEmulation(kEmulationAnsi);
    Tick();
    EXPECT_TRUE(window_->TextWindow()->CaretBlock());
    EXPECT_TRUE(window_->TextWindow()->CaretEnabled());
}

TEST_F(TerminalWindowTest, HalfDuplexShowsWhatIsSent) {
    Settings().CurrentDevice.Duplex = 0;
    window_->EvChar('h');
    window_->EvChar('i');
    Tick();
    EXPECT_EQ(port_->TakeSent(), "hi");
    EXPECT_EQ(Row(0), "hi");
    // A typed query is shown too, and the emulation answers it: the answer goes out on a
    // later run, so answers that answer each other never hold the pump.
    for (char c : std::string("\x1b[c"))
        window_->EvChar(uint8_t(c));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "\x1b[c");
    Tick(3);
    EXPECT_EQ(port_->TakeSent().rfind("\x1b[?", 0), 0u) << "the device attributes";
}

TEST_F(TerminalWindowTest, ScrollbackViewHoldsTheLineAndNavigates) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    port_->PeerSends(text);
    Tick();
    ASSERT_TRUE(window_->Emulation()->HasScrollback());
    window_->SetScrollbackMode(true);
    ASSERT_TRUE(window_->ScrollbackViewOn());
    Settle();
    EXPECT_TRUE(window_->VertScrollBar()->IsWindowVisible());
    TTextWindow* tw = window_->TextWindow();
    EXPECT_TRUE(window_->KeyDown(VK_PRIOR, 0));
    EXPECT_LT(tw->Position().y, 0);
    EXPECT_TRUE(window_->KeyDown(VK_HOME, 0));
    EXPECT_EQ(tw->Position().y, -Tty().Buffer().SavedLines());
    // Nothing is read or typed while the view is on.
    port_->PeerSends("later");
    window_->EvChar('z');
    Tick();
    EXPECT_EQ(window_->Emulation()->OutgoingCount(), 0);
    EXPECT_EQ(port_->InCount(), 5);
    EXPECT_TRUE(window_->KeyDown(VK_ESCAPE, 0));
    EXPECT_FALSE(window_->ScrollbackViewOn());
    Tick();
    EXPECT_EQ(port_->InCount(), 0);
    EXPECT_EQ(port_->TakeSent(), "");
    // The whole scrollback as text: saved lines first.
    std::string all = window_->Emulation()->GetScrollbackText("\r\n");
    EXPECT_EQ(all.rfind("line 0\r\nline 1\r\n", 0), 0u);
}

TEST_F(TerminalWindowTest, EmptyScrollbackSaysSo) {
    WhenModal(CloseBox, nullptr);
    window_->SetScrollbackMode(true);
    EXPECT_FALSE(window_->ScrollbackViewOn());
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "No scrollback data!");
}

TEST_F(TerminalWindowTest, SplitScreenSendsWholeLines) {
    window_->SetSplitScreen(true);
    ASSERT_NE(window_->SplitScreen(), nullptr);
    for (char c : std::string("dir"))
        window_->EvChar(uint8_t(c));
    window_->EvChar(8);
    window_->EvChar('r');
    Tick();
    EXPECT_EQ(port_->TakeSent(), "");
    EXPECT_EQ(window_->SplitScreen()->GetLineText(0), "dir");
    window_->EvChar('\r');
    Tick();
    EXPECT_EQ(port_->TakeSent(), "dir\r\n");
    // 80 characters without Enter: the first 79 go as a line, the 80th starts the next.
    for (int i = 0; i < 80; ++i)
        window_->EvChar(uint8_t('a' + i % 26));
    Tick();
    std::string sent = port_->TakeSent();
    ASSERT_EQ(sent.size(), 81u);
    EXPECT_EQ(sent.substr(79), "\r\n");
    EXPECT_EQ(window_->SplitScreen()->GetLineText(window_->SplitScreen()->GetCursorRow()),
              std::string(1, char('a' + 79 % 26)));
    // The line sits under the screen.
    Settle();
    TRect screen = GetChildRect(window_->TextWindow()->GetHandle());
    TRect line = GetChildRect(window_->SplitWindow()->GetHandle());
    EXPECT_EQ(line.top, screen.bottom + 8);
    window_->SetSplitScreen(false);
    EXPECT_EQ(window_->SplitScreen(), nullptr);
}

TEST_F(TerminalWindowTest, SelectionCopyAndPaste) {
    std::string text;
    for (int r = 0; r < 6; ++r)
        text += "row" + std::to_string(r) + " abcdefghijklmnop\r\n";
    port_->PeerSends(text);
    Tick();
    Settle();
    TTextWindow* tw = window_->TextWindow();
    TSize cell = tw->CellSize();
    auto at = [&](int col, int row) {
        return MAKELPARAM(uint16_t(col * cell.cx + 1), uint16_t(row * cell.cy + 1));
    };
    tw->SendMessage(WM_LBUTTONDOWN, 1, at(10, 3));
    tw->SendMessage(WM_MOUSEMOVE, 1, at(4, 5));
    tw->SendMessage(WM_LBUTTONUP, 0, at(4, 5));
    ASSERT_TRUE(window_->Emulation()->HasSelection());
    EXPECT_EQ(window_->Emulation()->GetSelectedText("\r\n"),
              "fghijklmnop\r\nrow4 abcdefghijklmnop\r\nrow5 \r\n");
    frame_->UpdateMenuItems();
    EXPECT_TRUE(MenuItemEnabled(*frame_, 901));
    window_->CmEditCopy();
    std::string clip;
    ASSERT_TRUE(GetClipboardOemText(clip));
    EXPECT_EQ(clip, "fghijklmnop\r\nrow4 abcdefghijklmnop\r\nrow5 \r\n");
    // A click without a drag removes the selection.
    tw->SendMessage(WM_LBUTTONDOWN, 1, at(2, 2));
    tw->SendMessage(WM_LBUTTONUP, 0, at(2, 2));
    EXPECT_FALSE(window_->Emulation()->HasSelection());
    // Received text ends a selection.
    tw->SendMessage(WM_LBUTTONDOWN, 1, at(1, 1));
    tw->SendMessage(WM_MOUSEMOVE, 1, at(6, 1));
    tw->SendMessage(WM_LBUTTONUP, 0, at(6, 1));
    ASSERT_TRUE(window_->Emulation()->HasSelection());
    port_->PeerSends("more text\r\n");
    Tick();
    EXPECT_FALSE(window_->Emulation()->HasSelection());
    // Paste: CR LF becomes CR, a lone LF stays.
    ASSERT_TRUE(SetClipboardOemText("A\r\nB\n"));
    window_->CmEditPaste();
    Tick();
    EXPECT_EQ(port_->TakeSent(), "A\rB\n");
    // Shift+Insert pastes through the key map's reserved keys; box drawing survives.
    ASSERT_TRUE(SetClipboardOemText("\xC4\xB3"));
    window_->CmEditPaste();
    Tick();
    EXPECT_EQ(port_->TakeSent(), "\xC4\xB3");
}

TEST_F(TerminalWindowTest, ScreenToClipboardAndLongPasteWaitsForRoom) {
    port_->PeerSends("first\r\nsecond");
    Tick();
    window_->CmScreenToClipboard();
    std::string clip;
    ASSERT_TRUE(GetClipboardOemText(clip));
    EXPECT_EQ(clip.rfind("first\r\nsecond\r\n\r\n", 0), 0u);
    // More than the ring holds: the rest waits instead of being lost.
    port_->HoldOutput(true);
    std::string big;
    for (int i = 0; i < 40000; ++i)
        big.push_back(char('0' + i % 10));
    ASSERT_TRUE(SetClipboardOemText(big));
    window_->CmEditPaste();
    EXPECT_GT(window_->PendingPaste(), 0u);
    port_->HoldOutput(false);
    for (int i = 0; i < 200 && port_->Sent().size() < big.size(); ++i)
        Tick();
    EXPECT_EQ(port_->TakeSent(), big);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(TerminalWindowTest, TypingIntoAFullRingIsRefusedVisibly) {
    // The pump stands still while the box is open, so that the ring stays full.
    window_->KillTimer(TMainWindow::kPumpTimer);
    port_->HoldOutput(true);
    WhenModal(CloseBox, nullptr);
    int accepted = 0;
    for (int i = 0; i < TEmulation::kMaxQueueSize + 100; ++i) {
        size_t before = size_t(window_->Emulation()->OutgoingCount());
        window_->EvChar(uint8_t('a' + i % 26));
        accepted += size_t(window_->Emulation()->OutgoingCount()) > before ? 1 : 0;
    }
    Settle();
    EXPECT_EQ(accepted, TEmulation::kMaxQueueSize - 1);
    ASSERT_EQ(gBoxes.size(), 1u) << "refused once, and said so";
    port_->HoldOutput(false);
    for (int i = 0; i < 100 && int(port_->Sent().size()) < accepted; ++i)
        Tick();
    std::string sent = port_->TakeSent();
    ASSERT_EQ(int(sent.size()), accepted);
    for (int i = 0; i < accepted; ++i)
        ASSERT_EQ(sent[size_t(i)], char('a' + i % 26)) << i;
}

TEST_F(TerminalWindowTest, CaptureAndPrinterEchoGetTheShownText) {
    const std::string cap = dir_.Path() + "/session.cap";
    {
        std::ofstream old(cap, std::ios::binary);
        old << "old\n";
    }
    ASSERT_TRUE(window_->SetCaptureFile(cap.c_str()));
    window_->SetPrinter(true);
    ASSERT_TRUE(window_->Printing());
    port_->PeerSends("abc\bd\r\n");
    Tick();
    window_->CmScreenToCapture(); // written before what the buffer still holds
    ASSERT_TRUE(window_->SetCaptureFile(nullptr));
    window_->SetPrinter(false);
    std::string c = ReadFile(cap);
    ASSERT_EQ(c.rfind("old\n*--*  ", 0), 0u) << c;
    EXPECT_NE(c.find("abd\r\n"), std::string::npos);
    EXPECT_LT(c.find("abd\r\n\r\n"), c.rfind("abd\r\n")) << "screen text comes first";
    EXPECT_EQ(ReadFile(dir_.Path() + "/printer.txt"), "abd\r\n");
    // The 1024th buffered character writes all of them.
    ASSERT_TRUE(window_->SetCaptureFile(cap.c_str()));
    size_t start = ReadFile(cap).size();
    port_->PeerSends(std::string(1024, 'q'));
    Tick();
    EXPECT_EQ(ReadFile(cap).size(), start + 1024);
    window_->SetCaptureFile(nullptr);
}

TEST_F(TerminalWindowTest, CaptureWriteErrorIsReported) {
    // A capture that cannot even take its banner does not open.
    EXPECT_FALSE(window_->SetCaptureFile("/dev/full"));
    EXPECT_FALSE(window_->Capturing());
    // A disk that fills during the session: files may not grow past a limit.
    const std::string cap = dir_.Path() + "/full.cap";
    ASSERT_TRUE(window_->SetCaptureFile(cap.c_str()));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = rlim_t(ReadFile(cap).size() + 100);
    setrlimit(RLIMIT_FSIZE, &small);
    // While the box is up the line goes on: what arrives meanwhile reaches the screen.
    struct TDuringBox {
        TFakePort* port;
        TMainWindow* window;
        std::string shown;
    } during{port_, window_, {}};
    WhenModal(
        [](void* d) {
            auto* t = static_cast<TDuringBox*>(d);
            t->port->PeerSends("\r\nstill here");
            t->window->EvTimer(TMainWindow::kPumpTimer);
            t->shown = t->window->Emulation()->GetLineText(t->window->Emulation()->GetCursorRow());
            CloseBox(nullptr);
        },
        &during);
    port_->PeerSends(std::string(2000, 'w'));
    Tick();
    EXPECT_TRUE(gBoxes.empty()) << "the box waits until the step has ended";
    Settle();
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("full.cap"), std::string::npos);
    EXPECT_FALSE(window_->Capturing());
    EXPECT_EQ(during.shown, "still here");
}

TEST_F(TerminalWindowTest, AnEmulationNotBuiltYetRunsTheTeletypeAndSaysSo) {
    WhenModal(CloseBox, nullptr);
    window_->SetEmulation(kEmulationRipscrip);
    Settle();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("not available"), std::string::npos) << gBoxes[0];
    // The status bar names the emulation that runs.
    EXPECT_EQ(frame_->StatusBar()->Pane(1)->GetText(), "TTY");
    EXPECT_EQ(window_->GetEmulationNumber(), kEmulationRipscrip);
    port_->PeerSends("still shown");
    Tick();
    EXPECT_EQ(Row(0), "still shown");
}

TEST_F(TerminalWindowTest, ScriptsAreCompiledWhenTheirImageIsMissingEmptyOrOlder) {
    const std::string name = dir_.Path() + "/Logon";
    const std::string scr = name + ".scr", scc = name + ".scc";
    EXPECT_FALSE(TMainWindow::ScriptNeedsCompile(name)) << "no source: nothing to compile";
    WriteFileForTest(scr, "DIM n AS INTEGER\nn = 2\nPRINT n\n");
    EXPECT_TRUE(TMainWindow::ScriptNeedsCompile(name)) << "no image";
    WriteFileForTest(scc, "");
    EXPECT_TRUE(TMainWindow::ScriptNeedsCompile(name)) << "empty image";
    // The driver: the progress box while it runs, the image written, the name's case kept.
    ASSERT_TRUE(window_->CompileScript(name, false, true));
    EXPECT_GT(ReadFile(scc).size(), 0u);
    EXPECT_FALSE(TMainWindow::ScriptNeedsCompile(name));
    // A source written after its image, to the nanosecond.
    timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    struct stat img {};
    ASSERT_EQ(stat(scc.c_str(), &img), 0);
    times[1] = img.st_mtim;
    ++times[1].tv_nsec;
    if (times[1].tv_nsec >= 1000000000) {
        times[1].tv_nsec = 0;
        ++times[1].tv_sec;
    }
    ASSERT_EQ(utimensat(AT_FDCWD, scr.c_str(), times, 0), 0);
    EXPECT_TRUE(TMainWindow::ScriptNeedsCompile(name));
    // A compile error is told with its number and place, and nothing is written over.
    WriteFileForTest(dir_.Path() + "/bad.scr", "DIM n AS INTEGER\nn = 2\nPRINT (\n");
    WhenModal(CloseBox, nullptr);
    EXPECT_FALSE(window_->CompileScript(dir_.Path() + "/bad", false, true));
    Settle();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].rfind("Error ", 0), 0u) << gBoxes[0];
    // The source opens in the editor with the caret on the error's line.
    TWindow* editorFrame = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle().contains("bad.scr"))
            editorFrame = TWindow::FromWidget(w);
    ASSERT_NE(editorFrame, nullptr);
    TMyTextFileEditor* editor = nullptr;
    for (QWidget* w : editorFrame->HostWidget()->findChildren<QWidget*>())
        if (auto* e = dynamic_cast<TMyTextFileEditor*>(TWindow::FromWidget(w)))
            editor = e;
    ASSERT_NE(editor, nullptr);
    int column = 0;
    EXPECT_EQ(editor->GetCaretPos(column), 3) << gBoxes[0];
    editorFrame->Destroy();
    delete editorFrame;
    EXPECT_FALSE(hostfs::FileExists(dir_.Path() + "/bad.scc"));
    EXPECT_FALSE(window_->CompileBusy());
}

TEST_F(TerminalWindowTest, QuicklearnRecordsTheSessionAndCompilesIt) {
    const std::string script = dir_.Path() + "/Guest.scr";
    window_->ToggleQuicklearn(script, false);
    ASSERT_TRUE(QuicklearnRecorder());
    EXPECT_EQ(frame_->StatusBar()->Pane(3)->GetText(), "") << "set by the next terminal tick";
    port_->PeerSends("Welcome\r\nlogin: ");
    Tick();
    EXPECT_EQ(frame_->StatusBar()->Pane(3)->GetText(), ">Guest.scr");
    for (char c : std::string("guest\r"))
        window_->EvChar(uint8_t(c));
    Tick();
    // The control bar shows the Quicklearn button in place of Execute while it records.
    auto* bar = frame_->ControlBar();
    EXPECT_NE(bar->GadgetWithId(602), nullptr);
    EXPECT_EQ(bar->GadgetWithId(601), nullptr);
    // Stopped quietly: closed and compiled, no message.
    window_->ToggleQuicklearn("", true);
    Settle();
    EXPECT_FALSE(QuicklearnRecorder());
    EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
    const std::string recorded = ReadFile(script);
    EXPECT_NE(recorded.find("login: "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("guest"), std::string::npos) << recorded;
    EXPECT_GT(ReadFile(dir_.Path() + "/Guest.scc").size(), 0u) << recorded;
    EXPECT_NE(bar->GadgetWithId(601), nullptr);
    // Starting on an existing file asks first; Cancel leaves it as it was.
    WhenModal(
        [](void*) {
            HWND box = ActiveModalDialog();
            gBoxes.push_back(GetWindowText(GetDlgItem(box, 100)));
            SendMessage(box, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
        },
        nullptr);
    window_->ToggleQuicklearn(script, false);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("Guest.scr"), std::string::npos) << gBoxes[0];
    EXPECT_FALSE(QuicklearnRecorder());
    EXPECT_EQ(ReadFile(script), recorded);
}

TEST_F(TerminalWindowTest, MacroKeysRunTextAndCommands) {
    auto set = [](int key, const char* text) {
        auto& cell = Settings().MacroKeys.Keys[key][0].Text;
        std::snprintf(cell, sizeof cell, "%s", text);
    };
    set(1, "hello^M");
    set(2, "@SPLITSCREEN ON");
    set(3, "@FAXSEND");
    EXPECT_TRUE(window_->SysKeyDown('1', 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "hello\r");
    EXPECT_TRUE(window_->SysKeyDown('2', 0));
    EXPECT_NE(window_->SplitScreen(), nullptr);
    // A command of a part this build does not have says so and sends nothing.
    EXPECT_TRUE(window_->SysKeyDown('3', 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "");
    EXPECT_NE(frame_->StatusBar()->GetText().find("FAXSEND"), std::string::npos)
        << frame_->StatusBar()->GetText();
}

TEST_F(TerminalWindowTest, PrintingWithoutAPrintSystemNamesWhatIsMissing) {
    // No lp on the path and no printer object: the printer echo and Screen To > Printer say
    // which package brings the print command.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", dir_.Path().c_str(), 1);
    std::snprintf(Settings().Config.PrintFile, sizeof Settings().Config.PrintFile, "prn");
    WhenModal(CloseBox, nullptr);
    window_->SendMessage(WM_COMMAND, 109, 0);
    Settle();
    EXPECT_FALSE(window_->Printing());
    WhenModal(CloseBox, nullptr);
    window_->SendMessage(WM_COMMAND, 906, 0);
    Settle();
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(gBoxes.size(), 2u);
    for (const std::string& box : gBoxes)
        EXPECT_NE(box.find("cups-client"), std::string::npos) << box;
}

// A transfer whose step runs a message loop of its own: the pump comes back meanwhile.
class TNestingProtocol : public TAbstractProtocol {
public:
    TNestingProtocol(TAbstractPort* port, TMainWindow& w) : TAbstractProtocol(port, 0), w_(w) {}
    int16_t StepReceive() override {
        w_.EvTimer(TMainWindow::kPumpTimer); // as a nested loop would deliver it
        ++steps;
        return steps >= 2 ? kStepFinished : kStepWaiting;
    }
    void BeginReceive() override {}
    int steps = 0;

private:
    TMainWindow& w_;
};

TEST_F(TerminalWindowTest, NestedTicksDuringAStepLeaveTheLineAlone) {
    auto* p = new TNestingProtocol(port_, *window_);
    ASSERT_TRUE(window_->StartProtocol(p, kDirectionReceive));
    EXPECT_FALSE(window_->IsIdle());
    frame_->UpdateMenuItems();
    EXPECT_FALSE(MenuItemEnabled(*frame_, 401));
    window_->EvChar('k');
    port_->PeerSends("peer");
    Tick();
    EXPECT_EQ(p->steps, 1);
    EXPECT_EQ(port_->Sent(), "") << "the terminal did not transmit inside the step";
    EXPECT_EQ(port_->InCount(), 4) << "nor read the line";
    Tick();
    EXPECT_EQ(window_->Transfer(), nullptr);
    Tick();
    EXPECT_EQ(port_->TakeSent(), "k");
    EXPECT_EQ(Row(0), "peer");
    // One transfer at a time.
    auto* first = new TNestingProtocol(port_, *window_);
    ASSERT_TRUE(window_->StartProtocol(first, kDirectionReceive));
    EXPECT_FALSE(window_->StartProtocol(new TNestingProtocol(port_, *window_), kDirectionReceive));
    EXPECT_EQ(window_->Transfer(), first);
}

// Switches the emulation from a timer while a caret-tilde pause waits.
class TSwitcher : public TWindow {
public:
    explicit TSwitcher(TMainWindow& w) : TWindow(nullptr), w_(w) { Attr.Style = WS_POPUP; }
    LRESULT WindowProc(TMessage& m) override {
        if (m.msg == WM_TIMER) {
            KillTimer(5);
            w_.SetEmulation(kEmulationTty);
            switched = true;
            return 0;
        }
        return TWindow::WindowProc(m);
    }
    bool switched = false;

private:
    TMainWindow& w_;
};

TEST_F(TerminalWindowTest, EmulationSwitchDuringAPauseEndsTheString) {
    TSwitcher switcher(*window_);
    ASSERT_TRUE(switcher.Create());
    switcher.SetTimer(5, 20);
    TEmulation* before = window_->Emulation();
    EXPECT_FALSE(before->SendString("ab^~cd", true));
    EXPECT_TRUE(switcher.switched);
    EXPECT_NE(window_->Emulation(), before);
    EXPECT_EQ(window_->GetEmulationNumber(), kEmulationTty);
    Tick(2);
    // Only what was queued before the pause went out (from the old ring it is lost with
    // the emulation, as the ring's bytes are); nothing runs on the deleted object.
    EXPECT_EQ(port_->TakeSent().find("cd"), std::string::npos);
    EXPECT_EQ(frame_->StatusBar()->Pane(1)->GetText(), "TTY");
    switcher.Destroy();
}

TEST_F(TerminalWindowTest, LayoutCentresTheScreenAndShowsBarsWhenItDoesNotFit) {
    Settle();
    TRect client = window_->GetClientRect();
    TRect screen = GetChildRect(window_->TextWindow()->GetHandle());
    TSize need = window_->TextWindow()->PixelSize();
    ASSERT_LE(need.cx, client.Width());
    EXPECT_EQ(screen.left, (client.Width() - need.cx) / 2);
    EXPECT_FALSE(window_->HorzScrollBar()->IsWindowVisible());
    frame_->MoveWindow(0, 0, need.cx / 2, 500, true);
    Settle();
    EXPECT_TRUE(window_->HorzScrollBar()->IsWindowVisible());
    EXPECT_TRUE(window_->CornerButton()->IsWindowVisible());
}

TEST_F(TerminalWindowTest, ColourScreenPicture) {
    std::string art = "\x1b[2J\x1b[1;37;44m ZevlinPro \x1b[0m\r\n\r\n";
    const char* names[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    for (int i = 0; i < 8; ++i)
        art += "\x1b[" + std::to_string(30 + i) + "m" + names[i] + " \x1b[1m" + names[i] +
               "\x1b[0m \x1b[" + std::to_string(40 + i) + "m    \x1b[0m\r\n";
    art += "\r\n\x1b[33m\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n\xBA \xB0\xB1\xB2\xDB \xBA\r\n"
           "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC\x1b[0m\r\n\x1b[5mblinking\x1b[0m "
           "\x1b[4munderlined\x1b[0m\r\n$ ";
    port_->PeerSends(art);
    Tick();
    Settle();
    EXPECT_EQ(Row(0), " ZevlinPro");
    EXPECT_EQ(window_->Emulation()->GetCellAttribute(1, 0) & 0xFF, 0x4F);
    ASSERT_TRUE(GrabToPng(*frame_, ScreenshotPath("terminal_ansi_colours")));
}

} // namespace

namespace {

// A 2 x 2 picture of one colour as a 24-bit BMP file.
void WriteBmp(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    std::string f;
    auto le = [&f](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f += char((v >> (8 * i)) & 0xFF);
    };
    const uint32_t rowBytes = 8, image = rowBytes * 2; // 2 pixels of 3 bytes, padded to 4
    f += "BM";
    le(14 + 40 + image, 4), le(0, 4), le(14 + 40, 4);
    le(40, 4), le(2, 4), le(2, 4), le(1, 2), le(24, 2), le(0, 4), le(image, 4), le(2835, 4),
        le(2835, 4), le(0, 4), le(0, 4);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            f += char(b), f += char(g), f += char(r);
        f += std::string(2, '\0');
    }
    std::ofstream(path, std::ios::binary) << f;
}

TEST_F(TerminalWindowTest, WallpaperTiledCentredOrThePatternWhenItCannotBeRead) {
    WriteBmp(dir_.File("Tile.BMP"), 255, 0, 0);
    TZevlinConfig& c = Settings().Config;
    // The settings may name the file in another case, as a DOS-world name.
    std::snprintf(c.WallpaperFile, sizeof c.WallpaperFile, "%s", dir_.File("tile.bmp").c_str());
    c.WallpaperDisplay = 1;
    window_->LoadWallpaper();
    Settle();
    // The corners of the desktop, outside the emulation's frame, show the picture.
    EXPECT_EQ(PixelAt(*window_, {1, 1}), RGB(255, 0, 0));
    const TRect client = window_->GetClientRect();
    EXPECT_EQ(PixelAt(*window_, {client.right - 2, client.bottom - 2}), RGB(255, 0, 0));

    // Centred: a 2 x 2 picture in the middle (under the emulation), the pattern elsewhere.
    c.WallpaperDisplay = 2;
    window_->LoadWallpaper();
    Settle();
    EXPECT_NE(PixelAt(*window_, {1, 1}), RGB(255, 0, 0));

    // A file that cannot be read paints the pattern.
    std::snprintf(c.WallpaperFile, sizeof c.WallpaperFile, "%s", dir_.File("missing.bmp").c_str());
    c.WallpaperDisplay = 1;
    window_->LoadWallpaper();
    Settle();
    EXPECT_NE(PixelAt(*window_, {1, 1}), RGB(255, 0, 0));
}

} // namespace

namespace {

TEST_F(TerminalWindowTest, TheAboutBoxTakesPartInThePaletteWindows) {
    SetTerminalWindow(window_);
    auto* about = new TAboutDialog(frame_.get());
    ASSERT_TRUE(about->Create());
    ASSERT_EQ(window_->PaletteWindows().size(), 1u);
    EXPECT_EQ(window_->PaletteWindows().front(), about);
    // A second palette window goes in front; activating the first brings it back.
    TWindow other(nullptr);
    window_->AddPaletteWindow(&other);
    EXPECT_EQ(window_->PaletteWindows().front(), &other);
    window_->ActivatePaletteWindow(about);
    EXPECT_EQ(window_->PaletteWindows().front(), about);
    EXPECT_EQ(window_->PaletteWindows().size(), 2u);
    // The terminal's palette question goes to the front window (true colour: nothing realised).
    EXPECT_EQ(window_->SendMessage(WM_QUERYNEWPALETTE), 0);
    window_->RemovePaletteWindow(&other);
    about->Destroy();
    EXPECT_TRUE(window_->PaletteWindows().empty());
    delete about;
    SetTerminalWindow(nullptr);
}

} // namespace

namespace {

TEST_F(TerminalWindowTest, MenuCommandsAreEnabledExactlyWhereTheyWork) {
    frame_->UpdateMenuItems();
    // Commands the terminal window answers (Copy and the scrollback commands wait for a
    // selection or for lines in the scrollback).
    for (UINT id :
         {101u, 103u, 106u, 107u, 109u, 110u, 111u, 902u, 903u, 401u, 402u, 403u, 404u, 405u, 406u,
          407u, 408u, 409u, 501u, 502u, 503u, 504u, 505u, 506u, 509u, 510u, 701u, 702u, 703u, 704u,
          705u, 706u, 707u, 708u, 709u, 710u, 711u, 801u, 802u, 803u, 804u, 805u, 603u, 602u, 601u,
          604u, 605u, 104u, 105u, 108u, 112u, 606u, 201u, 202u, 301u, 302u, 303u, 304u})
        EXPECT_TRUE(MenuItemEnabled(*frame_, id)) << id;
}

// Phonebook > Directory opens the phonebook window on the configured phonebook and is
// grey while it is open; Manual Dial opens its dialog; Fax > Send without a fax device
// says so.
TEST_F(TerminalWindowTest, PhonebookCommandsOpenThePhonebookWindowAndTheManualDial) {
    const std::string book = dir_.Path() + "/menu.phn";
    std::snprintf(Settings().Config.DefaultPhonebook, sizeof Settings().Config.DefaultPhonebook,
                  "%s", book.c_str());
    window_->SendMessage(WM_COMMAND, 201, 0);
    Settle();
    ASSERT_NE(PhoneWindowPointer(), nullptr);
    EXPECT_EQ(PhoneWindowPointer()->GetCaption(), "Phonebook - [" + book + "]");
    frame_->UpdateMenuItems();
    EXPECT_FALSE(MenuItemEnabled(*frame_, 201));
    PhoneWindowPointer()->Destroy();
    Settle();
    frame_->UpdateMenuItems();
    EXPECT_TRUE(MenuItemEnabled(*frame_, 201));

    WhenModal(
        [](void*) {
            HWND dialog = ActiveModalDialog();
            gBoxes.push_back(GetWindowText(dialog));
            SendMessage(dialog, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
        },
        nullptr);
    window_->SendMessage(WM_COMMAND, 202, 0);
    EXPECT_EQ(gBoxes, std::vector<std::string>{"Manual Dial"});

    for (TDevice& d : Settings().Devices)
        d.FaxCapable = 0;
    WhenModal(CloseBox, nullptr);
    window_->SendMessage(WM_COMMAND, 304, 0);
    EXPECT_EQ(gBoxes.back(), "Must have a fax device defined.");
}

} // namespace

// The wheel over the screen: down on the live screen does nothing, up enters the scrollback
// view three lines up a notch (half notches add up), down scrolls back and, once at the
// bottom, leaves the view; with nothing saved the wheel does not enter it.
TEST_F(TerminalWindowTest, WheelScrollsTheScrollback) {
    TTextWindow* text = window_->TextWindow();
    const TPoint over{20, 20};
    Wheel(*text, over, WHEEL_DELTA);
    EXPECT_FALSE(window_->ScrollbackViewOn());
    EXPECT_TRUE(gBoxes.empty());
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    port_->PeerSends(lines);
    Tick();
    ASSERT_EQ(text->RangeMax().y, 0); // the whole screen is in view
    Wheel(*text, over, -WHEEL_DELTA);
    EXPECT_FALSE(window_->ScrollbackViewOn());
    EXPECT_EQ(text->Position().y, 0);
    Wheel(*text, over, WHEEL_DELTA);
    ASSERT_TRUE(window_->ScrollbackViewOn());
    EXPECT_TRUE(window_->VertScrollBar()->IsWindowVisible());
    EXPECT_EQ(text->Position().y, -3);
    Wheel(*text, over, WHEEL_DELTA / 2);
    EXPECT_EQ(text->Position().y, -3);
    Wheel(*text, over, WHEEL_DELTA / 2);
    EXPECT_EQ(text->Position().y, -6);
    Wheel(*text, over, 10 * WHEEL_DELTA); // no further than the oldest saved line
    EXPECT_EQ(text->Position().y, -16);
    Wheel(*text, over, -5 * WHEEL_DELTA);
    EXPECT_EQ(text->Position().y, -1);
    Wheel(*text, over, -WHEEL_DELTA);
    EXPECT_EQ(text->Position().y, 0);
    EXPECT_TRUE(window_->ScrollbackViewOn());
    Wheel(*text, over, -WHEEL_DELTA);
    EXPECT_FALSE(window_->ScrollbackViewOn());
    EXPECT_EQ(text->RangeMin().y, 0);
}

// The menu commands that change the session, each while Quicklearn records: the statement
// it leaves in the script (nothing when its dialog was cancelled or the answer was No), then
// the whole recording compiles.
namespace {

struct TModalAnswer {
    void (*fn)(void*) = nullptr;
    std::string file; // for a file dialog
};
TModalAnswer gModal;

void AnswerButton(int id) {
    SendMessage(ActiveModalDialog(), WM_COMMAND, WPARAM(id), MakeCommandLParam(nullptr, 0));
}
void AnswerOk(void*) {
    AnswerButton(IDOK);
}
void AnswerCancel(void*) {
    AnswerButton(IDCANCEL);
}
void AnswerNo(void*) {
    AnswerButton(IDNO);
}
void AnswerClose(void*) {
    AnswerButton(10);
}
void AnswerVt52(void*) {
    SendMessage(GetDlgItem(ActiveModalDialog(), 101), LB_SETCURSEL, kEmulationVt52, 0);
    AnswerButton(IDOK);
}
// Device Settings: 9600 baud, even parity, 7 data bits, 2 stop bits.
void AnswerLine(void*) {
    HWND d = ActiveModalDialog();
    SendMessage(GetDlgItem(d, 136), CB_SETCURSEL, 5, 0);
    SendMessage(GetDlgItem(d, 111), CB_SETCURSEL, 2, 0);
    SendMessage(GetDlgItem(d, 127), BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(GetDlgItem(d, 128), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(GetDlgItem(d, 129), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(GetDlgItem(d, 130), BM_SETCHECK, BST_CHECKED, 0);
    AnswerButton(IDOK);
}
void AnswerFile(void*) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    dialog->selectFile(QString::fromStdString(gModal.file));
    static_cast<QDialog*>(dialog)->accept();
}

struct TCommandCase {
    UINT id;
    void (*answer)(void*); // the command's dialog, if it opens one
    std::vector<std::string> lines;
};

TEST_F(TerminalWindowTest, MenuCommandsRecordTheirStatements) {
    Settings().CurrentDevice.BaudIndex = 3;
    Settings().CurrentDevice.ConfirmHangup = 0;
    std::snprintf(Settings().CurrentDevice.HangupString,
                  sizeof Settings().CurrentDevice.HangupString, "%s", "+++ATH0^M");
    const std::string log = dir_.Path() + "/Session A.log";
    gModal.file = log;
    const TCommandCase cases[] = {
        {404, nullptr, {"BREAK"}},
        {405, nullptr, {"XONXOFF ON"}},
        {405, nullptr, {"XONXOFF OFF"}},
        {406, nullptr, {"DUPLEX OFF"}},
        {406, nullptr, {"DUPLEX ON"}},
        {407, nullptr, {"RESETMODEM"}},
        {408, nullptr, {"AUTOANSWER ON"}},
        {409, nullptr, {"AUTOANSWER OFF"}},
        {403, nullptr, {"HANGUP"}},
        {501, AnswerVt52, {"EMULATION VT52"}},
        {501, AnswerCancel, {}},
        {402, AnswerOk, {}}, // OK without a change
        {402, AnswerLine, {"SETCOMM \"9600 7E2\""}},
        {107, AnswerFile, {"LOGFILE \"" + log + "\""}},
        {107, nullptr, {"LOGFILE OFF"}},
        {401, AnswerCancel, {}},
        {101, AnswerCancel, {}}, // a cancelled upload records nothing
        {710, AnswerClose, {}},
    };
    const std::string script = dir_.Path() + "/menu.scr";
    QuicklearnRecorder() = std::make_unique<TQuicklearn>(script);
    std::vector<std::string> all;
    size_t read = 0;
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.answer)
            WhenModal(c.answer, nullptr);
        frame_->SendMessage(WM_COMMAND, c.id, MakeCommandLParam(nullptr, 0));
        Settle();
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(script));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + long(read), lines.end()), c.lines);
        read = lines.size();
    }
    EXPECT_EQ(window_->GetEmulationNumber(), kEmulationVt52);
    EXPECT_EQ(+Settings().CurrentDevice.BaudIndex, 5);
    // Macro Keys writes the settings (its Set Default is one of them), whatever it ended with.
    EXPECT_TRUE(hostfs::FileExists(ConfigFilePath()));
    EXPECT_NE(port_->TakeSent().find("+++ATH0\r"), std::string::npos);
    // Confirmation answered No: no hang-up, nothing recorded.
    Settings().CurrentDevice.ConfirmHangup = 1;
    WhenModal(AnswerNo, nullptr);
    frame_->SendMessage(WM_COMMAND, 403, MakeCommandLParam(nullptr, 0));
    EXPECT_EQ(port_->TakeSent(), "");
    window_->ToggleQuicklearn("", true);
    Settle();
    EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
    const std::string recorded = ReadFile(script);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), long(read)) << recorded;
    EXPECT_GT(ReadFile(dir_.Path() + "/menu.scc").size(), 0u) << recorded;
}

// Grey and checked where the commands can and cannot work: the idle commands wait while a
// transfer, a dial or a fax session runs or the pump is held; the toggles show their state.
TEST_F(TerminalWindowTest, MenuEnablersFollowTheSession) {
    const UINT idleOnly[] = {103, 401, 402, 407, 408, 409, 704};
    const UINT always[] = {104, 105, 107, 108, 110, 111, 112, 403, 404, 405, 406, 501, 701,
                           702, 703, 705, 707, 708, 709, 710, 711, 801, 802, 803, 804, 805};
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "idle");
        window_->SetPumpSuspended(busy);
        frame_->UpdateMenuItems();
        for (UINT id : idleOnly)
            EXPECT_EQ(MenuItemEnabled(*frame_, id), !busy) << id;
        for (UINT id : always)
            EXPECT_TRUE(MenuItemEnabled(*frame_, id)) << id;
    }
    window_->SetPumpSuspended(false);
    frame_->UpdateMenuItems();
    EXPECT_FALSE(MenuItemChecked(*frame_, 107));
    EXPECT_FALSE(MenuItemChecked(*frame_, 405));
    EXPECT_TRUE(MenuItemChecked(*frame_, 406)); // full duplex in the fixture
    ASSERT_TRUE(Log().Open(dir_.Path() + "/zvwin.log"));
    window_->CmXonXoff();
    window_->CmFullDuplex();
    frame_->UpdateMenuItems();
    EXPECT_TRUE(MenuItemChecked(*frame_, 107));
    EXPECT_TRUE(MenuItemChecked(*frame_, 405));
    EXPECT_FALSE(MenuItemChecked(*frame_, 406));
    Log().Close();
}

// The file dialog each file command shows: the folder it opened in and the name it offered;
// then the user's choice.
std::string gDialogFolder, gDialogPreset;
void AnswerFileNoting(void*) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    gDialogFolder = dialog->directory().absolutePath().toStdString();
    const QStringList preset = dialog->selectedFiles();
    gDialogPreset = preset.isEmpty() ? std::string() : preset.front().toStdString();
    AnswerFile(nullptr);
}

template <class T> T* ClientOf(TWindow* w) {
    auto* f = dynamic_cast<TFrameWindow*>(w);
    return f ? dynamic_cast<T*>(f->GetClientWindow()) : nullptr;
}

// View a File, Edit a File, Log View and View GIF File show what the user chose, starting in
// their own folders, and leave nothing in a recording; a cancelled dialog opens nothing.
TEST_F(TerminalWindowTest, FileCommandsOpenTheChosenFileAndRecordNothing) {
    const std::string view = dir_.Path() + "/view", edit = dir_.Path() + "/edit",
                      down = dir_.Path() + "/dl";
    for (const std::string& d : {view, edit, down})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    TZevlinConfig& c = Settings().Config;
    std::snprintf(c.ViewerPath, sizeof c.ViewerPath, "%s", view.c_str());
    std::snprintf(c.EditorPath, sizeof c.EditorPath, "%s", edit.c_str());
    std::snprintf(c.DownloadDir, sizeof c.DownloadDir, "%s", down.c_str());
    std::snprintf(c.LogFile, sizeof c.LogFile, "%s", (dir_.Path() + "/Session.log").c_str());
    const std::string text = view + "/Read Me.txt", source = edit + "/notes.txt",
                      log = dir_.Path() + "/Session.log", picture = down + "/dot.gif";
    WriteFileForTest(text, "to read\n");
    WriteFileForTest(source, "to edit\n");
    WriteFileForTest(log, "logged\n");
    // A 1 x 1 picture.
    static const char kGif[] =
        "GIF89a\1\0\1\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\1\0\1\0\0\2\2D\1\0;";
    WriteFileForTest(picture, std::string(kGif, sizeof kGif - 1));
    struct TFileCase {
        UINT id;
        std::string file; // chosen; empty: the dialog is cancelled
        std::string folder, preset;
    };
    const TFileCase cases[] = {
        {104, text, view, ""}, {104, "", view, ""},          {105, source, edit, ""},
        {105, "", edit, ""},   {108, log, dir_.Path(), log}, {112, picture, down, ""},
        {112, "", down, ""},
    };
    const std::string script = dir_.Path() + "/files.scr";
    QuicklearnRecorder() = std::make_unique<TQuicklearn>(script);
    for (const TFileCase& fc : cases) {
        SCOPED_TRACE(std::to_string(fc.id) + " " + fc.file);
        gModal.file = fc.file;
        gDialogFolder = gDialogPreset = "-";
        WhenModal(fc.file.empty() ? AnswerCancel : AnswerFileNoting, nullptr);
        const std::vector<TWindow*> before = frame_->Children();
        frame_->SendMessage(WM_COMMAND, fc.id, MakeCommandLParam(nullptr, 0));
        Settle();
        std::vector<TWindow*> opened = NewChildren(*frame_, before);
        if (fc.file.empty()) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        EXPECT_EQ(gDialogFolder, fc.folder);
        if (!fc.preset.empty()) {
            EXPECT_EQ(gDialogPreset, fc.preset);
        }
        ASSERT_EQ(opened.size(), 1u);
        switch (fc.id) {
        case 104:
        case 108: {
            auto* viewer = ClientOf<TMyTextFileViewer>(opened[0]);
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->FileName(), fc.file);
            break;
        }
        case 105: {
            auto* editor = ClientOf<TMyTextFileEditor>(opened[0]);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->FileName(), fc.file);
            break;
        }
        default: {
            auto* pictures = dynamic_cast<TPictureDownloadWindow*>(opened[0]);
            ASSERT_NE(pictures, nullptr);
            EXPECT_EQ(pictures->Client().Files(), std::vector<std::string>{fc.file});
        }
        }
    }
    QuicklearnRecorder().reset();
    EXPECT_EQ(ReadFile(script), "");
    EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
}

} // namespace

namespace {

// @QUICKLEARN starts and stops a recording; the entry's user ID and password reach it as the
// script functions that read them, never as their text.
TEST_F(TerminalWindowTest, MacroCommandsRecordAndKeepTheEntrysFieldsOutOfTheScript) {
    const std::string script = dir_.Path() + "/Macro.scr";
    auto set = [](int key, const std::string& text) {
        auto& cell = Settings().MacroKeys.Keys[key][0].Text;
        std::snprintf(cell, sizeof cell, "%s", text.c_str());
    };
    set(4, "@QUICKLEARN " + script);
    set(5, "@USERID^M@PASSWORD^M");
    EXPECT_TRUE(window_->SysKeyDown('4', 0));
    ASSERT_TRUE(QuicklearnRecorder());
    EXPECT_EQ(QuicklearnRecorder()->FileName(), script);
    port_->PeerSends("User: ");
    Tick();
    EXPECT_TRUE(window_->SysKeyDown('5', 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "\r\r");
    WhenModal(CloseBox, nullptr);
    EXPECT_TRUE(window_->SysKeyDown('4', 0));
    Settle();
    EXPECT_FALSE(QuicklearnRecorder());
    const std::string recorded = ReadFile(script);
    EXPECT_EQ(recorded, "WAITFOR \"User: \"\nSEND LASTCONNECTUSERID\nSEND LASTCONNECTPASSWORD\n");
    EXPECT_GT(ReadFile(dir_.Path() + "/Macro.scc").size(), 0u) << recorded;
}

} // namespace

namespace {

// A recording whose file stops taking lines (the disk filled) is reported when it stops,
// and the incomplete script is not compiled.
TEST_F(TerminalWindowTest, ARecordingThatCouldNotBeWrittenIsReportedAndNotCompiled) {
    const std::string script = dir_.Path() + "/Full.scr";
    window_->ToggleQuicklearn(script, true);
    ASSERT_TRUE(QuicklearnRecorder());
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 6; ++i)
        frame_->SendMessage(WM_COMMAND, 406, MakeCommandLParam(nullptr, 0));
    setrlimit(RLIMIT_FSIZE, &saved);
    WhenModal(CloseBox, nullptr);
    window_->ToggleQuicklearn("", true);
    Settle();
    EXPECT_FALSE(QuicklearnRecorder());
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("Full.scr"), std::string::npos) << gBoxes[0];
    EXPECT_FALSE(hostfs::FileExists(dir_.Path() + "/Full.scc"));
}

} // namespace

namespace {

// Execute: the file dialog, the compile the source needs, then the script on the session: it
// hears the received text and the keys, its SEND goes out, and its error is shown in a box.
TEST_F(TerminalWindowTest, ExecuteCompilesAndRunsAScriptThatHearsTheLineAndTheKeys) {
    std::snprintf(Settings().Config.ScriptDir, sizeof Settings().Config.ScriptDir, "%s",
                  dir_.Path().c_str());
    const std::string scr = dir_.Path() + "/Greet.scr";
    WriteFileForTest(scr, "WAITFOR \"name?\"\nSEND \"Bob\"\nWAITFOR \"bye\"\nERROR 5\n");
    gModal.file = scr;
    WhenModal(AnswerFile, nullptr);
    frame_->SendMessage(WM_COMMAND, 601, 0);
    Settle();
    ASSERT_TRUE(window_->ScriptRunning());
    EXPECT_GT(ReadFile(dir_.Path() + "/Greet.scc").size(), 0u) << "compiled first, case kept";
    frame_->UpdateMenuItems();
    EXPECT_TRUE(MenuItemChecked(*frame_, 601));
    EXPECT_TRUE(MenuItemEnabled(*frame_, 601)) << "Execute terminates the running script";
    // Typed during WAITFOR: passed on to the remote; the received text is shown as well.
    window_->EvChar('k');
    port_->PeerSends("What is your name?");
    Tick();
    EXPECT_EQ(Row(0), "What is your name?");
    EXPECT_EQ(frame_->StatusBar()->Pane(3)->GetText(), "GREET.SCC");
    Tick();
    EXPECT_EQ(port_->TakeSent(), "kBob\r");
    // A key-down is the script's, not the key map's.
    EXPECT_TRUE(window_->KeyDown(VK_F1, 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "");
    WhenModal(CloseBox, nullptr);
    port_->PeerSends("bye");
    Tick();
    Settle();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "Math error");
    EXPECT_FALSE(window_->ScriptRunning());
    // The keys are the emulation's again.
    EXPECT_TRUE(window_->KeyDown(VK_F1, 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "\x1bOP");
}

// While a compile runs its message loop, Execute and Host Mode are grey.
TEST_F(TerminalWindowTest, ExecuteAndHostModeAreGreyWhileCompiling) {
    std::string source;
    for (int i = 0; i < 3000; ++i)
        source += "n = " + std::to_string(i) + "\n";
    WriteFileForTest(dir_.Path() + "/Long.scr", "DIM n AS INTEGER\n" + source);
    struct TSeen {
        TMainFrame* frame;
        TMainWindow* window;
        bool busy = false, execute = true, host = true;
    } seen{frame_.get(), window_};
    QTimer::singleShot(0, [&seen] {
        seen.busy = seen.window->CompileBusy();
        seen.frame->UpdateMenuItems();
        seen.execute = MenuItemEnabled(*seen.frame, 601);
        seen.host = MenuItemEnabled(*seen.frame, 605);
    });
    ASSERT_TRUE(window_->CompileScript(dir_.Path() + "/Long", false, true));
    ASSERT_TRUE(seen.busy) << "the check ran inside the compile";
    EXPECT_FALSE(seen.execute);
    EXPECT_FALSE(seen.host);
    frame_->UpdateMenuItems();
    EXPECT_TRUE(MenuItemEnabled(*frame_, 601));
    EXPECT_TRUE(MenuItemEnabled(*frame_, 605));
}

// Host Mode runs host.scc of the scripts folder, compiling host.scr first; a CHAIN goes on
// with the named script; the @SCRIPT macro runs a script as the user's.
TEST_F(TerminalWindowTest, HostModeChainAndTheScriptMacro) {
    std::snprintf(Settings().Config.ScriptDir, sizeof Settings().Config.ScriptDir, "%s",
                  dir_.Path().c_str());
    WriteFileForTest(dir_.Path() + "/host.scr", "SEND \"host up\"\nCHAIN \"Next\"\n");
    WriteFileForTest(dir_.Path() + "/Next.scr", "SEND \"next ran\"\n");
    ASSERT_TRUE(window_->CompileScript(dir_.Path() + "/Next", false, true));
    frame_->SendMessage(WM_COMMAND, 605, 0);
    Settle();
    ASSERT_TRUE(window_->ScriptRunning());
    for (int i = 0; i < 5 && window_->ScriptRunning(); ++i)
        Tick();
    Tick();
    EXPECT_EQ(port_->TakeSent(), "host up\rnext ran\r");
    EXPECT_FALSE(window_->ScriptRunning());
    EXPECT_TRUE(gBoxes.empty());
    window_->RunMacro("@SCRIPT Next");
    ASSERT_TRUE(window_->ScriptRunning());
    EXPECT_TRUE(window_->Scripts().UserStarted());
    Tick(3);
    EXPECT_EQ(port_->TakeSent(), "next ran\r");
    // A script that cannot be loaded is told.
    WhenModal(CloseBox, nullptr);
    window_->RunScript(dir_.Path() + "/Missing", nullptr, 1);
    Settle();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("Missing.scc"), std::string::npos) << gBoxes[0];
}

// Debug compiles with debug information and runs the script stopped before its first
// statement in the debugger's frame; the frame's Go lets it run on.
TEST_F(TerminalWindowTest, DebugRunsTheScriptInTheDebugger) {
    WriteFileForTest(dir_.Path() + "/Steps.scr", "SEND \"one\"\nSEND \"two\"\n");
    window_->RunScript(dir_.Path() + "/Steps", nullptr, 2);
    Settle();
    ASSERT_TRUE(window_->ScriptRunning());
    EXPECT_TRUE(hostfs::FileExists(dir_.Path() + "/Steps.scd"));
    auto* debugger = dynamic_cast<TScriptDebuggerWindow*>(window_->Scripts().Script()->Debugger());
    ASSERT_NE(debugger, nullptr);
    Tick(3);
    EXPECT_TRUE(debugger->Paused());
    EXPECT_EQ(port_->TakeSent(), "");
    debugger->EvCommand(103, nullptr, 0);
    for (int i = 0; i < 5 && window_->ScriptRunning(); ++i)
        Tick();
    Tick();
    EXPECT_EQ(port_->TakeSent(), "one\rtwo\r");
    EXPECT_FALSE(window_->ScriptRunning());
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
