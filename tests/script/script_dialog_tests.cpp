// Script dialogs on Qt offscreen: every control kind, routines of the start-up and of
// controls, OK and Cancel with and without routines, nesting, list and combo items, a
// message box over a dialog, and routines that fail or never end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <functional>
#include <string>

#include "platform/ui/frame_window.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window.h"
#include "script/runtime/script_window_host.h"
#include "tests/script/modal_actions.h"
#include "tests/script/runtime_support.h"
#include "tests/support/ui_test_support.h"

namespace {

// The fake host with the real window side for dialogs, message boxes and dialog items.
class TDialogHost : public TFakeHost {
public:
    // The executor meets the dialog side only through this host, so these overrides pass its calls
    // on to a real TScriptWindowHost. What they leave alone stays with TFakeHost, whose console
    // gathers the PRINT output that the tests compare.
    bool RunDialog(TScriptExecutor& x, std::string_view block, int32_t record,
                   int32_t& result) override {
        return window.RunDialog(x, block, record, result);
    }
    void DialogHandlerDone(int32_t result) override { window.DialogHandlerDone(result); }
    bool CallBuiltin(TScriptExecutor& x, int16_t n) override { return window.CallBuiltin(x, n); }
    // Built with no hooks set. Dialogs, message boxes and list items work without them, unlike the
    // frame and scrollback built-ins tested further down.
    TScriptWindowHost window{{}};
};

using TAction = TModalAction;

// Finds the control by the id in the dialog template, such as 3 for Keep or 8 for List, and
// returns the control's own answer to the message: a check state, an item count or a selected
// index.
LRESULT Item(HWND dialog, int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(GetDlgItem(dialog, id), msg, wp, lp);
}

// Arms the action for the next modal window, runs the script to its end and returns what it
// printed. With a null error the script must finish without a fatal error; with a pointer the code
// goes to the caller unchecked.
std::string RunDialogScript(const std::string& source, TAction action, int32_t* error = nullptr) {
    TDialogHost host;
    TScriptExecutor x(host, CompileScript(source), "t.scc", nullptr);
    if (action)
        OnModal(std::move(action));
    RunToEnd(x, 50);
    EXPECT_FALSE(x.IsRunning()) << source;
    if (error)
        *error = x.FatalError();
    else
        EXPECT_EQ(x.FatalError(), 0) << x.FatalDetail();
    // However the script ended, no dialog may stay open, so each test that uses this helper checks
    // the clean-up as well.
    EXPECT_EQ(host.window.Dialogs().Open(), 0u);
    return host.console;
}

// Every control kind, the record's fields the script set shown in them.
const char* kAllKinds = R"(DIALOG Form 10, 10, 220, 150
CAPTION "Every kind"
LTEXT "Left", 10, 5, 5, 40, 8
CTEXT "Centre", 11, 50, 5, 40, 8
RTEXT "Right", 12, 95, 5, 40, 8
GROUPBOX "Frame", 13, 2, 15, 200, 60
Keep AS CHECKBOX "Keep", 3, 5, 20, 60, 10
Pick AS RADIOBUTTON "One", 4, 5, 32, 60, 10
Other AS RADIOBUTTON "Two", 5, 70, 32, 60, 10
Who AS EDITTEXT 6, 5, 45, 100, 12
Kind AS COMBOBOX 7, 110, 45, 80, 50
List AS LISTBOX 8, 5, 80, 100, 40
PUSHBUTTON "More", 9, 110, 80, 40, 14
DEFPUSHBUTTON "OK", 1, 110, 100, 40, 14
PUSHBUTTON "Cancel", 2, 160, 100, 40, 14
END DIALOG
DIM d AS Form, r AS INTEGER
d.Keep = 1
d.Who = "guest"
)";

} // namespace

TEST(ScriptDialogs, PlainDialogMovesTheControlsIntoTheRecordOnOk) {
    // DIALOGBOX returns the id of the button that ended the dialog, here 1 for OK. The script set
    // Keep to 1 and Who to "guest"; the action clears Keep, checks Other and types "caller", so
    // the record must read 0, 1 and "caller" afterwards.
    const std::string out = RunDialogScript(
        std::string(kAllKinds) +
            "r = DIALOGBOX(d)\nPRINT r; \" \"; d.Keep; \" \"; d.Other; \" \"; d.Who; \" \"; "
            "d.List\n",
        [](HWND dlg) {
            EXPECT_EQ(GetWindowText(dlg), "Every kind");
            EXPECT_EQ(Item(dlg, 3, BM_GETCHECK), 1);
            EXPECT_EQ(GetWindowText(GetDlgItem(dlg, 6)), "guest");
            EXPECT_EQ(GetWindowText(GetDlgItem(dlg, 12)), "Right");
            Item(dlg, 3, BM_SETCHECK, 0);
            Item(dlg, 5, BM_SETCHECK, 1);
            SetWindowText(GetDlgItem(dlg, 6), "caller");
            ClickButton(dlg, IDOK);
        });
    // A list box without a selection stores -1.
    EXPECT_EQ(out, "1 0 1 caller -1\n");
}

