// Edge cases of the script runtime, one table line each, grouped by subsystem: hand-made
// images for the value stack and the opcodes, compiled scripts for the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/tick_timer.h"
#include "platform/sys/host_files.h"
#include "tests/script/image_builder.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"

using namespace scriptimage;
using namespace imagebuilder;

namespace {

// Drives the script executor through unusual values, damaged images and awkward timing, and checks
// its output, stack, errors and string records. Table tests hand their rows to CheckImages, which
// runs bytecode put together byte by byte, or to CheckScripts, which compiles source text first.
// The other tests step the executor themselves: they run a slice until the script waits, move a
// clock they control or feed bytes and keys, and run further slices. Time passes only as the
// test's clock says, so the clock has to be moved before the slice that should notice it.
struct TImageCase {
    const char* what;
    std::string image;
    int32_t error = 0;
    const char* check = ""; // a part of the stop's detail
    std::vector<int32_t> cells = {};
    int32_t err = 0;
    const char* line = "";      // written to channel 9
    std::string variables = ""; // the first bytes of variable memory
};

// Runs each image on a fresh clock, host and executor, so no row sees the state of another. The
// detail text and the variable bytes are compared only where the row gives them; the pending
// error, the line, the live strings and the WHEN events are checked for every row, also after a
// fatal stop.
void CheckImages(const std::vector<TImageCase>& cases) {
    for (const TImageCase& c : cases) {
        TManualClock clock;
        TFakeHost host;
        TScriptExecutor x(host, c.image, "hand.scc", nullptr);
        RunToEnd(x, 20);
        EXPECT_FALSE(x.IsRunning()) << c.what;
        EXPECT_EQ(x.FatalError(), c.error) << c.what << ": " << x.FatalDetail();
        if (*c.check) {
            EXPECT_NE(x.FatalDetail().find(c.check), std::string::npos)
                << c.what << ": " << x.FatalDetail();
        }
        std::vector<int32_t> cells;
        int strings = 0;
        // Cell 0 is the bottom of the stack, so a row lists its cells in the order they were
        // pushed. The comparison with 'S' adds 1 for each cell that holds a string.
        for (int i = 0; i < x.StackDepth(); ++i) {
            cells.push_back(x.Cell(i).value);
            strings += x.Cell(i).type == 'S';
        }
        // After a fatal stop the remaining cells are not compared, so rows that expect an error
        // need not list them.
        if (c.error == 0) {
            EXPECT_EQ(cells, c.cells) << c.what;
        }
        // ErrorCode() is the error still pending in the script, apart from the one that stopped
        // it: a row can end normally with error 0 and still leave err at 6.
        EXPECT_EQ(x.ErrorCode(), c.err) << c.what;
        EXPECT_EQ(host.line, c.line) << c.what;
        // Every string record still alive is held by a cell: nothing leaked or freed early.
        EXPECT_EQ(x.Strings().Live(), strings) << c.what;
        EXPECT_EQ(x.WhenEventCount(), 0u) << c.what;
        if (!c.variables.empty()) {
            // The length comes from the expected text, so trailing zeros count, and a row must
            // build that text with an explicit length to keep them.
            const uint8_t* v = x.ReadVariable(0, int32_t(c.variables.size()), true);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(v), c.variables.size()),
                      c.variables)
                << c.what;
        }
    }
}

// Joins the parts in order. A plain literal such as "\x06" becomes a string only up to its first
// zero byte, so operands that contain zeros have to come from I16, I32 or a string built with a
// length.
std::string Code(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts)
        s += p;
    return s;
}

// Two bytes of code. The handler and jump offsets in the tables are counted by hand from such
// sizes, so a change here would shift them all. Only the low byte of v is kept.
std::string PushByte(int v) {
    return Op(OP_PUSHBYTE) + char(v);
}
// Three bytes of code; needed for values outside a byte's range, and used for channel -1.
std::string PushShort(int v) {
    return Op(OP_PUSHSHORT) + I16(v);
}
const std::string kEnd = Op(OP_ENDSCRIPT);
// A main-program handler that leaves the program, so an error left set becomes fatal.
const std::string kLeave = Op(OP_LEAVE) + I16(0);

// Stores the string constant at the entry into a STRING * 5 at offset 0, then prints the
// variable's text to the default channel.
std::string StoreAndPrintFixed(int32_t entry) {
    // The channel -1 is pushed before the text is loaded because PRINTSTR expects the string on
    // top and the channel below it. The store and the load both name length 5, which must agree
    // for the text to come back.
    return Op(OP_PUSHSTR) + I32(entry) + Op(OP_PUSH0) + Op(OP_STOREFIXSTR) + I16(5) +
           PushShort(-1) + Op(OP_PUSH0) + Op(OP_LOADFIXSTR) + I16(5) + Op(OP_PRINTSTR);
}

