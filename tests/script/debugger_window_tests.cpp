// The script debugger's windows on Qt offscreen: the commands of its menu on a compiled
// script, breakpoints by the right mouse button, Stop during WAITFOR, watches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/ui/gadgets.h"
#include "platform/ui/win_defs.h"
#include "script/runtime/script_debugger_window.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/debugger_scripts.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

struct TDebugSession {
    explicit TDebugSession(const std::string& source, bool withDebug = true) {
        const TCompileResult r = CompileFiles(dir, {{"main.scr", source}}, "main.scr", withDebug);
        EXPECT_EQ(r.error, 0) << r.record.message;
        frame = new TScriptDebuggerWindow(nullptr, dir.File("main.scd"));
        frame->Create();
        Settle();
        host.builtin = WaitBuiltins;
        x = std::make_unique<TScriptExecutor>(host, r.image, "main.scc",
                                              std::unique_ptr<TScriptDebugger>(frame));
    }
    ~TDebugSession() {
        x.reset(); // deletes the frame while the debugger is attached
        Settle();
    }
    // Runs slices until the script stands at a stop or has ended; the stop's line from 1.
    int Run() {
        for (int i = 0; i < 200 && x->IsRunning() && !frame->Paused(); ++i) {
            x->RunSlice();
            Settle();
        }
        return frame->Paused() ? Margin().CurrentLine() + 1 : 0;
    }
    int Command(UINT id) {
        frame->EvCommand(id, nullptr, 0);
        Settle();
        return Run();
    }
    bool Enabled(UINT id) {
        frame->UpdateMenuItems();
        return MenuItemEnabled(*frame, id);
    }
    TDebuggerSourceMargin& Margin() { return *frame->Client().SourcePane()->Margin; }
    TDebuggerSourceWindow& Source() { return *frame->Client().SourcePane()->Source; }
    TDebuggerWatchWindow& Watches() { return *frame->Client().WatchPane()->List; }
    // The right button on a line of the source (counted from 1).
    void RightClickLine(int line) {
        const int y = int(line - Source().FirstVisibleLine()) * Source().LineHeight() + 1;
        Source().SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(4, y));
        Settle();
    }
    // Watches the word at the column of the current line (counted from 1).
    void WatchWordAt(int column) {
        Source().SetCaretPos(Margin().CurrentLine() + 1, column);
        Settle();
        frame->EvCommand(105, nullptr, 0);
        Settle();
    }

    TManualClock clock;
    TScratchDir dir;
    TFakeHost host;
    TScriptDebuggerWindow* frame = nullptr;
    std::unique_ptr<TScriptExecutor> x;
};

TEST(ScriptDebuggerWindow, StepJumpReturnAndGoFollowTheSource) {
    TDebugSession s(kRoutineScript);
    EXPECT_EQ(s.Run(), 3);
    EXPECT_EQ(s.Source().ShownSource(), 0);
    EXPECT_EQ(s.Source().LineText(2), "total = 1");
    for (UINT id : {100u, 101u, 102u, 103u})
        EXPECT_TRUE(s.Enabled(id)) << id;
    EXPECT_FALSE(s.Enabled(104));
    EXPECT_TRUE(s.Enabled(105));
    // The tool bar carries the six commands with their pictures.
    ASSERT_NE(s.frame->ToolBar(), nullptr);
    for (UINT id = 100; id <= 105; ++id) {
        auto* b = dynamic_cast<TButtonGadget*>(s.frame->ToolBar()->GadgetWithId(int(id)));
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->GetBitmapId(), 121 + (id - 100)) << id;
    }
    EXPECT_EQ(s.Command(100), 4);  // Step
    EXPECT_EQ(s.Command(100), 12); // into the routine
    int column = 0;
    EXPECT_EQ(s.Source().GetCaretPos(column), 12); // the caret follows the stop
    EXPECT_EQ(s.Command(101), 13);                 // Jump stays in the routine
    EXPECT_EQ(s.Command(102), 6);                  // Return stops after the call
    EXPECT_EQ(s.Command(103), 0);                  // Go: to the end
    EXPECT_EQ(s.host.console, kRoutineOutput);
}

