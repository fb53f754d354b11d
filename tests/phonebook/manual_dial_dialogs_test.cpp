// The Manual Dial, Manual Send Fax and fax information dialogs, offscreen: what they hand
// to the dialer, what they refuse and the device lists they offer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "phonebook/manual_dial_dialogs.h"
#include "platform/ui/controls.h"
#include "tests/support/ui_test_support.h"

namespace {

// The tests run each dialog modally through Execute and drive it from a callback armed with
// WhenModal. The callbacks capture nothing and are handed nullptr, so what they see passes through
// gDrive, which the fixture points at its own TDrive before a test and clears afterwards. A click
// that should raise an error box needs AnswerBox armed beforehand, because the box opens while the
// click is still being handled. The expectations on texts, entries and fax jobs are checked after
// Execute has returned.
void NameDevice(int slot, const char* name, bool fax) {
    TDevice& d = Settings().Devices[size_t(slot)];
    // Clearing the whole field and copying at most size - 1 characters keeps the name terminated
    // and leaves no tail of a longer earlier name.
    std::memset(d.Name, 0, sizeof d.Name);
    std::strncpy(d.Name, name, sizeof d.Name - 1);
    d.FaxCapable = fax;
}

// Asks for each item's length first and adds one byte for the terminator: "Modem" gives 5, a
// buffer of 6, and a string cut back to 5. An error result, which is negative, counts as length 0.
std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> items;
    HWND box = GetDlgItem(dialog, id);
    const int n = int(SendMessage(box, CB_GETCOUNT));
    for (int i = 0; i < n; ++i) {
        const int len = int(SendMessage(box, CB_GETLBTEXTLEN, i));
        std::string text(size_t(len < 0 ? 0 : len) + 1, '\0');
        SendMessage(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        items.push_back(text);
    }
    return items;
}

// What the dialogs showed and did while the test drove them.
struct TDrive {
    std::vector<std::string> boxes; // texts of the error boxes, in order
    std::vector<std::string> devices;
    std::vector<TPhoneEntry> dialed;
    std::vector<TFaxSendRecord> jobs;
};
// Valid only between SetUp and TearDown; the callbacks use it without a null check.
TDrive* gDrive = nullptr;

void AnswerBox(void*) {
    HWND box = ActiveModalDialog();
    // The text is read before the click, since the click closes the box.
    gDrive->boxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    ClickButton(box, IDOK);
}

// Dial with nothing typed, then a number on the default device.
void DriveManualDial(void*) {
    HWND dialog = ActiveModalDialog();
    gDrive->devices = ComboItems(dialog, 104);
    // Armed before the click, as the empty number raises the box inside ClickButton. The lines
    // after it use the same dialog handle, so a refused OK has to leave the dialog open.
    WhenModal(AnswerBox, nullptr);
    ClickButton(dialog, IDOK);
    SetWindowText(GetDlgItem(dialog, 103), "555-0199");
    ChooseComboItem(dialog, 104, "-Default-");
    ClickButton(dialog, IDOK);
}

class ManualDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global. Resetting them first keeps devices of an earlier test out of
        // the lists, which are compared item by item.
        ResetSettings();
        NameDevice(0, "Modem", false);
        NameDevice(1, "FaxModem", true);
        std::strcpy(Settings().Config.DefaultDevice, "Modem");
        gDrive = &drive_;
    }
    void TearDown() override { gDrive = nullptr; }
    TDrive drive_;
};

TEST_F(ManualDialogs, ManualDialRefusesAnEmptyNumberAndDialsTheTypedOneOnTheChosenDevice) {
    TManualDialDialog dialog(nullptr, [](const TPhoneEntry& e) {
        gDrive->dialed.push_back(e);
        return true;
    });
    WhenModal(DriveManualDial, nullptr);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(drive_.devices,
              (std::vector<std::string>{"-Default-", "-Current-", "Modem", "FaxModem"}));
    EXPECT_EQ(drive_.boxes, (std::vector<std::string>{"Must enter a phone number."}));
    // ASSERT, because the next lines index the first element. The count of exactly one also shows
    // that the refused first click dialed nothing.
    ASSERT_EQ(drive_.dialed.size(), 1u);
    EXPECT_STREQ(drive_.dialed[0].NUMBER[0], "555-0199");
    // The token, so that the dial takes whatever device is the default then.
    EXPECT_STREQ(drive_.dialed[0].DEVICE, "-Default-");
    EXPECT_STREQ(drive_.dialed[0].SYSTEMNAME, "");
}

// The fax dialog's refusals in the order a user meets them, then a send.
void DriveManualFax(void*) {
    HWND dialog = ActiveModalDialog();
    gDrive->devices = ComboItems(dialog, 111);
    // "-Current-" is the modem without a fax class.
    ChooseComboItem(dialog, 111, "-Current-");
    // At this point the number and the document are empty too, yet the box expected first is the
    // one about the device. That fixes the order of the checks: device, then number, then
    // document.
    WhenModal(AnswerBox, nullptr);
    ClickButton(dialog, IDOK);
    ChooseComboItem(dialog, 111, "FaxModem");
    WhenModal(AnswerBox, nullptr);
    ClickButton(dialog, IDOK);
    SetWindowText(GetDlgItem(dialog, 110), "555-0142");
    WhenModal(AnswerBox, nullptr);
    ClickButton(dialog, IDOK);
    SetWindowText(GetDlgItem(dialog, 101), "Sales");
    SetWindowText(GetDlgItem(dialog, 104), "Front desk");
    SetWindowText(GetDlgItem(dialog, 103), "Prices");
    SetWindowText(GetDlgItem(dialog, 102), "/tmp/prices.txt");
    SendMessage(GetDlgItem(dialog, 108), BM_SETCHECK, BST_CHECKED);
    ClickButton(dialog, IDOK);
}