// The texts are only pointed to, so whatever builds them must live until CheckScripts returns.
struct TScriptCase {
    const char* what;
    const char* source;
    const char* printed; // on channel 0
    int32_t error = 0;
};

// The executor gets no debugger, and every script must reach its end by itself; one that still
// waits after RunToEnd fails the first check.
void CheckScripts(const std::vector<TScriptCase>& cases) {
    for (const TScriptCase& c : cases) {
        TManualClock clock;
        TFakeHost host;
        host.builtin = WaitBuiltins;
        TScriptExecutor x(host, CompileScript(c.source), "t.scc", nullptr);
        RunToEnd(x);
        EXPECT_FALSE(x.IsRunning()) << c.what;
        EXPECT_EQ(host.console, c.printed) << c.what;
        EXPECT_EQ(x.FatalError(), c.error) << c.what << ": " << x.FatalDetail();
    }
}

// Copies the bytes out because the variable memory is a byte array with no promise of alignment
// for an int16_t. The offsets follow the DIM order, so a second INTEGER is at 2.
int16_t Int16At(TScriptExecutor& x, int32_t offset) {
    int16_t v;
    std::memcpy(&v, x.ReadVariable(offset, 2, true), 2);
    return v;
}

} // namespace

// Opcode semantics and the checks on a damaged image, on images made by hand (code from
// offset 24, behind the 11-byte routine entry).
TEST(ScriptEdgeCases, StackAndValuesOnHandMadeImages) {
    const std::string ab = I16(7) + "abcdefg" + I16(2) + "ab"; // entries at 0 and 9
    // Rows that expect a fatal stop often have no END, since it would not be reached. Two traces:
    // 0x80FF is stored as FF 80 00 00, so width 1 loads 255 and width 2 loads 33023 - 65536 =
    // -32513. In the WHEN GOTO row the jump and its extra word take 24 to 31, PUSHBYTE 1 is at 32
    // and CHECKJUMP at 34; the jump to 38 reaches the second END and skips PUSHBYTE 2, which
    // leaves only the 1.
    CheckImages({
        {"DUP copies the top",
         Image(Code({Enter(), PushByte(7), Op(OP_DUP), kEnd})),
         0,
         "",
         {7, 7}},
        {"DUP2 of A B gives A B B A",
         Image(Code({Enter(), PushByte(1), PushByte(2), Op(OP_DUP2), kEnd})),
         0,
         "",
         {1, 2, 2, 1}},
        {"SWAP moves the types with the values",
         Image(
             Code({Enter(), Op(OP_PUSHSTR), I32(0), PushByte(5), Op(OP_SWAP), Op(OP_POPSTR), kEnd}),
             ab),
         0,
         "",
         {5}},
        {"DUP of nothing", Image(Enter() + Op(OP_DUP)), 1, "value stack underflow"},
        {"DUP2 of one cell", Image(Enter() + Op(OP_PUSH0) + Op(OP_DUP2)), 1,
         "value stack underflow"},
        {"SWAP of one cell", Image(Enter() + Op(OP_PUSH0) + Op(OP_SWAP)), 1,
         "value stack underflow"},
        {"LOADINT of width 3 pushes nothing",
         Image(Code({Enter(), Op(OP_PUSH0), Op(OP_LOADINT), "\x03", kEnd}), "", 4)},
        {"STOREINT of width 3 takes both and stores nothing",
         Image(Code({Enter(), PushByte(7), Op(OP_PUSH0), Op(OP_STOREINT), "\x03", kEnd}), "", 4),
         0,
         "",
         {},
         0,
         "",
         std::string(4, '\0')},
        {"STOREINT of width 1 stores the low byte",
         Image(Code({Enter(), PushShort(0x1234), Op(OP_PUSH0), Op(OP_STOREINT), "\x01", kEnd}), "",
               4),
         0,
         "",
         {},
         0,
         "",
         std::string("\x34\0\0\0", 4)},
        {"LOADINT of width 1 is unsigned, of width 2 signed",
         Image(Code({Enter(), Op(OP_PUSHLONG), I32(0x80FF), Op(OP_PUSH0), Op(OP_STOREINT), "\x04",
                     Op(OP_PUSH0), Op(OP_LOADINT), "\x01", Op(OP_PUSH0), Op(OP_LOADINT), "\x02",
                     kEnd}),
               "", 4),
         0,
         "",
         {255, -32513}},
        {"a built-in number of 65535 does nothing",
         Image(Code({Enter(), PushByte(5), Op(OP_CALLBUILTIN), I16(0xFFFF), kEnd})),
         0,
         "",
         {5}},
        {"a string constant at a negative entry", Image(Enter() + Op(OP_PUSHSTR) + I32(-1), ab), 1,
         "string constant offset (-1)"},
        {"a fixed string of negative length",
         Image(Enter() + Op(OP_PUSH0) + Op(OP_LOADFIXSTR) + I16(-2), "", 4), 1,
         "fixed string length (-2)"},
        {"a fixed string stored past the segment",
         Image(
             Code({Enter(), Op(OP_PUSHSTR), I32(0), PushShort(32750), Op(OP_STOREFIXSTR), I16(10)}),
             ab),
         1, "variable offset outside the segment (32750)"},
        {"STRING * 5: a long text is cut, a short one padded with zeros and loaded up to them",
         Image(Enter() + StoreAndPrintFixed(0) + StoreAndPrintFixed(9) + kEnd, ab, 8),
         0,
         "",
         {},
         0,
         "abcdeab",
         std::string("ab\0\0\0\0\0\0", 8)},
        {"CLEAR of a local below the segment", Image(Enter() + Op(OP_CLEAR) + I16(-100) + I16(4)),
         1, "variable offset outside the segment (-100)"},
        {"CHECK of a non-zero value goes on",
         Image(Code({Enter(), PushByte(1), Op(OP_CHECK), "\x06", PushByte(2), kEnd})),
         0,
         "",
         {2}},
        // Handler at 28: behind PUSH0, CHECK 6 and END.
        {"CHECK of zero raises its code; TESTERR of that code takes it",
         Image(Code(
             {Enter(28), Op(OP_PUSH0), Op(OP_CHECK), "\x06", kEnd, Op(OP_TESTERR), I16(6), kEnd})),
         0,
         "",
         {1}},
        {"TESTERR of another code pushes 0 and leaves ERR",
         Image(Code(
             {Enter(28), Op(OP_PUSH0), Op(OP_CHECK), "\x06", kEnd, Op(OP_TESTERR), I16(5), kEnd})),
         0,
         "",
         {0},
         6},
        {"TESTERR 0 takes any error",
         Image(Code(
             {Enter(28), Op(OP_PUSH0), Op(OP_CHECK), "\x06", kEnd, Op(OP_TESTERR), I16(0), kEnd})),
         0,
         "",
         {1}},
        // Handler at 35: behind a string, two numbers, CHECK 5 and END.
        {"an error drops the cells above the routine's entry and releases their strings",
         Image(Code({Enter(35), Op(OP_PUSHSTR), I32(0), PushByte(3), Op(OP_PUSH0), Op(OP_CHECK),
                     "\x05", kEnd, kEnd}),
               ab),
         0,
         "",
         {},
         5},
        {"an error left set when the main program leaves is fatal",
         Image(Code({Enter(27), Op(OP_PUSH0), Op(OP_CHECK), "\x05", kLeave})),
         5,
         "",
         {},
         5},
        {"a WHEN kind outside 1 to 3 creates nothing and releases the name",
         Image(Code({Enter(), Op(OP_PUSHSTR), I32(0), Op(OP_WHENEVENT), "\x09", kEnd}), ab)},
        // The WHEN GOTO at 24 targets 38; PUSHBYTE 1 runs before the CHECKJUMP at 34.
        {"a WHEN GOTO in its own routine is taken at the next CHECKJUMP",
         Image(Code({Enter(), Jump(JK_WHENGOTO, 38), I16(0), PushByte(1), Op(OP_CHECKJUMP),
                     PushByte(2), kEnd, kEnd})),
         0,
         "",
         {1}},
        {"a CHECKJUMP with nothing pending goes on",
         Image(Code({Enter(), Op(OP_CHECKJUMP), PushByte(2), kEnd})),
         0,
         "",
         {2}},
        // GOSUB at 24 to 33, which returns to 30.
        {"GOSUB and RETURN",
         Image(
             Code({Enter(), Jump(JK_GOSUB, 33), PushByte(1), kEnd, PushByte(2), Op(OP_GOSUBRET)})),
         0,
         "",
         {2, 1}},
        {"RETURN with an empty GOSUB stack is error 4",
         Image(Code({Enter(26), Op(OP_GOSUBRET), kEnd, Op(OP_TESTERR), I16(4), kEnd})),
         0,
         "",
         {1}},
        {"a routine call past the code", Image(Enter() + Jump(JK_CALL, 9999)), 1,
         "jump target outside the code (9999)"},
        {"a GOSUB past the code", Image(Enter() + Jump(JK_GOSUB, 9999)), 1,
         "jump target outside the code (9999)"},
        // Handler at 33: behind the channel, the string, PRINTSTR and END.
        {"PRINT to channel 10 is error 9 and still releases the string",
         Image(Code({Enter(33), PushByte(10), Op(OP_PUSHSTR), I32(0), Op(OP_PRINTSTR), kEnd,
                     Op(OP_TESTERR), I16(9), kEnd}),
               ab),
         0,
         "",
         {1}},
        {"PRINT to channel -1 is the default channel 9",
         Image(Code({Enter(), PushShort(-1), PushByte(42), Op(OP_PRINTINT), PushShort(-1),
                     Op(OP_PRINTEOL), kEnd})),
         0,
         "",
         {},
         0,
         "42\n"},
        {"INPUT from channel -2 is error 9",
         Image(Code({Enter(29), PushShort(-2), Op(OP_INPUTLONG), kEnd, kLeave})),
         9,
         "",
         {},
         9},
        {"CSTRTOSTR of a number that no library call returned is an empty string",
         Image(Code({Enter(), PushShort(-1), Op(OP_PUSHLONG), I32(12345), Op(OP_CSTRTOSTR),
                     Op(OP_PRINTSTR), kEnd}))},
    });
}

