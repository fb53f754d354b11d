// The fax windows (Qt offscreen): the progress dialogs and their Cancel, the receive log's
// list, Delete, automatic receive on a scripted modem, and its pump step.
#include "fax/fax_dialogs.h"

#include <gtest/gtest.h>

#include "app/device_binding.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/dialog.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

using namespace fax;
using namespace faxtest;

namespace {

struct TBoxSeen {
    std::string caption, text;
    int button = IDOK;
};

void AnswerBox(void* data) {
    auto* seen = static_cast<TBoxSeen*>(data);
    HWND box = ActiveModalDialog();
    ASSERT_NE(box, nullptr);
    seen->caption = GetWindowText(box);
    seen->text = GetWindowText(GetDlgItem(box, 100));
    ClickButton(box, seen->button);
}

void WriteFax(const std::string& path, int hour, const char* id) {
    TReceivedFaxWriter w(path);
    const uint8_t page[] = {0x00, 0x08, 0x80};
    w.BeginPage();
    ASSERT_TRUE(w.Append(page));
    w.EndPage(true);
    ASSERT_TRUE(w.Finish({PackDate(1, 2, 2027), PackTime(hour, 0, 0)}, id, kNormalResolution));
}

class FaxWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetDefaultConfig();
        Settings().CurrentDevice = Settings().Devices[0];
        std::snprintf(Settings().Config.FaxReceiveDir, sizeof Settings().Config.FaxReceiveDir, "%s",
                      dir_.Path().c_str());
        std::snprintf(Settings().Config.FaxNumber, sizeof Settings().Config.FaxNumber, "5551234");
    }
    void TearDown() override { CurrentPort().reset(); }
    TScratchDir dir_;
    TManualClock clock_;
};

TEST_F(FaxWindows, TheProgressDialogsShowTheSessionAndLeaveCancelAsARequest) {
    for (bool send : {true, false}) {
        SCOPED_TRACE(send ? "send" : "receive");
        std::unique_ptr<TFaxStatusView> view =
            send ? OpenFaxSendStatus(nullptr) : OpenFaxReceiveStatus(nullptr);
        ASSERT_NE(view, nullptr);
        auto* dialog = dynamic_cast<TFaxStatusDialog*>(view.get());
        ASSERT_NE(dialog, nullptr);
        view->ShowStatus(kStrSendingPage);
        view->ShowRemoteId("5550100");
        view->ShowPage(3);
        view->ShowSpeed("9600");
        view->ShowDestination("555-0100", "Acme");
        Settle();
        EXPECT_EQ(dialog->GetDlgItemText(100), "Sending page");
        EXPECT_EQ(dialog->GetDlgItemText(101), "5550100");
        EXPECT_EQ(dialog->GetDlgItemText(102), "3");
        EXPECT_EQ(dialog->GetDlgItemText(103), "9600");
        if (send) {
            EXPECT_EQ(dialog->GetDlgItemText(104), "555-0100");
            EXPECT_EQ(dialog->GetDlgItemText(105), "Acme");
        }
        EXPECT_FALSE(view->CancelRequested());
        ClickButton(dialog->GetHandle(), IDCANCEL);
        Settle();
        EXPECT_TRUE(view->CancelRequested());
        EXPECT_TRUE(IsWindowVisible(dialog->GetHandle()))
            << "the window stays until the session ends";
    }
}

TEST_F(FaxWindows, TheLogListsTheFolderAndDeletesWhatIsSelected) {
    WriteFax(dir_.File("FAXcccccc"), 15, "Third");
    WriteFax(dir_.File("FAXaaaaaa"), 9, "   First");
    WriteFax(dir_.File("FAXbbbbbb"), 12, "Second");
    WriteFax(dir_.File("FAXdddddd"), 18, "Fourth");
    TFaxRcvdLogDialog log(nullptr, false);
    ASSERT_TRUE(log.Create());
    log.Show(SW_SHOW);
    Settle();
    const HWND list = log.GetDlgItem(101);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
    char line[256] = {};
    SendMessage(list, LB_GETTEXT, 0, LPARAM(line));
    EXPECT_STREQ(line, "02/01/27\t09:00:00\t1\tFirst");
    SendMessage(list, LB_GETTEXT, 3, LPARAM(line));
    EXPECT_STREQ(line, "02/01/27\t18:00:00\t1\tFourth");
    EXPECT_FALSE(IsWindowVisible(log.GetDlgItem(106))) << "no status while auto receive is off";

    // Three selected lines: asked once with the plural question, three files gone.
    for (int i : {0, 1, 3})
        SendMessage(list, LB_SETSEL, 1, LPARAM(i));
    TBoxSeen seen{"", "", IDYES};
    WhenModal(AnswerBox, &seen);
    log.CmDelete();
    EXPECT_EQ(seen.caption, "Question");
    EXPECT_EQ(seen.text, "Delete the highlighted faxes?");
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
    SendMessage(list, LB_GETTEXT, 0, LPARAM(line));
    EXPECT_STREQ(line, "02/01/27\t15:00:00\t1\tThird");
    EXPECT_TRUE(hostfs::FileExists(dir_.File("FAXcccccc")));
    for (const char* gone : {"FAXaaaaaa", "FAXbbbbbb", "FAXdddddd"})
        EXPECT_FALSE(hostfs::FileExists(dir_.File(gone))) << gone;

    // One line, answered No: nothing goes.
    SendMessage(list, LB_SETSEL, 1, 0);
    TBoxSeen no{"", "", IDNO};
    WhenModal(AnswerBox, &no);
    log.CmDelete();
    EXPECT_EQ(no.text, "Delete this fax?");
    EXPECT_TRUE(hostfs::FileExists(dir_.File("FAXcccccc")));
    log.Destroy();
}

