// Every compile error number with a script that raises it: message, file, line, column.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script/compiler/script_error.h"
#include "tests/script/compiler_driver.h"

namespace {
// One row is a script and the error number that compiling it must give. EveryNumberHasAScript
// compares the number, the line and the message; the message is not kept here, because it is
// looked up from the number through ErrorMessageText.
struct Case {
    int number;
    const char* source;
    int line; // 0: not checked
};

// Several rows may share a number when different mistakes lead to it. Lines count from 1, and a
// block still open when the text ends is reported on the line after the last one: "DO" is a single
// line and expects 2. The second row for 18 shows that a loop around a WHEN handler does not count
// as open inside the handler.
const Case kCases[] = {
    {3, "PRINT (", 1},
    {3, "'$ FOO", 1},
    {3, "'$INCLUDE inc.scr", 1},
    {3, "THEN", 1},
    {4, "DIM x\nx = 1 2", 2},
    {5, "DIM x\nx = 2147483648", 2},
    {6, "DIM r!\nr! = 1e99", 2},
    {7, "PRINT \"abc", 1},
    {8, "DIM x\nx", 2},
    {9, "DIM s$\ns$ = LEFT", 2},
    {10, "DIM x\nx = (1", 2},
    {11, "DIM s$\ns$ = LEFT(\"a\")", 2},
    {12, "DIM s$\nIF s$ THEN END", 2},
    {12, "DIM a AS STRING\na% = 1", 2},
    {13, "IF 1 END", 1},
    {14, "IF 1 THEN\nELSE\nELSE\nEND IF", 3},
    {15, "IF 1 THEN\nELSE\nELSEIF 1 THEN\nEND IF", 3},
    {16, "DO FOREVER", 1},
    {17, "LOOP", 1},
    {18, "EXIT DO", 1},
    {18, "DO\nWHEN MATCH \"a\" DO EXIT DO\nLOOP", 2},
    {19, "EXIT FOR", 1},
    {20, "EXIT WHILE", 1},
    {21, "a:\na:", 2},
    {22, "DO", 2},
    {23, "IF 1 THEN", 2},
    {24, "WHILE 1", 2},
    {25, "FOR 5 = 1 TO 2", 1},
    {26, "WEND", 1},
    {27, "FUNCTION 5", 1},
    {27, "SUB s\nEND SUB\nDIM x\nx = s", 4},
    {28, "CALL 5", 1},
    {29, "DECLARE X", 1},
    {30, "SUB s()\nEND SUB", 1},
    {31, "SUB x%\nEND SUB", 1},
    {32, "NAME \"a\" \"b\"", 1},
    {33, "DIM x AS FOO", 1},
    {34, "FUNCTION f$ AS STRING\nEND FUNCTION", 1},
    {35, "DECLARE FUNCTION f(a, b = 2)\nFUNCTION f(a$, b)\nEND FUNCTION", 2},
    {36, "DECLARE FUNCTION f(a, b = 2)\nFUNCTION f(a)\nEND FUNCTION", 2},
    {37, "DECLARE FUNCTION f(a, b = 2)\nFUNCTION f(a, b, c)\nEND FUNCTION", 2},
    {38, "SUB a\nSUB b", 2},
    {38, "IF 1 THEN\nSUB b", 2},
    {39, "EXIT SUB", 1},
    {40, "DIM a$ AS STRING", 1},
    {41, "DIM x\nDIM x", 2},
    {42, "DIM ABS", 1},
    {42, "CONST a = 1\nCONST a = 1", 2},
    {43, "DIM n\nDIM a(n)", 2},
    {43, "CATCH 2.5", 1},
    {43, "CONST c = ABS(-1)", 1},
    {44, "DIM x\nx(1) = 1", 2},
    {45, "DIM a(1.5)", 1},
    {46, "DIM a(5 TO 1)", 1},
    {46, "DIM a(20000) AS LONG", 1},
    {48, "OPEN \"f\" FOR DIRECT AS 1", 1},
    {49, "OPEN \"f\" ACCESS SHARED AS 1", 1},
    {50, "OPEN \"f\" LOCK AS 1", 1},
    {52, "DIM i\nFOR i = 1 10", 2},
    {53, "DIM i\nFOR i = 1 TO 2", 3},
    {54, "NEXT", 1},
    {55, "DIM i, j\nFOR i = 1 TO 2\nNEXT j", 3},
    {56, "SELECT 1", 1},
    {57, "SELECT CASE 1", 2},
    {58, "SELECT CASE 1\nCASE ELSE\nCASE 1", 3},
    {60, "SELECT CASE 1\nPRINT", 2},
    {60, "WHEN MATCH \"a\" DO RETURN", 1},
    {61, "SELECT CASE 1\nCASE IS AND 1", 2},
    {62, "SUB s", 2},
    {63, "FUNCTION f\nEXIT SUB", 2},
    {64, "SUB s\nEXIT FUNCTION", 2},
    {65, "FUNCTION f\nEND IF", 2},
    {66, "SUB s\nEND IF", 2},
    {67, "x = 1", 1},
    {68, "TYPE t", 2},
    {69, "TYPE INTEGER", 1},
    {70, "TYPE t\nx% AS INTEGER", 2},
    {71, "DIM x\nx.f = 1", 2},
    {72, "DIM r AS SEARCHREC\nr.NOPE = 1", 2},
    {73, "TYPE t\ns AS STRING", 2},
    {74, "SUB s(a, b)\nEND SUB\nCALL s(1, )", 3},
    {75, "FUNCTION f(a, b = 2)", 1},
    {76, "WHEN FOO DO", 1},
    {77, "WHEN QUIET 5", 1},
    {78, "WHEN MATCH \"a\" DO", 2},
    {79, "DIALOG D 0, 0, 10, 10", 2},
    {80, "DIALOG D 0, 0, 10, 10\nF AS NOTHING", 2},
    {81, "DIM x\nDIALOGBOX x", 2},
    {82, "DIALOG D 0, 0, 10, 10\nCHECKBOX \"a\", 1, 0, 0, 5, 5", 2},
    {83, "DIALOG D 0, 0, 10, 10\nF AS LTEXT \"a\", 1, 0, 0, 5, 5", 2},
    {84, "SUB X.INIT", 1},
    {85, "DIALOG D 0, 0, 10, 10\nEND DIALOG\nFUNCTION D.ID(999) AS INTEGER", 3},
    {86, "DIALOG D 0, 0, 10, 10\nF AS EDITTEXT 1, 0, 0, 5, 5\nEND DIALOG\nSUB D.F", 4},
    {87, "DIALOG D 0, 0, 10, 10\nEND DIALOG\nFUNCTION D.INIT AS INTEGER", 3},
    {88, "DECLARE SUB s LIB \"x\" ALIAS y", 1},
    {89, "DECLARE SUB s LIB x", 1},
    {90, "SUB s LIB \"x\"", 1},
    {91, "FUNCTION f AS SEARCHREC", 1},
    {92, "SUB s(a AS STRING * 10)", 1},
    {93, "SUB ABS\nEND SUB", 1},
    {94, "CATCH ALL\nCATCH ALL", 2},
    {95, "GOTO nowhere", 2},
    {95, "GOTO inside\nWHEN MATCH \"a\" DO\ninside:\nEND WHEN", 3},
    {96, "DECLARE FUNCTION f", 2},
    {97, "FLUSH PRINT", 1},
    {98, "DIALOG D 0, 0, 10, 10\nF AS CHECKBOX \"a\", 0, 0, 0, 5, 5", 2},
    {99, "DIAL PHONE 5", 1},
    {100, "SUB s\nDIM x\nWHEN MATCH \"a\" DO x = 1", 3},
    {101,
     "DIM x\nx = "
     "1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+("
     "1+(1+(1)))))))))))))))))))))))))))))))))",
     2},
    {2, "PRINT 1", 0}, // the image folder is missing: see below
};
} // namespace

