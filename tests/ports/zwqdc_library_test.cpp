// libzwqdc.so as the program uses it: its exports are the only symbols it shows, the
// program needs it, the wizard finds a scripted modem on a pty and fills a device record
// from the table, and CreateNewCnf writes the settings file and the RIP sounds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/settings.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "ports/zwqdc.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

std::string RunAndCapture(const std::string& command, const std::string& outFile) {
    // Error output goes to the same file, so a failing tool's message is part of the returned
    // text. The check is an EXPECT because gtest's ASSERT macros can only be used in functions
    // returning void.
    const int rc = std::system((command + " > '" + outFile + "' 2>&1").c_str());
    EXPECT_EQ(rc, 0) << command;
    std::string text;
    hostfs::ReadWholeFile(outFile, text);
    return text;
}

TEST(ZwqdcLibrary, ExportsOnlyItsInterface) {
    TScratchDir dir;
    // -D lists the dynamic symbols, -C demangles them and --defined-only drops the imports. A name
    // missing from this list is therefore one that the library does not offer to others.
    const std::string symbols =
        RunAndCapture("nm -D -C --defined-only '" ZV_ZWQDC_PATH "'", dir.Path() + "/nm.txt");
    for (const char* name :
         {"WEP(int)", "SetHelpWindowHandle(", "MsgFilter(", "DeviceQuickConfig(TWindow*, TDevice&",
          "CreateNewCnf(", "InstallMsgFilter()", "RemoveMsgFilter()",
          "TMeterControl::SetMeterValue(", "TToolbox::TToolbox(", "TToolbar::AutoAlign()",
          "TToolControl::Hide(", "FonConvert("})
        EXPECT_NE(symbols.find(name), std::string::npos) << name;
    // Its own builds of the port classes, settings and dialog kit stay inside.
    for (const char* name : {"TAbstractPort", "TWindowPort", "Settings()", "LoadResString",
                             "ShowMessageBox", "ReadDdtSection", "TTickTimer"})
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
}

TEST(ZwqdcLibrary, ProgramNeedsIt) {
    TScratchDir dir;
    // readelf -d prints the dynamic section, where the libraries a program must load are listed as
    // NEEDED entries.
    const std::string dynamic =
        RunAndCapture("readelf -d '" ZV_ZVWIN_PATH "'", dir.Path() + "/readelf.txt");
    EXPECT_NE(dynamic.find("libzwqdc.so"), std::string::npos);
}