TEST(ScriptEdgeCases, StringBuiltins) {
    // Every script below starts with s$ as ABC and a as -1. The count is passed in a variable, so
    // the negative value is met when the script runs.
    const char* d = "DIM s$, a AS LONG\ns$ = \"ABC\": a = -1\n";
    const auto with = [&](const char* rest) { return std::string(d) + rest; };
    // Each row holds a description, the source and the expected output. Numbers print without
    // blanks between them, so 1ABC3 is the position 1, the text and its length 3. CHR of -191
    // gives A because -191 + 256 = 65. CHR(0) vanishes when texts are joined, which leaves AB with
    // length 2.
    const std::string cases[][3] = {
        {"a variable passed twice to a built-in stays the variable's",
         with("PRINT INSTR(s$, s$); s$; LEN(s$)\n"), "1ABC3\n"},
        {"RIGHT of a negative count is empty", with("PRINT \"|\"; RIGHT(s$, a); \"|\"\n"), "||\n"},
        {"MID of a negative count is empty", with("PRINT \"|\"; MID(s$, 1, a); \"|\"\n"), "||\n"},
        {"SPACE and SPC of a negative count are empty", with("PRINT LEN(SPACE(a)); LEN(SPC(a))\n"),
         "00\n"},
        {"STRING of a negative count is empty",
         with("DIM t$, u$\nt$ = STRING(a, 65): u$ = STRING(a, \"x\")\nPRINT LEN(t$); LEN(u$)\n"),
         "00\n"},
        {"TAB to a column left of the cursor is empty", with("a = 0\nPRINT LEN(TAB(a))\n"), "0\n"},
        {"CHR of a negative code takes its low byte", with("a = -191\nPRINT CHR(a)\n"), "A\n"},
        {"HEX, OCT and STR of 0", with("a = 0\nPRINT HEX(a); OCT(a); STR(a)\n"), "000\n"},
        {"ASC takes the first byte only", with("PRINT ASC(s$)\n"), "65\n"},
        {"UCASE and LCASE leave bytes above 127",
         with("s$ = CHR(228) + \"a\"\nPRINT ASC(UCASE(s$)); ASC(LCASE(s$))\n"), "228228\n"},
        {"VAL takes a plus sign", with("s$ = \"+12x\"\nPRINT VAL(s$)\n"), "12\n"},
        {"VAL of blanks only is 0", with("s$ = \"   \"\nPRINT VAL(s$)\n"), "0\n"},
        {"CHR(0) adds nothing to a text", with("s$ = \"A\" + CHR(0) + \"B\"\nPRINT LEN(s$)\n"),
         "2\n"},
    };
    // The table keeps pointers into the strings of cases, so cases has to stay alive and unchanged
    // until the scripts have run.
    std::vector<TScriptCase> table;
    for (const auto& c : cases)
        table.push_back({c[0].c_str(), c[1].c_str(), c[2].c_str()});
    CheckScripts(table);
}

