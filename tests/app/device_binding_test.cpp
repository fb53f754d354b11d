// Device lookup, the port binding over a pty, and the device dialogs under Qt offscreen:
// the editor's rename, refusals, removal and keep flags, and Select Device.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/device_binding.h"
#include "app/device_dialogs.h"
#include "app/device_select_dialog.h"
#include "app/settings.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "platform/sys/io_watch.h"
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
    }
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
    TPtyPair pty_;
    std::string ini_;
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

// ---------------------------------------------------------------------------------------
// Reasons, reopening and host devices

void Map(const std::string& ini, int com, const std::string& path) {
    const std::string key = "COM" + std::to_string(com);
    WritePrivateProfileString("Ports", key.c_str(), path.c_str(), ini.c_str());
}

TEST_F(DeviceTest, PortProblemsInTheUsersWords) {
    std::ofstream(dir_.File("plain")) << "text";
    std::ofstream(dir_.File("locked")) << "";
    ASSERT_EQ(chmod(dir_.File("locked").c_str(), 0), 0);
    ASSERT_EQ(mkdir(dir_.File("folder").c_str(), 0700), 0);
    Map(ini_, 3, dir_.File("plain"));
    Map(ini_, 4, dir_.File("locked"));
    Map(ini_, 5, dir_.File("folder"));
    struct stat st {};
    ASSERT_EQ(stat(dir_.File("locked").c_str(), &st), 0);
    const group* g = getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    // COM2's pty is held by a port of its own.
    const int held = OpenComm("COM2", 64, 64);
    ASSERT_GE(held, 0);
    struct TCase {
        uint16_t port;
        std::string text;
    };
    std::vector<TCase> cases = {
        {0, "Com1: no such device " + dir_.File("none")},
        {1, "Com2: " + pty_.DevicePath() + " is in use by another program"},
        {2, "Com3: " + dir_.File("plain") + " is not a serial line"},
        {4, "Com5: " + dir_.File("folder") + " cannot be opened (Is a directory)"},
    };
    if (geteuid() != 0) // the superuser is never refused
        cases.push_back(
            {3, "Com4: no permission for " + dir_.File("locked") + " (group " + g->gr_name + ")"});
    TDevice d = Settings().Devices[0];
    for (const TCase& c : cases) {
        d.Port = c.port;
        OpenDevicePort(CurrentPort(), d, false);
        EXPECT_EQ(CurrentPort()->PortType(), kPortNull) << c.text;
        EXPECT_EQ(PortOpenProblem(), c.text);
    }
    CloseComm(held);
    TCommOpenFailure memory;
    memory.kind = TCommFailure::NoMemory;
    memory.port = 6;
    EXPECT_EQ(DescribePortFailure(memory), "Com7: not enough memory for the port's queues");
    EXPECT_EQ(DescribePortFailure(TCommOpenFailure{}), "");
}

TEST_F(DeviceTest, LostLineIsToldAndThePortReopensWhenTheDeviceIsBack) {
    const std::string link = dir_.File("ttyUSB0");
    auto first = std::make_unique<TPtyPair>();
    ASSERT_EQ(symlink(first->DevicePath().c_str(), link.c_str()), 0);
    Map(ini_, 5, link);
    Name(0, "Adapter");
    Settings().Devices[0].Port = 4; // COM5
    int activity = 0;
    SetPortActivityNotify([&activity] { ++activity; });
    SelectCurrentDevice(CurrentPort(), "Adapter", false);
    ASSERT_EQ(CurrentPort()->PortType(), kPortWindows) << PortOpenProblem();
    EXPECT_TRUE(ReopenCurrentPort()) << "an open port is left alone";
    first->Send("hi");
    EXPECT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(activity, 1);
    EXPECT_EQ(CurrentPort()->InCount(), 2);

    first->Hangup();
    EXPECT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(activity, 2);
    EXPECT_TRUE(CurrentPort()->LineLost());
    EXPECT_EQ(PortOpenProblem(), "Com5: the line of " + link + " was lost");
    first.reset();
    // The adapter's node goes with it (the pty's number may go to another program's pty).
    ASSERT_EQ(unlink(link.c_str()), 0);
    EXPECT_FALSE(ReopenCurrentPort());
    EXPECT_EQ(CurrentPort()->PortType(), kPortNull);
    EXPECT_EQ(PortOpenProblem(), "Com5: no such device " + link);
    EXPECT_FALSE(ReopenCurrentPort());

    TPtyPair back;
    ASSERT_EQ(symlink(back.DevicePath().c_str(), link.c_str()), 0);
    EXPECT_TRUE(ReopenCurrentPort());
    ASSERT_EQ(CurrentPort()->PortType(), kPortWindows);
    EXPECT_EQ(PortOpenProblem(), "");
    back.Send("again");
    EXPECT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(activity, 3) << "the activity callback follows the new port";
    SetPortActivityNotify(nullptr);
    EXPECT_EQ(PortDevicePath(4), link);
    EXPECT_EQ(PortDevicePath(10), CommDevicePath(1)); // Com2 through Int 14
    EXPECT_EQ(PortDevicePath(13), "");
}

