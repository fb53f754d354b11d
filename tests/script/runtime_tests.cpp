// The script executor running images of the real compiler on a fake host.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "script/runtime/input_queue.h"
#include "script/runtime/script_errors.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"

namespace {

// What one script run leaves behind. `line` holds the whole console output, newlines included, so
// it can span several lines. `error` is 0 when the script ended normally or its handler took the
// error.
struct TRun {
    std::string line;
    int32_t error = 0;
    std::string message;
};

// Compiles the source with the real compiler and runs it on a fresh clock and host, so no case
// sees state from another. The result is copied out before the host and executor go. A script that
// has not ended fails the expectation here, with its source in the message.
TRun RunScript(const std::string& source) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host, CompileScript(source), "t.scc", nullptr);
    RunToEnd(x);
    EXPECT_FALSE(x.IsRunning()) << source;
    // The lookup knows one text, number 605, and answers everything else with an empty string.
    // Error 5 therefore reads "Math error", while a code without a text gets the generic wording,
    // such as "Script error 256".
    return {host.console, x.FatalError(),
            ScriptErrorMessage(x.FatalError(), x.FatalDetail(),
                               [](int n) { return n == 605 ? std::string("Math error") : ""; })};
}

// Put in front of each expression case. Cases with an empty setup rely on unassigned variables
// starting as zero or the empty string, as in ASC(s$) giving 0.
const char* kDecls = "DIM a AS LONG, b AS LONG, r AS REAL, q AS REAL, s$, t$\n";

struct TExprCase {
    const char* setup;
    const char* expr;
    const char* printed;
};

// Runs each row as a script of its own: the declarations, the setup line, then a PRINT of the
// expression. The row's setup and expression go into the failure text, since the loop gives no
// other hint which row failed.
void CheckExpressions(const TExprCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const TExprCase& c = cases[i];
        const TRun r = RunScript(std::string(kDecls) + c.setup + "\nPRINT " + c.expr + "\n");
        EXPECT_EQ(r.error, 0) << c.setup << " | " << c.expr << ": " << r.message;
        // PRINT without a trailing semicolon ends the line, so the newline is added here rather
        // than in each row.
        EXPECT_EQ(r.line, std::string(c.printed) + "\n") << c.setup << " | " << c.expr;
    }
}

} // namespace

// Integer arithmetic wraps at 32 bits: 65536 * 65536 is 2^32, which leaves 0. Dividing the
// smallest LONG by -1 needs care in the executor, because the plain C++ division overflows and can
// trap; the script must see the smallest LONG again, and 0 for MOD.
TEST(ScriptRuntime, IntegerAndRealOperators) {
    const TExprCase cases[] = {
        {"a = 7: b = -2", "a \\ b", "-3"},
        {"a = 7: b = -2", "a MOD b", "1"},
        {"a = -2147483647 - 1: b = -1", "a \\ b", "-2147483648"},
        {"a = -2147483647 - 1: b = -1", "a MOD b", "0"},
        {"a = 2147483647: b = 1", "a + b", "-2147483648"},
        {"a = 65536: b = 65536", "a * b", "0"},
        {"a = -2147483647 - 1", "-a", "-2147483648"},
        {"a = 0", "NOT a", "-1"},
        {"a = 12: b = 10", "a AND b", "8"},
        {"a = 12: b = 10", "a OR b", "14"},
        {"a = 12: b = 10", "a XOR b", "6"},
        {"a = 12: b = 10", "a EQV b", "-7"},
        {"a = 12: b = 10", "a IMP b", "-5"},
        {"a = 1: b = 2", "a < b", "-1"},
        {"a = 1: b = 2", "a >= b", "0"},
        {"r = 1.0: q = 2.0", "r < q", "-1"},
        {"r = 1.5: q = 2", "r * q", "3.000000"},
        {"r = 2: q = 10", "r ^ q", "1024.000000"},
        {"r = 7: q = 2", "r / q", "3.500000"},
        {"r = 2.5: a = r", "a", "3"},
        {"r = -2.5: a = r", "a", "-2"},
        {"r = 1E+20: a = r", "a", "2147483647"},
        {"r = -1E+20: a = r", "a", "-2147483648"},
        {"s$ = \"abc\": t$ = \"abd\"", "s$ < t$", "-1"},
        {"s$ = \"ab\": t$ = \"abc\"", "s$ < t$", "-1"},
        {"s$ = \"ABC\": t$ = \"abc\"", "s$ < t$", "-1"},
        {"s$ = \"ab\": t$ = \"cd\"", "s$ + t$", "abcd"},
        {"", "s$ = \"\"", "-1"},
    };
    CheckExpressions(cases, std::size(cases));
}

// b and q are left at zero by the declarations, so each operator divides 1 by 0. The REAL division
// must raise the same error as the integer ones instead of printing an infinity.
TEST(ScriptRuntime, DivisionByZeroIsMathError) {
    for (const char* e : {"a \\ b", "a MOD b", "r / q"}) {
        const TRun r = RunScript(std::string(kDecls) + "a = 1: r = 1\nPRINT " + e + "\n");
        EXPECT_EQ(r.error, 5) << e;
        EXPECT_EQ(r.message, "Math error");
    }
}