TEST(ScriptErrors, EveryNumberHasAScript) {
    for (const Case& c : kCases) {
        // Error 2 concerns the output path, which no source text can provoke. InitialiseErrors
        // raises it by naming an output folder that does not exist.
        if (c.number == 2)
            continue;
        const TCompileResult r = CompileText(c.source);
        EXPECT_EQ(r.error, c.number) << c.source << "\n got: " << r.record.message;
        // The number is held twice, in the result and in the error record, and both must agree.
        EXPECT_EQ(r.record.number, r.error);
        if (c.line) {
            EXPECT_EQ(r.record.line, c.line) << c.source;
        }
        // The expected text is built from the compiler's own message table, so rewording a message
        // needs no change here as long as it keeps its single %s.
        std::string expected = zvscript::ErrorMessageText(c.number);
        if (const size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2,
                             c.number == 95 ? (r.record.line == 3 ? "INSIDE" : "NOWHERE") : "F");
        EXPECT_EQ(std::string(r.record.message), expected) << c.source;
    }
}

// The position must belong to the file that holds the faulty line, so the checks go from a single
// file to an include that fails and then to an error inside an include.
TEST(ScriptErrors, ColumnsFileAndLineText) {
    TScratchDir dir;
    // The closing quote is the 17th character of the second line with its two leading blanks
    // counted, so a column of 18 also shows that indentation is not stripped before counting.
    TCompileResult r = CompileFiles(dir, {{"main.scr", "DIM x\n  x = 1 : x = \"s\" ' note\n"}});
    EXPECT_EQ(r.error, 12);
    EXPECT_EQ(r.record.line, 2);
    EXPECT_EQ(r.record.column, 18); // at the token after the string
    // The reported text keeps the indentation and the trailing remark and loses just the line end.
    EXPECT_EQ(r.lineText, "  x = 1 : x = \"s\" ' note");
    EXPECT_EQ(std::string(r.record.file), dir.File("main.scr"));

    // An include that cannot be found is blamed on the directive, so the file is main.scr and the
    // line is 2, not the name of the absent file.
    r = CompileFiles(dir, {{"main.scr", "PRINT\n'$INCLUDE 'gone.scr'\n"}});
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.record.line, 2);
    EXPECT_EQ(std::string(r.record.file), dir.File("main.scr"));

    r = CompileFiles(dir, {{"main.scr", "'$INCLUDE 'a.scr'\n"}, {"a.scr", "PRINT\nPRINT (\n"}});
    EXPECT_EQ(r.error, 3);
    EXPECT_EQ(r.record.line, 2);
    EXPECT_EQ(std::string(r.record.file), dir.File("a.scr"));

    // An include cycle is refused instead of recursing.
    r = CompileFiles(dir,
                     {{"main.scr", "'$INCLUDE 'a.scr'\n"}, {"a.scr", "REM $INCLUDE 'a.scr'\n"}});
    // a.scr names itself through the REM spelling, so this also proves that REM $INCLUDE is obeyed
    // as a directive; read as a plain remark, it would leave nothing to refuse. The number is the
    // same as for an include that is not found.
    EXPECT_EQ(r.error, 1);

    // A line longer than the buffer is an error, not two statements.
    r = CompileFiles(dir, {{"main.scr", "PRINT \"" + std::string(300, 'x') + "\"\n"}});
    EXPECT_EQ(r.error, 3);
    // PRINT, the blank and the opening quote make 7 characters, then come 300 of x and the closing
    // quote: 7 + 300 + 1 = 308. The error text therefore holds the whole line and not just the
    // part that fits the buffer.
    EXPECT_EQ(r.lineText.size(), 308u);
}