// A modem on the far end of a pty: every command line is answered "OK".
class TScriptedModem {
public:
    // The thread starts inside the initialiser list and uses the other members at once. That works
    // only because thread_ is declared last and so is built after them.
    TScriptedModem() : thread_([this] { Run(); }) {}
    ~TScriptedModem() {
        // The flag must be set before the join, or Run would never leave its loop. Joining here
        // also ends the thread before the members it uses are destroyed.
        stop_ = true;
        thread_.join();
    }
    const std::string& DevicePath() const { return pty_.DevicePath(); }
    // Returns a copy made under the lock, because the modem thread may be adding to the text
    // meanwhile.
    std::string Heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

private:
    // Collects characters until a carriage return completes a command, which may arrive in several
    // pieces. The line is recorded before the reply goes out, so a test that has seen an OK also
    // finds its command in Heard.
    void Run() {
        std::string line;
        while (!stop_) {
            const std::string got = pty_.ReceiveNow();
            for (char c : got) {
                if (c != '\r') {
                    line += c;
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    heard_ += line + "\n";
                }
                // The reply starts with the command itself, as a modem with echo on would send it,
                // followed by OK on a line of its own.
                pty_.Send(line + "\r\r\nOK\r\n");
                line.clear();
            }
            // Reading does not wait for data, so the thread sleeps briefly when nothing came
            // instead of spinning.
            if (got.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    TPtyPair pty_;
    std::mutex mutex_;
    std::string heard_;
    std::atomic<bool> stop_{false};
    // Must stay the last member, since Run uses the ones above from the moment the thread starts.
    std::thread thread_;
};

class WizardTest : public ::testing::Test {
protected:
    // Gives the wizard a private folder with a copy of the modem table and an ini file that maps
    // COM1 to COM9. Only COM3 leads to the scripted modem. The other names point to files that do
    // not exist, so their ports cannot be opened.
    void SetUp() override {
        std::string table;
        ASSERT_TRUE(hostfs::ReadWholeFile(ZV_MODEM_DATABASE, table));
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.Path() + "/zvpro.ddt", table));
        ini_ = dir_.Path() + "/zvwin.ini";
        for (int k = 1; k <= 9; ++k) {
            const std::string key = "COM" + std::to_string(k);
            const std::string dev = k == 3 ? modem_.DevicePath() : dir_.Path() + "/none" + key;
            WritePrivateProfileString("Ports", key.c_str(), dev.c_str(), ini_.c_str());
        }
        SetCommProfilePath(ini_);
    }
    // The profile path is shared by the process, so it is reset before the folder it points into
    // goes away.
    void TearDown() override { SetCommProfilePath(""); }
    // Declared before in_, which takes its path. Members are destroyed in reverse order, so the
    // folder object outlives in_.
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
    TScriptedModem modem_;
    std::string ini_;
};

// What the dialog steps saw, kept for checking after the wizard has returned, when its dialogs are
// closed.
struct TWizardRun {
    std::vector<std::string> interfaceRows;
    // -2 shows that the step was not reached or that its control was not a list box.
    int selectedPort = -2;
    std::vector<std::string> initLines;
    std::string switchLine;
};
TWizardRun gRun;

std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    // A handle that is not a list box gives no rows, so the test fails on its count instead of
    // crashing here.
    if (auto* lb = dynamic_cast<TListBox*>(TWindow::FromHandle(list)))
        for (int i = 0; i < lb->GetCount(); ++i)
            rows.push_back(lb->GetString(i));
    return rows;
}
// The lines of the initialisation step's status window (over static 103).
std::vector<std::string> StatusLines(HWND box) {
    if (TWindow* dlg = TWindow::FromHandle(box))
        for (TWindow* c : dlg->Children())
            if (std::string(c->GetClassName()) == "TDialStatus") { // the library's own, hidden type
                std::vector<std::string> lines;
                std::istringstream text(GetWindowText(c->GetHandle()));
                for (std::string line; std::getline(text, line);)
                    lines.push_back(line);
                return lines;
            }
    return {};
}
int Selected(HWND list) {
    auto* lb = dynamic_cast<TListBox*>(TWindow::FromHandle(list));
    return lb ? lb->GetSelIndex() : -2;
}
// Sends the command a button would. SendMessage returns only after the dialog has handled it, so
// the answer to a dialog that the press may open has to be arranged beforehand.
void Press(HWND box, int id) {
    SendMessage(box, WM_COMMAND, WPARAM(id), MakeCommandLParam(nullptr, 0));
}

// The first OK sends the set-up commands and leaves the dialog open, so the status lines are read
// between the two presses. The second OK closes it.
void InitStep(void*) {
    HWND box = ActiveModalDialog();
    Press(box, IDOK); // sends the commands and shows the replies
    gRun.initLines = StatusLines(box);
    Press(box, IDOK);
}
void SwitchStep(void*) {
    HWND box = ActiveModalDialog();
    gRun.switchLine = GetWindowText(GetDlgItem(box, 101));
    // Arranged before the press, because the next dialog then waits for this answer and nobody
    // else would give it.
    WhenModal(InitStep, nullptr);
    Press(box, IDOK);
}
void InterfaceStep(void*) {
    HWND box = ActiveModalDialog();
    // Rows and selection are read first, since OK leaves this dialog.
    gRun.interfaceRows = Rows(GetDlgItem(box, 203));
    gRun.selectedPort = Selected(GetDlgItem(box, 203));
    WhenModal(SwitchStep, nullptr);
    Press(box, IDOK);
}
// First link of the chain: each step arranges the answer to the next dialog and then presses OK,
// going from the model to the port, the switches and the initialisation.
void SelectStep(void*) {
    HWND box = ActiveModalDialog();
    WhenModal(InterfaceStep, nullptr);
    Press(box, IDOK); // the first model, Hayes compatible
}