// Positions in strings count from 1. INSTR treats a start of 0 as 1, and an empty pattern sought
// from 10 in "ABC" is found at 4, just past the end. Counts out of range are cut to what the
// string has: LEFT with -3 is empty and MID(s$, 2, 10) gives "BC".
TEST(ScriptRuntime, StringBuiltins) {
    // CHR uses the low byte, so 256 + 66 gives "B", and a zero byte gives an empty string. HEX and
    // OCT show the 32 bits as unsigned. LTRIM removes blanks but not the tab, which leaves two
    // characters. PAD and LEFTPAD do not shorten a longer string. VAL reads the leading number and
    // stops at the LONG limit.
    const TExprCase cases[] = {
        {"", "ASC(s$)", "0"},
        {"s$ = CHR(200)", "ASC(s$)", "200"},
        {"a = 65", "CHR(a)", "A"},
        {"a = 256 + 66", "CHR(a)", "B"},
        {"a = 0", "LEN(CHR(a))", "0"},
        {"a = 255", "HEX(a)", "FF"},
        {"a = -1", "HEX(a)", "FFFFFFFF"},
        {"a = 8", "OCT(a)", "10"},
        {"a = -1", "OCT(a)", "37777777777"},
        {"a = -5", "STR(a)", "-5"},
        {"a = -2147483647 - 1", "STR(a)", "-2147483648"},
        {"s$ = \"ABCABC\"", "INSTR(s$, \"C\")", "3"},
        {"s$ = \"ABCABC\"", "INSTR(4, s$, \"C\")", "6"},
        {"s$ = \"ABC\"", "INSTR(0, s$, \"A\")", "1"},
        {"s$ = \"ABC\"", "INSTR(10, s$, \"\")", "4"},
        {"s$ = \"ABC\"", "INSTR(s$, \"\")", "1"},
        {"s$ = \"ABC\"", "INSTR(s$, \"X\")", "0"},
        {"s$ = \"aBc1\"", "UCASE(s$) + LCASE(s$)", "ABC1abc1"},
        {"s$ = \"ABC\"", "LEFT(s$, 5)", "ABC"},
        {"s$ = \"ABC\": a = -3", "LEFT(s$, a)", ""},
        {"s$ = \"ABC\"", "RIGHT(s$, 2)", "BC"},
        {"s$ = \"ABCDEF\"", "MID(s$, 0, 2)", "AB"},
        {"s$ = \"ABC\"", "MID(s$, 2, 10)", "BC"},
        {"s$ = \"ABC\"", "MID(s$, 5, 1)", ""},
        {"s$ = \"  \" + CHR(9) + \"X\"", "LEN(LTRIM(s$))", "2"},
        {"s$ = \"A  \"", "RTRIM(s$) + \"|\"", "A|"},
        {"s$ = \"  A B  \"", "\"|\" + TRIM(s$) + \"|\"", "|A B|"},
        {"s$ = \"ab\"", "PAD(s$, 5) + \"|\"", "ab   |"},
        {"s$ = \"ab\"", "LEFTPAD(s$, 5)", "   ab"},
        {"s$ = \"abcdef\"", "PAD(s$, 3) + LEFTPAD(s$, 3)", "abcdefabcdef"},
        {"a = 3", "\"|\" + SPACE(a) + SPC(1) + \"|\"", "|    |"},
        {"a = 3", "STRING(a, \"xyz\")", "xxx"},
        {"a = 2: b = 0: t$ = STRING(a, b)", "LEN(t$)", "0"},
        {"a = 3", "STRING(a, 65)", "AAA"},
        {"s$ = \" 42abc\"", "VAL(s$)", "42"},
        {"s$ = \"-7\"", "VAL(s$)", "-7"},
        {"s$ = \"abc\"", "VAL(s$)", "0"},
        {"s$ = \"99999999999\"", "VAL(s$)", "2147483647"},
        {"a = 10", "LEN(TAB(a))", "9"},
        {"", "LEN(TABSTOP)", "14"},
    };
    CheckExpressions(cases, std::size(cases));
}

// Tab stops lie 14 columns apart, at 1, 15, 29 and 43. From column 14 the next is 1 away, from 15
// it is 14 away, and from 30 it is 13. TAB(20) fills up to column 20, so it gives 6 blanks from 14
// and none from 30.
TEST(ScriptRuntime, TabStopsFollowTheCursorColumn) {
    // LEN(TABSTOP) then LEN(TAB(20)), printed without separators.
    const struct {
        int column;
        const char* printed;
    } cases[] = {{1, "1419\n"}, {14, "16\n"}, {15, "145\n"}, {30, "130\n"}};
    for (const auto& c : cases) {
        TManualClock clock;
        TFakeHost host;
        // The column must be set before the script runs. The second figure is still counted from
        // this column, although the first has been printed by then.
        host.column = c.column;
        TScriptExecutor x(host, CompileScript("PRINT LEN(TABSTOP); LEN(TAB(20))\n"), "t", nullptr);
        RunToEnd(x);
        EXPECT_EQ(host.console, c.printed) << c.column;
    }
}

// FIX cuts toward zero and INT goes down, so -2.7 gives -2 and -3. Both give integers, held at the
// LONG limits for huge values. ABS and SGN keep the type of their argument, hence "-1.000000" for
// a REAL and "-1" for a LONG. ABS of the smallest LONG has no positive counterpart and stays as it
// is.
TEST(ScriptRuntime, NumericBuiltins) {
    const TExprCase cases[] = {
        {"a = -2147483647", "ABS(a)", "2147483647"},
        {"a = -2147483647 - 1", "ABS(a)", "-2147483648"},
        {"a = 70000", "ABS(a)", "70000"},
        {"r = -1.5", "ABS(r)", "1.500000"},
        {"r = -2.7", "FIX(r)", "-2"},
        {"r = -2.7", "INT(r)", "-3"},
        {"r = 2.7", "FIX(r) + INT(r)", "4"},
        {"r = -1.5", "INT(r)", "-2"},
        {"r = 1E+30", "INT(r)", "2147483647"},
        {"r = -1E+30", "FIX(r)", "-2147483648"},
        {"r = -0.5", "SGN(r)", "-1.000000"},
        {"a = 0", "SGN(a)", "0"},
        {"a = -9", "SGN(a)", "-1"},
        {"r = 0", "SQR(r)", "0.000000"},
        {"r = 16", "SQR(r)", "4.000000"},
        {"r = 1", "LOG(r)", "0.000000"},
        {"r = 0", "EXP(r) + COS(r) + SIN(r) + TAN(r) + ATN(r)", "2.000000"},
        {"", "DOSVERSION + \" \" + WINVERSION + \" \" + VERSION", "6.22 3.10 1.01"},
        {"", "ENVIRON(\"ZV_SURELY_NOT_SET_VARIABLE\") + \"|\"", "|"},
        {"", "RND(0)", "0.000000"},
    };
    CheckExpressions(cases, std::size(cases));
    // Arguments outside the function's domain, LOG(0) and SQR(-1), raise the math error. SQR(0) in
    // the table above is still valid, so the limit for SQR lies below zero.
    for (const char* e : {"LOG(r)", "SQR(q)"}) {
        const TRun r = RunScript(std::string(kDecls) + "r = 0: q = -1\nPRINT " + e + "\n");
        EXPECT_EQ(r.error, 5) << e;
    }
}