// These errors belong to no source line, so the test drives the compiler's entry points directly.
// INIT returns a handle even when a path is bad; the failure shows when PROCESS returns 0 and
// GETERROR then returns the number. Each handle goes to DONE before the next one is made.
TEST(ScriptErrors, InitialiseErrors) {
    TScratchDir dir;
    const std::string missing = dir.File("missing.scr");
    // The progress record is optional: this handle gets one, the later ones pass nullptr to both
    // INIT and PROCESS.
    TCompilerProgress progress{};
    void* h = SCRIPTCOMPILERINIT(&progress, missing.c_str(), dir.File("x.scc").c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SCRIPTCOMPILERPROCESS(h, &progress), 0);
    TCompilerError e{};
    EXPECT_EQ(SCRIPTCOMPILERGETERROR(h, &e), 1);
    // Nothing was read, so there is no position and no line text, yet the file name must still
    // tell the user which script could not be opened.
    EXPECT_EQ(e.line, 0);
    EXPECT_EQ(e.column, 0);
    EXPECT_STREQ(e.lineText, "");
    EXPECT_EQ(std::string(e.file), missing);
    SCRIPTCOMPILERDONE(h);

    // This leaves a main.scr in the folder for the two handles below and proves that it compiles,
    // so the error 2 that follows can come only from the output path.
    const TCompileResult ok = CompileFiles(dir, {{"main.scr", "PRINT 1"}});
    ASSERT_EQ(ok.error, 0);
    h = SCRIPTCOMPILERINIT(nullptr, dir.File("main.scr").c_str(), dir.File("no/such/x.scc").c_str(),
                           nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SCRIPTCOMPILERPROCESS(h, nullptr), 0);
    // Cleared so that the message checked next cannot be left over from the first handle.
    e = TCompilerError{};
    EXPECT_EQ(SCRIPTCOMPILERGETERROR(h, &e), 2);
    EXPECT_STREQ(e.message, "Error creating output file");
    SCRIPTCOMPILERDONE(h);
    // No error: the buffer is left alone.
    TCompilerError untouched{};
    // A marker value: if GETERROR wrote to the record without an error, 77 would be gone.
    untouched.number = 77;
    h = SCRIPTCOMPILERINIT(nullptr, dir.File("main.scr").c_str(), dir.File("y.scc").c_str(),
                           nullptr);
    // PROCESS returns nonzero while work remains and 0 both at the end and on an error, so a
    // caller has to ask GETERROR which of the two it was.
    while (SCRIPTCOMPILERPROCESS(h, nullptr)) {
    }
    EXPECT_EQ(SCRIPTCOMPILERGETERROR(h, &untouched), 0);
    EXPECT_EQ(untouched.number, 77);
    SCRIPTCOMPILERDONE(h);
}