TEST(ScriptDialogs, CancelLeavesTheRecordAsItWas) {
    // The edit text is changed before Cancel, so "guest" in the output proves that the controls
    // were not copied into the record. The 2 is the id of the Cancel button.
    const std::string out = RunDialogScript(
        std::string(kAllKinds) + "r = DIALOGBOX(d)\nPRINT r; \" \"; d.Who\n", [](HWND dlg) {
            SetWindowText(GetDlgItem(dlg, 6), "changed");
            ClickButton(dlg, IDCANCEL);
        });
    EXPECT_EQ(out, "2 guest\n");
}

TEST(ScriptDialogs, StartupRoutineFillsListsAndSetsFields) {
    // Form.INIT runs with the dialog's handle in HWINDOW and the record's fields in reach by their
    // bare names. It adds the items before it sets List = 1, so that the index has an item to
    // select.
    const std::string out = RunDialogScript(
        std::string(kAllKinds) +
            "r = DIALOGBOX(d)\nPRINT r; \" \"; d.Kind; \" \"; d.List; \" \"; d.Pick\n"
            "SUB Form.INIT\n PRINT \"init \"; HWINDOW > 0\n"
            " ADDCOMBOBOXITEM HWINDOW, 7, \"a\"\n ADDCOMBOBOXITEM HWINDOW, 7, \"b\"\n"
            " ADDLISTBOXITEM HWINDOW, 8, \"x\"\n ADDLISTBOXITEM HWINDOW, 8, \"y\"\n"
            " ADDLISTBOXITEM HWINDOW + 1, 8, \"not this dialog\"\n"
            " Pick = 1\n List = 1\nEND SUB\n",
        [](HWND dlg) {
            // A dialog is disabled while one of its routines runs. Waiting until it is enabled
            // makes sure that INIT has filled the lists before they are counted and before OK is
            // clicked.
            ASSERT_TRUE(SettleUntil([&] { return IsWindowEnabled(dlg); }));
            // Two items, not three: the third ADDLISTBOXITEM named HWINDOW + 1, which is not this
            // dialog, and must change nothing here.
            EXPECT_EQ(Item(dlg, 8, LB_GETCOUNT), 2);
            EXPECT_EQ(Item(dlg, 7, CB_GETCOUNT), 2);
            EXPECT_EQ(Item(dlg, 4, BM_GETCHECK), 1);
            // Indexes count from 0, so List = 1 in the routine selects the second item, "y".
            EXPECT_EQ(Item(dlg, 8, LB_GETCURSEL), 1);
            ASSERT_TRUE(ChooseComboItem(dlg, 7, "b"));
            ClickButton(dlg, IDOK);
        });
    // The comparison HWINDOW > 0 prints -1, the script's true. The second line is r, Kind, List
    // and Pick: OK's id, then index 1 for the chosen "b", index 1 for "y", and the radio button
    // set by INIT.
    EXPECT_EQ(out, "init -1\n1 1 1 1\n");
}