TEST(ScriptRuntime, RandomNumbers) {
    // Reseeding repeats the draw; RND(0) repeats the last one; draws lie in [0, 1).
    const TRun r =
        RunScript("DIM x AS REAL, y AS REAL, z AS REAL, i AS INTEGER, bad AS INTEGER\n"
                  "x = RND(-1): y = RND(-1): z = RND(0)\n"
                  "PRINT x = y; z = y\n"
                  "FOR i = 1 TO 200\n x = RND\n IF x < 0 OR x >= 1 THEN bad = bad + 1\nNEXT\n"
                  "y = RND(-3): z = RND(-1)\nPRINT bad; y = z\n");
    EXPECT_EQ(r.error, 0) << r.message;
    // The first line is two true comparisons, x = y and z = y. On the second, 0 draws were out of
    // range, and the seeds -3 and -1 gave different numbers, so y = z is false.
    EXPECT_EQ(r.line, "-1-1\n00\n");
}

// The clock is set in ticks, about 18.2 to the second: 1166400 / 18.20648 is 64065 whole seconds.
// INT in the script and the int cast below both drop the fraction, so the two texts can be
// compared exactly.
TEST(ScriptRuntime, TimerCountsSecondsSinceMidnight) {
    TManualClock clock(18 * 3600 * 18); // about 3559 s after midnight
    TFakeHost host;
    TScriptExecutor x(host, CompileScript("DIM t AS REAL\nt = TIMER\nPRINT INT(t)\n"), "t",
                      nullptr);
    RunToEnd(x);
    EXPECT_EQ(host.console, std::to_string(int(18 * 3600 * 18 / 18.20648)) + "\n");
}

// In the second case WHILE leaves i at 3, and the DO loop, which tests after its body, doubles it
// to 6, 12 and 24. The GOSUB case needs its END, or the main program would run on into Up and add
// 5 once more.
TEST(ScriptRuntime, ControlFlowRoutinesAndGosub) {
    struct {
        const char* source;
        const char* printed;
    } cases[] = {
        {"DIM i AS INTEGER, t AS LONG\nFOR i = 1 TO 10\n t = t + i\nNEXT\nPRINT t\n", "55\n"},
        {"DIM i AS INTEGER\nWHILE i < 3\n i = i + 1\nWEND\nDO\n i = i * 2\nLOOP UNTIL i > 20\n"
         "PRINT i\n",
         "24\n"},
        {"DIM i AS INTEGER\ni = 2\nSELECT CASE i\nCASE 1\nPRINT \"one\"\nCASE 2 TO 3\n"
         "PRINT \"few\"\nCASE ELSE\nPRINT \"many\"\nEND SELECT\n",
         "few\n"},
        {"DIM n AS INTEGER\nGOSUB Up\nGOSUB Up\nPRINT n\nEND\nUp:\nn = n + 5\nRETURN\n", "10\n"},
        {"DECLARE FUNCTION Fact&(n AS LONG)\nPRINT Fact&(10)\n"
         "FUNCTION Fact&(n AS LONG)\n IF n <= 1 THEN\n  Fact& = 1\n ELSE\n"
         "  Fact& = n * Fact&(n - 1)\n END IF\nEND FUNCTION\n",
         "3628800\n"},
        {"DECLARE SUB Greet(who$, times AS INTEGER)\nGreet \"ab\", 3\n"
         "SUB Greet(who$, times AS INTEGER)\n DIM i AS INTEGER\n FOR i = 1 TO times\n"
         "  PRINT who$;\n NEXT\n PRINT\nEND SUB\n",
         "ababab\n"},
    };
    for (const auto& c : cases) {
        const TRun r = RunScript(c.source);
        EXPECT_EQ(r.error, 0) << c.source << r.message;
        EXPECT_EQ(r.line, c.printed) << c.source;
    }
    std::string golden;
    // Twice& is called with one argument, so `extra` takes its declared default of 0. The sum is 2
    // + 4 + 6 = 12, which picks "twelve"; a wrong default would leave answer$ empty.
    const TRun routines =
        RunScript("DECLARE FUNCTION Twice&(n AS LONG, extra = 0)\nDECLARE SUB Show(t$)\n"
                  "DIM total AS LONG, i AS INTEGER, answer$\nFOR i = 1 TO 3\n"
                  " total = total + Twice&(i)\nNEXT i\nIF total = 12 THEN answer$ = "
                  "\"twelve\"\nShow answer$\n"
                  "FUNCTION Twice&(n AS LONG, extra)\n Twice& = n * 2 + extra\nEND FUNCTION\n"
                  "SUB Show(t$)\n PRINT \"Result: \"; t$\nEND SUB\n");
    EXPECT_EQ(routines.line, "Result: twelve\n");
}