TEST_F(WizardTest, FindsTheModemAndFillsTheDevice) {
    // The record is global and would otherwise still hold what an earlier run left.
    gRun = {};
    TDevice device{};
    WhenModal(SelectStep, nullptr);
    ASSERT_EQ(DeviceQuickConfig(nullptr, device, 0), 1);
    // An ASSERT, because the rows are indexed below.
    ASSERT_EQ(gRun.interfaceRows.size(), 9u);
    EXPECT_EQ(gRun.interfaceRows[2], "COM3: Available");
    EXPECT_EQ(gRun.interfaceRows[0], "COM1: In use or unavailable");
    EXPECT_EQ(gRun.selectedPort, 2); // the port where the modem answered
    EXPECT_NE(gRun.switchLine.find("switches"), std::string::npos);
    EXPECT_EQ(std::string(device.Name), "Hayes compatible");
    // Ports count from 0 in the record, so 2 is COM3, the same value as the selected row.
    EXPECT_EQ(int(device.Port), 2);
    EXPECT_EQ(int(device.BaudIndex), 8);
    EXPECT_EQ(std::string(device.InitString), "ATZ^M");
    EXPECT_EQ(std::string(device.DialPrefix), "ATDT");
    EXPECT_EQ(int(device.CtsRts), 1);
    // The probe and the two set-up commands reached the modem; its answers were shown.
    const std::string heard = modem_.Heard();
    // Heard ends each command with a newline, so this finds a bare AT and is not satisfied by
    // AT&F.
    EXPECT_NE(heard.find("AT\n"), std::string::npos);
    EXPECT_NE(heard.find("AT&F\n"), std::string::npos);
    EXPECT_NE(heard.find("ATE1V1Q0X4&C1&D2\n"), std::string::npos);
    int oks = 0;
    for (const std::string& l : gRun.initLines)
        oks += l == "OK";
    // One OK for each of the two set-up commands. The answer to the earlier probe does not appear
    // in this window.
    EXPECT_EQ(oks, 2);
    EXPECT_EQ(gRun.initLines.back(), "Initialization complete.  Press OK to continue.");
}

void CancelSelect(void*) {
    Press(ActiveModalDialog(), IDCANCEL);
}

TEST_F(WizardTest, CancelLeavesTheRecordAndNewCnfStillWritesTheFile) {
    TDevice device{};
    // Five bytes: the four letters and their terminating zero.
    std::memcpy(device.Name, "keep", 5);
    WhenModal(CancelSelect, nullptr);
    // Cancelling returns 0, and the name already in the record must survive.
    EXPECT_EQ(DeviceQuickConfig(nullptr, device, 1), 0);
    EXPECT_STREQ(device.Name, "keep");

    TScratchDir cnf;
    // CreateNewCnf brings up the wizard too, so a second cancel has to be arranged. It returns 0
    // for the cancelled wizard but still writes the files.
    WhenModal(CancelSelect, nullptr);
    EXPECT_EQ(CreateNewCnf(nullptr, cnf.Path().c_str(), "/s", "/u", "/d", "/r", "/f", "/c.sht",
                           "/m.mac", 0),
              0);
    std::string bytes;
    ASSERT_TRUE(hostfs::ReadWholeFile(cnf.Path() + "/zvwin.cnf", bytes));
    // Checked with an ASSERT before the copy below, which takes the file's bytes as a settings
    // block.
    ASSERT_EQ(bytes.size(), kConfigFileSize);
    TZevlinConfig c;
    std::memcpy(&c, bytes.data(), sizeof c);
    EXPECT_STREQ(c.ScriptDir, "/s");
    EXPECT_STREQ(c.UploadDir, "/u");
    EXPECT_STREQ(c.DownloadDir, "/d");
    EXPECT_STREQ(c.MacroFile, "/m.mac");
    char value[256];
    GetPrivateProfileString("Sounds", "RIP REVPHASER", "", value, sizeof value,
                            (cnf.Path() + "/zvwin.ini").c_str());
    // The sound entry holds the full path inside the folder given to CreateNewCnf, not just the
    // file name.
    EXPECT_EQ(std::string(value), cnf.Path() + "/rphaser.wav");
    // The program's own settings block was not touched by the library's.
    EXPECT_NE(std::string(Settings().Config.ScriptDir), "/s");
}