TEST(ScriptDialogs, ButtonRoutinesKeepTheDialogOpenOrEndItWithTheirResult) {
    // A routine is tied to a control by its id, as Form.ID(9), or by its field name, as Form.Keep.
    // A nonzero DIALOGRESULT ends the dialog and becomes the value of DIALOGBOX; 0 leaves it open.
    const std::string source =
        std::string(kAllKinds) +
        "r = DIALOGBOX(d)\nPRINT r; \" \"; d.HWINDOW; \" \"; d.Who\n"
        "FUNCTION Form.ID(9) AS INTEGER\n  Who = Who + \"+\"\n DIALOGRESULT = 0\nEND FUNCTION\n"
        "FUNCTION Form.Keep AS INTEGER\n IF Keep = 0 THEN DIALOGRESULT = 5\nEND FUNCTION\n";
    const std::string out = RunDialogScript(source, [](HWND dlg) {
        ClickButton(dlg, 9);
        // The routine has not necessarily finished when the click returns. Without this wait the
        // text could be read too early, and the next click could fall on a disabled dialog and be
        // ignored.
        ASSERT_TRUE(SettleUntil([&] { return IsWindowEnabled(dlg); }));
        // Returning 0 keeps it open, showing what the routine put into the record.
        EXPECT_EQ(GetWindowText(GetDlgItem(dlg, 6)), "guest+");
        ClickButton(dlg, 9);
        ASSERT_TRUE(SettleUntil([&] { return IsWindowEnabled(dlg); }));
        EXPECT_EQ(GetWindowText(GetDlgItem(dlg, 6)), "guest++");
        // The check is cleared first, because Form.Keep sets DIALOGRESULT to 5 only when it finds
        // Keep = 0 in the record.
        Item(dlg, 3, BM_SETCHECK, 0);
        ClickButton(dlg, 3);
    });
    // The 0 in the middle is d.HWINDOW, which no longer holds a handle once the dialog has ended.
    EXPECT_EQ(out, "5 0 guest++\n");
}

TEST(ScriptDialogs, RoutinesOfOkAndCancelRunBeforeTheDialogEnds) {
    // Neither routine sets DIALOGRESULT, yet the dialog ends with 1 or 2: for OK and Cancel the
    // button's id stands unless the routine says otherwise. The OK routine already sees the typed
    // text, and its own change, UCASE(Who), is what the record keeps.
    const std::string source = std::string(kAllKinds) +
                               "r = DIALOGBOX(d)\nPRINT r; \" \"; d.Who\n"
                               "FUNCTION Form.ID(1) AS INTEGER\n PRINT \"ok sees \"; Who\n"
                               " Who = UCASE(Who)\nEND FUNCTION\n"
                               "FUNCTION Form.ID(2) AS INTEGER\n PRINT \"cancel\"\nEND FUNCTION\n";
    EXPECT_EQ(RunDialogScript(source,
                              [](HWND dlg) {
                                  SetWindowText(GetDlgItem(dlg, 6), "typed");
                                  ClickButton(dlg, IDOK);
                              }),
              "ok sees typed\n1 TYPED\n");
    EXPECT_EQ(RunDialogScript(source, [](HWND dlg) { ClickButton(dlg, IDCANCEL); }),
              "cancel\n2 guest\n");
}

TEST(ScriptDialogs, EditChangesAndListDoubleClicksRunTheirRoutines) {
    const std::string source =
        std::string(kAllKinds) +
        "DIM edits AS INTEGER\nr = DIALOGBOX(d)\nPRINT r; \" \"; edits; \" \"; d.List\n"
        "SUB Form.INIT\n ADDLISTBOXITEM HWINDOW, 8, \"x\"\n ADDLISTBOXITEM HWINDOW, 8, \"y\"\n"
        "END SUB\n"
        "FUNCTION Form.Who AS INTEGER\n edits = edits + 1\nEND FUNCTION\n"
        "FUNCTION Form.List AS INTEGER\n IF List = 1 THEN DIALOGRESULT = 3\nEND FUNCTION\n";
    // Sends the dialog the WM_COMMAND that a control would send, then waits for the routine to
    // finish, so that the next notification does not arrive while the dialog is disabled.
    const auto notify = [](HWND dlg, int id, uint16_t code) {
        SendMessage(dlg, WM_COMMAND, WPARAM(id), MakeCommandLParam(GetDlgItem(dlg, id), code));
        ASSERT_TRUE(SettleUntil([&] { return IsWindowEnabled(dlg); }));
    };
    const std::string out = RunDialogScript(source, [&](HWND dlg) {
        ASSERT_TRUE(SettleUntil([&] { return IsWindowEnabled(dlg); }));
        for (const char* text : {"a", "ab"}) {
            SetWindowText(GetDlgItem(dlg, 6), text);
            notify(dlg, 6, EN_CHANGE);
        }
        Item(dlg, 8, LB_SETCURSEL, 0);
        notify(dlg, 8, LBN_DBLCLK); // item 0: stays open
        Item(dlg, 8, LB_SETCURSEL, 1);
        notify(dlg, 8, LBN_DBLCLK);
    });
    // The 2 counts one run of Form.Who for each of the two texts. The final 1 shows that the
    // list's selection reaches the record even when a routine, not OK, ends the dialog.
    EXPECT_EQ(out, "3 2 1\n");
}

