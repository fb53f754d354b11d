// The Dialer window (Qt offscreen): the entry shown in its fields, the status lines, the
// dialing list numbered from 1 in a column as wide as "9999", and the buttons leaving
// requests (Untag once until taken; the system menu's Close cancels like Cancel).
#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "app/utility.h"
#include "phonebook/dialer_window.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_group.h"
#include "platform/sys/host_files.h"
#include "platform/ui/dialog.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

class DialerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetDefaultConfig();
        Settings().CurrentDevice = Settings().Devices[0];
        ASSERT_EQ(book_.OpenPhoneBook(dir_.File("calls")), 1) << book_.ErrorText();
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
        parent_.Destroy();
        book_.Close();
    }
    TScratchDir dir_;
    TPhoneBook book_;
    TPhoneGroup tags_;
    TWindow parent_{nullptr};
    TDialerDialog* dialog_ = nullptr;
};

TEST_F(DialerWindowTest, ShowsTheEntryTheStatusLinesAndTheTaggedEntries) {
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(11, e));
    std::snprintf(e.SCRIPTFILE, sizeof e.SCRIPTFILE, "c:\\scripts\\logon.scr");
    std::snprintf(e.DEVICE, sizeof e.DEVICE, "-current-");
    std::snprintf(e.PASSWORD, sizeof e.PASSWORD, "s3cretpw");
    e.CONNECTS = 7;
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
    EXPECT_EQ(dialog_->GetDlgItemText(107).size(), 8u);
    EXPECT_EQ(dialog_->GetDlgItemText(108).size(), 8u);

    TDialerEntryList& list = *dialog_->List();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemData(0), 3);
    EXPECT_EQ(list.GetItemData(1), 11);
    EXPECT_EQ(list.GetSelIndex(), 1);
    EXPECT_EQ(list.NumberText(11), "12");
    EXPECT_EQ(list.NameText(11), " - Board 11");
    EXPECT_GT(list.NumberWidth(), 0);

    ASSERT_NE(dialog_->Status(), nullptr);
    dialog_->AddStatusLine("Command : 5550011");
    dialog_->AddStatusLine("Timer   : Waiting for connect. Cycle in 9 seconds");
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
    list.SelectPosition(3);
    ClickButton(dialog_->GetHandle(), 112);
    list.SelectPosition(11);
    ClickButton(dialog_->GetHandle(), 112);
    EXPECT_EQ(dialog_->TakeUntagRequest(), 3) << "the second press waits for the first";
    EXPECT_EQ(dialog_->TakeUntagRequest(), -1);

    ClickButton(dialog_->GetHandle(), 111);
    ClickButton(dialog_->GetHandle(), 113);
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
    tags_.RemoveMember(3);
    dialog_->RefillList();
    ASSERT_EQ(dialog_->List()->GetCount(), 1);
    EXPECT_EQ(dialog_->List()->GetItemData(0), 11);
}

} // namespace
