// Damaged images and runaway scripts stop with a message naming the check and the offset
// of the opcode, never a crash.
#include <gtest/gtest.h>

#include "tests/script/image_builder.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"

using namespace scriptimage;
using namespace imagebuilder;

namespace {

// What is left of a run once its executor and host are gone; the texts are copied out.
struct TStopped {
    // The fatal code, 0 when the script ended or was refused without one.
    int32_t error;
    int32_t err;
    std::string detail;
    // Set when the host was asked to report that the script needs recompiling.
    bool recompile;
};

// Runs an image on a fresh host and clock. Twenty slices are the limit, so an image that neither
// ends nor stops with an error fails the check on IsRunning.
TStopped RunImage(const std::string& image) {
    TManualClock clock;
    TFakeHost host;
    TScriptExecutor x(host, image, "bad.scc", nullptr);
    RunToEnd(x, 20);
    EXPECT_FALSE(x.IsRunning());
    return {x.FatalError(), x.ErrorCode(), x.FatalDetail(), !host.recompile.empty()};
}

} // namespace

// The offsets count from the start of the image: the header takes 13 bytes and Enter() 11, so the
// first opcode after it is at 24. Operands move the next opcode on: a PUSHLONG is 1 + 4 bytes,
// which puts the LOADINT behind it at 29, and a PUSHSHORT is 1 + 2, which puts it at 27.
TEST(ScriptRuntimeChecks, DamagedImagesStopNamingTheCheck) {
    // One push more than the 32 cells of the value stack. Each push is one byte, so the 33rd,
    // which fails, is at 24 + 32.
    const std::string push33 = [] {
        std::string s;
        for (int i = 0; i < 33; ++i)
            s += Op(OP_PUSH0);
        return s;
    }();
    struct {
        const char* what;
        std::string image;
        // Text that the detail must contain, with the offending value in brackets where there is
        // one. The order of the checks shows too: STOREINT with a single cell reports the
        // underflow before it looks at the negative offset.
        const char* check;
        // Where the failing opcode starts, not its operand: a PUSHLONG cut short is reported at
        // 24. Faults of the header itself are reported at 0.
        int offset;
    } cases[] = {
        {"jump past the code", Image(Enter() + Jump(JK_GOTO, 9999)),
         "jump target outside the code (9999)", 24},
        {"jump into the header", Image(Enter() + Jump(JK_IFTRUE, 5)), "jump target", 24},
        {"code without an end", Image(Enter()), "program counter outside the code (24)", 24},
        {"operand cut by the data table", Image(Enter() + Op(OP_PUSHLONG) + "\x01"),
         "program counter outside the code", 24},
        {"33 cells", Image(Enter() + push33), "value stack overflow (32)", 24 + 32},
        {"pop of nothing", Image(Enter() + Op(OP_POP)), "value stack underflow", 24},
        {"number as a string", Image(Enter() + Op(OP_PUSH0) + Op(OP_POPSTR)),
         "string expected on the value stack", 25},
        {"offset beyond the segment",
         Image(Enter() + Op(OP_PUSHLONG) + I32(40000) + Op(OP_LOADINT) + "\x04"),
         "variable offset outside the segment (40000)", 29},
        {"negative offset", Image(Enter() + Op(OP_PUSHSHORT) + I16(-1) + Op(OP_STOREINT) + "\x04"),
         "value stack underflow", 27},
        {"negative offset read",
         Image(Enter() + Op(OP_PUSHSHORT) + I16(-1) + Op(OP_LOADINT) + "\x02"),
         "variable offset outside the segment (-1)", 27},
        {"last bytes of the segment",
         Image(Enter() + Op(OP_PUSHSHORT) + I16(32750) + Op(OP_LOADINT) + "\x04"),
         "variable offset outside the segment (32750)", 27},
        {"copy out of the segment",
         Image(Enter() + Op(OP_PUSHSHORT) + I16(32000) + Op(OP_PUSH0) + Op(OP_COPYBLOCK) +
               I16(1000)),
         "variable offset outside the segment (32000)", 28},
        {"clear of a negative length", Image(Enter() + Op(OP_CLEAR) + I16(0) + I16(-4)),
         "clear length (-4)", 24},
        {"string constant past the data", Image(Enter() + Op(OP_PUSHSTR) + I32(100)),
         "string constant offset (100)", 24},
        {"string constant too long",
         Image(Enter() + Op(OP_PUSHSTR) + I32(0) + Op(OP_ENDSCRIPT), I16(50) + "abc"),
         "string constant length (50)", 24},
        {"WHEN return outside a handler", Image(Enter() + Op(OP_ENDWHEN)),
         "WHEN return without a running event", 24},
        {"routine exit first", Image(Op(OP_LEAVE) + I16(0)), "routine exit without an entry", 13},
        {"no operator",
         Image(Enter() + Op(OP_PUSH0) + Op(OP_PUSH0) + Op(OP_INTOP) + std::string(1, 0)),
         "integer operator (0)", 26},
        {"real power of no operator",
         Image(Enter() + Op(OP_PUSH0) + Op(OP_PUSH0) + Op(OP_REALOP) + "\x07"), "real operator (7)",
         26},
        {"jump kind 9", Image(Enter() + Jump(9, 13)), "jump kind (9)", 24},
        {"negative frame", Image(Enter(13, -5)), "frame size (-5)", 13},
        {"parameters that are not there", Image(Enter(13, 0, 3)), "parameter count (3)", 13},
        {"frame beyond the segment", Image(Enter(13, 32760)),
         "routine frames beyond the variable segment", 13},
        {"error handler in the header", Image(Enter(5) + Op(OP_PUSH0) + Op(OP_CHECK) + "\x06"),
         "error handler address (5)", 25},
        {"static area beyond the segment", Image(Op(OP_ENDSCRIPT), "", 32760),
         "static area size in the header (32760)", 0},
        {"data table beyond the file", Header(0, 99999) + Op(OP_ENDSCRIPT),
         "data table offset in the header (99999)", 0},
        {"data table in the header", Header(0, 4) + Op(OP_ENDSCRIPT),
         "data table offset in the header (4)", 0},
        {"dialog template past the data", Image(Enter() + Op(OP_PUSH0) + Op(OP_RUNDIALOG) + I32(7)),
         "dialog template offset (7)", 25},
    };
    for (const auto& c : cases) {
        const TStopped s = RunImage(c.image);
        EXPECT_EQ(s.error, 1) << c.what;
        // A search and not a comparison, since the detail also holds the offset and a case may
        // give only the start of the message.
        EXPECT_NE(s.detail.find(c.check), std::string::npos) << c.what << ": " << s.detail;
        EXPECT_NE(s.detail.find("at offset " + std::to_string(c.offset)), std::string::npos)
            << c.what << ": " << s.detail;
    }
}