TEST(ScriptEdgeCases, NumbersErrorsAndSwitches) {
    // Rounding half up takes 0.5 to 1 and -0.5 to 0, printed together as 10. In the last row
    // TIMEOUT returns the value it had before the call: the first call returns 0 and sets 30, the
    // second returns 30 and must leave it alone, and the third, without an argument, shows that it
    // is still 30.
    CheckScripts({
        {"SGN of a real 0 and of 2.5",
         "DIM r AS REAL\nPRINT SGN(r); \" \";\nr = 2.5\nPRINT SGN(r)\n", "0.000000 1.000000\n"},
        {"SGN of a positive long", "DIM a AS LONG\na = 9\nPRINT SGN(a)\n", "1\n"},
        {"INT of an exact negative number", "DIM r AS REAL\nr = -3\nPRINT INT(r)\n", "-3\n"},
        {"a real to an integer rounds half up",
         "DIM r AS REAL, a AS LONG\nr = 0.5: a = r\nPRINT a;\nr = -0.5: a = r\nPRINT a\n", "10\n"},
        {"ERROR 5 in a routine without a handler stops the script with it",
         "DECLARE SUB S\nS\nPRINT \"no\"\nSUB S\n ERROR 5\nEND SUB\n", "", 5},
        {"ERROR 0 with no error pending leaves the routine; the caller goes on",
         "DECLARE SUB S\nS\nPRINT \"back\"\nSUB S\n ERROR 0\n PRINT \"no\"\nEND SUB\n", "back\n"},
        {"a switch given the omitted-argument value only reads it",
         "DIM a AS INTEGER, b AS INTEGER, c AS INTEGER, v AS LONG\nv = 1415004747\n"
         "a = TIMEOUT(30): b = TIMEOUT(v): c = TIMEOUT()\nPRINT a; b; c\n",
         "03030\n"},
    });
}