// A handler is the code after CATCH at the end of the main program or of a routine. CATCH 0 takes
// any code, as with the 3 that STOP raises. When a routine's handler runs to its end, the caller
// goes on after the call, which is why "back" follows "err".
TEST(ScriptRuntime, ErrorsAndCatch) {
    struct {
        const char* source;
        const char* printed;
        // The code left when the run is over. It is 0 if a handler took the error, and the raised
        // code if none did.
        int32_t fatal;
    } cases[] = {
        // Caught in the main program, and the code after ERROR is skipped.
        {"PRINT \"a\"\nERROR 5\nPRINT \"b\"\nEND\nCATCH ERR_MATH\nPRINT \"caught\"\n",
         "a\ncaught\n", 0},
        // CATCH with another code leaves it set: fatal at the main level.
        {"ERROR 5\nEND\nCATCH ERR_TIMEOUT\nPRINT \"no\"\n", "", 5},
        // An error in a routine without a handler reaches the caller's.
        {"DECLARE SUB Inner\nInner\nPRINT \"after\"\nEND\nCATCH 0\nPRINT \"outer\"\n"
         "SUB Inner\n STOP\n PRINT \"not here\"\nEND SUB\n",
         "outer\n", 0},
        // RETURN without GOSUB inside a routine reaches its own handler with ERR 4.
        {"DECLARE SUB S\nS\nPRINT \"back\"\nSUB S\n RETURN\nCATCH 4\n PRINT \"err\"\n"
         "END SUB\n",
         "err\nback\n", 0},
        // Codes beyond the table stop the script with a wide code.
        {"ERROR 256\n", "", 256},
        {"ERROR -1\n", "", -1},
        {"STOP\n", "", 3},
    };
    for (const auto& c : cases) {
        const TRun r = RunScript(c.source);
        EXPECT_EQ(r.line, c.printed) << c.source;
        EXPECT_EQ(r.error, c.fatal) << c.source;
    }
    // A code that has no text of its own is still reported by number.
    EXPECT_EQ(RunScript("ERROR 256\n").message, "Script error 256");
}

// The matching ignores case, so "ogin" is found in both "Login" and "LOGIN". Both arrive in one
// block, yet each must start the handler once, in separate slices, and a further slice must not
// count either again.
TEST(ScriptRuntime, WhenMatchFiresOncePerTickForEachOccurrence) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host,
                      CompileScript("DIM n AS INTEGER\nWHEN MATCH \"ogin\" DO n = n + 1\n"
                                    "WAITFOR \"never\"\n"),
                      "t", nullptr);
    // n is an INTEGER, two bytes wide, at offset 0 as the first variable. The copy through memcpy
    // avoids reading it through a pointer of another type or alignment.
    const auto count = [&] {
        int16_t n;
        std::memcpy(&n, x.ReadVariable(0, 2, true), 2);
        return n;
    };
    // The event has to be declared before data arrives for it. This slice runs WHEN and goes on to
    // the WAITFOR, whose text does not come, so the script stays alive while the handler is tried.
    x.RunSlice();
    ASSERT_EQ(x.WaitKind(), kWaitFor);
    const std::string block = "Login: no\r\nLOGIN: ";
    x.FeedReceivedData(block.data(), int(block.size()));
    x.RunSlice();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(x.WaitKind(), kWaitFor); // the handler's return restored the wait
    x.RunSlice();
    EXPECT_EQ(count(), 2);
    x.RunSlice();
    EXPECT_EQ(count(), 2);
    // After the last handler returns, no event is still marked as fired and this one is ready to
    // match again.
    EXPECT_EQ(x.FiredEvents(), 0u);
    EXPECT_TRUE(x.WhenEventAt(0)->Idle());
}

// The END before CATCH keeps the normal path out of the handler, so "timeout" can be printed only
// after the error was raised.
TEST(ScriptRuntime, WaitForTimesOutAndTypedKeysGoToTheRemote) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host,
                      CompileScript("WAITFOR \"ok\", 2\nPRINT \"matched\"\nWAITFOR \"ok\", 2\n"
                                    "END\nCATCH ERR_TIMEOUT\nPRINT \"timeout\"\n"),
                      "t", nullptr);
    x.RunSlice();
    // A key typed while the script waits for remote data is passed on to the host and does not
    // count as received text. The match ignores case and may start anywhere in the data, here
    // after two dots.
    x.FeedTypedChar('y');
    x.FeedReceivedData("..OK", 4);
    x.RunSlice();
    EXPECT_EQ(host.sent, "y");
    EXPECT_EQ(host.console, "matched\n");
    // The second WAITFOR began in the slice above. One second is within its limit of two, and the
    // next advance makes three, which is past it.
    clock.AdvanceTicks(SecondsToTicks(1));
    x.RunSlice();
    EXPECT_TRUE(x.IsRunning());
    clock.AdvanceTicks(SecondsToTicks(2));
    RunToEnd(x);
    EXPECT_EQ(host.console, "matched\ntimeout\n");
    EXPECT_EQ(x.FatalError(), 0);
}

// 1400 ms is still short of 1.5 s and must print nothing. Another 100 ms brings the total to
// exactly 1500, which is enough to end the delay.
TEST(ScriptRuntime, DelayWaitsForTheClock) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host, CompileScript("DELAY 1.5\nPRINT \"done\"\n"), "t", nullptr);
    x.RunSlice();
    clock.AdvanceMs(1400);
    x.RunSlice();
    EXPECT_EQ(host.console, "");
    clock.AdvanceMs(100);
    RunToEnd(x);
    EXPECT_EQ(host.console, "done\n");
}

// ERROR in the handler jumps to the main program's CATCH, so the handler's normal return is not
// reached. The event has to become idle on this path as well, or it would stay marked as running
// and could not fire again. GOTO then takes the script back to its wait.
TEST(ScriptRuntime, ErrorLeavingAWhenHandlerMakesTheEventIdle) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host,
                      CompileScript("DIM n AS INTEGER\nWHEN MATCH \"x\" DO ERROR 5\n"
                                    "again:\nWAITFOR \"never\"\nEND\n"
                                    "CATCH ERR_MATH\nn = n + 1\nGOTO again\n"),
                      "t", nullptr);
    x.RunSlice();
    x.FeedReceivedData("x", 1);
    x.RunSlice();
    EXPECT_EQ(x.FiredEvents(), 0u);
    EXPECT_TRUE(x.WhenEventAt(0)->Idle());
    // Leaving by an error must not take the busy count below zero.
    EXPECT_GE(x.Busy(), 0);
    x.FeedReceivedData("x", 1);
    x.RunSlice();
    int16_t n;
    std::memcpy(&n, x.ReadVariable(0, 2, true), 2);
    EXPECT_EQ(n, 2); // the event fired again
    EXPECT_TRUE(x.IsRunning());
}

