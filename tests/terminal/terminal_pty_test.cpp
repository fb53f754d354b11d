// The program's start on a line: COM1 mapped to a pty whose other end is the test. The
// modem initialisation arrives, the remote's text shows in the window's cells, typed keys
// (arrows and function keys through the default key map) arrive, and the status bar shows
// the device. A pty has no carrier line: the device is set to ignore carrier, which counts
// as on line and still gets the initialisation string.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zvwin_program.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/gadgets.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "tests/support/program_on_pty.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

using PtyTest = TProgramOnPtyTest;

TEST_F(PtyTest, ProgramTalksToThePty) {
    TZevlinProgram app(0, nullptr);
    app.InitApplication();
    app.InitInstance();
    TMainWindow* terminal = MainWindow();
    ASSERT_NE(terminal, nullptr);
    ASSERT_EQ(TerminalWindow(), terminal);
    // The initialisation string, caret notation expanded.
    EXPECT_NE(ReadUntil("ATZ\r").find("ATZ\r"), std::string::npos);
    // The remote's text in the window's cells.
    const char hello[] = "\x1b[2J\x1b[1;1HHello from the \x1b[32mremote\x1b[0m";
    ASSERT_EQ(write(master_, hello, sizeof hello - 1), ssize_t(sizeof hello - 1));
    RunUntil(
        [](void* t) {
            return static_cast<TMainWindow*>(t)->Emulation()->GetLineText(0) ==
                   "Hello from the remote";
        },
        terminal);
    EXPECT_EQ(terminal->Emulation()->GetLineText(0), "Hello from the remote");
    EXPECT_EQ(terminal->Emulation()->GetCellAttribute(15, 0) & 0x0F, 2);
    // Typed keys: a letter, an arrow and a function key through the default key map.
    terminal->SetFocus();
    PressKey(*terminal, 'l', "l");
    PressVirtualKey(*terminal, VK_UP);
    PressVirtualKey(*terminal, VK_F2);
    std::string typed = ReadUntil("\x1bOQ");
    EXPECT_NE(typed.find("l"), std::string::npos) << typed;
    EXPECT_NE(typed.find("\x1b[A"), std::string::npos) << typed;
    EXPECT_NE(typed.find("\x1bOQ"), std::string::npos) << typed;
    // The status bar.
    TStatusBar* bar = MainFrame()->StatusBar();
    EXPECT_EQ(bar->GetText(), "COM1 2400 8N1 (2400 8N1)");
    EXPECT_EQ(bar->Pane(1)->GetText(), "ANSI");
    EXPECT_EQ(bar->Pane(2)->GetText(), "Online");
    // The program's frame carries the macro bar at its foot.
    ASSERT_NE(MainFrame()->MacroBar(), nullptr);
    TestApp().PumpWaitingMessages();
    EXPECT_EQ(MainFrame()->MacroBar()->GetClientRect().Height(), 31) << "laid out at its height";
    ASSERT_TRUE(GrabToPng(*MainFrame(), ScreenshotPath("terminal_on_pty")));
    TFrameWindow* frame = app.GetMainWindow();
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

TEST_F(PtyTest, AnEmptyInitialisationStringSendsNothing) {
    // A direct cable: no modem to initialise.
    Settings().Devices[0].InitString[0] = 0;
    ASSERT_TRUE(SaveConfig());
    TZevlinProgram app(0, nullptr);
    app.InitApplication();
    app.InitInstance();
    ASSERT_NE(MainWindow(), nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    std::string got;
    while (std::chrono::steady_clock::now() < end) {
        TestApp().PumpWaitingMessages();
        char buf[256];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0)
            got.append(buf, size_t(n));
    }
    EXPECT_EQ(got, "");
    EXPECT_EQ(MainFrame()->StatusBar()->Pane(2)->GetText(), "Online");
    TFrameWindow* frame = app.GetMainWindow();
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

std::vector<std::string> gBoxes;
void CloseBox(void*) {
    HWND box = ActiveModalDialog();
    gBoxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

TEST_F(PtyTest, APortThatDoesNotOpenSaysWhyOnce) {
    const std::string missing = dir_.File("no-such-tty");
    WritePrivateProfileString("Ports", "COM1", missing.c_str(), ProgramIniPath().c_str());
    gBoxes.clear();
    TZevlinProgram app(0, nullptr);
    app.InitApplication();
    WhenModal(CloseBox, nullptr);
    app.InitInstance();
    for (int i = 0; i < 50; ++i)
        TestApp().PumpWaitingMessages();
    TStatusBar* bar = MainFrame()->StatusBar();
    EXPECT_NE(bar->Pane(0)->GetText().find("Unable to open port"), std::string::npos)
        << bar->Pane(0)->GetText();
    EXPECT_NE(bar->Pane(0)->GetText().find("no-such-tty"), std::string::npos)
        << bar->Pane(0)->GetText();
    EXPECT_EQ(bar->Pane(2)->GetText(), "Offline") << "a port that is not open is off line";
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("no-such-tty"), std::string::npos) << gBoxes[0];
    ASSERT_TRUE(GrabToPng(*MainFrame(), ScreenshotPath("terminal_port_missing")));
    TFrameWindow* frame = app.GetMainWindow();
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

// A recording against a host on the line: the host's prompts, typed answers, a macro's
// password placeholder, menu commands and a typed line longer than a script line. The
// script is compiled by the compiler library when the recording stops.
TEST_F(PtyTest, AQuicklearnRecordingOfAHostSessionCompiles) {
    TZevlinProgram app(0, nullptr);
    app.InitApplication();
    app.InitInstance();
    TMainWindow* terminal = MainWindow();
    ASSERT_NE(terminal, nullptr);
    ReadUntil("ATZ\r");
    const std::string script = dir_.File("Host Session.scr");
    terminal->ToggleQuicklearn(script, true);
    ASSERT_TRUE(QuicklearnRecorder());
    auto hostSays = [&](const std::string& text, const std::string& shown) {
        ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size()));
        struct TWait {
            TMainWindow* w;
            std::string shown;
        } wait{terminal, shown};
        RunUntil(
            [](void* p) {
                auto* w = static_cast<TWait*>(p);
                const int row = w->w->Emulation()->GetCursorRow();
                return w->w->Emulation()->GetLineText(row).find(w->shown) != std::string::npos;
            },
            &wait);
    };
    auto type = [&](const std::string& text) {
        for (char c : text)
            terminal->EvChar(uint8_t(c));
    };
    hostSays("Welcome to \"Board\"\r\nlogin: ", "login:");
    type("guest\r");
    EXPECT_NE(ReadUntil("guest\r").find("guest\r"), std::string::npos);
    hostSays("\r\nPassword: ", "Password:");
    terminal->RunMacro("@PASSWORD^M");
    ReadUntil("\r");
    hostSays("\r\nMain menu ^ \x07> ", "Main menu");
    MainFrame()->SendMessage(WM_COMMAND, 404, MakeCommandLParam(nullptr, 0));
    MainFrame()->SendMessage(WM_COMMAND, 406, MakeCommandLParam(nullptr, 0));
    std::string longLine(300, 'x');
    longLine[10] = '"';
    longLine[20] = '^';
    longLine[30] = '\t';
    type(longLine + "\r");
    ReadUntil(std::string(longLine.end() - 5, longLine.end()) + "\r");
    terminal->ToggleQuicklearn("", true);
    TestApp().PumpWaitingMessages();
    EXPECT_FALSE(QuicklearnRecorder());
    std::string recorded;
    ASSERT_TRUE(hostfs::ReadWholeFile(script, recorded));
    std::string image;
    EXPECT_TRUE(hostfs::ReadWholeFile(dir_.File("Host Session.scc"), image)) << recorded;
    EXPECT_GT(image.size(), 0u) << recorded;
    for (const char* want :
         {"WAITFOR \"login: \"\nSEND \"guest\"\nWAITFOR \"Password: \"\nSEND LASTCONNECTPASSWORD\n"
          "BREAK\nDUPLEX OFF\n",
          "WAITFOR \"Main menu ^ \"+chr(7)+\"> \"\n",
          "\"xxxxxxxxxx\"+chr(34)+\"xxxxxxxxx^|xxxxxxxxx\"+chr(9)+"})
        EXPECT_NE(recorded.find(want), std::string::npos) << want << "\n" << recorded;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
        EXPECT_LE(line.size(), 255u) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << line;
    }
    TFrameWindow* frame = app.GetMainWindow();
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

} // namespace

