// The Macro Keys dialog on the live table (key switching, formats, the save prompts, New,
// Load and Save with their files), and the Ansi Options dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog_base.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "terminal/ansi_options_dialog.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options_dialog.h"
#include "terminal/macro_dialog.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

// What the modal answers saw and do: message boxes answered in order with the buttons,
// file dialogs with the file (or cancelled when it is empty).
struct TAnswers {
    std::vector<int> buttons;
    std::vector<std::string> files;
    std::vector<std::string> seen;
};
TAnswers gAnswers;

void Answer(void*) {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        gAnswers.seen.push_back("file " + files->windowTitle().toStdString());
        std::string name;
        if (!gAnswers.files.empty()) {
            name = gAnswers.files.front();
            gAnswers.files.erase(gAnswers.files.begin());
        }
        if (!gAnswers.buttons.empty() || !gAnswers.files.empty())
            WhenModal(Answer, nullptr);
        if (name.empty()) {
            files->reject();
        } else {
            files->selectFile(QString::fromStdString(name));
            static_cast<QDialog*>(files)->accept();
        }
        return;
    }
    HWND box = ActiveModalDialog();
    gAnswers.seen.push_back(GetWindowText(GetDlgItem(box, 100)));
    int button = IDOK;
    if (!gAnswers.buttons.empty()) {
        button = gAnswers.buttons.front();
        gAnswers.buttons.erase(gAnswers.buttons.begin());
    }
    if (!gAnswers.buttons.empty() || !gAnswers.files.empty())
        WhenModal(Answer, nullptr);
    SendMessage(box, WM_COMMAND, WPARAM(button), MakeCommandLParam(nullptr, 0));
}

void Expect(std::vector<int> buttons, std::vector<std::string> files = {}) {
    gAnswers = {std::move(buttons), std::move(files), {}};
    WhenModal(Answer, nullptr);
}

void SetCell(int key, int set, const char* text, const char* label) {
    TMacroKeyCell& c = Settings().MacroKeys.Keys[key][set];
    std::snprintf(c.Text, sizeof c.Text, "%s", text);
    std::snprintf(c.Label, sizeof c.Label, "%s", label);
}

class MacroDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        SetCell(1, 0, "one", "L1");
        SetCell(2, 3, "two^M", "L2");
        dialog_ = new TMacroDialog(nullptr, &Settings().MacroKeys);
        ASSERT_TRUE(dialog_->Create());
        gAnswers = {};
    }
    void TearDown() override {
        dialog_->Destroy();
        delete dialog_;
    }
    void Command(int id) { dialog_->SendMessage(WM_COMMAND, WPARAM(id), 0); }
    std::string Text(int id) { return dialog_->GetDlgItemText(id); }
    // Types into an edit as the user would (which marks it changed).
    void Type(int id, const std::string& text) {
        TWindow* edit = TWindow::FromHandle(dialog_->GetDlgItem(id));
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        for (char c : text)
            PressKey(*edit, c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_Space,
                     std::string(1, c));
    }
    std::string Caption() { return ::GetWindowText(dialog_->GetHandle()); }

    TScratchDir dir_;
    TMacroDialog* dialog_ = nullptr;
};

TEST_F(MacroDialogTest, OpensOnKeyOneAndSwitchingKeysAloneAsksNothing) {
    EXPECT_EQ(dialog_->CurrentKey(), 1);
    EXPECT_EQ(Text(101), "one");
    EXPECT_EQ(Text(119), "L1");
    EXPECT_EQ(Caption(), "Macro Keys - [untitled]");
    dialog_->Show(SW_SHOW);
    Settle();
    EXPECT_TRUE(GrabToPng(*dialog_, ScreenshotPath("macro_keys_dialog")));
    EXPECT_EQ(Text(200), "Number Keys");
    // The mark around the current key's button: black, 3 pixels out from it.
    const TRect mark = dialog_->MarkRect(1);
    EXPECT_EQ(PixelAt(*dialog_, {mark.left, (mark.top + mark.bottom) / 2}), RGB(0, 0, 0));
    Command(TMacroDialog::kFirstKeyButton + 2);
    EXPECT_EQ(dialog_->CurrentKey(), 2);
    EXPECT_EQ(Text(101), "");
    EXPECT_EQ(Text(104), "two^M");
    EXPECT_EQ(Text(122), "L2");
    Command(TMacroDialog::kFirstKeyButton + 0);
    // Showing the texts in another format changes nothing either.
    Command(117);
    Command(115);
    Expect({IDOK});
    EXPECT_TRUE(dialog_->CanClose());
    // The answer is still waiting: the first box is this one.
    ShowMessageBox(nullptr, "no box before", "", MB_OK);
    ASSERT_EQ(gAnswers.seen.size(), 1u);
    EXPECT_EQ(gAnswers.seen[0], "no box before");
}

