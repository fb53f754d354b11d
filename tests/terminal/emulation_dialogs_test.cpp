// The emulation settings dialogs on the terminal window: Emulations in the Options menu
// edits zvwin.emu record by record and writes only what changed, the running emulation
// keeps its Terminal menu toggles, the translation tables and key texts are read as the
// user types them, and the keyboard picture follows Num Lock and takes F10 and every key.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>

#include <QtCore/qnamespace.h>

#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/validators.h"
#include "terminal/emulation.h"
#include "terminal/emulation_database.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options_dialog.h"
#include "terminal/keyboard_dialogs.h"
#include "terminal/main_window.h"
#include "terminal/translate_dialogs.h"
#include "tests/support/fake_port.h"
#include "tests/support/main_window_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the test does inside the modal loops that open, outermost first: each step runs
// once a dialog other than the previous step's is the modal one (one it opened, or the
// one it returns to).
std::vector<std::function<void(HWND)>> gSteps;
HWND gLastStepDialog = nullptr;
void RunNextStep(void*) {
    if (gSteps.empty())
        return;
    HWND modal = ActiveModalDialog();
    if (modal == gLastStepDialog) {
        WhenModal(RunNextStep, nullptr);
        return;
    }
    auto step = std::move(gSteps.front());
    gSteps.erase(gSteps.begin());
    gLastStepDialog = modal;
    if (!gSteps.empty())
        WhenModal(RunNextStep, nullptr);
    step(modal);
}
void Steps(std::vector<std::function<void(HWND)>> steps) {
    gSteps = std::move(steps);
    gLastStepDialog = nullptr;
    WhenModal(RunNextStep, nullptr);
}
void Ok(HWND dlg) {
    SendMessage(dlg, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}
void Cancel(HWND dlg) {
    SendMessage(dlg, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
}
std::vector<std::string> gValidatorErrors;

template <class T> T* DialogOf(HWND h) {
    return dynamic_cast<T*>(TWindow::FromHandle(h));
}

void Command(HWND dlg, int id, uint16_t notify = BN_CLICKED) {
    SendMessage(dlg, WM_COMMAND, WPARAM(id), MakeCommandLParam(GetDlgItem(dlg, id), notify));
}
void SelectEmulation(HWND dlg, int number) {
    SendMessage(GetDlgItem(dlg, 101), CB_SETCURSEL, WPARAM(number));
    Command(dlg, 101, CBN_SELCHANGE);
}
// A check box clicked as the user would: its state turns over, then it tells the dialog.
void ClickCheck(HWND dlg, int id) {
    HWND box = GetDlgItem(dlg, id);
    SendMessage(box, BM_SETCHECK, SendMessage(box, BM_GETCHECK) ? BST_UNCHECKED : BST_CHECKED);
    Command(dlg, id);
}
void Close(HWND dlg) {
    Command(dlg, 10);
}
// Gives a key of the picture the focus, as a click would.
void FocusKey(HWND keyboard, int id) {
    TWindow::FromHandle(keyboard)->ChildWithId(id)->SetFocus();
    Settle();
}
void SetNumLock(bool on) {
    uint8_t keys[256];
    GetKeyboardState(keys);
    keys[VK_NUMLOCK] = on ? 0x01 : 0;
    SetKeyboardState(keys);
}

class EmulationDialogsTest : public TMainWindowTest {
protected:
    void SetUp() override {
        TMainWindowTest::SetUp();
        emu_ = dir_.Path() + "/zvwin.emu";
        ASSERT_FALSE(ReadFile(emu_).empty()) << "the emulation switch made the database";
        gSteps.clear();
    }
    void TearDown() override {
        EXPECT_TRUE(gSteps.empty()) << "a dialog the test waited for did not open";
        TMainWindowTest::TearDown();
    }
    // Options > Emulations..., with the steps run in its dialogs.
    void RunOptions(std::vector<std::function<void(HWND)>> steps) {
        Steps(std::move(steps));
        window_->SendMessage(WM_COMMAND, 706);
        Settle();
    }
    EmulationType Stored(int number) {
        EmulationType r;
        EXPECT_EQ(LoadEmulationSettings(number, r), TEmulationRead::Read);
        return r;
    }

    std::string emu_;
};

TEST_F(EmulationDialogsTest, OpeningAndClosingWritesNothingAndLeavesTheTerminal) {
    const std::string before = ReadFile(emu_);
    const EmulationType live = EmulationSettings();
    int shown = -1;
    RunOptions({[&](HWND d) {
        GrabToPng(*TWindow::FromHandle(d), ScreenshotPath("emulation_options"));
        shown = DialogOf<TEmulationOptionsDialog>(d)->ShownNumber();
        EXPECT_EQ(GetWindowText(GetDlgItem(d, 117)), "ANSI");
        EXPECT_EQ(GetWindowText(GetDlgItem(d, 113)), "25");
        EXPECT_EQ(SendMessage(GetDlgItem(d, 114), BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(SendMessage(GetDlgItem(d, 122), BM_GETCHECK), BST_CHECKED);
        Close(d);
    }});
    EXPECT_EQ(shown, kEmulationAnsi);
    EXPECT_EQ(ReadFile(emu_), before);
    EXPECT_EQ(std::memcmp(&live, &EmulationSettings(), sizeof live), 0);
}

// Another emulation's record is written when the user switches away from it, byte for
// byte as edited and nothing else; the running emulation is not touched.
TEST_F(EmulationDialogsTest, AnotherEmulationsRecordIsWrittenAtTheSwitch) {
    const EmulationType ttyBefore = Stored(kEmulationTty);
    const EmulationType ansiBefore = Stored(kEmulationAnsi);
    const EmulationType live = EmulationSettings();
    RunOptions({[&](HWND d) {
        SelectEmulation(d, kEmulationTty);
        SetWindowText(GetDlgItem(d, 113), "30");
        ClickCheck(d, 107); // destructive backspace
        SetWindowText(GetDlgItem(d, 112), "hello");
        SelectEmulation(d, kEmulationAnsi);
        // Written at the switch, before Close.
        EmulationType tty;
        EXPECT_EQ(LoadEmulationSettings(kEmulationTty, tty), TEmulationRead::Read);
        EXPECT_EQ(+tty.ScreenHeight, 30);
        Close(d);
    }});
    EmulationType expected = ttyBefore;
    expected.ScreenHeight = 30;
    expected.DestructiveBackspace = 1;
    std::memset(expected.Answerback, 0, sizeof expected.Answerback);
    std::strcpy(expected.Answerback, "hello");
    const EmulationType tty = Stored(kEmulationTty);
    EXPECT_EQ(std::memcmp(&tty, &expected, sizeof tty), 0);
    const EmulationType ansi = Stored(kEmulationAnsi);
    EXPECT_EQ(std::memcmp(&ansi, &ansiBefore, sizeof ansi), 0);
    EXPECT_EQ(std::memcmp(&live, &EmulationSettings(), sizeof live), 0);
    EXPECT_EQ(window_->Emulation()->GetRows(), 25);
}

// The Terminal menu's Add LF to CR and 8th Bit Strip survive Close when other fields of
// the running emulation's record change, unless the dialog's own box was clicked.
TEST_F(EmulationDialogsTest, TheRunningEmulationKeepsItsTerminalToggles) {
    window_->SendMessage(WM_COMMAND, 503); // Add LF to CR
    window_->SendMessage(WM_COMMAND, 504); // 8th Bit Strip
    ASSERT_EQ(EmulationSettings().AddLfToCr, 1);
    ASSERT_EQ(EmulationSettings().StripHighBit, 1);
    RunOptions({[&](HWND d) {
        EXPECT_EQ(SendMessage(GetDlgItem(d, 108), BM_GETCHECK), BST_UNCHECKED) << "the record";
        SetWindowText(GetDlgItem(d, 113), "30");
        Close(d);
    }});
    EXPECT_EQ(+EmulationSettings().ScreenHeight, 30);
    EXPECT_EQ(window_->Emulation()->GetRows(), 30);
    EXPECT_EQ(+window_->Emulation()->Options().settings.ScreenHeight, 30) << "the engine's copy";
    EXPECT_EQ(+window_->Emulation()->Options().settings.AddLfToCr, 1);
    EXPECT_EQ(+EmulationSettings().AddLfToCr, 1);
    EXPECT_EQ(+EmulationSettings().StripHighBit, 1);
    EXPECT_EQ(+Stored(kEmulationAnsi).AddLfToCr, 0);

    // Clicked twice, the box ends as it was (off), and the record's value wins now.
    bool keep = true;
    RunOptions({[&](HWND d) {
        ClickCheck(d, 108);
        ClickCheck(d, 108);
        SetWindowText(GetDlgItem(d, 113), "24");
        keep = DialogOf<TEmulationOptionsDialog>(d)->KeepAddLf();
        Close(d);
    }});
    EXPECT_FALSE(keep);
    EXPECT_EQ(+EmulationSettings().ScreenHeight, 24);
    EXPECT_EQ(+EmulationSettings().AddLfToCr, 0);
    EXPECT_EQ(+EmulationSettings().StripHighBit, 1);

    // Clicking the box of another emulation than the running one keeps the toggle.
    window_->SendMessage(WM_COMMAND, 503);
    RunOptions({[&](HWND d) {
        SelectEmulation(d, kEmulationTty);
        ClickCheck(d, 108);
        keep = DialogOf<TEmulationOptionsDialog>(d)->KeepAddLf();
        SelectEmulation(d, kEmulationAnsi);
        SetWindowText(GetDlgItem(d, 113), "25");
        Close(d);
    }});
    EXPECT_TRUE(keep);
    EXPECT_EQ(+EmulationSettings().AddLfToCr, 1);
    EXPECT_EQ(+Stored(kEmulationTty).AddLfToCr, 1);
}

TEST_F(EmulationDialogsTest, ControlRulesSetDefaultAndTheSettingsFile) {
    const std::string cnf = ConfigFilePath();
    std::remove(cnf.c_str());
    RunOptions({[&](HWND d) {
        auto visible = [d](int id) { return IsWindowVisible(GetDlgItem(d, id)); };
        auto enabled = [d](int id) { return IsWindowEnabled(GetDlgItem(d, id)); };
        EXPECT_TRUE(visible(118));
        EXPECT_TRUE(enabled(103) && enabled(119));
        SelectEmulation(d, kEmulationRipscrip);
        EXPECT_TRUE(visible(118));
        EXPECT_FALSE(enabled(103) || enabled(119));
        SelectEmulation(d, kEmulationVt100);
        EXPECT_FALSE(visible(118));
        EXPECT_TRUE(enabled(103) && enabled(119));
        Command(d, 116); // Set Default
        EXPECT_EQ(GetWindowText(GetDlgItem(d, 117)), "VT 100");
        // Escape ends it without Close: the shown record is not written.
        SetWindowText(GetDlgItem(d, 113), "40");
        Cancel(d);
    }});
    EXPECT_EQ(+Settings().Config.EmulationNumber, kEmulationVt100);
    EXPECT_EQ(+Stored(kEmulationVt100).ScreenHeight, 25);
    // The menu command writes the settings file however the dialog ended.
    ResetSettings();
    SetStartDir(dir_.Path());
    ASSERT_EQ(LoadConfig().status, TConfigLoadStatus::Loaded);
    EXPECT_EQ(+Settings().Config.EmulationNumber, kEmulationVt100);
}

// A value out of its range is refused before anything is written.
TEST_F(EmulationDialogsTest, AScreenHeightOutOfRangeIsNotStored) {
    const std::string before = ReadFile(emu_);
    gValidatorErrors.clear();
    SetValidatorErrorProc([](TWindow*, const std::string& m) { gValidatorErrors.push_back(m); });
    int shown = -1, selected = -1;
    RunOptions({[&](HWND d) {
        SetWindowText(GetDlgItem(d, 113), "99");
        SelectEmulation(d, kEmulationTty);
        shown = DialogOf<TEmulationOptionsDialog>(d)->ShownNumber();
        selected = int(SendMessage(GetDlgItem(d, 101), CB_GETCURSEL));
        Close(d); // refused as well
        EXPECT_EQ(ActiveModalDialog(), d);
        Cancel(d);
    }});
    SetValidatorErrorProc(nullptr);
    EXPECT_EQ(gValidatorErrors.size(), 2u);
    EXPECT_EQ(shown, kEmulationAnsi);
    EXPECT_EQ(selected, kEmulationAnsi);
    EXPECT_EQ(ReadFile(emu_), before);
    EXPECT_EQ(+EmulationSettings().ScreenHeight, 25);
}

// A zvwin.emu that cannot take the record says so; nothing is taken for written.
TEST_F(EmulationDialogsTest, AFailedWriteOfTheDatabaseIsReported) {
    std::string box;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    RunOptions({[&](HWND d) {
                    SelectEmulation(d, kEmulationTty);
                    Command(d, 102); // Translate...
                    // A table that is not the identity grows the record, so the file
                    // must grow, and may not.
                    rlimit small = saved;
                    small.rlim_cur = rlim_t(ReadFile(emu_).size());
                    setrlimit(RLIMIT_FSIZE, &small);
                    Close(d);
                },
                [&](HWND t) {
                    SendMessage(GetDlgItem(t, 101), LB_SETCURSEL, 65);
                    Command(t, 101, LBN_DBLCLK);
                },
                [&](HWND e) {
                    SetWindowText(GetDlgItem(e, 102), "B");
                    Ok(e);
                },
                [&](HWND t) { Ok(t); },
                [&](HWND b) {
                    box = GetWindowText(GetDlgItem(b, 100));
                    Ok(b);
                }});
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_NE(box.find("zvwin.emu"), std::string::npos) << box;
    EXPECT_EQ(+Stored(kEmulationTty).IncomingXlate[65], 65) << "nothing was stored";
}

TEST_F(EmulationDialogsTest, TranslationTablesChangeOnlyOnOk) {
    uint8_t in[256], out[256];
    for (int i = 0; i < 256; ++i)
        in[i] = out[i] = uint8_t(i);
    auto open = [](HWND d, int list, int position) {
        SendMessage(GetDlgItem(d, list), LB_SETCURSEL, WPARAM(position));
        Command(d, list, LBN_DBLCLK);
    };
    auto type = [](const char* text) {
        return [text](HWND e) {
            SetWindowText(GetDlgItem(e, 102), text);
            Ok(e);
        };
    };
    // Cancel: the tables stay.
    Steps({[&](HWND d) { open(d, 101, 65); }, type("B"), [](HWND d) { Cancel(d); }});
    EXPECT_EQ(ExecDialog(new TTranslateDialog(nullptr, in, out)), IDCANCEL);
    EXPECT_EQ(in[65], 65);

    // OK: an incoming entry as a character, outgoing ones in hexadecimal and decimal.
    std::string entryShown;
    Steps({[&](HWND d) { open(d, 101, 65); }, type("B"),
           [&](HWND d) {
               Command(d, 105); // Hexadecimal
               open(d, 102, 13);
           },
           type("0A"),
           [&](HWND d) {
               Command(d, 104); // Decimal
               open(d, 102, 200);
           },
           [&](HWND e) {
               entryShown =
                   GetWindowText(GetDlgItem(e, 101)) + "=" + GetWindowText(GetDlgItem(e, 102));
               type("7")(e);
           },
           [](HWND d) { Ok(d); }});
    auto* dlg = new TTranslateDialog(nullptr, in, out);
    EXPECT_EQ(ExecDialog(dlg), IDOK);
    EXPECT_EQ(entryShown, "200=200");
    EXPECT_EQ(in[65], 'B');
    EXPECT_EQ(out[13], 10);
    EXPECT_EQ(out[200], 7);
    for (int i = 0; i < 256; ++i)
        if (i != 65) {
            ASSERT_EQ(in[i], i) << i;
        }
}

TEST_F(EmulationDialogsTest, AnInvalidEntryKeepsTheEntryDialogOpen) {
    int16_t value = 65;
    std::string message, selectedAfter;
    Steps({[&](HWND e) {
               SetWindowText(GetDlgItem(e, 102), "^a");
               Ok(e); // refused with a message; the dialog stays
               selectedAfter = GetWindowText(GetDlgItem(e, 102));
               SetWindowText(GetDlgItem(e, 102), "^[");
               Ok(e);
           },
           [&](HWND box) {
               message = GetWindowText(GetDlgItem(box, 100));
               Ok(box);
           }});
    EXPECT_EQ(ExecDialog(new TTranslateEntryDialog(nullptr, 131, 65, &value, 0)), IDOK);
    EXPECT_EQ(message, "Invalid input.");
    EXPECT_EQ(selectedAfter, "^a");
    EXPECT_EQ(value, 27);
}

// The keypad shows digits or cursor keys as Num Lock is at opening, and a click opens the
// key that the label names.
TEST_F(EmulationDialogsTest, TheKeypadFollowsNumLock) {
    EmulationType record;
    SetDefaultEmulationSettings(record, kEmulationAnsi);
    struct TCase {
        bool numLock;
        const char* label7;
        const char* caption;
    } cases[] = {{true, "7", "Key Mapping - Pad 7"}, {false, "Home", "Key Mapping - Pad Home"}};
    for (const TCase& c : cases) {
        SetNumLock(c.numLock);
        std::string label, caption, five;
        bool arrow = false;
        Steps({[&](HWND k) {
                   label = GetWindowText(GetDlgItem(k, 141));
                   five = GetWindowText(GetDlgItem(k, 139));
                   arrow = dynamic_cast<TArrowKeyButton*>(
                               DialogOf<TKeyboardDialog>(k)->ChildWithId(142))
                               ->IsOwnerDrawn();
                   Command(k, 141);
               },
               [&](HWND a) {
                   caption = GetWindowText(a);
                   Cancel(a);
               },
               [](HWND k) { Command(k, 10); }});
        EXPECT_EQ(ExecDialog(new T101KeyboardDialog(nullptr, &record)), 10);
        EXPECT_EQ(label, c.label7);
        EXPECT_EQ(five, c.numLock ? "5" : "");
        EXPECT_EQ(arrow, !c.numLock);
        EXPECT_EQ(caption, c.caption);
    }
    // With the keypad toggle, Num only turns the labels over and opens nothing.
    SetNumLock(true);
    std::string after;
    Steps({[&](HWND k) {
        GrabToPng(*TWindow::FromHandle(k), ScreenshotPath("emulation_keyboard_84"));
        Command(k, 127);
        after = GetWindowText(GetDlgItem(k, 141));
        Command(k, 10); // no assignment is up: Close reaches the picture
    }});
    EXPECT_EQ(ExecDialog(new T84KeyboardDialog(nullptr, &record)), 10);
    EXPECT_EQ(after, "Home");
}

// F10 opens its own assignment whatever the key selection; with Keystroke every key
// (Tab and Escape too) stays with the picture, with Tab the keys move the focus.
TEST_F(EmulationDialogsTest, F10AndEveryKeyReachTheKeyButtons) {
    EmulationType record;
    SetDefaultEmulationSettings(record, kEmulationAnsi);
    auto pressF10OnF4 = [](HWND k) {
        FocusKey(k, 104);
        EXPECT_EQ(GetWindowText(GetDlgItem(k, 150)), "F4");
        PressKey(*TWindow::FromHandle(k), Qt::Key_F10);
    };
    std::vector<std::string> captions;
    auto note = [&captions](HWND a) {
        captions.push_back(GetWindowText(a));
        Cancel(a);
    };

    Settings().Config.KeySelectionTab = 1;
    std::string shownAfterTab;
    Steps({pressF10OnF4, note, [&](HWND k) {
               FocusKey(k, 105);
               PressKey(*TWindow::FromHandle(k), Qt::Key_Tab, "\t");
               shownAfterTab = GetWindowText(GetDlgItem(k, 150));
               EXPECT_EQ(ActiveModalDialog(), k);
               Command(k, 10);
           }});
    EXPECT_EQ(ExecDialog(new T101KeyboardDialog(nullptr, &record)), 10);
    EXPECT_EQ(captions, std::vector<std::string>{"Key Mapping - F10"});
    EXPECT_EQ(shownAfterTab, "F6") << "Tab moved the focus on";

    captions.clear();
    Settings().Config.KeySelectionTab = 0;
    Steps({pressF10OnF4, note,
           [&](HWND k) {
               TWindow* kb = TWindow::FromHandle(k);
               FocusKey(k, 105);
               // Escape is no key of the map: nothing happens, the picture stays.
               PressKey(*kb, Qt::Key_Escape, "\x1b");
               EXPECT_EQ(ActiveModalDialog(), k);
               PressKey(*kb, Qt::Key_Tab, "\t");
           },
           note, [](HWND k) { Command(k, 10); }});
    EXPECT_EQ(ExecDialog(new T101KeyboardDialog(nullptr, &record)), 10);
    EXPECT_EQ(captions, (std::vector<std::string>{"Key Mapping - F10", "Key Mapping - Tab"}));
}

// A key's four texts: shown and typed in three formats, written back on OK only.
TEST_F(EmulationDialogsTest, KeyAssignmentReadsTheFormats) {
    char texts[kKeyShiftStates][kKeyStringSize] = {"^[[A", "^|x", "", "abc"};
    std::string decimal, box;
    bool stillDecimal = false;
    Steps({[&](HWND a) {
               Command(a, 106); // Decimal
               GrabToPng(*TWindow::FromHandle(a), ScreenshotPath("key_assignment"));
               decimal = GetWindowText(GetDlgItem(a, 101));
               SetWindowText(GetDlgItem(a, 103), "065 066 001 ");
               SetWindowText(GetDlgItem(a, 104), "65  66"); // two blanks
               SendMessage(GetDlgItem(a, 106), BM_SETCHECK, BST_UNCHECKED);
               SendMessage(GetDlgItem(a, 105), BM_SETCHECK, BST_CHECKED);
               Command(a, 105); // refused: the text does not convert
               stillDecimal = SendMessage(GetDlgItem(a, 106), BM_GETCHECK) == BST_CHECKED &&
                              SendMessage(GetDlgItem(a, 105), BM_GETCHECK) == BST_UNCHECKED;
               SetWindowText(GetDlgItem(a, 104), "0065 066 ");
               Ok(a);
           },
           [&](HWND b) {
               box = GetWindowText(GetDlgItem(b, 100));
               Ok(b);
           }});
    EXPECT_EQ(ExecDialog(new TKeyAssignDialog(nullptr, "Key Mapping - Tab", &texts[0][0])), IDOK);
    EXPECT_EQ(decimal, "027 091 065 ");
    EXPECT_EQ(box, "Invalid input.");
    EXPECT_TRUE(stillDecimal);
    EXPECT_STREQ(texts[0], "^[[A");
    EXPECT_STREQ(texts[1], "^|x");
    EXPECT_STREQ(texts[2], "AB^A");
    EXPECT_STREQ(texts[3], "AB");

    // Cancel leaves the texts.
    Steps({[](HWND a) {
        SetWindowText(GetDlgItem(a, 101), "changed");
        Cancel(a);
    }});
    EXPECT_EQ(ExecDialog(new TKeyAssignDialog(nullptr, "Key Mapping - Tab", &texts[0][0])),
              IDCANCEL);
    EXPECT_STREQ(texts[0], "^[[A");
}

// Keyboard... opens the picture of the keyboard type; its options can change the type,
// and the other picture opens on the same record. The options reach the record and the
// settings, and the record is stored at Close.
TEST_F(EmulationDialogsTest, TheKeyboardOptionsSwitchThePicture) {
    Settings().Config.Keyboard101 = 1;
    Settings().Config.KeySelectionTab = 1;
    std::vector<int> pictures;
    std::string f10Shown, selectionShown;
    RunOptions({[&](HWND d) {
                    Command(d, 110);
                    Close(d);
                },
                [&](HWND k) {
                    pictures.push_back(DialogOf<TKeyboardDialog>(k)->GetResId());
                    Command(k, 200);
                },
                [&](HWND o) {
                    EXPECT_EQ(SendMessage(GetDlgItem(o, 102), BM_GETCHECK), BST_CHECKED);
                    EXPECT_EQ(SendMessage(GetDlgItem(o, 105), BM_GETCHECK), BST_CHECKED);
                    EXPECT_EQ(SendMessage(GetDlgItem(o, 107), BM_GETCHECK), BST_CHECKED);
                    for (auto [id, on] : {std::pair{101, true},
                                          {102, false},
                                          {105, false},
                                          {106, true},
                                          {107, false},
                                          {108, true}})
                        SendMessage(GetDlgItem(o, id), BM_SETCHECK,
                                    on ? BST_CHECKED : BST_UNCHECKED);
                    Ok(o);
                },
                [&](HWND k) {
                    pictures.push_back(DialogOf<TKeyboardDialog>(k)->GetResId());
                    f10Shown = GetWindowText(GetDlgItem(k, 155));
                    selectionShown = GetWindowText(GetDlgItem(k, 157));
                    Command(k, 10);
                }});
    EXPECT_EQ(pictures, (std::vector<int>{137, 153}));
    EXPECT_EQ(f10Shown, "Mapped");
    EXPECT_EQ(selectionShown, "Keypress");
    EXPECT_EQ(+Settings().Config.Keyboard101, 0);
    EXPECT_EQ(+Settings().Config.KeySelectionTab, 0);
    const EmulationType ansi = Stored(kEmulationAnsi);
    EXPECT_EQ(+ansi.F10Mapped, 1);
    EXPECT_EQ(+ansi.F10Menu, 0);
    EXPECT_EQ(+EmulationSettings().F10Mapped, 1) << "the running emulation's";
}

// Cancel in the options changes neither the record nor the settings.
TEST_F(EmulationDialogsTest, CancelledKeyboardOptionsChangeNothing) {
    EmulationType record;
    SetDefaultEmulationSettings(record, kEmulationAnsi);
    const EmulationType before = record;
    Settings().Config.Keyboard101 = 0;
    Steps({[](HWND k) { Command(k, 200); },
           [](HWND o) {
               SendMessage(GetDlgItem(o, 101), BM_SETCHECK, BST_CHECKED);
               SendMessage(GetDlgItem(o, 107), BM_SETCHECK, BST_CHECKED);
               Cancel(o);
           },
           [](HWND k) { Command(k, 10); }});
    EXPECT_EQ(ExecDialog(new T84KeyboardDialog(nullptr, &record)), 10);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(+Settings().Config.Keyboard101, 0);
}

// The pictures: the cursor keys draw their arrows in the button text colour on a face with
// grey corners, and the translation lists draw position, arrow and value.
TEST_F(EmulationDialogsTest, TheKeyboardAndTheTablesArePictured) {
    EmulationType record;
    SetDefaultEmulationSettings(record, kEmulationAnsi);
    SetNumLock(false);
    TColorRef centre = 0, corner = 0;
    bool saved = false;
    Steps({[&](HWND k) {
        TWindow* up = TWindow::FromHandle(k)->ChildWithId(123);
        const TRect r = up->GetClientRect();
        centre = PixelAt(*up, {r.Width() / 2, r.Height() / 2 - 2});
        corner = PixelAt(*up, {0, 0});
        saved = GrabToPng(*TWindow::FromHandle(k), ScreenshotPath("emulation_keyboard_101"));
        Command(k, 10);
    }});
    EXPECT_EQ(ExecDialog(new T101KeyboardDialog(nullptr, &record)), 10);
    EXPECT_EQ(centre, RGB(0, 0, 0));
    EXPECT_EQ(corner, RGB(192, 192, 192));
    EXPECT_TRUE(saved);

    record.IncomingXlate[1] = 'A';
    TColorRef arrow = 0, beside = 0;
    Steps({[&](HWND d) {
        TWindow* list = TWindow::FromHandle(d)->ChildWithId(101);
        SendMessage(list->GetHandle(), LB_SETCURSEL, 1);
        Settle();
        const int mid = list->GetClientRect().Width() / 2;
        const int row = int(SendMessage(list->GetHandle(), LB_GETITEMHEIGHT));
        arrow = PixelAt(*list, {mid, row / 2});
        beside = PixelAt(*list, {mid, 2});
        GrabToPng(*TWindow::FromHandle(d), ScreenshotPath("emulation_translation"));
        Cancel(d);
    }});
    ExecDialog(new TTranslateDialog(nullptr, record.IncomingXlate, record.OutgoingXlate));
    EXPECT_EQ(arrow, RGB(0, 0, 0));
    EXPECT_EQ(beside, RGB(255, 255, 255)) << "an item that is not selected is on the window colour";
}

} // namespace