// The typed number is cut to the variable's width: -70000 + 65536 is -4464 for an INTEGER, and 300
// - 256 is 44 for a BYTE. A number followed by other characters keeps its leading part. The
// carriage return ends the line, while a line feed inside it is dropped.
TEST(ScriptRuntime, InputConvertsLinesAndNonNumbersGiveZero) {
    struct {
        const char* decl;
        const char* typed;
        const char* printed;
    } cases[] = {
        {"DIM v AS LONG", "42\r", "42"},
        {"DIM v AS LONG", "abc\r", "0"},
        {"DIM v AS INTEGER", "-70000\r", "-4464"},
        {"DIM v AS BYTE", "300\r", "44"},
        {"DIM v AS REAL", "2.5x\r", "2.500000"},
        {"DIM v AS REAL", "x\r", "0.000000"},
        {"DIM v$", "li\nne\r", "line"},
    };
    for (const auto& c : cases) {
        TManualClock clock;
        TFakeHost host;
        TScriptExecutor x(host, CompileScript(std::string(c.decl) + "\nINPUT #9, v\nPRINT v\n"),
                          "t", nullptr);
        // The script must have reached INPUT before the line is fed, which the wait kind confirms.
        x.RunSlice();
        EXPECT_EQ(x.WaitKind(), kWaitInput);
        x.FeedReceivedData(c.typed, int(std::strlen(c.typed)));
        RunToEnd(x);
        EXPECT_EQ(host.console, std::string(c.printed) + "\n") << c.decl << " " << c.typed;
    }
}

// The script is not run at all here: feeding the executor fills its queues without a slice, so
// nothing drains them while they are counted.
TEST(ScriptRuntime, InputQueuesAreCapped) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host, CompileScript("END\n"), "t", nullptr);
    std::string block(TScriptExecutor::kReceiveCap + 1000, 'a');
    // The bytes count up modulo 251, so block[1000] holds 1000 - 753 = 247 and block[0] holds 0.
    // Dropping the wrong end, or too few bytes, gives a different first byte.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i % 251);
    x.FeedReceivedData(block.data(), int(block.size()));
    EXPECT_EQ(x.ReceiveQueue().Size(), TScriptExecutor::kReceiveCap);
    EXPECT_EQ(x.DroppedReceived(), 1000u);
    char first = 0;
    x.ReceiveQueue().Take(first);
    EXPECT_EQ(first, block[1000]); // the oldest went first

    for (size_t i = 0; i < TScriptExecutor::kTypedCap; ++i)
        x.FeedTypedChar('k');
    // Neither the 1000 dropped bytes nor filling the typed queue exactly to its cap has sounded
    // the beep; the next key does.
    EXPECT_EQ(host.beeps, 0);
    x.FeedTypedChar('k');
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(x.TypedKeys().Size(), TScriptExecutor::kTypedCap);

    // The result tells whether the key was taken as a named key. Those that are not must leave the
    // name queue alone, or the loop below would overflow it too early.
    EXPECT_EQ(x.FeedKeyDown(8, 0), 0);    // Backspace
    EXPECT_EQ(x.FeedKeyDown(0x41, 0), 0); // a letter has no key name
    for (size_t i = 0; i < TScriptExecutor::kKeyNameCap; ++i)
        EXPECT_EQ(x.FeedKeyDown(0x70, 0), 1); // F1
    // Key names have their own cap, so the typed queue being full does not make them beep. The
    // count rises when one name more than the cap arrives.
    EXPECT_EQ(host.beeps, 1);
    x.FeedKeyDown(0x70, 0);
    EXPECT_EQ(host.beeps, 2);
    EXPECT_EQ(x.KeyNames().Size(), TScriptExecutor::kKeyNameCap);
}

// A block put at once keeps and drops what putting its bytes one by one does.
TEST(ScriptRuntime, ABlockIntoAQueueDropsAsBytesOneByOne) {
    // Both queues hold 5. {2, 3} fills them exactly and {5, 1} drops one. {3, 8} drops 11 - 5 = 6,
    // some of them from the block itself, and with {5, 12} none of the earlier values is left.
    struct {
        size_t before, block;
    } cases[] = {{0, 3}, {2, 3}, {5, 1}, {3, 8}, {5, 12}, {0, 0}};
    for (const auto& c : cases) {
        TInputQueue<int> all(5), single(5);
        // Values go on counting through both phases, so each is unique and a wrong survivor or a
        // wrong order shows.
        int next = 0;
        for (size_t i = 0; i < c.before; ++i, ++next) {
            all.PutDroppingOldest(next);
            single.PutDroppingOldest(next);
        }
        std::vector<int> block;
        size_t singleDropped = 0;
        for (size_t i = 0; i < c.block; ++i, ++next) {
            block.push_back(next);
            singleDropped += single.PutDroppingOldest(next);
        }
        EXPECT_EQ(all.PutAllDroppingOldest(block.data(), block.size()), singleDropped)
            << c.before << "+" << c.block;
        ASSERT_EQ(all.Size(), single.Size());
        // The loop stops when either queue runs out. The size check above makes sure that this
        // leaves nothing uncompared in the other.
        for (int a = 0, b = 0; all.Take(a) && single.Take(b);)
            EXPECT_EQ(a, b) << c.before << "+" << c.block;
    }
}

// RunSlice returns the number of opcodes it ran. The second call has to be bounded like the first
// and go on with the same loop, so a busy script hands control back after each slice.
TEST(ScriptRuntime, EndlessLoopYieldsToThePumpAndCanBeStopped) {
    TManualClock clock; // the clock never moves: only the opcode bound ends the slice
    TFakeHost host;
    // Held by pointer so that it can be deleted while the script is still running, and before the
    // host it refers to goes.
    auto x = std::make_unique<TScriptExecutor>(
        host, CompileScript("DIM i AS LONG\nDO\n i = i + 1\nLOOP\n"), "t", nullptr);
    EXPECT_EQ(x->RunSlice(), TScriptExecutor::kSliceOpcodes);
    EXPECT_TRUE(x->IsRunning());
    EXPECT_EQ(x->RunSlice(), TScriptExecutor::kSliceOpcodes);
    x.reset(); // the session stops it by deleting it
}