TEST(ScriptDialogs, EditTextsShowAtMost255Characters) {
    // The record starts with 300 characters and the control shows 255. OK then moves the control's
    // text back, so the record itself is cut to 255.
    const std::string out =
        RunDialogScript(std::string(kAllKinds) + "d.Who = STRING(300, \"x\")\nr = DIALOGBOX(d)\n"
                                                 "PRINT LEN(d.Who)\n",
                        [](HWND dlg) {
                            EXPECT_EQ(GetWindowText(GetDlgItem(dlg, 6)).size(), 255u);
                            ClickButton(dlg, IDOK);
                        });
    EXPECT_EQ(out, "255\n");
}

TEST(ScriptDialogs, NestedDialogsAndAMessageBoxOverTheInnermost) {
    // Button 9 of the outer dialog runs a routine that opens Inner, whose button 9 runs a routine
    // that opens the message box. Three modal levels are open at once and must close from the
    // innermost outwards.
    const std::string source = std::string(kAllKinds) +
                               "DIALOG Inner 30, 30, 100, 40\nCAPTION \"Inner\"\n"
                               "DEFPUSHBUTTON \"OK\", 1, 5, 5, 40, 14\n"
                               "PUSHBUTTON \"Say\", 9, 50, 5, 40, 14\nEND DIALOG\n"
                               "r = DIALOGBOX(d)\nPRINT \"outer \"; r\n"
                               "FUNCTION Form.ID(9) AS INTEGER\n DIM e AS Inner\n"
                               " PRINT \"inner \"; DIALOGBOX(e)\n DIALOGRESULT = 7\nEND FUNCTION\n"
                               "FUNCTION Inner.ID(9) AS INTEGER\n MSGBOX \"hello\"\n"
                               " PRINT \"said\"\nEND FUNCTION\n";
    HWND outer = nullptr;
    const std::string out = RunDialogScript(source, [&](HWND dlg) {
        outer = dlg;
        // Each level arms the action for the next window before the click that opens it; armed
        // later, the new window would come up with nothing to answer it.
        OnModal([&](HWND inner) {
            EXPECT_EQ(GetWindowText(inner), "Inner");
            EXPECT_FALSE(IsWindowEnabled(outer)); // its routine runs
            OnModal([&](HWND box) {
                EXPECT_EQ(GetWindowText(box), "Message");
                auto* w = reinterpret_cast<QWidget*>(box);
                // The box must belong to the inner dialog, the innermost one open, and not to the
                // outer one. Window handles here are QWidget pointers, hence the casts.
                EXPECT_EQ(w->parentWidget() ? w->parentWidget()->window() : nullptr,
                          reinterpret_cast<QWidget*>(inner));
                ClickButton(box, IDOK);
            });
            ClickButton(inner, 9);
            // Inner stays disabled until its routine has come back from MSGBOX and printed "said";
            // an OK clicked before that would be lost.
            ASSERT_TRUE(SettleUntil([&] { return IsWindowEnabled(inner); }));
            ClickButton(inner, IDOK);
        });
        ClickButton(dlg, 9);
    });
    EXPECT_EQ(out, "inner said\n1\nouter 7\n"); // PRINT writes "inner " before it runs
}

TEST(ScriptDialogs, AnErrorLeftInARoutineEndsTheDialogAndReachesTheScriptsHandler) {
    // Form.ID(9) has no handler of its own, so the error must close the dialog and go on at the
    // main program's CATCH, skipping the PRINT after DIALOGBOX.
    const std::string source = std::string(kAllKinds) +
                               "r = DIALOGBOX(d)\nPRINT \"not here\"\nEND\nCATCH ERR_MATH\n"
                               "PRINT \"caught\"\n"
                               "FUNCTION Form.ID(9) AS INTEGER\n ERROR 5\nEND FUNCTION\n";
    EXPECT_EQ(RunDialogScript(source, [](HWND dlg) { ClickButton(dlg, 9); }), "caught\n");
}