TEST(ScriptDebuggerWindow, RightClickMarksABreakpointInTheRoutine) {
    TDebugSession s(kRoutineScript);
    EXPECT_EQ(s.Run(), 3);
    s.RightClickLine(13);
    EXPECT_TRUE(s.frame->Sources()[0].Breakpoint(12));
    const int row = 13 - int(s.Source().FirstVisibleLine());
    EXPECT_EQ(s.Margin().MarkedRows(), std::vector<int>{row});
    // The margin shows the mark on that row: the breakpoint disc, 10 pixels high, in the
    // middle of the row at x 14; the current line's arrow at x 2 on the stop's row.
    const int h = s.Source().LineHeight(), pad = (h - 10) / 2;
    EXPECT_EQ(PixelAt(s.Margin(), {18, row * h + pad + 4}), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(s.Margin(), {18, (row - 1) * h + pad + 4}), RGB(0xC0, 0xC0, 0xC0));
    const int stopRow = 3 - int(s.Source().FirstVisibleLine());
    EXPECT_EQ(PixelAt(s.Margin(), {5, stopRow * h + pad + 4}), RGB(255, 255, 0));
    // A comment line's mark lands on the next statement.
    s.RightClickLine(5);
    EXPECT_TRUE(s.frame->Sources()[0].Breakpoint(5));
    EXPECT_FALSE(s.frame->Sources()[0].Breakpoint(4));
    EXPECT_EQ(s.Command(103), 13);
    EXPECT_EQ(s.Command(103), 13);
    EXPECT_EQ(s.Command(103), 6);
    // The mark toggles off again.
    s.RightClickLine(13);
    EXPECT_FALSE(s.frame->Sources()[0].Breakpoint(12));
    EXPECT_EQ(s.Command(103), 0);
}

// The source is counted when it is shown: the scroll bar ends at its last line, and the
// margin's marks move with the view when the bar moves it.
TEST(ScriptDebuggerWindow, TheSourceIsCountedAndTheMarginFollowsTheScrollBar) {
    std::string source = kRoutineScript;
    for (int i = 0; i < 60; ++i)
        source += "' more to read\n";
    TDebugSession s(source);
    EXPECT_EQ(s.Run(), 3);
    const int64_t count = s.Source().GetLineCount();
    EXPECT_GE(count, 75); // 75 lines, and the empty one the last line end opens
    EXPECT_LE(count, 76);
    ASSERT_LT(s.Source().VisibleLines(), 70) << "the window shows the whole source";
    s.RightClickLine(13);
    const int row = 13 - int(s.Source().FirstVisibleLine());
    EXPECT_EQ(s.Margin().MarkedRows(), std::vector<int>{row});
    s.Source().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    Settle();
    EXPECT_EQ(s.Source().FirstVisibleLine(), 2);
    EXPECT_EQ(s.Margin().MarkedRows(), std::vector<int>{row - 1});
    // The bar's end shows the last line at the bottom.
    s.Source().SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(s.Source().FirstVisibleLine(), count - s.Source().VisibleLines() + 1);
}

TEST(ScriptDebuggerWindow, WatchesShowValuesAndLeaveWithTheirRoutine) {
    TDebugSession s(kRoutineScript);
    EXPECT_EQ(s.Run(), 3);
    s.WatchWordAt(2); // "total"
    ASSERT_EQ(s.Watches().Count(), 1u);
    EXPECT_EQ(s.Watches().Watch(0).variable.name, "TOTAL");
    EXPECT_EQ(s.Watches().ValueText(0), "0 (&H0)");
    EXPECT_EQ(s.Command(100), 4);
    EXPECT_EQ(s.Watches().ValueText(0), "1 (&H1)");
    EXPECT_EQ(s.Command(100), 12);
    EXPECT_EQ(s.Command(100), 13);
    s.WatchWordAt(3);              // "total" again, in the routine's line
    s.Source().SetCaretPos(13, 1); // a blank: the dialog asks
    Settle();
    WhenModal(
        [](void*) {
            HWND d = ActiveModalDialog();
            ChooseComboItem(d, 101, "I");
            ClickButton(d, IDOK);
        },
        nullptr);
    s.frame->EvCommand(105, nullptr, 0);
    Settle();
    ASSERT_EQ(s.Watches().Count(), 3u);
    EXPECT_EQ(s.Watches().Watch(2).variable.name, "I");
    EXPECT_EQ(s.Watches().ValueText(2), "1 (&H1)");
    EXPECT_GT(s.Watches().Watch(2).depth, 0);
    EXPECT_EQ(s.Command(100), 13);
    EXPECT_EQ(s.Watches().ValueText(2), "2 (&H2)");
    EXPECT_EQ(s.Command(100), 6);
    // Leaving the routine dropped its local.
    ASSERT_EQ(s.Watches().Count(), 2u);
    EXPECT_EQ(s.Command(100), 7);
    // The word at the caret, on another line than the stop's.
    s.Source().SetCaretPos(6, 1);
    Settle();
    s.frame->EvCommand(105, nullptr, 0);
    Settle();
    ASSERT_EQ(s.Watches().Count(), 3u);
    EXPECT_EQ(s.Watches().ValueText(2), "-1 (&Hffff)");
}