TEST_F(MacroDialogTest, TypedChangesGoIntoTheTableAndCloseAsksToSave) {
    Type(101, "x");
    // Switching keys keeps the text in the live table.
    Command(TMacroDialog::kFirstKeyButton + 5);
    EXPECT_STREQ(Settings().MacroKeys.Keys[1][0].Text, "onex");
    EXPECT_TRUE(dialog_->Modified());
    // Yes opens the save dialog; cancelling it keeps the dialog open.
    Expect({IDYES}, {""});
    EXPECT_FALSE(dialog_->CanClose());
    ASSERT_EQ(gAnswers.seen.size(), 2u);
    EXPECT_EQ(gAnswers.seen[0], "Save changes to disk?");
    EXPECT_EQ(gAnswers.seen[1], "file Save Macro File");
    // Cancel in the prompt keeps it open too; No closes and keeps the changes in memory.
    Expect({IDCANCEL});
    EXPECT_FALSE(dialog_->CanClose());
    Expect({IDNO});
    EXPECT_TRUE(dialog_->CanClose());
    EXPECT_STREQ(Settings().MacroKeys.Keys[1][0].Text, "onex");
}

TEST_F(MacroDialogTest, SaveKeepsTheNameNewClearsAndLoadReadsItBack) {
    const std::string file = dir_.File("Lower.mac");
    Type(119, "z");
    Expect({}, {file});
    EXPECT_TRUE(dialog_->CmSave());
    EXPECT_TRUE(hostfs::FileExists(file));
    EXPECT_EQ(CurrentMacroFile(), file);
    EXPECT_EQ(Caption(), "Macro Keys - [" + file + "]");
    EXPECT_FALSE(dialog_->Modified());
    // Set Default takes the current file's name, as it is spelled.
    Command(108);
    EXPECT_EQ(FieldString(Settings().Config.MacroFile), file);
    EXPECT_EQ(Text(109), file);
    // New empties every key, the one shown too, with no prompt.
    Command(107);
    EXPECT_EQ(Caption(), "Macro Keys - [untitled]");
    EXPECT_EQ(Text(101), "");
    EXPECT_EQ(Text(119), "");
    const TMacroKeyTable zero{};
    EXPECT_EQ(std::memcmp(&Settings().MacroKeys, &zero, sizeof zero), 0);
    EXPECT_EQ(CurrentMacroFile(), "");
    // Load reads the file back and shows key 1.
    Command(TMacroDialog::kFirstKeyButton + 2);
    Expect({}, {file});
    Command(105);
    EXPECT_EQ(dialog_->CurrentKey(), 1);
    EXPECT_EQ(Text(101), "one");
    EXPECT_EQ(Text(119), "L1z");
    EXPECT_STREQ(Settings().MacroKeys.Keys[2][3].Text, "two^M");
    EXPECT_EQ(CurrentMacroFile(), file);
}

TEST_F(MacroDialogTest, AFailedWriteIsReportedAndNothingIsTakenForSaved) {
    const std::string file = dir_.File("missing/keys.mac");
    Type(101, "q");
    Expect({IDOK}, {file});
    EXPECT_FALSE(dialog_->CmSave());
    ASSERT_EQ(gAnswers.seen.size(), 2u);
    EXPECT_NE(gAnswers.seen[1].find("could not be written"), std::string::npos) << gAnswers.seen[1];
    EXPECT_NE(gAnswers.seen[1].find("keys.mac"), std::string::npos) << gAnswers.seen[1];
    EXPECT_EQ(CurrentMacroFile(), "");
    EXPECT_FALSE(hostfs::FileExists(file));
}

