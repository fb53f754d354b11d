// The debugger's model: debug files of the real compiler and hand-made ones, and the stops
// it makes a running script take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "script/runtime/script_debugger.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/debugger_scripts.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"

namespace {

class TModel : public TScriptDebugger {
public:
    using TScriptDebugger::TScriptDebugger;
    void VariableChanged(int32_t offset) override { changed.push_back(offset); }
    void ShowLocation(int16_t source, int16_t line) override {
        stops.push_back(line + 1);
        lastSource = source;
    }
    std::vector<int> stops;
    std::vector<int32_t> changed;
    int lastSource = -1;
};

struct TDebugRun {
    explicit TDebugRun(const std::string& source) {
        const TCompileResult r = CompileText(source);
        EXPECT_EQ(r.error, 0) << r.record.message;
        auto owned = std::make_unique<TModel>();
        owned->LoadText(r.debug);
        model = owned.get();
        host.builtin = WaitBuiltins;
        x = std::make_unique<TScriptExecutor>(host, r.image, "t", std::move(owned));
    }
    // Runs until the next stop (its line) or the end (0).
    int Next() {
        const size_t before = model->stops.size();
        for (int i = 0; i < 200 && x->IsRunning() && model->stops.size() == before; ++i)
            x->RunSlice();
        return model->stops.size() > before ? model->stops.back() : 0;
    }
    // s step, j jump (step over), r return, g go; then on to the next stop.
    int Command(char c) {
        if (c == 's')
            model->SetStep();
        else if (c == 'j')
            model->SetTargetDepth(model->CallDepth());
        else if (c == 'r')
            model->SetTargetDepth(int16_t(model->CallDepth() - 1));
        model->Resume();
        return Next();
    }
    std::string Watch(const char* name) {
        const TScriptDebugger::TVariableRec* v = model->FindVariable(name);
        return v ? model->WatchText(*v, model->WatchStorage(*v)) : "(none)";
    }
    TManualClock clock;
    TFakeHost host;
    TModel* model = nullptr;
    std::unique_ptr<TScriptExecutor> x;
};

TEST(ScriptDebugger, StepsStopAtTheStatementLinesTheCommandsAskFor) {
    struct TCase {
        const char* breakpoints; // lines the user marks (counted from 1)
        const char* commands;
        std::vector<int> stops; // the first stop, then one per command; 0: the script ended
    };
    const TCase cases[] = {
        // Step goes into the routine and round its loop.
        {"", "sssssss", {3, 4, 12, 13, 13, 6, 7, 8}},
        // Jump runs the routine through.
        {"", "sjs", {3, 4, 6, 7}},
        // Return from inside the routine stops after the call.
        {"", "ssrs", {3, 4, 12, 6, 7}},
        // Jump inside the routine stays in it.
        {"", "ssjj", {3, 4, 12, 13, 13}},
        // Go runs to the end without breakpoints.
        {"", "g", {3, 0}},
        // A breakpoint in the routine stops each pass; the statement there runs once.
        {"13", "ggg", {3, 13, 13, 0}},
        // A mark on a comment line lands on the next statement.
        {"5", "gg", {3, 6, 0}},
        // Jump over a call whose routine holds a breakpoint stops there.
        {"13", "sj", {3, 4, 13}},
    };
    for (const TCase& c : cases) {
        TDebugRun run(kRoutineScript);
        for (const char* p = c.breakpoints; *p;) {
            const int line = std::atoi(p);
            EXPECT_TRUE(run.model->ToggleBreakpoint(0, int16_t(line - 1))) << line;
            while (*p && *p != ' ')
                ++p;
            while (*p == ' ')
                ++p;
        }
        std::vector<int> got{run.Next()};
        for (const char* p = c.commands; *p; ++p)
            got.push_back(run.Command(*p));
        EXPECT_EQ(got, c.stops) << c.breakpoints << " / " << c.commands;
        if (got.back() == 0) {
            EXPECT_EQ(run.host.console, kRoutineOutput) << c.commands;
        }
    }
}

TEST(ScriptDebugger, RoutineEntriesFindTheirRecordsAndWatchesReadLocals) {
    TDebugRun run(kRoutineScript);
    EXPECT_EQ(run.Next(), 3);
    EXPECT_EQ(run.model->CurrentFunction()->name, "MAIN");
    EXPECT_EQ(run.model->CallDepth(), 1);
    EXPECT_EQ(run.Command('s'), 4);
    // The executor reported the write of TOTAL (offset 0).
    EXPECT_NE(std::find(run.model->changed.begin(), run.model->changed.end(), 0),
              run.model->changed.end());
    EXPECT_EQ(run.Watch("TOTAL"), "1 (&H1)");
    EXPECT_EQ(run.Watch("I"), "(none)");
    EXPECT_EQ(run.Command('s'), 12);
    ASSERT_NE(run.model->CurrentFunction(), nullptr);
    EXPECT_EQ(run.model->CurrentFunction()->name, "COUNT");
    EXPECT_EQ(run.model->CallDepth(), 2);
    EXPECT_EQ(run.Command('s'), 13);
    EXPECT_EQ(run.Watch("I"), "1 (&H1)");
    EXPECT_EQ(run.Watch("N"), "2 (&H2)"); // a parameter's slot holds the argument's offset
    EXPECT_EQ(run.Watch("TOTAL"), "1 (&H1)");
    EXPECT_EQ(run.Command('s'), 13);
    EXPECT_EQ(run.Watch("I"), "2 (&H2)");
    EXPECT_EQ(run.Watch("TOTAL"), "2 (&H2)");
    EXPECT_EQ(run.Command('s'), 6);
    EXPECT_EQ(run.model->CurrentFunction()->name, "MAIN");
    EXPECT_EQ(run.model->CallDepth(), 1);
    EXPECT_EQ(run.Watch("TOTAL"), "4 (&H4)");
}

TEST(ScriptDebugger, WatchTextsFollowTheValueKind) {
    TDebugRun run("DIM a AS INTEGER, l AS LONG, s$, e$, f AS STRING * 5, r AS REAL, b AS BYTE\n"
                  "a = -1\nl = 255\ns$ = \"ABC\"\nf = \"xy\"\nr = 1.5\nb = 200\nPRINT \"done\"\n");
    EXPECT_EQ(run.Next(), 2);
    EXPECT_EQ(run.Watch("E"), "\"\"");
    ASSERT_TRUE(run.model->ToggleBreakpoint(0, 7));
    EXPECT_EQ(run.Command('g'), 8);
    EXPECT_EQ(run.Watch("A"), "-1 (&Hffff)");
    EXPECT_EQ(run.Watch("L"), "255 (&Hff)");
    EXPECT_EQ(run.Watch("S"), "\"ABC\"");
    EXPECT_EQ(run.Watch("E"), "\"\"");
    EXPECT_EQ(run.Watch("F"), "xy");
    EXPECT_EQ(run.Watch("R"), "1.500000");
    EXPECT_EQ(run.Watch("B"), "200 (&Hc8)");
    EXPECT_EQ(run.Command('g'), 0);
    EXPECT_EQ(run.host.console, "done\n");
}

TEST(ScriptDebugger, StopDuringAWaitEndsItAsSucceededOrTimedOut) {
    for (const bool succeed : {true, false}) {
        TDebugRun run(kWaitScript);
        EXPECT_EQ(run.Next(), 1);
        run.model->Resume();
        for (int i = 0; i < 5; ++i)
            run.x->RunSlice();
        ASSERT_EQ(run.model->GetWaitKind(), 2);
        // What the Stop command does while the script waits.
        if (succeed)
            run.model->RequestWaitEnd();
        else
            run.model->RequestWaitTimeout();
        run.model->SetStep();
        // Timed out, it stops at the CATCH statement.
        EXPECT_EQ(run.Next(), succeed ? 2 : 4) << succeed;
        EXPECT_FALSE(run.model->WaitEndRequested());
        EXPECT_FALSE(run.model->WaitTimeoutRequested());
        EXPECT_EQ(run.Command('g'), 0);
        EXPECT_EQ(run.host.console, succeed ? "arrived\n" : "timed out\n");
    }
}

TEST(ScriptDebugger, WithoutADebugFileTheScriptNeverStops) {
    const TCompileResult r = CompileText("PRINT 1\nPRINT 2\n");
    TManualClock clock;
    TFakeHost host;
    auto owned = std::make_unique<TModel>("/nonexistent/none.scd");
    TModel* model = owned.get();
    EXPECT_FALSE(model->Loaded());
    TScriptExecutor x(host, r.image, "t", std::move(owned));
    RunToEnd(x);
    EXPECT_TRUE(x.Ended());
    EXPECT_TRUE(model->stops.empty());
    EXPECT_EQ(host.console, "1\n2\n");
    EXPECT_FALSE(model->ToggleBreakpoint(0, 0));
}

TEST(ScriptDebugger, ClosingTheDebuggerLetsTheScriptRunOn) {
    TDebugRun run(kRoutineScript);
    EXPECT_EQ(run.Next(), 3);
    delete run.model; // the debugger frame closed: it detaches from the executor
    EXPECT_EQ(run.x->Debugger(), nullptr);
    RunToEnd(*run.x);
    EXPECT_EQ(run.host.console, kRoutineOutput);
}

TEST(ScriptDebugger, ReaderTakesBlanksInPathsAndTheLastLineOfAnAddress) {
    TModel m;
    m.LoadText("N 2\nS 0 /home/u/my scripts/main.scr 10\nS 1 inc.scr 4\nM 13\n"
               "V X D 0 A 1 5 F 21 \nV P I -2 T L F 13 T I t t \nV Y D 2 B \n"
               "L 20 0 2\nL 20 0 3\nL 30 1 1\nL 40 0 7\nE\n"
               "F SUB1 80\nL 90 0 9\nE\nQ\nF LATE 100\nE\n");
    ASSERT_EQ(m.Sources().size(), 2u);
    EXPECT_EQ(m.Sources()[0].fileName, "/home/u/my scripts/main.scr");
    EXPECT_EQ(m.Sources()[0].breakpoints.size(), 10u);
    EXPECT_EQ(m.Sources()[1].fileName, "inc.scr");
    ASSERT_EQ(m.Functions().size(), 2u); // nothing after Q
    const auto& main = m.Functions()[0];
    EXPECT_EQ(main.name, "MAIN");
    ASSERT_EQ(main.lines.size(), 3u);
    EXPECT_EQ(main.lines[0].codeAddress, 20);
    EXPECT_EQ(main.lines[0].line, 2); // the later record of address 20, counted from 0
    const TScriptDebugger::TVariableRec* x = main.FindVariable("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->firstBound, 1);
    EXPECT_EQ(x->lastBound, 5);
    EXPECT_EQ(x->size, 21);
    const TScriptDebugger::TVariableRec* p = main.FindVariable("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->indirect, 1);
    EXPECT_EQ(p->location, -2);
    EXPECT_EQ(p->size, 0);
    ASSERT_NE(main.FindVariable("Y"), nullptr); // after the nested record
    EXPECT_EQ(m.Functions()[1].name, "SUB1");
    EXPECT_EQ(m.Functions()[1].codeAddress, 80);
}

TEST(ScriptDebugger, ReaderLeavesOutRecordsWithBadIndices) {
    struct TCase {
        const char* text;
        size_t sources, functions, lines; // lines of the first function
    };
    const TCase cases[] = {
        {"N 1\nS 3 a.scr 5\nM 13\nL 20 0 1\nE\nQ\n", 1, 1, 0}, // the source never named
        {"N 1\nS 0 a.scr 5\nM 13\nL 20 1 1\nL 21 -1 1\nE\nQ\n", 1, 1, 0},
        {"N 1\nS 0 a.scr 5\nM 13\nL 20 0 0\nL 21 0 6\nL 22 0 5\nE\nQ\n", 1, 1, 1},
        {"N 99999\nS 0 a.scr 5\nM 13\nE\nQ\n", 0, 1, 0},
        {"N 1\nS 0 a.scr 99999\nS 0 a.scr -1\nM 13\nE\n", 1, 1, 0},
        {"N 1\nS 0 a.scr 5\nL 20 0 1\nV X D 0 I\nE\nM x\nM -5\nF\nQ\n", 1, 0, 0},
        {"N 1\nS 0 a.scr 5\nM 13\nV X D 99999 I\nV Y Q 1 Z\nV Z D 0 A 1\nE\n", 1, 1, 0},
        {"N 1\nS 0\nS 0 a.scr\nM 13\nL 20 0 1 7\nL 20\nE\nQ\n", 1, 1, 0},
        // A second name for a source would shrink it under the lines read.
        {"N 1\nS 0 a.scr 9\nM 13\nL 20 0 8\nS 0 b.scr 2\nE\nQ\n", 1, 1, 1},
    };
    for (const TCase& c : cases) {
        TModel m;
        m.LoadText(c.text);
        EXPECT_EQ(m.Sources().size(), c.sources) << c.text;
        ASSERT_EQ(m.Functions().size(), c.functions) << c.text;
        if (c.functions) {
            EXPECT_EQ(m.Functions()[0].lines.size(), c.lines) << c.text;
            EXPECT_TRUE(m.Functions()[0].variables.empty()) << c.text;
        }
        for (const auto& s : m.Sources())
            EXPECT_EQ(s.breakpoints.size(), size_t(std::max<int>(0, s.lineCount))) << c.text;
        for (const auto& f : m.Functions())
            for (const auto& l : f.lines)
                EXPECT_LT(l.line, m.Sources()[size_t(l.source)].lineCount) << c.text;
    }
}

TEST(ScriptDebugger, BreakpointsMatchSourceAndLineWithinTheBitSet) {
    TModel m;
    // The main program holds lines of an included file (source 1) before its own.
    m.LoadText("N 2\nS 0 main.scr 10\nS 1 inc.scr 3\nM 13\nL 20 1 1\nL 30 1 2\nL 40 0 4\n"
               "L 50 0 8\nE\nF R 60\nL 70 0 9\nE\nQ\n");
    // Line 6 of the main source (5 from 0) is no statement; its next is line 8. The routine
    // starts later and is passed over.
    EXPECT_TRUE(m.ToggleBreakpoint(0, 5));
    EXPECT_TRUE(m.Sources()[0].Breakpoint(7));
    EXPECT_FALSE(m.Sources()[1].Breakpoint(7));
    EXPECT_EQ(m.Functions()[0].lines[3].breakpoint, 1);
    EXPECT_EQ(m.Functions()[1].lines[0].breakpoint, 0);
    // Before the first statement of every routine: nothing to mark.
    EXPECT_FALSE(m.ToggleBreakpoint(0, 1));
    // The included file's own lines.
    EXPECT_TRUE(m.ToggleBreakpoint(1, 1));
    EXPECT_TRUE(m.Sources()[1].Breakpoint(1));
    EXPECT_EQ(m.Functions()[0].lines[1].breakpoint, 1);
    // The routine's line; toggled twice it is clear again.
    EXPECT_TRUE(m.ToggleBreakpoint(0, 8));
    EXPECT_EQ(m.Functions()[1].lines[0].breakpoint, 1);
    EXPECT_TRUE(m.ToggleBreakpoint(0, 8));
    EXPECT_EQ(m.Functions()[1].lines[0].breakpoint, 0);
    EXPECT_FALSE(m.Sources()[0].Breakpoint(8));
    // No statement at or after the line, an unknown source, a line past the file.
    EXPECT_FALSE(m.ToggleBreakpoint(1, 2));
    EXPECT_FALSE(m.ToggleBreakpoint(2, 0));
    EXPECT_FALSE(m.ToggleBreakpoint(-1, 0));
    EXPECT_FALSE(m.ToggleBreakpoint(0, 500));
    EXPECT_FALSE(m.ToggleBreakpoint(0, -1));
}

} // namespace