// TIMER just after midnight is close to 0 and grows by about 1 each second.
TEST(ScriptEdgeCases, TimerAfterMidnight) {
    // Starts the day count at 0, so the first TIMER value is 0 and INT(a * 100) would show a
    // difference of a hundredth of a second.
    TManualClock clock(0);
    TFakeHost host;
    host.builtin = WaitBuiltins;
    TScriptExecutor x(host,
                      CompileScript("DIM a AS REAL, b AS REAL\na = TIMER\nWAITFOR \"x\"\n"
                                    "b = TIMER\nPRINT INT(a * 100); INT(b - a + 0.5)\n"),
                      "t", nullptr);
    // Runs up to the WAITFOR, so a is read before the clock moves and b after it.
    x.RunSlice();
    clock.AdvanceTicks(182); // ten seconds of the BIOS count
    x.FeedReceivedData("x", 1);
    RunToEnd(x);
    // The output is 0 followed by 10. The script adds 0.5 before INT, so a difference slightly
    // below ten seconds still prints as 10.
    EXPECT_EQ(host.console, "010\n");
}

// The string records of variables: every holder counts, and loading an empty variable
// leaves it holding an empty string.
TEST(ScriptEdgeCases, StringRecordsOfVariables) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    // Joining sha and red makes the text at run time, so the three variables share a record the
    // script built and not a constant of the image.
    TScriptExecutor x(host,
                      CompileScript("DIM s$, t$, u$, v$, n AS INTEGER\ns$ = \"sha\" + \"red\"\n"
                                    "t$ = s$: u$ = s$: n = LEN(v$)\nWAITFOR \"a\"\n"
                                    "s$ = \"x\": t$ = \"y\": u$ = \"z\"\nWAITFOR \"b\"\n"),
                      "t", nullptr);
    // The two WAITFORs are stopping points at which the test can look at the records while the
    // script is alive.
    x.RunSlice();
    ASSERT_EQ(x.WaitKind(), kWaitFor);
    // Each string variable takes four bytes that hold the number of its record, so s$, t$, u$ and
    // v$ are at 0, 4, 8 and 12.
    const uint32_t h = x.StringVariable(0);
    EXPECT_EQ(x.StringVariable(4), h);
    EXPECT_EQ(x.StringVariable(8), h);
    // One reference for each of the three variables; a higher count would mean that a temporary of
    // the expression was not released.
    EXPECT_EQ(x.Strings().References(h), 3);
    EXPECT_EQ(x.Strings().Text(h), "shared");
    const uint32_t empty = x.StringVariable(12);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(x.Strings().Text(empty), "");
    EXPECT_EQ(x.Strings().References(empty), 1);
    // The shared text and the empty one of v$; the parts sha and red are gone by now.
    EXPECT_EQ(x.Strings().Live(), 2);
    x.FeedReceivedData("a", 1);
    // The three variables get texts of their own here, and the shared record must go with the last
    // of them, not earlier.
    x.RunSlice();
    ASSERT_EQ(x.WaitKind(), kWaitFor);
    EXPECT_EQ(x.Strings().Live(), 4); // "shared" freed once; x, y, z and the empty one
}