TEST(ScriptDebuggerWindow, StopDuringWaitForAsksAndEndsTheWait) {
    for (const int answer : {IDYES, IDNO}) {
        TDebugSession s(kWaitScript);
        EXPECT_EQ(s.Run(), 1);
        s.frame->EvCommand(103, nullptr, 0);
        for (int i = 0; i < 3; ++i)
            s.x->RunSlice();
        ASSERT_EQ(s.x->WaitKind(), kWaitFor);
        EXPECT_TRUE(s.Enabled(104));
        EXPECT_FALSE(s.Enabled(100));
        static int chosen;
        chosen = answer;
        static std::string asked;
        WhenModal(
            [](void*) {
                HWND box = ActiveModalDialog();
                asked = GetWindowText(GetDlgItem(box, 100));
                ClickButton(box, chosen);
            },
            nullptr);
        EXPECT_EQ(s.Command(104), answer == IDYES ? 2 : 4);
        EXPECT_NE(asked.find("Currently in WAITFOR."), std::string::npos) << asked;
        EXPECT_EQ(s.Command(103), 0);
        EXPECT_EQ(s.host.console, answer == IDYES ? "arrived\n" : "timed out\n");
    }
}

TEST(ScriptDebuggerWindow, StopDuringDelayEndsItWithoutAsking) {
    TDebugSession s("DELAY 100\nPRINT \"after\"\n");
    EXPECT_EQ(s.Run(), 1);
    s.frame->EvCommand(103, nullptr, 0);
    s.x->RunSlice();
    ASSERT_EQ(s.x->WaitKind(), kWaitDelay);
    EXPECT_EQ(s.Command(104), 2); // no box: a box here would leave the loop waiting
    EXPECT_EQ(s.host.console, "");
    EXPECT_EQ(s.Command(103), 0);
    EXPECT_EQ(s.host.console, "after\n");
}

TEST(ScriptDebuggerWindow, ChildrenMinimiseAndExitLetsTheScriptFinish) {
    TDebugSession s(kRoutineScript);
    EXPECT_EQ(s.Run(), 3);
    TDebuggerClientWindow& client = s.frame->Client();
    client.CloseChild(*client.SourcePane());
    client.CloseChild(*client.WatchPane());
    Settle();
    EXPECT_TRUE(client.ChildMinimized(*client.SourcePane()));
    EXPECT_TRUE(client.ChildMinimized(*client.WatchPane()));
    EXPECT_TRUE(client.SourcePane()->IsCreated());
    // The children's captions carry an icon of ours, never the toolkit's emblem (which it
    // draws when a window has none).
    for (TWindow* pane :
         {static_cast<TWindow*>(client.SourcePane()), static_cast<TWindow*>(client.WatchPane())})
        EXPECT_FALSE(pane->HostWidget()->parentWidget()->windowIcon().isNull());
    // A minimised child keeps its normal place to be stored.
    EXPECT_GT(client.ChildRect(*client.SourcePane()).Height(), 100);
    s.frame->EvCommand(24310, nullptr, 0); // Exit
    EXPECT_EQ(s.x->Debugger(), nullptr);
    Settle();
    RunToEnd(*s.x);
    EXPECT_TRUE(s.x->Ended());
    EXPECT_EQ(s.host.console, kRoutineOutput);
}

TEST(ScriptDebuggerWindow, WithoutADebugFileTheSourceWindowSaysSo) {
    TDebugSession s("PRINT 1\n", false);
    EXPECT_EQ(s.Run(), 0);
    EXPECT_EQ(s.host.console, "1\n");
    EXPECT_NE(s.Source().LineText(0).find("No debug information"), std::string::npos)
        << s.Source().LineText(0);
    EXPECT_NE(s.Source().LineText(0).find("main.scd"), std::string::npos);
}

} // namespace