TEST(ScriptRuntime, SliceEndsAfterItsTime) {
    // Each reading moves the time on by 7 ms, so the slice's time passes through its own clock
    // readings and the result does not depend on the machine's speed.
    struct TTickingClock : TClockSource {
        uint32_t ms = 0;
        uint32_t Milliseconds() override { return ms += 7; }
        uint32_t DayTicks() override { return 0; }
    } clock;
    SetClockSource(&clock);
    TFakeHost host;
    TScriptExecutor x(host, CompileScript("DO\nLOOP\n"), "t", nullptr);
    const int steps = x.RunSlice();
    // The clock is a local object, so it is taken out again before it goes out of scope. Later
    // tests would otherwise read a dead object.
    SetClockSource(nullptr);
    // 15 reads of 7 ms pass the 100 ms.
    EXPECT_EQ(steps, 14 * TScriptExecutor::kStepsPerClockRead);
}

// A new record starts with no references, so three AddRef calls make the count 3 and the third
// Release frees it.
TEST(ScriptRuntime, StringRecordsAreSharedAndReused) {
    TScriptStringPool pool;
    const uint32_t h = pool.New("text");
    pool.AddRef(h);
    pool.AddRef(h);
    pool.AddRef(h);
    EXPECT_EQ(pool.References(h), 3);
    pool.Release(h);
    pool.Release(h);
    EXPECT_TRUE(pool.Valid(h));
    pool.Release(h);
    EXPECT_FALSE(pool.Valid(h));
    std::vector<uint32_t> live;
    // These fill the first block exactly, which works only if the record freed above is used
    // again. Records without a reference yet still count as taken, so the next one opens a second
    // block.
    for (int i = 0; i < TScriptStringPool::kBlockRecords; ++i)
        live.push_back(pool.New("x"));
    EXPECT_EQ(pool.Blocks(), 1);
    live.push_back(pool.New("43rd"));
    EXPECT_EQ(pool.Blocks(), 2);
    // Taking each count from 0 to 1 and back frees the record. The loop below then fills two
    // blocks completely, and a third would appear if even one record had not been given back.
    for (uint32_t l : live) {
        pool.AddRef(l);
        pool.Release(l);
    }
    for (int i = 0; i < 2 * TScriptStringPool::kBlockRecords; ++i)
        pool.AddRef(pool.New("again"));
    EXPECT_EQ(pool.Blocks(), 2);
}

// Each of the 500 rounds builds new strings and replaces the old ones. If assignment did not
// release the earlier value, they would not fit in the one block checked at the end. A fixed
// string of 5 cuts "abcdefg" to "abcde" but does not fill up "ab", whose length stays 2.
TEST(ScriptRuntime, StringVariablesReleaseWhatTheyHeld) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host,
                      CompileScript("DIM s$, t$, u AS STRING * 5, v$\nDIM i AS INTEGER\n"
                                    "FOR i = 1 TO 500\n s$ = \"a\" + STR(i)\n t$ = s$\nNEXT\n"
                                    "u = \"abcdefg\"\nPRINT u; \"|\"; t$; \"|\"; LEN(v$)\n"
                                    "u = \"ab\"\nPRINT u; LEN(u)\n"),
                      "t", nullptr);
    RunToEnd(x);
    EXPECT_EQ(host.console, "abcde|a500|0\nab2\n");
    EXPECT_EQ(x.FatalError(), 0);
    EXPECT_EQ(x.Strings().Live(), 0); // the main program freed its strings at the end
    EXPECT_EQ(x.Strings().Blocks(), 1);
}

// b must have its own contents: changing a.s afterwards leaves "x" in b. Assigning b to itself
// must keep its string, which would be lost if the target were cleared before the source was read.
TEST(ScriptRuntime, RecordAssignmentCopiesTheRecord) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host,
                      CompileScript("TYPE R\n n AS INTEGER\n s AS STRING * 3\nEND TYPE\n"
                                    "DIM a AS R, b AS R\na.s = \"x\": a.n = 1\nb = a\n"
                                    "a.s = \"y\"\nb = b\nPRINT b.s; a.s; b.n\n"),
                      "t", nullptr);
    RunToEnd(x);
    EXPECT_EQ(x.FatalError(), 0) << x.FatalDetail();
    EXPECT_EQ(host.console, "xy1\n");
}

namespace {

// Notes the address of each routine entry and counts the exits. Its breakpoint check answers true,
// which lets the script go on.
struct TRecordingDebugger : TScriptDebugger {
    std::vector<int32_t> entries;
    int leaves = 0;
    void EnterFunction(int32_t address, int32_t) override { entries.push_back(address); }
    void LeaveFunction(int32_t) override { ++leaves; }
    void VariableChanged(int32_t) override {}
    bool CheckBreakpoint(int32_t) override { return true; }
};

} // namespace

TEST(ScriptRuntime, DebuggerHearsRoutineEntriesAtTheirEnterOpcode) {
    TManualClock clock;
    TFakeHost host;
    const std::string image = CompileScript("DECLARE SUB S\nS\nS\nSUB S\nEND SUB\n");
    auto debugger = std::make_unique<TRecordingDebugger>();
    // The executor takes ownership of the debugger, so this plain pointer is valid only while x
    // lives.
    TRecordingDebugger* d = debugger.get();
    TScriptExecutor x(host, image, "t", std::move(debugger));
    RunToEnd(x);
    // The main program counts as a routine too: its entry comes first, followed by the two calls
    // of S. The addresses are offsets into the image, which lets the loop look up the opcode
    // there. The exits match, the main program's included.
    ASSERT_EQ(d->entries.size(), 3u);
    EXPECT_EQ(d->entries[0], 13);
    for (int32_t a : d->entries)
        EXPECT_EQ(static_cast<uint8_t>(image[size_t(a)]), scriptimage::OP_ENTER) << a;
    EXPECT_EQ(d->leaves, 3);
}