TEST(ScriptDialogs, ARoutineThatNeverEndsLeavesTheWindowAliveUntilTheScriptEnds) {
    TDialogHost host;
    // Set up by hand instead of through RunDialogScript, because the action needs the executor and
    // the host to end the script from inside the dialog.
    TScriptExecutor x(host,
                      CompileScript(std::string(kAllKinds) +
                                    "r = DIALOGBOX(d)\nPRINT \"after\"\n"
                                    "FUNCTION Form.ID(9) AS INTEGER\n DO\n LOOP\nEND FUNCTION\n"),
                      "t", nullptr);
    OnModal([&](HWND dlg) {
        ClickButton(dlg, 9);
        // The routine runs in slices: the loop keeps dispatching, the dialog waits for it.
        int ticks = 0;
        // The condition only counts how often it is asked, so it lets the event loop turn some 20
        // times while the script's endless loop is running.
        SettleUntil([&] { return ++ticks > 20; });
        EXPECT_FALSE(IsWindowEnabled(dlg));
        ClickButton(dlg, IDCANCEL); // ignored while the routine runs
        EXPECT_EQ(host.window.Dialogs().Open(), 1u);
        x.EndScript(); // as terminating the script does
        SettleUntil([&] { return host.window.Dialogs().Open() == 0; });
    });
    RunToEnd(x, 50);
    EXPECT_FALSE(x.IsRunning());
    EXPECT_EQ(host.window.Dialogs().Open(), 0u);
    // DIALOGBOX must not return into a script that was ended, so "after" is never printed.
    EXPECT_EQ(host.console, "");
}

TEST(ScriptDialogs, ADamagedTemplateStopsTheScriptNamingIt) {
    // Patch the dialog block's control count of a compiled image so its controls run past
    // the block's end.
    std::string image = CompileScript(std::string(kAllKinds) + "r = DIALOGBOX(d)\n");
    int32_t dataTable = 0;
    // The image holds the data table's offset at byte 9, which is not aligned for an int32_t, so
    // it is copied out rather than read through a cast pointer.
    std::memcpy(&dataTable, image.data() + 9, 4);
    // The form has 13 controls; a count of 200 sends the reader past the block. The script must
    // then stop with a fatal error whose detail names the dialog control.
    image[size_t(dataTable) + 2] = char(200);
    TDialogHost host;
    TScriptExecutor x(host, image, "t", nullptr);
    RunToEnd(x, 5);
    EXPECT_EQ(x.FatalError(), 1);
    EXPECT_NE(x.FatalDetail().find("dialog control"), std::string::npos) << x.FatalDetail();
}

TEST(ScriptWindows, TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths) {
    TFrameWindow frame(nullptr, "frame");
    ASSERT_TRUE(frame.Create());
    frame.MoveWindow(50, 60, 300, 200, true);
    frame.Show(SW_SHOWNORMAL);
    Settle();
    std::vector<std::string> opened;
    TScriptWindowHost::THooks hooks;
    // The hooks capture the frame and the list by reference, so both are declared before the
    // window host and outlive it.
    hooks.frame = [&] { return static_cast<TWindow*>(&frame); };
    hooks.editFile = [&](const std::string& f) { opened.push_back("edit " + f); };
    hooks.viewFile = [&](const std::string& f) { opened.push_back("view " + f); };
    hooks.viewPictures = [&](const std::string& f) { opened.push_back("gif " + f); };
    TScriptWindowHost window(std::move(hooks));
    struct THost : TFakeHost {
        TScriptWindowHost* w = nullptr;
        bool CallBuiltin(TScriptExecutor& x, int16_t n) override { return w->CallBuiltin(x, n); }
    } host;
    host.w = &window;
    // Each source gets a fresh executor on the same host and frame, so window state carries over
    // from one call to the next. Settle lets the frame's changes take effect before they are
    // measured.
    const auto run = [&](const std::string& source) {
        TScriptExecutor x(host, CompileScript(source), "t", nullptr);
        RunToEnd(x, 5);
        EXPECT_EQ(x.FatalError(), 0) << source << x.FatalDetail();
        Settle();
    };
    // Taken before MOVE to show that moving keeps the size; the checks after SIZE show in turn
    // that sizing keeps the position.
    const TRect before = GetWindowRect(frame.GetHandle());
    run("MOVE 0, 0\n");
    TRect r = GetWindowRect(frame.GetHandle());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.Width(), before.Width());
    EXPECT_EQ(r.Height(), before.Height());
    run("SIZE 640, 480\n");
    r = GetWindowRect(frame.GetHandle());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.Width(), 640); // the outer size, frame included

    EXPECT_EQ(r.Height(), 480);
    // The script's path has a drive and backslashes, and the hook must get /notes/A.TXT: no drive,
    // forward slashes, case kept. The plain name and the wildcard pass through as they are.
    run("EDITFILE \"c:\\\\notes\\\\A.TXT\"\nVIEWFILE \"log.txt\"\nVIEWGIF \"*.gif\"\n");
    EXPECT_EQ(opened, (std::vector<std::string>{"edit /notes/A.TXT", "view log.txt", "gif *.gif"}));
    // MAXIMIZE, MINIMIZE and ACTIVATE (back to its normal size) show the frame so.
    run("MAXIMIZE\n");
    EXPECT_TRUE(frame.IsZoomed());
    run("MINIMIZE\n");
    EXPECT_TRUE(frame.IsIconic());
    run("ACTIVATE\n");
    // The frame was maximized before it was minimized, so both states are checked: ACTIVATE must
    // not bring it back maximized.
    EXPECT_FALSE(frame.IsIconic());
    EXPECT_FALSE(frame.IsZoomed());
    frame.Destroy();
}