namespace {

// A script named on the command line runs at start: found in the scripts folder when it is
// not in the current one, compiled first, then answering the host on the line.
TEST_F(PtyTest, AScriptOnTheCommandLineRunsAtStart) {
    char program[] = "zvwin";
    char script[] = "Greet.scr";
    char* argv[] = {program, script, nullptr};
    const std::string folder = dir_.File("scripts");
    ASSERT_TRUE(hostfs::MakeDirectory(folder));
    std::snprintf(Settings().Config.ScriptDir, sizeof Settings().Config.ScriptDir, "%s",
                  folder.c_str());
    ASSERT_TRUE(SaveConfig());
    TZevlinProgram app(2, argv);
    app.InitApplication();
    ASSERT_TRUE(hostfs::WriteFileAtomically(hostfs::JoinPath(folder, "Greet.scr"),
                                            "WAITFOR \"login:\"\nSEND \"guest\"\n"));
    app.InitInstance();
    TMainWindow* terminal = MainWindow();
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(terminal->ScriptRunning());
    EXPECT_TRUE(hostfs::FileExists(hostfs::JoinPath(folder, "Greet.scc")));
    ReadUntil("ATZ\r");
    ASSERT_EQ(write(master_, "Welcome\r\nlogin: ", 16), 16);
    EXPECT_NE(ReadUntil("guest\r").find("guest\r"), std::string::npos);
    RunUntil([](void* t) { return !static_cast<TMainWindow*>(t)->ScriptRunning(); }, terminal);
    EXPECT_FALSE(terminal->ScriptRunning());
    TFrameWindow* frame = app.GetMainWindow();
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

} // namespace