// The host has no builtin handler here. The script still starts and prints "a"; it fails when
// HANGUP is reached, so "b" does not appear.
TEST(ScriptRuntime, HostBuiltinsThatAreMissingStopWithTheirName) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host, CompileScript("PRINT \"a\"\nHANGUP\nPRINT \"b\"\n"), "t", nullptr);
    RunToEnd(x);
    EXPECT_EQ(host.console, "a\n");
    EXPECT_NE(x.FatalError(), 0);
    EXPECT_NE(x.FatalDetail().find("HANGUP is not available"), std::string::npos)
        << x.FatalDetail();
}

// TIMEOUT with an argument sets the switch and returns its earlier value, and without one it only
// reads. The output is therefore 0 followed by 30, without a separator.
TEST(ScriptRuntime, SwitchesReadAndSetThroughTheHost) {
    TManualClock clock;
    TFakeHost host;
    host.switches[138] = 9; // reset to 0 when the executor starts
    TScriptExecutor x(host,
                      CompileScript("DIM a AS INTEGER, b AS INTEGER\na = TIMEOUT(30)\n"
                                    "b = TIMEOUT()\nPRINT a; b\n"),
                      "t", nullptr);
    RunToEnd(x);
    EXPECT_EQ(host.console, "030\n");
    EXPECT_EQ(host.switches[138], 30);
}

// ParseTime gives seconds since midnight. The letter counts after minutes: "5:30p" is 17:30, but
// "5p" is read as 5:00. Twelve is special, with 12:15a at 900 seconds and 12:00p at noon.
TEST(ScriptRuntime, WhenQuietAndTimeEvents) {
    EXPECT_EQ(TWhenEventTime::ParseTime("5:30p"), 17 * 3600 + 30 * 60);
    EXPECT_EQ(TWhenEventTime::ParseTime("12:15a"), 15 * 60);
    EXPECT_EQ(TWhenEventTime::ParseTime("5p"), 5 * 3600);
    EXPECT_EQ(TWhenEventTime::ParseTime("12:00p"), 12 * 3600);
    EXPECT_EQ(TWhenEventTime::ParseTime("17:30:10"), 17 * 3600 + 30 * 60 + 10);

    // The product needs 64 bits: 64800 seconds times the ticks of a day, at about 18.2 a second,
    // is far beyond 32.
    const auto ticksAt = [](int seconds) { return uint32_t(int64_t(seconds) * kDayTicks / 86400); };
    TManualClock clock(ticksAt(18 * 3600));
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host,
                      CompileScript("DIM q AS INTEGER, t AS INTEGER\n"
                                    "WHEN QUIET 5 DO q = q + 1\n"
                                    "WHEN TIME \"5:30p\" DO t = t + 1\n"
                                    "WAITFOR \"never\"\n"),
                      "t", nullptr);
    // INTEGER variables take two bytes each in the order declared, so q is at offset 0 and t at
    // offset 2.
    const auto var = [&](int offset) {
        int16_t n;
        std::memcpy(&n, x.ReadVariable(offset, 2, true), 2);
        return n;
    };
    x.RunSlice();
    x.RunSlice();
    EXPECT_EQ(var(2), 1); // declared after 17:30 on a day it has not fired: fires at once
    EXPECT_EQ(var(0), 0);
    // Eight seconds pass in all, but just four since the byte arrived, so the five-second event
    // stays quiet. Two more make six and fire it. It then counts afresh, and six further silent
    // seconds fire it again.
    clock.AdvanceTicks(uint32_t(SecondsToTicks(4)));
    x.FeedReceivedData("z", 1); // restarts the quiet count
    clock.AdvanceTicks(uint32_t(SecondsToTicks(4)));
    x.RunSlice();
    EXPECT_EQ(var(0), 0);
    clock.AdvanceTicks(uint32_t(SecondsToTicks(2)));
    x.RunSlice();
    EXPECT_EQ(var(0), 1);
    clock.AdvanceTicks(uint32_t(SecondsToTicks(6)));
    x.RunSlice();
    EXPECT_EQ(var(0), 2);
    EXPECT_EQ(var(2), 1);        // once a day
    clock.SetTicks(ticksAt(60)); // past midnight
    // A slice is run at one minute past midnight so that the executor meets the new day before the
    // clock reaches 17:30 again.
    x.RunSlice();
    clock.SetTicks(ticksAt(17 * 3600 + 30 * 60 + 1));
    x.RunSlice();
    EXPECT_EQ(var(2), 2);
}

TEST(ScriptRuntime, NestedStepsAndModalWaitsDoNothing) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor* self = nullptr;
    // Starts at -1, so the 0 expected below also proves that the nested call was made.
    int nested = -1;
    // Refers to the executor through `self` because x does not exist yet when this function is
    // made. The pointer must be set before the script runs.
    host.builtin = [&](TScriptExecutor& x, int16_t n) {
        if (n != 117) // MSGBOX: a modal box whose loop steps the pump
            return false;
        // The argument is taken off the stack even though it is not used. The modal flag then
        // covers the nested step, which must run no opcode, or the script would move on while its
        // box is still open.
        x.PopString();
        x.SetModal(true);
        nested = self->ExecuteStep();
        x.SetModal(false);
        return true;
    };
    TScriptExecutor x(host, CompileScript("MSGBOX \"hi\"\nPRINT \"after\"\n"), "t", nullptr);
    self = &x;
    RunToEnd(x);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(host.console, "after\n");
}