// SCROLLBACK, SPLITSCREEN and SCROLLBACKRECORD reach the terminal window only through the
// window host's hooks; without them the script stops naming the built-in.
TEST(ScriptWindows, ScrollbackAndSplitScreenGoThroughTheWindowHooks) {
    std::vector<std::string> calls;
    bool recording = true;
    TScriptWindowHost::THooks hooks;
    hooks.scrollbackView = [&](bool on) { calls.push_back(on ? "view on" : "view off"); };
    hooks.splitScreen = [&](bool on) { calls.push_back(on ? "split on" : "split off"); };
    hooks.scrollbackRecord = [&] { return recording; };
    hooks.setScrollbackRecord = [&](bool on) { recording = on; };
    TScriptWindowHost window(std::move(hooks));
    struct THost : TFakeHost {
        TScriptWindowHost* w = nullptr;
        bool CallBuiltin(TScriptExecutor& x, int16_t n) override { return w->CallBuiltin(x, n); }
        // SCROLLBACKRECORD is tested with the switch calls forwarded too, which the host of the
        // frame test does not need.
        int16_t* Switch(int16_t n) override { return w->Switch(n); }
        void SwitchChanged(int16_t n) override { w->SwitchChanged(n); }
    } host;
    host.w = &window;
    const auto run = [&](const std::string& source) {
        // Cleared so that the returned text is this run's output alone.
        host.console.clear();
        TScriptExecutor x(host, CompileScript(source), "t", nullptr);
        RunToEnd(x, 5);
        EXPECT_EQ(x.FatalError(), 0) << source << x.FatalDetail();
        return host.console;
    };
    // SPLITSCREEN -1 must arrive as on: the hook gets a bool, and a nonzero value counts as true.
    run("SCROLLBACK 1\nSPLITSCREEN -1\nSCROLLBACK 0\nSPLITSCREEN 0\n");
    EXPECT_EQ(calls, (std::vector<std::string>{"view on", "split on", "view off", "split off"}));
    // Each call returns the setting before it; one without a value only reads.
    struct {
        // Each row gives the setting before the run, the script, its output and the setting after
        // it. In the second row the call with 0 prints the old 1 and the next call reads 0. The
        // last two rows pass values other than 0 and 1, and in both the setting ends as it began.
        bool before;
        const char* statements;
        const char* printed;
        bool after;
    } cases[] = {
        {true, "PRINT SCROLLBACKRECORD()\n", "1\n", true},
        {true, "PRINT SCROLLBACKRECORD(0)\nPRINT SCROLLBACKRECORD()\n", "1\n0\n", false},
        {false, "PRINT SCROLLBACKRECORD(1)\n", "0\n", true},
        {false, "PRINT SCROLLBACKRECORD(&H5457424B)\n", "0\n", false},
        {true, "PRINT SCROLLBACKRECORD(7)\nPRINT SCROLLBACKRECORD()\n", "1\n1\n", true},
    };
    for (const auto& c : cases) {
        // Set directly, not through the hook, so that each row starts from its own state whatever
        // the row before it left.
        recording = c.before;
        EXPECT_EQ(run(c.statements), c.printed) << c.statements;
        EXPECT_EQ(recording, c.after) << c.statements;
    }

    // The same host now points at a window host without hooks. The run helper cannot be used here,
    // as it expects no fatal error, while each of these scripts must stop with error 1.
    TScriptWindowHost bare({});
    host.w = &bare;
    for (const char* source : {"SCROLLBACK 1\n", "SPLITSCREEN 1\n", "PRINT SCROLLBACKRECORD()\n"}) {
        TScriptExecutor x(host, CompileScript(source), "t", nullptr);
        RunToEnd(x, 5);
        EXPECT_EQ(x.FatalError(), 1) << source;
        EXPECT_NE(x.FatalDetail().find("not available"), std::string::npos) << x.FatalDetail();
    }
}