TEST_F(ManualDialogs, ManualSendFaxOffersFaxDevicesAndSendsOnlyAFullJob) {
    // Makes "-Current-" stand for slot 0, which cannot fax. The token is still listed, but
    // choosing it is refused.
    std::memcpy(&Settings().CurrentDevice, &Settings().Devices[0], sizeof(TDevice));
    std::strcpy(Settings().Config.CoverSheetFile, "cover.txt");
    TManualSendFaxDialog dialog(nullptr, [](const TPhoneEntry& e, const TFaxSendRecord& job) {
        gDrive->dialed.push_back(e);
        gDrive->jobs.push_back(job);
        return true;
    });
    WhenModal(DriveManualFax, nullptr);
    EXPECT_EQ(dialog.Execute(), IDOK);
    // "Modem" is missing because its FaxCapable is false; the two tokens are listed although both
    // lead to that modem here.
    EXPECT_EQ(drive_.devices, (std::vector<std::string>{"-Default-", "-Current-", "FaxModem"}));
    EXPECT_EQ(drive_.boxes, (std::vector<std::string>{"Must have a fax device selected.",
                                                      "Must enter a phone number.",
                                                      "Must select a fax document."}));
    // Guards dialed[0] as well: the callback appends to both lists in the same call.
    ASSERT_EQ(drive_.jobs.size(), 1u);
    const TPhoneEntry& e = drive_.dialed[0];
    EXPECT_STREQ(e.NUMBER[0], "555-0142");
    EXPECT_STREQ(e.DEVICE, "FaxModem");
    EXPECT_EQ(int(e.FAXONLY), 1);
    const TFaxSendRecord& job = drive_.jobs[0];
    EXPECT_STREQ(job.to, "Sales");
    EXPECT_STREQ(job.from, "Front desk");
    EXPECT_STREQ(job.subject, "Prices");
    EXPECT_STREQ(job.document, "/tmp/prices.txt");
    EXPECT_EQ(int(job.fine), 1);
    // The configured cover sheet comes with the job.
    EXPECT_EQ(int(job.cover), 1);
    EXPECT_STREQ(job.coverFile, "cover.txt");
    // The driver sets no font, so this face name is the one the job gets by default.
    EXPECT_STREQ(job.font.faceName, "Terminal");
}

TEST_F(ManualDialogs, ManualSendFaxTakesTheCurrentDeviceWhenItCanFax) {
    // Slot 1 can fax, so the same "-Current-" choice that the previous test sees refused is
    // accepted here.
    std::memcpy(&Settings().CurrentDevice, &Settings().Devices[1], sizeof(TDevice));
    TManualSendFaxDialog dialog(nullptr, [](const TPhoneEntry& e, const TFaxSendRecord&) {
        gDrive->dialed.push_back(e);
        return true;
    });
    WhenModal(
        [](void*) {
            HWND d = ActiveModalDialog();
            ChooseComboItem(d, 111, "-Current-");
            SetWindowText(GetDlgItem(d, 110), "1");
            SetWindowText(GetDlgItem(d, 102), "doc.txt");
            ClickButton(d, IDOK);
        },
        nullptr);
    EXPECT_EQ(dialog.Execute(), IDOK);
    ASSERT_EQ(drive_.dialed.size(), 1u);
    // The token itself is passed on, not the name "FaxModem" it stands for at the moment.
    EXPECT_STREQ(drive_.dialed[0].DEVICE, "-Current-");
}

TEST_F(ManualDialogs, FaxInformationNeedsADocumentAndEndsWithTheButtonPressed) {
    TFaxSendRecord record;
    std::strcpy(record.to, "Old");
    // The dialog works on the caller's record: "Old" has to show up in its field, and the document
    // typed later is read back from the record.
    TFaxInfoDialog dialog(nullptr, record, "Fax for Bravo Net");
    WhenModal(
        [](void*) {
            HWND d = ActiveModalDialog();
            // The devices list serves here as a plain store for the caption and the text of field
            // 101.
            gDrive->devices.push_back(GetWindowText(d));
            gDrive->devices.push_back(GetWindowText(GetDlgItem(d, 101)));
            WhenModal(AnswerBox, nullptr);
            ClickButton(d, 105);
            SetWindowText(GetDlgItem(d, 102), "letter.txt");
            ClickButton(d, 105);
        },
        nullptr);
    // Execute gives back the id of the button that ended the dialog, 105, rather than IDOK. The
    // first press of it was refused and did not end the dialog.
    EXPECT_EQ(dialog.Execute(), 105);
    EXPECT_EQ(drive_.devices, (std::vector<std::string>{"Fax for Bravo Net", "Old"}));
    EXPECT_EQ(drive_.boxes, (std::vector<std::string>{"Must select a fax document."}));
    EXPECT_STREQ(record.document, "letter.txt");
}

} // namespace