// These stops are told apart by their code, and the run of a script that goes on by code 0.
TEST(ScriptRuntimeChecks, FatalCodesWithoutACheck) {
    // An opcode above 50 and a jump to 0 are "Invalid opcode"; a WHEN GOTO from another
    // routine is error 14.
    EXPECT_EQ(RunImage(Image(Enter() + Op(51))).error, 1);
    // The empty detail sets this apart from the failed checks, which share error 1 but say what
    // was wrong.
    EXPECT_EQ(RunImage(Image(Enter() + Op(51))).detail, "");
    EXPECT_EQ(RunImage(Image(Enter() + Jump(JK_GOTO, 0))).error, 1);
    EXPECT_EQ(RunImage(Image(Enter() + Jump(JK_WHENGOTO, 13) + I16(7))).error, 14);
    // A built-in number past the table does nothing.
    const TStopped beyond =
        RunImage(Image(Enter() + Op(OP_CALLBUILTIN) + I16(154) + Op(OP_ENDSCRIPT)));
    // The call is passed over and the script reaches its ENDSCRIPT.
    EXPECT_EQ(beyond.error, 0);
    // A library the settings do not list: error 7 past any handler, saying which library
    // and which setting.
    const std::string data = I16(1) + "f" + I16(5) + "lib.x";
    // The library name is pushed first, from offset 3 of the data, because "f" with its two length
    // bytes fills 0 to 2. Enter(37) names an error handler at the ENDSCRIPT: 24 + 1 + 1 + 5 + 5 +
    // 1 = 37. Were the error caught, the script would end there with code 0, so the 7 below proves
    // that the handler was passed by.
    const TStopped lib =
        RunImage(Image(Enter(37) + Op(OP_PUSH0) + Op(OP_PUSH0) + Op(OP_PUSHSTR) + I32(3) +
                           Op(OP_PUSHSTR) + I32(0) + Op(OP_CALLLIB) + Op(OP_ENDSCRIPT),
                       data));
    EXPECT_EQ(lib.error, 7);
    EXPECT_NE(lib.detail.find("\"lib.x\""), std::string::npos) << lib.detail;
    EXPECT_NE(lib.detail.find("[Scripts] AllowedLibraries"), std::string::npos) << lib.detail;
}

