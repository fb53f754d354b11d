// Scripts in the terminal window on Qt offscreen, the far end of the line being the test:
// the scrollback view, the split-screen line and scrollback recording driven by a script,
// and received text reaching a script while its dialog or message box runs its own loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/win_defs.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "terminal/script_session.h"
#include "terminal/text_buffer.h"
#include "terminal/tty_emulation.h"
#include "tests/script/modal_actions.h"
#include "tests/support/fake_port.h"
#include "tests/support/main_window_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

using TAction = TModalAction;

class ScriptWindowSession : public TMainWindowTest {
protected:
    void Configure() override { Settings().CurrentDevice.Duplex = 1; }
    // Compiles and starts the script, then lets the pump run it to its end.
    void RunScript(const std::string& name, const std::string& source) {
        const std::string scr = dir_.Path() + "/" + name + ".scr";
        std::ofstream(scr, std::ios::binary) << source;
        window_->RunScript(scr, nullptr, 1);
        ASSERT_TRUE(hostfs::FileExists(dir_.Path() + "/" + name + ".scc")) << source;
        ASSERT_TRUE(SettleUntil([&] {
            Tick();
            return !window_->ScriptRunning();
        })) << source;
    }
    // Received lines enough to scroll some off the screen.
    void ScrollLines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        port_->PeerSends(text);
        Tick(3);
    }
};

// A step that wants its turn when the test says so.
struct TWantedStep : TSessionStep {
    const char* StepName() const override { return "wanted"; }
    bool StepWanted(TSession&) override { return wanted; }
    void RunStep(TSession&) override { ++runs; }
    bool wanted = false;
    int runs = 0;
};

std::vector<std::string> gBoxes;
void CloseBox(void*) {
    HWND box = ActiveModalDialog();
    gBoxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

TEST_F(ScriptWindowSession, ScrollbackSplitScreenAndRecordingFollowTheScript) {
    // Nothing scrolled off yet: the window says so and the view stays off.
    gBoxes.clear();
    WhenModal(CloseBox, nullptr);
    RunScript("Empty", "SCROLLBACK 1\n");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "No scrollback data!");
    EXPECT_FALSE(window_->ScrollbackViewOn());

    ScrollLines(60);
    RunScript("View", "SCROLLBACK 1\n");
    EXPECT_TRUE(window_->ScrollbackViewOn());
    EXPECT_TRUE(window_->Session().ScrollbackViewed());
    RunScript("Back", "SCROLLBACK 0\n");
    EXPECT_FALSE(window_->ScrollbackViewOn());

    RunScript("Split", "SPLITSCREEN 1\n");
    ASSERT_NE(window_->SplitScreen(), nullptr);
    EXPECT_EQ(window_->SplitScreen()->GetColumns(), 80);
    RunScript("Unsplit", "SPLITSCREEN 0\n");
    EXPECT_EQ(window_->SplitScreen(), nullptr);

    // Recording off: lines scrolling off now are not kept; the script saw it on before.
    auto* tty = dynamic_cast<TTTYEmulation*>(window_->Emulation());
    ASSERT_NE(tty, nullptr);
    ASSERT_TRUE(window_->ScrollbackRecord());
    RunScript("NoRecord", "SEND STR(SCROLLBACKRECORD(0))\n");
    EXPECT_EQ(port_->TakeSent(), "1\r");
    EXPECT_FALSE(window_->ScrollbackRecord());
    const int kept = tty->Buffer().SavedLines();
    ASSERT_GT(kept, 0);
    ScrollLines(40);
    EXPECT_EQ(tty->Buffer().SavedLines(), kept);
    RunScript("Record", "SEND STR(SCROLLBACKRECORD(1))\n");
    EXPECT_EQ(port_->TakeSent(), "0\r");
    EXPECT_TRUE(window_->ScrollbackRecord());
    ScrollLines(40);
    EXPECT_EQ(tty->Buffer().SavedLines(), kept + 40);
}

// A dialog's routine that waits for the remote hears it while the dialog runs its own
// loop; what it sends goes out meanwhile, and the screen shows the remote's text.
TEST_F(ScriptWindowSession, AWaitforInADialogRoutineHearsTheLine) {
    const std::string source = "DIALOG Ask 10, 10, 160, 60\n"
                               "CAPTION \"Waiting\"\n"
                               "Who AS EDITTEXT 6, 5, 5, 100, 12\n"
                               "DEFPUSHBUTTON \"OK\", 1, 10, 40, 40, 14\n"
                               "END DIALOG\n"
                               "DIM d AS Ask, r AS INTEGER\n"
                               "r = DIALOGBOX(d)\n"
                               "SEND \"after \" + d.Who\n"
                               "SUB Ask.INIT\n"
                               " WAITFOR \"login:\", 20\n"
                               " SEND \"guest\"\n"
                               " Who = \"in\"\n"
                               "END SUB\n";
    const std::string scr = dir_.Path() + "/Ask.scr";
    std::ofstream(scr, std::ios::binary) << source;
    struct TSeen {
        bool heard = false, enabled = false;
        std::string who, sent;
    } seen;
    TFakePort* port = port_;
    TMainWindow* window = window_;
    OnModal([&seen, port, window](HWND dlg) {
        port->PeerSends("Welcome\r\nlogin:");
        seen.heard = SettleUntil([&] {
            seen.sent += port->TakeSent();
            return seen.sent.find("guest") != std::string::npos;
        });
        seen.enabled = SettleUntil([&] { return IsWindowEnabled(dlg); });
        seen.who = GetWindowText(GetDlgItem(dlg, 6));
        EXPECT_EQ(window->Emulation()->GetLineText(1), "login:");
        // A step that runs in place of the terminal (a transfer) keeps the line still, and
        // is not run from inside the loop either.
        TWantedStep transfer;
        window->Session().AddStep(&transfer, kStepOrderTransfer);
        transfer.wanted = true;
        port->PeerSends("later");
        SettleUntil([] { return false; }, 300);
        EXPECT_EQ(window->Emulation()->GetLineText(1), "login:");
        EXPECT_EQ(transfer.runs, 0);
        transfer.wanted = false;
        EXPECT_TRUE(
            SettleUntil([&] { return window->Emulation()->GetLineText(1) == "login:later"; }));
        window->Session().RemoveStep(&transfer);
        ClickButton(dlg, IDOK);
    });
    window_->RunScript(scr, nullptr, 1);
    ASSERT_TRUE(SettleUntil([&] {
        Tick();
        return !window_->ScriptRunning();
    }));
    EXPECT_TRUE(seen.heard) << "sent: " << seen.sent;
    EXPECT_EQ(seen.sent, "guest\r");
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(seen.who, "in");
    Tick(2);
    EXPECT_EQ(port_->TakeSent(), "after in\r");
}

// Text that comes while a message box is up waits for the script: the WAITFOR after the
// box finds it, and the screen showed it meanwhile.
TEST_F(ScriptWindowSession, TextDuringAMessageBoxReachesTheNextWaitfor) {
    bool shown = false;
    TFakePort* port = port_;
    TMainWindow* window = window_;
    OnModal([&shown, port, window](HWND box) {
        port->PeerSends("ready");
        shown = SettleUntil([&] { return window->Emulation()->GetLineText(0) == "ready"; });
        SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
    });
    RunScript("Box", "MSGBOX \"wait\"\nWAITFOR \"ready\", 20\nSEND \"go\"\n");
    EXPECT_TRUE(shown);
    EXPECT_EQ(port_->TakeSent(), "go\r");
}

} // namespace