// The loop has no exit of its own and does not wait, so "lost" can be printed only if the event's
// jump breaks in. GOTO leaves the loop for good, unlike a handler that returns to the place it
// interrupted.
TEST(ScriptRuntime, WhenGotoIsTakenAfterTheInterruptedStatement) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host,
                      CompileScript("DIM n AS LONG\nWHEN MATCH \"NO CARRIER\" DO GOTO lost\n"
                                    "DO\n n = n + 1\nLOOP\nlost:\nPRINT \"lost\"\n"),
                      "t", nullptr);
    x.RunSlice();
    EXPECT_TRUE(x.IsRunning());
    x.FeedReceivedData("\r\nNO CARRIER\r\n", 14);
    RunToEnd(x, 3);
    EXPECT_FALSE(x.IsRunning());
    EXPECT_EQ(x.FatalError(), 0);
    EXPECT_EQ(host.console, "lost\n");
}

// Checks the form and not the value, so it holds on any day: 8 characters with "/" at positions 3
// and 6, then 8 with ":" at position 3.
TEST(ScriptRuntime, DateAndTimeUseTheProgramsPictures) {
    const TRun r =
        RunScript("DIM d$, t$\nd$ = DATE: t$ = TIME\n"
                  "PRINT LEN(d$); MID(d$, 3, 1); MID(d$, 6, 1); LEN(t$); MID(t$, 3, 1)\n");
    EXPECT_EQ(r.line, "8//8:\n");
}

TEST(ScriptRuntime, DialogsAreNotAvailableYet) {
    const char* data = std::getenv("ZV_TEST_DATA");
    // Stops the test here if the variable is not set, since building a std::string from a null
    // pointer below is undefined.
    ASSERT_NE(data, nullptr);
    TManualClock clock;
    TFakeHost host;
    // This constructor loads the image from a path. The script's name is then the file name
    // without its directory, in capitals.
    TScriptExecutor x(host, std::string(data) + "/script/dialog.scc", nullptr);
    ASSERT_TRUE(x.IsRunning());
    EXPECT_STREQ(x.GetScriptName(), "DIALOG.SCC");
    RunToEnd(x);
    EXPECT_NE(x.FatalDetail().find("DIALOGBOX is not available"), std::string::npos)
        << x.FatalDetail();
}

namespace {

// Lets a test steer the executor from outside. `pause` holds the script for as long as it is set,
// while each of the other two requests is cleared as it is read and so acts on one wait.
struct TWaitDebugger : TScriptDebugger {
    bool endWait = false, timeout = false, pause = false;
    void EnterFunction(int32_t, int32_t) override {}
    void LeaveFunction(int32_t) override {}
    void VariableChanged(int32_t) override {}
    bool CheckBreakpoint(int32_t) override { return !pause; }
    bool WaitEndRequested() override { return std::exchange(endWait, false); }
    bool WaitTimeoutRequested() override { return std::exchange(timeout, false); }
};

} // namespace

TEST(ScriptRuntime, DebuggerEndsOrTimesOutWaitsAndPauses) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    auto owned = std::make_unique<TWaitDebugger>();
    TWaitDebugger* d = owned.get();
    TScriptExecutor x(host,
                      CompileScript("WAITFOR \"a\"\nPRINT \"one\"\nWAITFOR \"b\"\nPRINT \"two\"\n"
                                    "END\nCATCH ERR_TIMEOUT\nPRINT \"timed out\"\n"),
                      "t", std::move(owned));
    x.RunSlice();
    EXPECT_EQ(x.WaitKind(), kWaitFor);
    // The wait ends as if it had succeeded, although "a" did not arrive, so the script prints
    // "one" and goes on to the second wait.
    d->endWait = true;
    x.RunSlice();
    EXPECT_EQ(host.console, "one\n");
    d->pause = true;
    // The time-out raises the error at the second wait, which skips "two" and moves to the
    // handler. The pause must then hold the script there, with the program counter unchanged.
    d->timeout = true;
    EXPECT_EQ(x.ExecuteStep(), 1); // the wait is looked at even while paused
    const int32_t pc = x.ProgramCounter();
    EXPECT_EQ(x.ExecuteStep(), 0); // paused before the handler's first opcode
    EXPECT_EQ(x.ProgramCounter(), pc);
    d->pause = false;
    RunToEnd(x);
    EXPECT_EQ(host.console, "one\ntimed out\n");
}

// The builtin does not push a result itself. It starts a wait, and when that is over the executor
// takes the host's transfer result as the value of DOWNLOAD, so r becomes 8102.
TEST(ScriptRuntime, TransferResultBecomesTheBuiltinsResult) {
    struct THost : TFakeHost {
        uint16_t TransferResult() override { return 8102; }
    } host;
    host.builtin = [](TScriptExecutor& x, int16_t n) {
        if (n != 103) // DOWNLOAD
            return false;
        // Arguments come off the stack last first: the number 1, then the name "f".
        x.PopValue();
        x.PopString();
        x.StartTransferWait();
        return true;
    };
    TManualClock clock;
    TScriptExecutor x(host, CompileScript("DIM r AS INTEGER\nr = DOWNLOAD(\"f\", 1)\nPRINT r\n"),
                      "t", nullptr);
    x.RunSlice();
    EXPECT_EQ(x.WaitKind(), kWaitTransfer); // the slice ended for the transfer
    EXPECT_EQ(host.console, "");
    RunToEnd(x);
    EXPECT_EQ(host.console, "8102\n");
}

// The limit comes from TIMEOUT(3), not from the INPUT statement. "par" has no carriage return, so
// it does not complete the line. Two seconds are within the limit and four are past it.
TEST(ScriptRuntime, InputTimesOutAfterTheTimeoutSetting) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host,
                      CompileScript("DIM v$, old AS INTEGER\nold = TIMEOUT(3)\nINPUT #9, v\n"
                                    "END\nCATCH ERR_TIMEOUT\nPRINT \"timeout\"\n"),
                      "t", nullptr);
    x.RunSlice();
    EXPECT_EQ(x.WaitKind(), kWaitInput);
    x.FeedReceivedData("par", 3);
    clock.AdvanceTicks(uint32_t(SecondsToTicks(2)));
    x.RunSlice();
    EXPECT_TRUE(x.IsRunning());
    clock.AdvanceTicks(uint32_t(SecondsToTicks(2)));
    RunToEnd(x);
    EXPECT_EQ(host.console, "timeout\n");
}