TEST_F(WizardTest, MissingTableSaysSo) {
    // Removes the copy SetUp made, so the table is gone from the current folder.
    std::remove((dir_.Path() + "/zvpro.ddt").c_str());
    std::string text;
    WhenModal(
        [](void* p) {
            // Control 100 is the text of the message box. It is read before OK, which closes the
            // box.
            HWND box = ActiveModalDialog();
            *static_cast<std::string*>(p) = GetWindowText(GetDlgItem(box, 100));
            Press(box, IDOK);
        },
        &text);
    TDevice device{};
    // The test program has no zvpro.ddt beside it either.
    EXPECT_EQ(DeviceQuickConfig(nullptr, device, 0), 0);
    EXPECT_EQ(text, "Cannot open the Device Definition Table");
}

// A 4.0 DOS phonebook of one entry.
std::string DosPhonebook() {
    // Texts are stored as a length byte followed by the characters: 5 at offset 0 before "Board",
    // and 3 at offset 30 before "555". The remaining bytes stay zero, so the book has just this
    // one entry.
    std::string file(23600, '\0');
    file[0] = 5;
    file.replace(1, 5, "Board");
    file[30] = 3;
    file.replace(31, 3, "555");
    file[70] = 8;
    return file;
}

// Passed to the dialog callbacks by pointer: they read the two paths from it and leave what the
// dialogs showed.
struct TConvertRun {
    std::string source, target, asked, caption;
};

TEST(FonConvertLibrary, AsksForTheFilesAndBeforeReplacing) {
    TScratchDir dir;
    TConvertRun run{dir.Path() + "/old.fon", dir.Path() + "/new.phn", {}, {}};
    ASSERT_TRUE(hostfs::WriteFileAtomically(run.source, DosPhonebook()));
    // Without files the conversion dialog asks for both; Convert runs it.
    WhenModal(
        [](void* p) {
            auto* r = static_cast<TConvertRun*>(p);
            HWND box = ActiveModalDialog();
            r->caption = GetWindowText(box);
            // Control 101 takes the source and 102 the target. Both are filled in before OK, which
            // starts the conversion.
            SetWindowText(GetDlgItem(box, 101), r->source.c_str());
            SetWindowText(GetDlgItem(box, 102), r->target.c_str());
            Press(box, IDOK);
        },
        &run);
    EXPECT_EQ(FonConvert(nullptr, nullptr, nullptr, "Modem", 0), 1);
    EXPECT_EQ(run.caption, "Phonebook Conversion");
    std::string converted;
    ASSERT_TRUE(hostfs::ReadWholeFile(run.target, converted));
    // The new file is a fixed part of 8301 bytes followed by 672 bytes for each entry. The entry
    // starts with its name, hence the look at offset 8301.
    ASSERT_EQ(converted.size(), 8301u + 672u);
    EXPECT_EQ(converted.substr(8301, 5), "Board");

    // The target exists now: the box asks, and Cancel leaves it alone.
    WhenModal(
        [](void* p) {
            HWND box = ActiveModalDialog();
            static_cast<TConvertRun*>(p)->asked = GetWindowText(GetDlgItem(box, 100));
            Press(box, IDCANCEL);
        },
        &run);
    // Both files are named this time, so the only dialog is the question about the existing
    // target. Cancelling it returns 0.
    EXPECT_EQ(FonConvert(nullptr, run.source.c_str(), run.target.c_str(), "Modem", 0), 0);
    EXPECT_NE(run.asked.find(run.target + " already exists"), std::string::npos) << run.asked;
    std::string after;
    ASSERT_TRUE(hostfs::ReadWholeFile(run.target, after));
    EXPECT_EQ(after, converted);

    // Append adds the entry again.
    WhenModal([](void*) { Press(ActiveModalDialog(), IDNO); }, nullptr);
    // The No button stands for appending. The second entry makes the file 8301 + 2 * 672 = 9645
    // bytes.
    EXPECT_EQ(FonConvert(nullptr, run.source.c_str(), run.target.c_str(), "Modem", 0), 1);
    EXPECT_EQ(hostfs::FileStamp(run.target).size, 8301 + 2 * 672);

    // Cancel in the conversion dialog converts nothing.
    WhenModal([](void*) { Press(ActiveModalDialog(), IDCANCEL); }, nullptr);
    // Empty names count as missing, just as null ones do, so the conversion dialog opens and can
    // be cancelled.
    EXPECT_EQ(FonConvert(nullptr, "", "", "Modem", 0), 0);
}

} // namespace