TEST_F(MacroDialogTest, FormatsShowTheBytesAndTextThatDoesNotConvertBlocks) {
    Command(TMacroDialog::kFirstKeyButton + 2);
    Command(116);
    EXPECT_EQ(Text(104), "116 119 111 013 ");
    Command(117);
    EXPECT_EQ(Text(104), "74 77 6f 0d ");
    Command(116);
    // Two blanks in a row: key switching and format changes stay blocked with a warning.
    dialog_->SetDlgItemText(104, "065  066");
    Expect({IDOK});
    Command(TMacroDialog::kFirstKeyButton + 3);
    EXPECT_EQ(dialog_->CurrentKey(), 2);
    ASSERT_FALSE(gAnswers.seen.empty());
    EXPECT_EQ(gAnswers.seen.back(), "Invalid input.");
    Expect({IDOK});
    Command(115);
    EXPECT_EQ(Text(104), "065  066");
    dialog_->SetDlgItemText(104, "065 066 027");
    Command(TMacroDialog::kFirstKeyButton + 3);
    EXPECT_EQ(dialog_->CurrentKey(), 3);
    EXPECT_STREQ(Settings().MacroKeys.Keys[2][3].Text, "AB^[");
}

TEST_F(MacroDialogTest, ALabelTakesNineCharacters) {
    auto* label =
        qobject_cast<QLineEdit*>(TWindow::FromHandle(dialog_->GetDlgItem(119))->HostWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->maxLength(), 9);
    Type(119, "abcdefghij");
    EXPECT_EQ(Text(119), "L1abcdefg");
}

class AnsiOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Config.AnsiMusic = 0;
    }
    TScratchDir dir_;
};

void CheckMusicAndOk(void*) {
    HWND d = ActiveModalDialog();
    SendMessage(GetDlgItem(d, 101), BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}
void CheckMusicAndCancel(void*) {
    HWND d = ActiveModalDialog();
    SendMessage(GetDlgItem(d, 101), BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
}
void JustOk(void*) {
    SendMessage(ActiveModalDialog(), WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

TEST_F(AnsiOptionsTest, OnlyAChangeOnOkIsWritten) {
    const TZevlinConfig before = Settings().Config;
    WhenModal(CheckMusicAndCancel, nullptr);
    EXPECT_EQ(RunAnsiOptions(nullptr), IDCANCEL);
    EXPECT_EQ(+Settings().Config.AnsiMusic, 0);
    EXPECT_FALSE(hostfs::FileExists(ConfigFilePath()));

    WhenModal(CheckMusicAndOk, nullptr);
    EXPECT_EQ(RunAnsiOptions(nullptr), IDOK);
    EXPECT_EQ(+Settings().Config.AnsiMusic, 1);
    // Only the music option changed in the record, and the file holds it.
    TZevlinConfig expected = before;
    expected.AnsiMusic = 1;
    EXPECT_EQ(std::memcmp(&expected, &Settings().Config, sizeof expected), 0);
    std::string bytes;
    ASSERT_TRUE(hostfs::ReadWholeFile(ConfigFilePath(), bytes));
    ASSERT_GE(bytes.size(), sizeof(TZevlinConfig));
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, sizeof expected), 0);

    // OK with nothing changed writes nothing.
    ASSERT_EQ(std::remove(ConfigFilePath().c_str()), 0);
    WhenModal(JustOk, nullptr);
    EXPECT_EQ(RunAnsiOptions(nullptr), IDOK);
    EXPECT_EQ(+Settings().Config.AnsiMusic, 1);
    EXPECT_FALSE(hostfs::FileExists(ConfigFilePath()));
}

// The emulation options open the Ansi Options for the ANSI emulation only.
TEST_F(AnsiOptionsTest, TheEmulationOptionsOpenThemForAnsi) {
    Settings().Config.EmulationNumber = kEmulationAnsi;
    auto* options = new TEmulationOptionsDialog(nullptr);
    ASSERT_TRUE(options->Create());
    ASSERT_EQ(options->ShownNumber(), kEmulationAnsi);
    WhenModal(CheckMusicAndOk, nullptr);
    options->SendMessage(WM_COMMAND, 118, 0);
    EXPECT_EQ(+Settings().Config.AnsiMusic, 1);
    EXPECT_TRUE(hostfs::FileExists(ConfigFilePath()));
    options->Destroy();
    delete options;
}

} // namespace