// The executor's input queues and keys.
TEST(ScriptEdgeCases, QueuesAndKeys) {
    TManualClock clock;
    TConsoleHost host;
    // The long loop keeps the script busy over several slices, which gives the test time to type
    // before anything is read.
    TScriptExecutor x(host,
                      CompileScript("DIM i AS LONG, v$\nFOR i = 1 TO 300000\nNEXT\n"
                                    "PRINT #9, INKEY\nINPUT #0, v$\nPRINT #9, v$\n"),
                      "t", nullptr);
    // More than the first 1024 bytes before the script reads: all kept, in order.
    std::string block(5000, 0);
    // A repeating alphabet makes lost or reordered bytes visible, which a block of equal bytes
    // would hide.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);
    x.FeedReceivedData(block.data(), int(block.size()));
    std::string back;
    // Take returns false once the queue is empty, so this reads everything back and also leaves
    // nothing behind for the script.
    for (char c; x.ReceiveQueue().Take(c);)
        back.push_back(c);
    EXPECT_EQ(back, block);
    // Keys that have no place in the key-name queue.
    const struct {
        // These are Windows virtual-key codes: 8, 9 and 13 are Backspace, Tab and Enter, and 0x70
        // is F1. Only F1 is reported as taken, and its name stays queued until INKEY reads it
        // further down.
        uint16_t key;
        int16_t taken;
    } keys[] = {{8, 0}, {9, 0}, {13, 0}, {0x70, 1}};
    for (const auto& k : keys)
        EXPECT_EQ(x.FeedKeyDown(k.key, 0), k.taken) << k.key;
    // Typing while the script counts: queued, not sent, until it reads channel 0.
    x.RunSlice();
    // If the loop had finished within one slice, the keys below would not be typed while the
    // script counts and the test would prove nothing.
    ASSERT_TRUE(x.IsRunning());
    for (char c : std::string("ab\r"))
        x.FeedTypedChar(c);
    // Gives the executor a chance to send the typed characters by mistake; they must stay queued.
    x.RunSlice();
    EXPECT_EQ(host.sent, "");
    RunToEnd(x);
    // INKEY takes the key name first; INPUT #0 reads the typed line and no key names.
    EXPECT_EQ(host.line, "F1\nab\n");
    EXPECT_EQ(x.FatalError(), 0) << x.FatalDetail();
}

TEST(ScriptEdgeCases, InputFromTheConsoleIgnoresKeyNames) {
    TManualClock clock;
    TConsoleHost host;
    TScriptExecutor x(host, CompileScript("DIM v$\nINPUT #0, v$\nPRINT #9, v$\n"), "t", nullptr);
    // The script must already be waiting in INPUT, so the keys below arrive during the wait and
    // not before it.
    x.RunSlice();
    ASSERT_EQ(x.WaitKind(), kWaitInput);
    // 0x70 and 0x71 are F1 and F2. They are mixed in between the letters to show that the line is
    // put together from typed characters alone; the carriage return then ends it.
    x.FeedKeyDown(0x70, 0);
    x.FeedTypedChar('o');
    x.FeedKeyDown(0x71, 0);
    x.FeedTypedChar('k');
    x.FeedTypedChar('\r');
    RunToEnd(x);
    EXPECT_EQ(host.line, "ok\n");
}

// A clock going backwards or wrapping ends the slice at its next read.
TEST(ScriptEdgeCases, SliceEndsWhenTheClockGoesBackOrWraps) {
    // Returns first for two reads and later from the third on, so the jump falls between two clock
    // reads inside the slice.
    struct TJumpingClock : TClockSource {
        uint32_t first, later;
        int reads = 0;
        TJumpingClock(uint32_t f, uint32_t l) : first(f), later(l) {}
        uint32_t Milliseconds() override { return reads++ < 2 ? first : later; }
        uint32_t DayTicks() override { return 0; }
    };
    // The first pair goes back by 500 ms. The second passes the 32-bit limit: counted without
    // sign, 0x10 lies 0x20, or 32 ms, after 0xFFFFFFF0.
    const struct { uint32_t first, later; } cases[] = {{1000, 500}, {0xFFFFFFF0u, 0x10}};
    for (const auto& c : cases) {
        TJumpingClock clock(c.first, c.later);
        SetClockSource(&clock);
        TFakeHost host;
        TScriptExecutor x(host, CompileScript("DO\nLOOP\n"), "t", nullptr);
        // Reads made while the executor was being built would use up the two first values, so the
        // count starts again right before the slice.
        clock.reads = 0;
        const int steps = x.RunSlice();
        // The source is a local of this round, so it has to be taken out before it goes out of
        // scope or the global pointer would dangle.
        SetClockSource(nullptr);
        // The script loops forever, so only the clock can end the slice. Exactly one batch of
        // steps shows that it ended at the first read after the jump.
        EXPECT_EQ(steps, TScriptExecutor::kStepsPerClockRead) << c.first;
    }
}