TComboBox* Combo(HWND box, int id) {
    return dynamic_cast<TComboBox*>(TWindow::FromHandle(GetDlgItem(box, id)));
}

TEST_F(DeviceTest, HardwarePageShowsAndMapsHostDevices) {
    TScratchDir dev, sys;
    for (const char* name : {"ttyUSB0", "ttyACM0"})
        std::ofstream(dev.File(name)) << "";
    TDeviceHardwareDialog::SetDeviceRoots(dev.Path(), sys.Path());
    std::strcpy(Settings().CurrentDevice.Name, "COM1 2400 8N1");
    struct TSeen : TScript {
        std::vector<std::string> seen;
        std::string usb;
    } s;
    s.usb = dev.File("ttyUSB0");
    s.steps = {
        [](HWND box, TScript&) {
            List(box, 101)->SetSelIndex(0);
            Press(box, 104); // Hardware
        },
        [](HWND box, TScript& t) {
            auto& s = static_cast<TSeen&>(t);
            TComboBox* port = Combo(box, 110);
            TComboBox* host = Combo(box, 117);
            s.seen = {port->GetString(0), port->GetString(1), port->GetString(9), host->GetText()};
            for (int i = 0; i < host->GetCount(); ++i)
                s.seen.push_back(host->GetString(i));
            host->SetText(s.usb.c_str());
            // Another port shows its own device; coming back keeps what was typed.
            port->SetSelIndex(1);
            Press(box, 110, CBN_SELCHANGE);
            s.seen.push_back(host->GetText());
            port->SetSelIndex(0);
            Press(box, 110, CBN_SELCHANGE);
            s.seen.push_back(host->GetText());
            Press(box, IDOK);
        },
        [](HWND box, TScript&) { Press(box, 10); },
    };
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceDialog(nullptr));
    TDeviceHardwareDialog::SetDeviceRoots("/dev", "/sys/class/tty");
    const std::vector<std::string> want = {
        "Com1: Serial (" + dir_.File("none") + ")",
        "Com2: Serial (" + pty_.DevicePath() + ")",
        "Com1: Int 14 (" + dir_.File("none") + ")",
        dir_.File("none"),
        dev.File("ttyUSB0"),
        dev.File("ttyACM0"),
        pty_.DevicePath(),
        dev.File("ttyUSB0"),
    };
    EXPECT_EQ(s.seen, want);
    EXPECT_EQ(ReadProfileString(ini_, "Ports", "COM1"), dev.File("ttyUSB0"));
    EXPECT_EQ(ReadProfileString(ini_, "Ports", "COM2"), pty_.DevicePath()) << "left as it was";
    // The device in use moved to the new device (a plain file: not a serial line).
    EXPECT_EQ(PortOpenProblem(), "Com1: " + dev.File("ttyUSB0") + " is not a serial line");
}

TEST_F(DeviceTest, SelectDeviceSaysWhyThePortInUseFails) {
    SelectCurrentDevice(CurrentPort(), "-Default-", false);
    ASSERT_EQ(CurrentPort()->PortType(), kPortNull);
    TScript s;
    s.steps = {[](HWND box, TScript& s) {
        s.messages.push_back(GetWindowText(GetDlgItem(box, 102)));
        Press(box, IDCANCEL);
    }};
    WhenModal(RunStep, &s);
    ExecDialog(new TDeviceSelectDialog(nullptr));
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0], "Com1: no such device " + dir_.File("none"));
}

} // namespace
