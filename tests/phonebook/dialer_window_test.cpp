// The Dialer window (Qt offscreen): the entry shown in its fields, the status lines, the
// dialing list numbered from 1 in a column as wide as "9999", and the buttons leaving
// requests (Untag once until taken; the system menu's Close cancels like Cancel).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/device_binding.h"
#include "app/settings.h"
#include "app/utility.h"
#include "phonebook/dialer_window.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_group.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_numbers.h"
#include "terminal/session.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

// Checks the dialer's dialog against a real phone book in a scratch folder, with thirteen entries
// of which positions 3 and 11 are tagged. Most tests drive the dialog directly: they push an entry
// or status lines in, press buttons by control id, and read back field texts, list rows or pending
// requests. The last one instead lets a TDialer open its own window through hooks while a scripted
// modem answers. Settings, the current port and the dialing flag are shared by the whole process,
// so setup and the end of that run put them back to a known state.
class DialerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetDefaultConfig();
        Settings().CurrentDevice = Settings().Devices[0];
        ASSERT_EQ(book_.OpenPhoneBook(dir_.File("calls")), 1) << book_.ErrorText();
        // Position i holds "Board i" with number 555 plus four digits, so position 3 dials
        // 5550003. The tests below rely on this to tell entries apart.
        for (int i = 0; i < 13; ++i) {
            TPhoneEntry e = DefaultPhoneEntry();
            std::snprintf(e.SYSTEMNAME, sizeof e.SYSTEMNAME, "Board %d", i);
            std::snprintf(e.NUMBER[0], sizeof e.NUMBER[0], "555%04d", i);
            ASSERT_GE(book_.InsertEntry(e, i), 0);
        }
        tags_.AddMember(3);
        tags_.AddMember(11);
        parent_.Attr.W = 700, parent_.Attr.H = 500;
        ASSERT_TRUE(parent_.Create());
        dialog_ = new TDialerDialog(&parent_, &book_, &tags_, false);
        ASSERT_TRUE(dialog_->Create());
        dialog_->Show(SW_SHOW);
        Settle();
    }
    void TearDown() override {
        // The parent goes before the book is closed, because the dialog under it was given
        // pointers to book_ and tags_.
        parent_.Destroy();
        book_.Close();
    }
    // Declared first, so it is destroyed last, after the book whose file lies in it.
    TScratchDir dir_;
    TPhoneBook book_;
    TPhoneGroup tags_;
    TWindow parent_{nullptr};
    TDialerDialog* dialog_ = nullptr;
};