// Values the image holds in 16 bits are refused when they do not fit, never cut.
TEST(ScriptErrors, SixteenBitValuesAreCheckedNotWrapped) {
    // Each script has one value outside its range and keeps the others legal, so the error can
    // come from that value alone. Several are chosen to look harmless if cut to 16 bits: 65546 -
    // 65536 = 10 would be a normal width, 65537 would become id 1, and &H10000 would become 0.
    struct {
        const char* source;
        int line;
    } cases[] = {
        {"DIALOG D 32768, 0, 10, 10\nEND DIALOG", 1},
        {"DIALOG D 0, -32769, 10, 10\nEND DIALOG", 1},
        {"DIALOG D 0, 0, 65546, 10\nEND DIALOG", 1},
        {"DIALOG D 0, 0, 10, 40000\nEND DIALOG", 1},
        {"DIALOG D 0, 0, 10, 10\nLTEXT \"a\", 65537, 0, 0, 5, 5\nEND DIALOG", 2},
        {"DIALOG D 0, 0, 10, 10\nF AS EDITTEXT 65537, 0, 0, 5, 5\nEND DIALOG", 2},
        {"DIALOG D 0, 0, 10, 10\nLTEXT \"a\", 1, 32768, 0, 5, 5\nEND DIALOG", 2},
        {"DIALOG D 0, 0, 10, 10\nLTEXT \"a\", 1, 0, -40000, 5, 5\nEND DIALOG", 2},
        {"DIALOG D 0, 0, 10, 10\nLTEXT \"a\", 1, 0, 0, 70000, 5\nEND DIALOG", 2},
        {"DIALOG D 0, 0, 10, 10\nLTEXT \"a\", 1, 0, 0, 5, &H10000\nEND DIALOG", 2},
        {"DIALOG D 0, 0, 10, 10\nFONT 65544, \"Arial\"\nEND DIALOG", 2},
        {"CATCH 65541", 1},
    };
    for (const auto& c : cases) {
        const TCompileResult r = CompileText(c.source);
        // The number is the one the table expects for a literal too large for LONG, as in x =
        // 2147483648, so one message serves both limits.
        EXPECT_EQ(r.error, 5) << c.source << "\n got: " << r.record.message;
        EXPECT_EQ(r.record.line, c.line) << c.source;
        EXPECT_STREQ(r.record.message, "Number too large") << c.source;
    }
}

