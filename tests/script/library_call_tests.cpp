// Library calls of scripts against a library built here with gcc -shared: refused until
// the settings list it, then called with byte, 2-byte, 4-byte, string and record arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/script/runtime_support.h"
#include "tests/support/scratch_dir.h"

namespace {

// Each function gives a result that shows whether its arguments arrived whole. mixed puts every
// argument in its own decimal places: (3, 2.5, 7, 0.25) gives 3000000 + 250000 + 70 + 1 = 3250071,
// so a swapped or lost argument changes the number. The buffer in greet is static because the
// pointer is used after the function returns. fill_record copies 4 bytes, the three letters and
// their closing zero.
const char* const kLibrarySource = R"(
#include <stdio.h>
#include <string.h>
int add_word_long(short a, int b) { return a + b; }
int twice_byte(unsigned char c) { return c * 2; }
int text_length(const char* s) { return (int)strlen(s); }
static char greeting[64];
const char* greet(const char* name, short n) {
    snprintf(greeting, sizeof greeting, "hello %s %d", name, n);
    return greeting;
}
const char* no_text(void) { return 0; }
int fill_record(char* r) { memcpy(r + 30, "XYZ", 4); return 3; }
float scale(float x, float by) { return x * by; }
int mixed(short a, float b, int c, float d) {
    return a * 1000000 + (int)(b * 100) * 1000 + c * 10 + (int)(d * 4);
}
float half(int n) { return n / 2.0f; }
)";

class TLibraryHost : public TFakeHost {
public:
    // Decides from the current value of allowed at each call, so a test can change the list
    // between two scripts on the same host.
    bool LibraryAllowed(const std::string& library) override {
        return LibraryListed(allowed, library);
    }
    std::string allowed;
};

class ScriptLibrary : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in here also keeps the test body from running, so the tests can
    // rely on library_ naming a library that was built.
    void SetUp() override {
        if (std::system("command -v gcc > /dev/null") != 0)
            GTEST_SKIP() << "gcc is not installed";
        // The stream is a temporary that is closed at the end of this statement, so the source is
        // completely on disk before gcc reads it.
        std::ofstream(dir_.File("lib.c")) << kLibrarySource;
        library_ = dir_.File("libscripttest.so");
        const std::string cc = "gcc -shared -fPIC -o " + library_ + " " + dir_.File("lib.c");
        ASSERT_EQ(std::system(cc.c_str()), 0);
    }
    // These lines precede every test script, and ALIAS ties the script's name to the C name.
    // not_there is absent from the source on purpose, for the error 8 cases. Declaring it does no
    // harm by itself, as scripts that never call Missing& end with error 0.
    std::string Declares() const {
        const std::string lib = " LIB \"" + library_ + "\"";
        return "DECLARE FUNCTION AddWL&" + lib +
               " ALIAS \"add_word_long\" (a AS INTEGER, b AS LONG)\n"
               "DECLARE FUNCTION Twice%" +
               lib + " ALIAS \"twice_byte\" (c AS BYTE)\n" + "DECLARE FUNCTION TextLen&" + lib +
               " ALIAS \"text_length\" (s AS STRING)\n" + "DECLARE FUNCTION Greet$" + lib +
               " ALIAS \"greet\" (s AS STRING, n AS INTEGER)\n" + "DECLARE FUNCTION NoText$" + lib +
               " ALIAS \"no_text\"\n" + "DECLARE FUNCTION Fill&" + lib +
               " ALIAS \"fill_record\" (r AS SEARCHREC)\n" + "DECLARE FUNCTION Missing&" + lib +
               " ALIAS \"not_there\"\n" + "DECLARE FUNCTION Scale!" + lib +
               " ALIAS \"scale\" (x AS REAL, by AS REAL)\n" + "DECLARE FUNCTION Mixed&" + lib +
               " ALIAS \"mixed\" (a AS INTEGER, b AS REAL, c AS LONG, d AS REAL)\n" +
               "DECLARE FUNCTION Half!" + lib + " ALIAS \"half\" (n AS LONG)\n";
    }
    // The returned pointer belongs to x_ and is valid only until the next Start, which replaces
    // the executor. The console is cleared first because host_ outlives the scripts of one test.
    TScriptExecutor* Start(const std::string& body) {
        host_.console.clear();
        x_ = std::make_unique<TScriptExecutor>(host_, CompileScript(Declares() + body), "t",
                                               nullptr);
        RunToEnd(*x_);
        return x_.get();
    }

    TScratchDir dir_;
    std::string library_;
    TLibraryHost host_;
    // Declared last so that it is destroyed first: the executor was built on host_, and its
    // library lies in dir_.
    std::unique_ptr<TScriptExecutor> x_;
};