TEST_F(DialerWindowTest, ShowsTheEntryTheStatusLinesAndTheTaggedEntries) {
    TPhoneEntry e;
    // e is a copy: the edits below reach the dialog through ShowEntry and are not written back to
    // the book.
    ASSERT_TRUE(book_.GetEntry(11, e));
    std::snprintf(e.SCRIPTFILE, sizeof e.SCRIPTFILE, "c:\\scripts\\logon.scr");
    std::snprintf(e.DEVICE, sizeof e.DEVICE, "-current-");
    std::snprintf(e.PASSWORD, sizeof e.PASSWORD, "s3cretpw");
    e.CONNECTS = 7;
    // Day 4, month 7 comes back as "07/04/96", month first. The time is seconds since midnight:
    // 46800 + 300 + 9 = 47109 reads 13:05:09.
    e.LASTDATE = PackDate(4, 7, 1996);
    e.LASTTIME = 13 * 3600 + 5 * 60 + 9;
    dialog_->ShowEntry(e, 11);
    dialog_->ShowNumber("9,5550011");
    EXPECT_EQ(dialog_->GetDlgItemText(104), "Board 11");
    EXPECT_EQ(dialog_->GetDlgItemText(105), "9,5550011");
    EXPECT_EQ(dialog_->GetDlgItemText(106), "-Current-");
    EXPECT_EQ(dialog_->GetDlgItemText(100), "logon.scr");
    EXPECT_EQ(dialog_->GetDlgItemText(101), "07/04/96");
    EXPECT_EQ(dialog_->GetDlgItemText(102), "13:05:09");
    EXPECT_EQ(dialog_->GetDlgItemText(103), "7");
    EXPECT_EQ(dialog_->GetDlgItemText(109), "60");
    EXPECT_EQ(dialog_->GetDlgItemText(110), "10");
    // Only the length is checked here, eight characters as in "13:05:09".
    EXPECT_EQ(dialog_->GetDlgItemText(107).size(), 8u);
    EXPECT_EQ(dialog_->GetDlgItemText(108).size(), 8u);

    TDialerEntryList& list = *dialog_->List();
    ASSERT_EQ(list.GetCount(), 2);
    // An item's data is the entry's position in the book, counted from 0, not its row or shown
    // number: row 1 holds position 11, which is numbered "12".
    EXPECT_EQ(list.GetItemData(0), 3);
    EXPECT_EQ(list.GetItemData(1), 11);
    EXPECT_EQ(list.GetSelIndex(), 1);
    EXPECT_EQ(list.NumberText(11), "12");
    EXPECT_EQ(list.NameText(11), " - Board 11");
    EXPECT_GT(list.NumberWidth(), 0);

    ASSERT_NE(dialog_->Status(), nullptr);
    dialog_->AddStatusLine("Command : 5550011");
    dialog_->AddStatusLine("Timer   : Waiting for connect. Cycle in 9 seconds");
    // Replacing overwrites the last line instead of adding one, so a countdown keeps the count at
    // two.
    dialog_->ReplaceStatusLine("Timer   : Waiting for connect. Cycle in 8 seconds");
    ASSERT_EQ(dialog_->Status()->Lines().size(), 2u);
    EXPECT_EQ(dialog_->Status()->Lines().back(),
              "Timer   : Waiting for connect. Cycle in 8 seconds");
    Settle();
    GrabToPng(*dialog_, ScreenshotPath("dialer_window"));
    for (int id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110})
        EXPECT_EQ(dialog_->GetDlgItemText(id).find("s3cretpw"), std::string::npos);
}

