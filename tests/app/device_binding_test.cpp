// Device lookup, the port binding over a pty, and the device dialogs under Qt offscreen:
// the editor's rename, refusals, removal and keep flags, and Select Device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/device_binding.h"
#include "app/device_dialogs.h"
#include "app/device_select_dialog.h"
#include "app/settings.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/controls.h"
#include "ports/null_port.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

void Name(int slot, const char* name) {
    std::snprintf(Settings().Devices[slot].Name, 21, "%s", name);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        ini_ = dir_.Path() + "/zvwin.ini";
        for (int k = 1; k <= 9; ++k) {
            const std::string key = "COM" + std::to_string(k);
            const std::string dev = k == 2 ? pty_.DevicePath() : dir_.Path() + "/none";
            WritePrivateProfileString("Ports", key.c_str(), dev.c_str(), ini_.c_str());
        }
        SetCommProfilePath(ini_);
    }
    void TearDown() override {
        CurrentPort().reset();
        SetCommProfilePath("");
        hostfs::ChangeDirectory(saved_);
    }
    TScratchDir dir_;
    TPtyPair pty_;
    std::string saved_, ini_;
};

TEST_F(DeviceTest, FindDeviceTokensNeverLoop) {
    Name(0, "Modem");
    Name(3, "Cable");
    std::strcpy(Settings().Config.DefaultDevice, "cable");
    std::strcpy(Settings().CurrentDevice.Name, "MODEM");
    EXPECT_EQ(FindDevice("CABLE"), 3);
    EXPECT_EQ(FindDevice("-default-"), 3);
    EXPECT_EQ(FindDevice("-Current-"), 0);
    EXPECT_EQ(FindDevice("nothing"), -1);
    // A default naming a token is looked up as a plain name: no endless recursion.
    std::strcpy(Settings().Config.DefaultDevice, "-Default-");
    EXPECT_EQ(FindDevice("-Default-"), -1);
    std::strcpy(Settings().CurrentDevice.Name, "-Current-");
    EXPECT_EQ(FindDevice("-Current-"), -1);
    char shown[32];
    EXPECT_STREQ(DeviceDisplayName(shown, sizeof shown, "-current-"), "-Current-");
}

TEST_F(DeviceTest, TablesAreRangeChecked) {
    EXPECT_EQ(BaudCodeOfIndex(6), CBR_19200);
    EXPECT_EQ(BaudCodeOfIndex(10), CBR_230400);
    EXPECT_EQ(BaudCodeOfIndex(11), CBR_2400);
    EXPECT_EQ(BaudCodeOfIndex(0xFFFF), CBR_2400);
    EXPECT_EQ(ParityOfIndex(4), SPACEPARITY);
    EXPECT_EQ(ParityOfIndex(9), NOPARITY);
    EXPECT_EQ(StopBitsOfIndex(1), TWOSTOPBITS);
    EXPECT_EQ(FaxBaudOfIndex(5), 14400);
    EXPECT_EQ(FaxBaudOfIndex(6), 9600);
}

TEST_F(DeviceTest, OpenDevicePortBindsAndFallsBack) {
    TDevice d = Settings().Devices[0];
    d.Port = 1; // COM2: the pty
    d.BaudIndex = 6;
    d.XonXoff = 1;
    d.CtsRts = 1;
    d.DsrDtr = 1;
    std::unique_ptr<TAbstractPort>& port = CurrentPort();
    OpenDevicePort(port, d, false);
    ASSERT_EQ(port->PortType(), kPortWindows);
    EXPECT_TRUE(PortOpenProblem().empty());
    const DCB& dcb = port->LineSettings();
    EXPECT_EQ(uint16_t(dcb.BaudRate), CBR_19200);
    EXPECT_EQ(uint16_t(dcb.XoffLim), 8192 - 6963);
    EXPECT_EQ(uint16_t(dcb.XonLim), 1228);
    EXPECT_EQ(int(dcb.fOutX) + dcb.fInX + dcb.fOutxCtsFlow + dcb.fRtsflow + dcb.fOutxDsrFlow +
                  dcb.fDtrflow,
              6);
    // A missing device and an impossible port number fall back to the null port with a
    // reason for the status bar.
    d.Port = 0;
    OpenDevicePort(port, d, false);
    EXPECT_EQ(port->PortType(), kPortNull);
    EXPECT_FALSE(PortOpenProblem().empty());
    d.Port = 40;
    d.BaudIndex = 77;
    OpenDevicePort(port, d, false);
    EXPECT_EQ(port->PortType(), kPortNull);
    EXPECT_NE(PortOpenProblem().find("40"), std::string::npos);
    EXPECT_EQ(port->GetBaud(), CBR_2400);
    // Port 9 is COM1 through the BIOS.
    d.Port = 9;
    OpenDevicePort(port, d, false);
    EXPECT_EQ(port->PortType(), kPortBios);
}