// WHEN events: one whose handler runs is neither checked nor fed until it returns.
TEST(ScriptEdgeCases, ARunningHandlerIsNotCheckedOrFed) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitBuiltins;
    // q is at offset 0 and m at 2. Each handler counts first and then sits in a DELAY, so it is
    // still running when the test looks at its counter. The main program waits for a text that is
    // not sent, which keeps the events in force.
    TScriptExecutor x(host,
                      CompileScript("DIM q AS INTEGER, m AS INTEGER\n"
                                    "WHEN QUIET 1 DO\n q = q + 1\n DELAY 3\nEND WHEN\n"
                                    "WHEN MATCH \"ogin\" DO\n m = m + 1\n DELAY 1\nEND WHEN\n"
                                    "WAITFOR \"never\"\n"),
                      "t", nullptr);
    x.RunSlice();
    ASSERT_EQ(x.WaitKind(), kWaitFor);
    // One tick more than a second, so the quiet time is over for certain.
    clock.AdvanceTicks(uint32_t(SecondsToTicks(1)) + 1);
    x.RunSlice();
    EXPECT_EQ(Int16At(x, 0), 1);
    // Two more quiet seconds while its handler waits: not fired again.
    clock.AdvanceTicks(uint32_t(SecondsToTicks(2)));
    // The DELAY of the handler goes by milliseconds and the quiet time by ticks, so both are
    // moved. 2000 of its 3000 ms have passed, which leaves it running, while QUIET 1 has long been
    // fulfilled.
    clock.AdvanceMs(2000);
    x.RunSlice();
    x.RunSlice();
    EXPECT_EQ(Int16At(x, 0), 1);
    // The handler returns; the event is idle and its time is up: it fires again.
    clock.AdvanceMs(1000);
    // These 1000 ms complete the 3000 of the DELAY. The ticks are left alone, since the two
    // seconds already added are enough for the event to fire again.
    x.RunSlice();
    x.RunSlice();
    EXPECT_EQ(Int16At(x, 0), 2);
    // Ends the second DELAY 3. The ticks stand still here, so QUIET does not fire a third time and
    // the MATCH part begins with no handler running.
    clock.AdvanceMs(3000);
    x.RunSlice();
    ASSERT_EQ(x.FiredEvents(), 0u);

    // A MATCH event counts no occurrence that arrives while its handler runs.
    x.FeedReceivedData("login", 5);
    // The text login contains ogin once, so the handler runs, counts 1 and enters its DELAY 1.
    x.RunSlice();
    EXPECT_EQ(Int16At(x, 2), 1);
    // Two more matches arrive while the handler waits. They must be neither counted now nor kept
    // for later.
    x.FeedReceivedData("login login", 11);
    clock.AdvanceMs(1000);
    // Further slices after the DELAY has ended, so that a match saved up by mistake would have
    // time to fire.
    x.RunSlice();
    x.RunSlice();
    x.RunSlice();
    EXPECT_EQ(Int16At(x, 2), 1);
    EXPECT_TRUE(x.IsRunning());
}

// A WHEN event fires in the middle of a wait; its return restores the wait, which goes on
// as before.
TEST(ScriptEdgeCases, EventsFireDuringWaits) {
    // One step of input. Empty bytes only move the clock, and a time of 0 only delivers data.
    struct TFeed {
        uint32_t ms; // the clock moves on first
        const char* bytes;
    };
    // Put in front of each source: an event that counts exclamation marks, so n tells whether the
    // handler ran during the wait.
    const char* count = "DIM n AS INTEGER, v$, b AS BYTE\nWHEN MATCH \"!\" DO n = n + 1\n";
    // In the DELAY row 1000 + 999 ms are one short of the two seconds, so the script may print
    // only after the last 1. The GOTO row needs two rounds: each question mark is taken when its
    // DELAY ends, and n prints once it is 2. In the last row -1 has the low byte 255, printed
    // together with n as 2550.
    const struct {
        const char* what;
        const char* source;
        std::vector<TFeed> feeds;
        const char* printed;
    } cases[] = {
        {"INPUT: the line takes the bytes the event saw too",
         "INPUT #9, v$\nPRINT v$; n\n",
         {{0, "ab!"}, {0, "c\r"}},
         "ab!c1\n"},
        {"DELAY: the deadline stays where it was",
         "DELAY 2\nPRINT n\n",
         {{1000, "!"}, {999, ""}, {1, ""}},
         "1\n"},
        {"WAITFOR: the event's bytes are still there to match",
         "WAITFOR \"x!\"\nPRINT n\n",
         {{0, "x"}, {0, "!"}},
         "1\n"},
        {"a WHEN GOTO is taken once the DELAY ends, and the event fires again later",
         "WHEN MATCH \"?\" DO GOTO hit\nagain:\nDELAY 1\nGOTO again\nhit:\nn = n + 1\n"
         "IF n < 2 THEN GOTO again\nPRINT n\n",
         {{0, "?"}, {999, ""}, {1, ""}, {0, "?"}, {1000, ""}},
         "2\n"},
        {"INPUT of a BYTE keeps the low byte of the number",
         "INPUT #9, b\nPRINT b; n\n",
         {{0, "-1\r"}},
         "2550\n"},
    };
    for (const auto& c : cases) {
        TManualClock clock;
        TFakeHost host;
        host.builtin = WaitBuiltins;
        TScriptExecutor x(host, CompileScript(std::string(count) + c.source), "t", nullptr);
        // Sets up the event and enters the wait before any byte arrives.
        x.RunSlice();
        for (const TFeed& f : c.feeds) {
            // Checked before every feed, so a script passes only if its output comes with the last
            // one, not sooner.
            EXPECT_EQ(host.console, "") << c.what << ": ended early";
            clock.AdvanceMs(f.ms);
            x.FeedReceivedData(f.bytes, int(std::strlen(f.bytes)));
            // Two slices for each feed, so a handler can run and return and the interrupted wait
            // can still be looked at again.
            x.RunSlice();
            x.RunSlice();
        }
        EXPECT_FALSE(x.IsRunning()) << c.what;
        EXPECT_EQ(host.console, c.printed) << c.what;
        // A handler left marked as fired would not be checked again, so none may remain at the
        // end.
        EXPECT_EQ(x.FiredEvents(), 0u) << c.what;
    }
}