TEST_F(DialerWindowTest, ButtonsLeaveRequestsForTheDialer) {
    TDialerEntryList& list = *dialog_->List();
    // SelectPosition takes a book position, not a row; the list has only two rows.
    list.SelectPosition(3);
    ClickButton(dialog_->GetHandle(), 112);
    list.SelectPosition(11);
    ClickButton(dialog_->GetHandle(), 112);
    EXPECT_EQ(dialog_->TakeUntagRequest(), 3) << "the second press waits for the first";
    // Taking a request clears it, and -1 means none is pending. The press made for 11 was dropped,
    // not queued.
    EXPECT_EQ(dialog_->TakeUntagRequest(), -1);

    ClickButton(dialog_->GetHandle(), 111);
    ClickButton(dialog_->GetHandle(), 113);
    // Both presses were pending together; taking one request leaves the other in place.
    EXPECT_TRUE(dialog_->TakeCycleRequest());
    EXPECT_FALSE(dialog_->TakeCycleRequest());
    EXPECT_TRUE(dialog_->TakeExtendRequest());
    EXPECT_FALSE(dialog_->TakeExtendRequest());

    EXPECT_FALSE(dialog_->CancelRequested());
    SendMessage(dialog_->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(dialog_->CancelRequested()) << "Close cancels like the Cancel button";
    EXPECT_TRUE(dialog_->CancelRequested()) << "a cancel stays given";
    EXPECT_NE(dialog_->GetHandle(), nullptr) << "the window stays until the dialer ends";
}

TEST_F(DialerWindowTest, CancelLeavesTheWindowOpen) {
    ClickButton(dialog_->GetHandle(), IDCANCEL);
    EXPECT_TRUE(dialog_->CancelRequested());
    EXPECT_NE(dialog_->GetHandle(), nullptr);
    // The dialog holds a pointer to this group, so RefillList picks up the removal.
    tags_.RemoveMember(3);
    dialog_->RefillList();
    ASSERT_EQ(dialog_->List()->GetCount(), 1);
    EXPECT_EQ(dialog_->List()->GetItemData(0), 11);
}

TEST_F(DialerWindowTest, TheRasterStatusShowsTheDocumentAndItsPercentage) {
    auto* box = new TRasterStatusDialog(&parent_, "letter.txt");
    ASSERT_TRUE(box->Create());
    box->SetPercent(42);
    // Control ids count per dialog: 101 is the document name here, but the date in the dialer
    // window.
    EXPECT_EQ(box->GetDlgItemText(101), "letter.txt");
    EXPECT_EQ(box->Meter()->Value(), 42);
    box->Destroy();
}

// A run with the window hooks: the Dialer window opens with the run, shows the modem's
// answers, and goes with the run's end.
TEST_F(DialerWindowTest, ARunOpensTheWindowAndClosesItAtTheEnd) {
    THayesModem modem;
    TDevice& d = Settings().Devices[0];
    d.IgnoreCarrier = 1;
    d.DelayAfter = 0;
    ASSERT_TRUE(SaveConfig());
    SetCommProfilePath(dir_.File("zvwin.ini"));
    // The port name must lead to the modem's device path before SelectCurrentDevice opens the port
    // below.
    WritePrivateProfileString("Ports", "COM1", modem.DevicePath().c_str(),
                              dir_.File("zvwin.ini").c_str());
    SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
    ASSERT_NE(CurrentPort()->PortType(), kPortNull) << PortOpenProblem();
    TSession session;
    session.PortChanged();
    session.SetEmulation(kEmulationAnsi);
    TDialerWindowHooks hooks(&parent_);
    TDialer dialer(&CurrentPort(), &hooks);
    session.AddStep(&dialer, kStepOrderDialer);
    // One answer per dialing attempt: the first number gets BUSY, the second CONNECT 9600.
    modem.Script({THayesModem::Busy(), THayesModem::Connect(9600)});
    ASSERT_TRUE(dialer.StartDialing(&book_, &tags_));
    // The test raises this flag itself; the loop below runs until the dialer's run clears it.
    DialingActive() = 1;

    // Copies kept outside the window, since it is gone by the time they are checked. A listed of
    // -1 would mean no window was ever seen.
    std::vector<std::string> seen;
    int listed = -1;
    // A run that stalls ends after 15 seconds and fails the DialingActive check, rather than
    // hanging.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    auto tick = std::chrono::steady_clock::now();
    // What the window shows, looked at after every step.
    auto look = [&] {
        // View() is null once the run has ended; the cast then gives null too and the last copies
        // stay.
        if (auto* window = dynamic_cast<TDialerDialog*>(dialer.View())) {
            seen = window->Status()->Lines();
            listed = window->List()->GetCount();
        }
    };
    while (DialingActive() && std::chrono::steady_clock::now() < end) {
        // The modem answers on this same thread, so it needs a turn on every pass or the dialer
        // would wait for nothing.
        modem.Service();
        TestApp().PumpWaitingMessages();
        look();
        session.PumpOnLine();
        look();
        // Timer steps come at least 20 ms apart, while the on-line step runs on every pass.
        if (std::chrono::steady_clock::now() - tick >= std::chrono::milliseconds(20)) {
            tick = std::chrono::steady_clock::now();
            session.PumpOnTimer();
            look();
        }
    }
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(dialer.View(), nullptr) << "the window goes with the run";
    // Busy moves on to the next tagged entry, which connects.
    EXPECT_EQ(modem.Dialed(), (std::vector<std::string>{"5550003", "5550011"}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Device  : BUSY"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Device  : CONNECT 9600"), seen.end());
    EXPECT_EQ(listed, 1) << "entry 12 connected and left the list; entry 4 stays";
    // The group itself changes with the list: the busy entry stays tagged for another try, the
    // connected one is untagged.
    EXPECT_TRUE(tags_.IsMember(3));
    EXPECT_FALSE(tags_.IsMember(11));
    // The dialer is destroyed before the session, being declared later, so the session must let go
    // of it first.
    session.RemoveStep(&dialer);
    // The port and the flag outlive this test, and the modem behind the port does not.
    CurrentPort().reset();
    DialingActive() = 0;
}

} // namespace