TEST_F(FaxWindows, ViewAndPrintTakeTheFirstSelectedFax) {
    struct TActions : TFaxFileActions {
        std::vector<std::string> viewed, printed;
        std::string title;
        void View(TWindow*, const std::string& path) override { viewed.push_back(path); }
        bool Print(TWindow*, const std::string& path, const std::string& t) override {
            printed.push_back(path);
            title = t;
            return true;
        }
    } actions;
    WriteFax(dir_.File("FAXaaaaaa"), 9, "First");
    WriteFax(dir_.File("FAXbbbbbb"), 12, "Second");
    TFaxRcvdLogDialog log(nullptr, false);
    ASSERT_TRUE(log.Create());
    log.CmView();
    EXPECT_TRUE(actions.viewed.empty()) << "nothing selected";
    const HWND list = log.GetDlgItem(101);
    SendMessage(list, LB_SETSEL, 1, 1);
    // Without a viewer the user is told so.
    TBoxSeen seen;
    WhenModal(AnswerBox, &seen);
    log.CmView();
    EXPECT_EQ(seen.text, "The fax viewer is not available.");
    SetFaxFileActions(&actions);
    log.CmView();
    log.CmPrint();
    SetFaxFileActions(nullptr);
    EXPECT_EQ(actions.viewed, std::vector<std::string>{dir_.File("FAXbbbbbb")});
    EXPECT_EQ(actions.printed, std::vector<std::string>{dir_.File("FAXbbbbbb")});
    EXPECT_EQ(actions.title, "ZevlinPro Fax");
    log.Destroy();
}

TEST_F(FaxWindows, AutoReceiveNeedsAFaxDevice) {
    Settings().CurrentDevice.FaxCapable = 0;
    TFaxRcvdLogDialog log(nullptr, true);
    ASSERT_TRUE(log.Create());
    log.Show(SW_SHOW);
    EXPECT_EQ(log.PendingRequest(), TFaxRcvdLogDialog::kStart);
    TBoxSeen seen;
    WhenModal(AnswerBox, &seen);
    log.IdleStep();
    EXPECT_EQ(seen.text, "Must have a fax device selected.");
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_FALSE(log.AutoReceiving());
    EXPECT_EQ(log.SendDlgItemMessage(105, BM_GETCHECK), BST_UNCHECKED);
    log.Destroy();
}

TEST_F(FaxWindows, AutoReceiveRunsFromThePumpStepUntilSwitchedOff) {
    Settings().CurrentDevice.FaxCapable = 2;
    auto* port = new TFakePort;
    CurrentPort().reset(port);
    TScriptedFaxModem modem(*port, clock_,
                            {{"ATE0V1\r", Answer("OK")},
                             {"AT+FCLASS=?\r", Answer("0,1,2") + Answer("OK")},
                             {"ATE0V1Q0\r", Answer("OK")},
                             {"AT+FCLASS=2\r", Answer("OK")},
                             {"AT+FLID=\"5551234\"\r", Answer("OK")},
                             {"AT+FCR=1;+FBOR=1;+FDCC=1\r", Answer("OK")}});
    TFaxRcvdLogDialog log(nullptr, false);
    ASSERT_TRUE(log.Create());
    log.Show(SW_SHOW);
    // The box changes only when the receiver really starts.
    ClickButton(log.GetHandle(), 105);
    EXPECT_EQ(log.PendingRequest(), TFaxRcvdLogDialog::kStart);
    EXPECT_FALSE(log.AutoReceiving());
    log.IdleStep();
    EXPECT_TRUE(log.AutoReceiving());
    EXPECT_EQ(log.SendDlgItemMessage(105, BM_GETCHECK), BST_CHECKED);
    log.IdleStep(); // detection and the answer set-up
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    Settle();
    EXPECT_EQ(log.GetDlgItemText(106), "Waiting...");
    EXPECT_TRUE(IsWindowVisible(log.GetDlgItem(106)));

    // Switched off: the receiver goes and hangs up.
    modem.Add(HangupSteps());
    ClickButton(log.GetHandle(), 105);
    EXPECT_EQ(log.PendingRequest(), TFaxRcvdLogDialog::kStop);
    log.IdleStep();
    EXPECT_FALSE(log.AutoReceiving());
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    EXPECT_EQ(log.SendDlgItemMessage(105, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowVisible(log.GetDlgItem(106)));
    log.Destroy();
}

TEST_F(FaxWindows, TheLogRunsModallyWithItsStepOnThePump) {
    TSession session;
    TFaxReceiveLogStep step;
    EXPECT_FALSE(step.StepWanted(session));
    struct TState {
        TSession* session;
        TFaxReceiveLogStep* step;
        bool wanted = false;
    } state{&session, &step};
    WhenModal(
        [](void* data) {
            auto* s = static_cast<TState*>(data);
            s->wanted = s->step->StepWanted(*s->session) && FaxReceiveLogDialog() != nullptr;
            // Close only asks; the pump's next step ends the dialog.
            ClickButton(ActiveModalDialog(), 10);
            EXPECT_NE(FaxReceiveLogDialog(), nullptr);
            s->step->RunStep(*s->session);
        },
        &state);
    RunFaxReceiveLog(nullptr, false);
    EXPECT_TRUE(state.wanted);
    EXPECT_EQ(FaxReceiveLogDialog(), nullptr);
    EXPECT_FALSE(step.StepWanted(session));
}

} // namespace