// Neither EXIT nor RETURN can leave a WHEN handler: the handler runs on the interrupted
// code's frame and GOSUB stack, and only its end resumes that code.
TEST(ScriptErrors, NothingLeavesAWhenHandlerButItsEnd) {
    // The handlers are one-line and block forms, alone or inside a SUB or FUNCTION, and one hides
    // its RETURN in an IF. In the third script the last RETURN is legal, as it ends the subroutine
    // s after END WHEN; the refused one is inside the IF.
    const char* const refused[] = {
        "WHEN MATCH \"a\" DO RETURN",
        "WHEN QUIET 5 DO\nPRINT\nRETURN\nEND WHEN",
        "GOSUB s\nEND\ns:\nWHEN MATCH \"a\" DO\nIF 1 THEN RETURN\nEND WHEN\nRETURN",
        "SUB t\nWHEN MATCH \"a\" DO EXIT SUB\nEND SUB",
        "FUNCTION f\nWHEN MATCH \"a\" DO\nEXIT FUNCTION\nEND WHEN\nEND FUNCTION",
    };
    for (const char* s : refused) {
        const TCompileResult r = CompileText(s);
        EXPECT_EQ(r.error, 60) << s << "\n got: " << r.record.message;
    }
}

TEST(ScriptErrors, AcceptedEdgeCases) {
    const char* const ok[] = {
        "DIM a%(10)\na%(1) = 2",
        "100 PRINT 1\nGOTO 0100",
        "DIM x\nIF x THEN x = 1 ELSE x = 2",
        "IF 1 THEN PRINT \"a\" ELSE PRINT \"b\"",
        "IF 1 THEN BEEP ELSE CLS",
        "SHARED",
        "DIM PASSWORD",
        "DIM i, j\nFOR i = 1 TO 2\nFOR j = 1 TO 2\nNEXT j, i",
        "DO\nLOOP UNTIL 1",
        "TYPE t\nNAME AS STRING * 10\nV(1 TO 3) AS INTEGER\nEND TYPE\nDIM r AS t\nr.V(2) = LEN(t)",
        "CONST a = 2, b = a * 3\nDIM x(b)",
        "CONST s = \"x\"\nPRINT s",
        "DECLARE SUB beep2 LIB \"user\" ALIAS \"MessageBeep\" (a AS INTEGER)\nbeep2 1",
        "DECLARE FUNCTION f(a, b = 2)\nFUNCTION f(a, b)\nf = a + b\nEND FUNCTION\nPRINT f(1)",
        "start: PRINT 1",
        "WHEN MATCH \"x\" DO\nGOTO here\nhere:\nEND WHEN",
        "DIM i\nWHILE i < 3\ni = i + 1\nWEND",
        // The limits of the 16-bit dialog values and CATCH codes fit.
        "DIALOG D -32768, 32767, 0, 1\nFONT 32767, \"A\"\n"
        "F AS CHECKBOX \"a\", 32767, -32768, 32767, -1, 2\nEND DIALOG\nCATCH -32768\n",
        // A handler may call a subroutine outside it, which returns into the handler.
        "WHEN MATCH \"a\" DO\nGOSUB s\nEND WHEN\nEND\ns:\nPRINT\nRETURN\n",
    };
    for (const char* s : ok) {
        const TCompileResult r = CompileText(s);
        // Compiling is all that is checked; the scripts are not run here.
        EXPECT_EQ(r.error, 0) << s << "\n" << r.record.message << " line " << r.record.line;
    }
}