TEST_F(ScriptLibrary, RefusedUntilListedThenCalled) {
    const std::string body = "PRINT AddWL&(-2, 70000)\n";
    // The last list holds the right path with one more letter, which shows that an entry merely
    // beginning with the library's path does not allow it.
    for (const std::string& list : {std::string(), std::string("other.so"), library_ + "x"}) {
        host_.allowed = list;
        TScriptExecutor* x = Start(body);
        EXPECT_EQ(x->FatalError(), 7) << list;
        EXPECT_NE(x->FatalDetail().find(library_), std::string::npos) << x->FatalDetail();
        EXPECT_NE(x->FatalDetail().find("zvwin.ini [Scripts] AllowedLibraries"), std::string::npos);
        EXPECT_EQ(host_.console, "");
    }
    // Commas, semicolons and blanks around the entries are mixed here to show that the library is
    // still found between them.
    host_.allowed = "first.so, " + library_ + " ;last.so";
    TScriptExecutor* x = Start(body);
    EXPECT_EQ(x->FatalError(), 0) << x->FatalDetail();
    EXPECT_EQ(host_.console, "69998\n");
}

TEST_F(ScriptLibrary, ArgumentsAndResultsOfEveryWidth) {
    host_.allowed = library_;
    // Several values sit at the edge of a width. 32767 + 1 gives 32768 only if the result is wider
    // than 2 bytes, and Twice%(200) would be -112 if the byte were taken as signed. The null
    // pointer from NoText$ must become an empty string, shown by the brackets.
    struct {
        const char* expression;
        const char* printed;
    } cases[] = {
        {"AddWL&(32767, 1)", "32768"},
        {"AddWL&(-32768, 100000)", "67232"},
        {"AddWL&(1, 2147483647)", "-2147483648"},
        {"Twice%(200)", "400"},
        {"TextLen&(\"four\")", "4"},
        {"TextLen&(\"\")", "0"},
        {"TextLen&(s$)", "11"},
        {"Greet$(\"you\", -5)", "hello you -5"},
        {"\"[\" + NoText$ + \"]\"", "[]"},
        // REAL parameters and results travel as C floats, apart from the integers.
        {"Scale!(1.5, 4)", "6.000000"},
        {"Scale!(r!, r!)", "0.250000"},
        {"Scale!(-3, r! + 1)", "-4.500000"},
        {"Mixed&(3, 2.5, 7, 0.25)", "3250071"},
        {"Mixed&(-1, r!, 2, 1)", "-949976"},
        {"Half!(7)", "3.500000"},
        {"Half!(-1) * 4", "-2.000000"},
    };
    for (const auto& c : cases) {
        TScriptExecutor* x =
            Start(std::string("DIM s$, r!\ns$ = \"eleven char\"\nr! = 0.5\nPRINT ") + c.expression +
                  "\n");
        EXPECT_EQ(x->FatalError(), 0) << c.expression << ": " << x->FatalDetail();
        EXPECT_EQ(host_.console, std::string(c.printed) + "\n") << c.expression;
    }
}

TEST_F(ScriptLibrary, RecordsPassAsTheirAddressInTheSegment) {
    host_.allowed = library_;
    // The library writes the record's NAME field (at byte 30).
    TScriptExecutor* x = Start("DIM r AS SEARCHREC, n AS LONG\nn = Fill&(r)\n"
                               "PRINT n; \" \"; MID(r.NAME, 1, 1); \"|\"; LEN(r.NAME)\n");
    EXPECT_EQ(x->FatalError(), 0) << x->FatalDetail();
    // Shows both directions: 3 is the function's result, while X and the length 3 come from the
    // bytes the library wrote into the script's own record.
    EXPECT_EQ(host_.console, "3 X|3\n");
}

TEST_F(ScriptLibrary, MissingLibrariesAndFunctionsAreCatchable) {
    // 8: no such function in a library that loads; 7: an allowed library that is not there.
    const std::string gone = dir_.File("gone.so");
    // The missing library is listed too, so error 7 here comes from failing to load it and not
    // from the refusal that gives the same number when a library is not listed.
    host_.allowed = library_ + " " + gone;
    const std::string declareGone = "DECLARE FUNCTION Gone&" + (" LIB \"" + gone + "\"\n");
    // Each error is tried twice: without a handler it becomes the fatal error, and with a matching
    // CATCH the handler prints and FatalError stays 0.
    struct {
        std::string body;
        int32_t fatal;
        const char* printed;
    } cases[] = {
        {"PRINT Missing&\n", 8, ""},
        {"PRINT Missing&\nEND\nCATCH 8\nPRINT \"caught\"\n", 0, "caught\n"},
        {declareGone + "PRINT Gone&\n", 7, ""},
        {declareGone + "PRINT Gone&\nEND\nCATCH 7\nPRINT \"caught\"\n", 0, "caught\n"},
    };
    for (const auto& c : cases) {
        TScriptExecutor* x = Start(c.body);
        EXPECT_EQ(x->FatalError(), c.fatal) << c.body;
        EXPECT_EQ(host_.console, c.printed) << c.body;
    }
}

} // namespace