std::vector<std::string> gSent;
void RecordSender(TAbstractPort&, const char* text, int limit) {
    gSent.push_back(std::string(text) + "/" + std::to_string(limit));
}

TEST_F(DeviceTest, SelectCurrentDeviceSendsInitWithoutCarrier) {
    Name(0, "COM1 2400 8N1");
    Name(2, "Pty");
    Settings().Devices[2].Port = 1;
    gSent.clear();
    SetModemStringSender(RecordSender);
    SelectCurrentDevice(CurrentPort(), "pty", true);
    EXPECT_STREQ(Settings().CurrentDevice.Name, "Pty");
    EXPECT_EQ(CurrentPort()->PortType(), kPortWindows);
    SelectCurrentDevice(CurrentPort(), "unknown", false);
    EXPECT_STREQ(Settings().CurrentDevice.Name, "COM1 2400 8N1");
    SetModemStringSender(nullptr);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0], "ATZ^M/540");
}

// ---------------------------------------------------------------------------------------
// Dialogs

void Press(HWND box, int id, uint16_t notify = 0) {
    SendMessage(box, WM_COMMAND, WPARAM(id), MakeCommandLParam(GetDlgItem(box, id), notify));
}
TListBox* List(HWND box, int id) {
    return dynamic_cast<TListBox*>(TWindow::FromHandle(GetDlgItem(box, id)));
}

struct TScript {
    std::vector<void (*)(HWND, TScript&)> steps;
    size_t next = 0;
    std::vector<std::string> messages;
};
void RunStep(void* p) {
    auto* s = static_cast<TScript*>(p);
    HWND box = ActiveModalDialog();
    const size_t i = s->next++;
    if (s->next < s->steps.size())
        WhenModal(RunStep, s);
    s->steps[i](box, *s);
}
// A message box that opens: its text is kept and it is closed with OK (or Yes).
void TakeMessage(HWND box, TScript& s) {
    s.messages.push_back(GetWindowText(GetDlgItem(box, 100)));
    Press(box, GetDlgItem(box, IDYES) ? IDYES : IDOK);
}

TEST_F(DeviceTest, EditorRenamesTheDefaultAndRefusesReservedNames) {
    std::strcpy(Settings().CurrentDevice.Name, "COM1 2400 8N1");
    TScript s;
    s.steps = {
        [](HWND box, TScript&) {
            List(box, 101)->SetSelIndex(0);
            Press(box, 102); // Name
        },
        [](HWND box, TScript&) {
            SetWindowText(GetDlgItem(box, 103), "-current-");
            Press(box, IDOK); // refused, the dialog stays
        },
        TakeMessage,
        [](HWND box, TScript&) {
            SetWindowText(GetDlgItem(box, 103), "My Modem");
            Press(box, IDOK);
        },
        [](HWND box, TScript& s) {
            s.messages.push_back(GetWindowText(GetDlgItem(box, 113)));
            Press(box, 10);
        },
    };
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceDialog(nullptr));
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0], "Device names '-Default-' and '-Current-' are reserved.");
    EXPECT_EQ(s.messages[1], "My Modem");
    EXPECT_STREQ(Settings().Devices[0].Name, "My Modem");
    EXPECT_STREQ(Settings().Config.DefaultDevice, "My Modem");
    EXPECT_STREQ(Settings().CurrentDevice.Name, "My Modem");
}

TEST_F(DeviceTest, RemovingTheDeviceInUseSaysSoAndMovesToTheDefault) {
    Name(1, "Second");
    Name(2, "Third");
    std::strcpy(Settings().CurrentDevice.Name, "COM1 2400 8N1");
    TScript s;
    s.steps = {
        [](HWND box, TScript&) {
            List(box, 101)->SetSelIndex(0);
            Press(box, 111); // Remove
        },
        TakeMessage, // "Are you sure ..." answered Yes
        [](HWND box, TScript& s) {
            s.messages.push_back(GetWindowText(GetDlgItem(box, 113)));
            Press(box, 10);
        },
        TakeMessage, // the device in use is gone
    };
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceDialog(nullptr));
    ASSERT_EQ(s.messages.size(), 3u);
    EXPECT_EQ(s.messages[0], "Are you sure you want to delete device 'COM1 2400 8N1'?");
    EXPECT_EQ(s.messages[1], "Second");
    EXPECT_NE(s.messages[2].find("COM1 2400 8N1"), std::string::npos);
    EXPECT_STREQ(Settings().Devices[0].Name, "Second");
    EXPECT_STREQ(Settings().CurrentDevice.Name, "Second");
    EXPECT_TRUE(CurrentPort() != nullptr);
}