// Library arguments: only the handles of ABSADDR and STRTOCSTR become addresses, each of
// four bytes, and the sizes add up to the total the call gives.
TEST(ScriptRuntimeChecks, LibraryArgumentsAreChecked) {
    // Each string has a two-byte length before it, so "f" is at 0 and "l" at 3.
    const std::string data = I16(1) + "f" + I16(1) + "l";
    // The end of a library call: library, then function, then the call. It has to follow the
    // arguments, their total and their count.
    const std::string names = Op(OP_PUSHSTR) + I32(3) + Op(OP_PUSHSTR) + I32(0) + Op(OP_CALLLIB);
    // The operand is a single byte, enough for the small values, sizes and counts here.
    auto pushByte = [](int v) { return Op(OP_PUSHBYTE) + char(v); };
    // Two bytes carry the negative sizes, such as -2 and the mark of a float argument.
    auto pushShort = [](int v) { return Op(OP_PUSHSHORT) + I16(int16_t(v)); };
    // The code pushes each argument as its value and its size, then the total of the sizes, then
    // the number of arguments. So 7, 4, 8, 1 is one argument of four bytes with a claimed total of
    // 8, and the message gives that 8. For a float result kLibraryRealResult is added to the
    // count, which must be taken off again before the 9 is checked.
    struct {
        const char* what;
        std::string code;
        const char* check;
    } cases[] = {
        {"address outside the segment", Op(OP_PUSHLONG) + I32(40000) + Op(OP_ABSADDR),
         "variable offset outside the segment (40000)"},
        {"address of two bytes",
         Op(OP_PUSH0) + Op(OP_ABSADDR) + pushByte(2) + pushByte(2) + pushByte(1) + names,
         "library argument address"},
        {"sizes that do not add up", pushByte(7) + pushByte(4) + pushByte(8) + pushByte(1) + names,
         "library argument bytes (8)"},
        {"size of three", pushByte(7) + pushByte(3) + pushByte(3) + pushByte(1) + names,
         "library argument size (3)"},
        {"more arguments than cells", pushByte(4) + pushByte(9) + names,
         "library argument count (9)"},
        {"a float result's count past the cells",
         pushByte(4) + Op(OP_PUSHLONG) + I32(kLibraryRealResult + 9) + names,
         "library argument count (9)"},
        {"a negative size other than a float's",
         pushByte(7) + pushShort(-2) + pushByte(2) + pushByte(1) + names,
         "library argument size (-2)"},
        {"a float counted as more than four bytes",
         pushByte(7) + pushShort(kLibraryRealArgument) + pushByte(8) + pushByte(1) + names,
         "library argument bytes (8)"},
    };
    for (const auto& c : cases) {
        // The first case stops at its ABSADDR, before any call; the others get as far as CALLLIB.
        const TStopped s = RunImage(Image(Enter() + c.code + Op(OP_ENDSCRIPT), data));
        EXPECT_EQ(s.error, 1) << c.what;
        EXPECT_NE(s.detail.find(c.check), std::string::npos) << c.what << ": " << s.detail;
    }
}

// A refused header is no fatal error: the script does not run and the host is told to recompile
// it. Each of the three images departs from a good one in a single part of the header.
TEST(ScriptRuntimeChecks, HeadersThatAreRefusedOrTooShort) {
    const std::string code = Enter() + Op(OP_ENDSCRIPT);
    for (const std::string& image :
         {Header(0, 13 + int64_t(code.size()), 153) + code,
          Header(0, 13 + int64_t(code.size()), 154, '2') + code, "KBWX" + Image(code).substr(4)}) {
        const TStopped s = RunImage(image);
        EXPECT_TRUE(s.recompile);
        EXPECT_EQ(s.error, 0);
    }
    // A good header with its data table at 13 leaves no code at all. That stops quietly, with
    // neither an error nor a request to recompile.
    const TStopped s = RunImage(Header(0, 13));
    EXPECT_FALSE(s.recompile);
    EXPECT_EQ(s.error, 0);
    TFakeHost host;
    // This constructor takes a path instead of an image. With no file there the executor is
    // stopped from the start, yet it has its script name, the last part of the path in capitals.
    TScriptExecutor missing(host, std::string("/nonexistent/x.scc"), nullptr);
    EXPECT_FALSE(missing.IsRunning());
    EXPECT_STREQ(missing.GetScriptName(), "X.SCC");
}

// Each script would go on for ever, and a different limit ends each one. In the second, 200 LONGs
// of four bytes make a frame of over 800 bytes, so the variable segment, which ends below 32754,
// is full after some 40 calls, before the nesting limit. In the last, the string doubles from 2
// bytes, and the 15th doubling would make 65536, one more than allowed.
TEST(ScriptRuntimeChecks, RunawayScriptsStop) {
    struct {
        const char* source;
        const char* check;
    } cases[] = {
        {"DECLARE SUB R\nR\nSUB R\n R\nEND SUB\n", "too deep"},
        {"DECLARE SUB R(n AS LONG)\nR 1\nSUB R(n AS LONG)\n DIM big(1 TO 200) AS LONG\n R n\n"
         "END SUB\n",
         "routine frames beyond the variable segment"},
        {"again:\nGOSUB again\n", "GOSUB nesting too deep (4096)"},
        {"DIM n AS INTEGER\nDO\n WHEN MATCH \"x\" DO n = 1\nLOOP\n", "too many WHEN events (1024)"},
        {"DIM s$\ns$ = \"ab\"\nDO\n s$ = s$ + s$\nLOOP\n", "string longer than 65535 bytes"},
    };
    for (const auto& c : cases) {
        TManualClock clock;
        TFakeHost host;
        TScriptExecutor x(host, CompileScript(c.source), "t", nullptr);
        // The limit must be reached within 50 slices; a script still running then has code 0 and
        // fails the next check.
        RunToEnd(x, 50);
        EXPECT_EQ(x.FatalError(), 1) << c.source;
        EXPECT_NE(x.FatalDetail().find(c.check), std::string::npos)
            << c.source << ": " << x.FatalDetail();
    }
}