// Nesting past the compiler's limit is error 101 on the line that goes too deep, whatever
// builds the depth: open blocks, ELSEIF and CASE branches, named constants built on one
// another, records inside records. Up to the limit the script compiles, and every tree
// is generated and destroyed without running out of stack.
TEST(ScriptErrors, PathologicalNestingIsAnErrorNotACrash) {
    using zvscript::kMaxNesting;
    // Joins line(0) to line(n - 1). A count of 0 gives an empty string, which the callers that
    // pass n - 1 rely on when n is 1.
    const auto repeat = [](int n, const std::function<std::string(int)>& line) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += line(i);
        return s;
    };
    // C0 = v, then C1 = C0 + v and so on, then C(n - 1) used.
    const auto constants = [&](const std::string& v) {
        // The returned function is called long after constants has returned, so it copies v;
        // repeat lives until the end of the test and can be held by reference.
        return [&repeat, v](int n) {
            // For n = 3 and v = 1.5 this gives C0 = 1.5, C1 = C0 + 1.5, C2 = C1 + 1.5 and PRINT
            // C2. C(k) stands on line k + 1, so the expected error line, kMaxNesting / 2 + 1, is a
            // CONST line and not the PRINT that uses it. Each constant takes up two levels, hence
            // half the limit.
            return "CONST C0 = " + v + "\n" +
                   repeat(n - 1,
                          [&v](int i) {
                              return "CONST C" + std::to_string(i + 1) + " = C" +
                                     std::to_string(i) + " + " + v + "\n";
                          }) +
                   "PRINT C" + std::to_string(n - 1) + "\n";
        };
    };
    struct {
        const char* what;
        std::function<std::string(int)> source; // of depth n
        int fits;                               // the deepest n that compiles
        // The compiler stops at the first line that goes too deep, so this line is the same for
        // every n above fits.
        int errorLine;                          // of the first n too deep
    } cases[] = {
        {"block IFs",
         [&](int n) {
             return "DIM x\n" + repeat(n, [](int) { return "IF x THEN\n"; }) +
                    repeat(n, [](int) { return "END IF\n"; });
         },
         kMaxNesting - 1, kMaxNesting + 1},
        {"DO, WHILE and FOR",
         [&](int n) {
             // The arrays are static so that the inner lambdas can use them without capturing
             // them.
             static const char* const open[] = {"DO\n", "WHILE x\n", "FOR x = 1 TO 2\n"};
             static const char* const close[] = {"LOOP\n", "WEND\n", "NEXT\n"};
             // Blocks must close in reverse order. With n = 4 the openers are DO, WHILE, FOR, DO,
             // and the indexes 3, 2, 1, 0 modulo 3 give LOOP, NEXT, WEND, LOOP.
             return "DIM x\n" + repeat(n, [](int i) { return open[i % 3]; }) +
                    repeat(n, [n](int i) { return close[(n - 1 - i) % 3]; });
         },
         kMaxNesting - 1, kMaxNesting + 1},
        {"ELSEIFs",
         [&](int n) {
             return "DIM x\nIF x THEN\n" + repeat(n, [](int) { return "ELSEIF x THEN\n"; }) +
                    "END IF\n";
         },
         kMaxNesting - 2, kMaxNesting + 1},
        {"CASEs",
         [&](int n) {
             return "DIM x\nSELECT CASE x\n" +
                    repeat(n, [](int i) { return "CASE " + std::to_string(i) + "\n"; }) +
                    "END SELECT\n";
         },
         kMaxNesting - 2, kMaxNesting + 1},
        {"REAL constants", constants("1.5"), kMaxNesting / 2, kMaxNesting / 2 + 1},
        {"STRING constants", constants("\"b\""), kMaxNesting / 2, kMaxNesting / 2 + 1},
        {"records",
         [&](int n) {
             return "TYPE T0\nX AS INTEGER\nEND TYPE\n" +
                    repeat(n - 1,
                           [](int i) {
                               return "TYPE T" + std::to_string(i + 1) + "\nX AS T" +
                                      std::to_string(i) + "\nEND TYPE\n";
                           }) +
                    "DIM v AS T" + std::to_string(n - 1) + ", w AS T" + std::to_string(n - 1) +
                    "\nv = w\n";
         },
         kMaxNesting - 1, 3 * (kMaxNesting - 1) + 2},
    };
    for (const auto& c : cases) {
        const TCompileResult fits = CompileText(c.source(c.fits));
        EXPECT_EQ(fits.error, 0) << c.what << ": " << fits.record.message << " line "
                                 << fits.record.line;
        // An image shows that code was generated for the deepest accepted tree, not merely that it
        // was parsed.
        EXPECT_FALSE(fits.image.empty()) << c.what;
        // One past the limit pins the exact border; 70000 shows that far deeper input stops at the
        // same line instead of using up the stack.
        for (const int n : {c.fits + 1, 70000}) {
            const TCompileResult r = CompileText(c.source(n));
            EXPECT_EQ(r.error, 101) << c.what << " " << n << ": " << r.record.message;
            EXPECT_EQ(r.record.line, c.errorLine) << c.what << " " << n;
        }
    }
    // Parentheses cannot nest deeper than a line is long: such a line is refused whole.
    const std::string parens =
        "DIM x\nx = " + std::string(200000, '(') + "1" + std::string(200000, ')') + "\n";
    const TCompileResult r = CompileText(parens);
    // The line is refused as it is read, before its brackets are counted as nesting, so the number
    // is 3 and not 101. The column stays at 255 although the line has 4 + 200000 + 1 + 200000
    // characters.
    EXPECT_EQ(r.error, 3);
    EXPECT_EQ(r.record.line, 2);
    EXPECT_EQ(r.record.column, 255);
}

// A constant built from an earlier one twice doubles the code of each use: past the
// limit of one expression's nodes that is error 101, long before the doubling hangs.
TEST(ScriptErrors, ConstantsDoublingTheirCodeAreTooComplex) {
    // C(k) expands to 2 to the power k copies of 1.5 and is defined on line k + 1. With n = 10 the
    // largest is C9 with 512 copies; with n = 60 it would be C59, far too large to build.
    const auto doubling = [](int n) {
        std::string s = "CONST C0 = 1.5\n";
        for (int i = 1; i < n; ++i)
            s += "CONST C" + std::to_string(i) + " = C" + std::to_string(i - 1) + " + C" +
                 std::to_string(i - 1) + "\n";
        return s + "PRINT C" + std::to_string(n - 1) + "\n";
    };
    const TCompileResult fits = CompileText(doubling(10));
    EXPECT_EQ(fits.error, 0) << fits.record.message;
    const TCompileResult r = CompileText(doubling(60));
    EXPECT_EQ(r.error, 101) << r.record.message;
    EXPECT_STREQ(r.record.message, "Expression too complex");
    EXPECT_GT(r.record.line, 10);
    EXPECT_LT(r.record.line, 20);
}