TEST_F(DeviceTest, EditorKeepsFineTunedBaudUnlessChangedThere) {
    std::memcpy(&Settings().CurrentDevice, &Settings().Devices[0], sizeof(TDevice));
    Settings().CurrentDevice.BaudIndex = 6; // Fine-tune: 19200
    std::strcpy(Settings().Devices[0].InitString, "ATZ0^M");
    TScript s;
    s.steps = {[](HWND box, TScript&) { Press(box, 10); }};
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceDialog(nullptr));
    EXPECT_EQ(int(Settings().CurrentDevice.BaudIndex), 6);
    EXPECT_STREQ(Settings().CurrentDevice.InitString, "ATZ0^M");

    TScript h;
    h.steps = {
        [](HWND box, TScript&) {
            List(box, 101)->SetSelIndex(0);
            Press(box, 104); // Hardware
        },
        [](HWND box, TScript&) {
            auto* baud = dynamic_cast<TComboBox*>(TWindow::FromHandle(GetDlgItem(box, 136)));
            baud->SetSelIndex(5); // 9600
            Press(box, 136, CBN_SELCHANGE);
            Press(box, IDOK);
        },
        [](HWND box, TScript&) { Press(box, 10); },
    };
    WhenModal(RunStep, &h);
    ExecDialog(new TDeviceDialog(nullptr));
    EXPECT_EQ(int(Settings().Devices[0].BaudIndex), 5);
    EXPECT_EQ(int(Settings().CurrentDevice.BaudIndex), 5);
}

TEST_F(DeviceTest, FullListAndSelectDevice) {
    for (int k = 1; k < kDeviceCount; ++k)
        Name(k, ("Dev" + std::to_string(k)).c_str());
    TScript s;
    s.steps = {
        [](HWND box, TScript&) { Press(box, 112); }, // Quick Config
        TakeMessage,
        [](HWND box, TScript&) {
            List(box, 101)->SetSelIndex(2);
            Press(box, 110); // Duplicate
        },
        TakeMessage,
        [](HWND box, TScript&) { Press(box, 10); },
    };
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceDialog(nullptr));
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0], "Device list is full.");
    EXPECT_EQ(s.messages[1], "Device list is full.");

    // Select Device lists named slots only, each row carrying its slot.
    Name(1, "");
    Name(2, "");
    std::strcpy(Settings().CurrentDevice.Name, "Dev3");
    TScript sel;
    sel.steps = {[](HWND box, TScript& s) {
        TListBox* l = List(box, 101);
        s.messages.push_back(l->GetString(1) + "@" + std::to_string(l->GetSelIndex()));
        l->SetSelIndex(2);
        Press(box, IDOK);
    }};
    WhenModal(RunStep, &sel);
    EXPECT_EQ(ExecDialog(new TDeviceSelectDialog(nullptr)), IDOK);
    EXPECT_EQ(sel.messages[0], "Dev3@1");
    EXPECT_STREQ(Settings().CurrentDevice.Name, "Dev4");
}

int SameNameWizard(TWindow*, TDevice& d, int flag) {
    d = Settings().Devices[0];
    return flag == 1;
}

TEST_F(DeviceTest, QuickConfigNameClashIsNamedByTheUser) {
    TDeviceDialog::SetQuickConfigProc(SameNameWizard);
    TScript s;
    s.steps = {
        [](HWND box, TScript&) { Press(box, 112); },
        [](HWND box, TScript&) {
            SetWindowText(GetDlgItem(box, 103), "From wizard");
            Press(box, IDOK);
        },
        [](HWND box, TScript& s) {
            s.messages.push_back(List(box, 101)->GetString(1));
            Press(box, 10);
        },
    };
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceDialog(nullptr));
    TDeviceDialog::SetQuickConfigProc(nullptr);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0], "From wizard");
    EXPECT_STREQ(Settings().Devices[1].Name, "From wizard");
    EXPECT_TRUE(CurrentPort() != nullptr); // reopened after the wizard
}

} // namespace