// Disk channels and searches, in a scratch folder holding r.dat of six bytes.
TEST(ScriptEdgeCases, DiskChannelsAndSearches) {
    // With records of 4 bytes, record 2 starts at byte 4 and only two bytes are left, so the GET
    // reaches the end; SEEK then turns EOF from -1 to 0. With records of 2 bytes, SEEK to 2 and
    // PUT at -1 write zz over cd, LOC moves on to 3, and reading record 2 brings zz back.
    const struct {
        const char* what;
        const char* source;
        const char* printed;
    } cases[] = {
        {"FINDFIRST that matches nothing returns -1",
         "DIM r AS SEARCHREC\nPRINT FINDFIRST(\"*.none\", 0, r)\n", "-1\n"},
        {"SEEK clears the end of the file",
         "DIM a AS STRING * 4\nOPEN \"r.dat\" FOR BINARY AS 1 LEN = 4\nGET #1, 2, a\n"
         "PRINT EOF(1);\nSEEK #1, 1\nPRINT EOF(1)\n",
         "-10\n"},
        {"PUT at a record below 1 writes at the current place",
         "DIM a AS STRING * 2\nOPEN \"r.dat\" FOR BINARY AS 1 LEN = 2\nSEEK #1, 2\n"
         "a = \"zz\"\nPUT #1, -1, a\nPRINT LOC(1);\nSEEK #1, 2\nGET #1, , a\nPRINT a\n",
         "3zz\n"},
        {"LOF of a file opened for text counts bytes",
         "OPEN \"r.dat\" FOR INPUT AS 1\nPRINT LOF(1)\n", "6\n"},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File("r.dat"), std::string_view("abcdef")));
        const std::string image = CompileScript(c.source);
        const std::string saved = hostfs::CurrentDirectory();
        // The scripts name r.dat without a folder, so the current directory decides which file
        // they open. It belongs to the whole process and has to be put back for the tests that
        // follow.
        ASSERT_TRUE(hostfs::ChangeDirectory(dir.Path()));
        TManualClock clock;
        TFakeHost host;
        {
            // The inner block destroys the executor before the directory changes back and the
            // scratch folder goes away; the scripts that open channel 1 do not close it
            // themselves.
            TScriptExecutor x(host, image, "t", nullptr);
            RunToEnd(x);
            EXPECT_EQ(x.FatalError(), 0) << c.what << ": " << x.FatalDetail();
        }
        hostfs::ChangeDirectory(saved);
        EXPECT_EQ(host.console, c.printed) << c.what;
    }
}

// A header the runtime refuses asks for a recompile naming the path it was given, and
// nothing runs; a missing file says nothing.
TEST(ScriptEdgeCases, RefusedHeadersNameTheirPath) {
    const std::string code = Enter() + kEnd;
    // Each refused row differs from a valid header in one value, the version character or the
    // number of built-ins, so either alone must be enough. A header without code and an empty
    // image are not refused: they just have nothing to run.
    const struct {
        const char* what;
        std::string image;
        bool refused;
    } cases[] = {
        {"version 2", Header(0, 13 + int64_t(code.size()), kBuiltinCount, '2') + code, true},
        {"153 built-ins", Header(0, 13 + int64_t(code.size()), 153) + code, true},
        {"a header alone", Header(0, 13), false},
        {"nothing at all", "", false},
    };
    for (const auto& c : cases) {
        TManualClock clock;
        TFakeHost host;
        TScriptExecutor x(host, c.image, "Scripts/Old Logon.scc", nullptr);
        // No slice is run here, so the constructor alone must have decided that the image does not
        // start.
        EXPECT_FALSE(x.IsRunning()) << c.what;
        EXPECT_EQ(x.FatalError(), 0) << c.what;
        // The path comes back exactly as it was given, with its folder and its case, and refusing
        // is not a fatal error of the script.
        EXPECT_EQ(host.recompile, c.refused ? "Scripts/Old Logon.scc" : "") << c.what;
        // The script name is the file part in capitals, and it is set even when the image is
        // empty.
        EXPECT_STREQ(x.GetScriptName(), "OLD LOGON.SCC") << c.what;
    }
}
