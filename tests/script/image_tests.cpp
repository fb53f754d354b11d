// Compiled images and debug files, checked field by field through the independent reader.
#include <gtest/gtest.h>

#include "platform/sys/host_files.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/image_reader.h"

namespace {

TDecodedImage Compiled(const std::string& source) {
    const TCompileResult r = CompileText(source, false);
    EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line << ": " << source;
    TDecodedImage img = DecodeImage(r.image);
    EXPECT_TRUE(img.valid) << img.problem;
    return img;
}

bool Contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

} // namespace

TEST(ScriptImage, EmptyScriptIsHeaderEnterLeaveEnd) {
    TScratchDir dir;
    const TCompileResult r = CompileFiles(dir, {{"main.scr", ""}});
    ASSERT_EQ(r.error, 0);
    const std::string expected("KBWT3\x9a\x00\x00\x00\x1c\x00\x00\x00"
                               "\x0f\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00"
                               "\x19\x00\x00"
                               "\x0e",
                               28);
    EXPECT_EQ(r.image, expected);
    EXPECT_EQ(r.debug, "N 1\nS 0 " + dir.File("main.scr") + " 1\nM 13\nE\nQ\n");
}

TEST(ScriptImage, IntegerConstantsUseTheSmallestEncoding) {
    const TDecodedImage img = Compiled("DIM x AS LONG\nCONST m = -1, n = -32768\nx = 0\nx = 255\nx "
                                       "= 256\nx = m\nx = 32768\nx = n\n");
    EXPECT_TRUE(Contains(img.Listing(), "PUSH0 PUSHADDR(0) STOREINT(4) CHECKJUMP PUSHBYTE(255) "
                                        "PUSHADDR(0) STOREINT(4) CHECKJUMP PUSHSHORT(256)"))
        << img.Listing();
    EXPECT_TRUE(Contains(img.Listing(), "PUSHSHORT(-1) PUSHADDR(0)"));
    EXPECT_TRUE(Contains(img.Listing(), "PUSHLONG(32768) PUSHADDR(0)"));
    EXPECT_TRUE(Contains(img.Listing(), "PUSHSHORT(-32768) PUSHADDR(0)"));
    EXPECT_EQ(img.staticSize, 4);
}

TEST(ScriptImage, BuiltinOverloadsAndLeftOutArguments) {
    struct {
        const char* source;
        const char* listing;
    } cases[] = {
        {"DIM l AS LONG\nl = SEEK(1)", "PUSHBYTE(1) CALLBUILTIN(57)"},
        {"SEEK #1, 5", "PUSHBYTE(1) PUSHBYTE(5) CALLBUILTIN(58)"},
        {"DIM r AS REAL\nr = RND", "CALLBUILTIN(54)"},
        {"DIM r AS REAL\nr = RND(1.5)", "CALLBUILTIN(55)"},
        {"DIM i\ni = INSTR(\"a\", \"b\")", "CALLBUILTIN(30)"},
        {"DIM i\ni = INSTR(1, \"a\", \"b\")", "CALLBUILTIN(31)"},
        {"DIM s$\ns$ = STRING(3, 65)", "PUSHBYTE(3) PUSHBYTE(65) CALLBUILTIN(69)"},
        {"DIM s$\ns$ = STRING(3, \"a\")", "CALLBUILTIN(70)"},
        {"DIM x!, y!\ny! = ABS(x!)", "LOADINT(4) CALLBUILTIN(1)"},
        {"DIM s$\ns$ = INKEY", "PUSHLONG(1415004747) CALLBUILTIN(29)"},
        {"WAITFOR \"ok\"", "PUSHLONG(1415004747) CALLBUILTIN(144) CHECKJUMP"},
        {"SHELL", "PUSHSTR(0) CALLBUILTIN(61)"},
        {"COLOR 1, 2", "PUSHBYTE(1) PUSHBYTE(2) CALLBUILTIN(11)"},
        {"DIM i\ni = SCREEN(1, 2, 3)", "CALLBUILTIN(126)"},
        {"CAPTURE \"x\"", "CALLBUILTIN(87)"},
        {"DIM i\ni = TRUE + 1", "PUSHSHORT(-1) PUSHBYTE(1) INTOP(8)"},
    };
    for (const auto& c : cases) {
        const TDecodedImage img = Compiled(c.source);
        EXPECT_TRUE(Contains(img.Listing(), c.listing)) << c.source << "\n" << img.Listing();
    }
}

TEST(ScriptImage, StatementCode) {
    struct {
        const char* source;
        const char* listing;
    } cases[] = {
        // PRINT: channel, DUP per item, TABSTOP between comma items, newline or POP.
        {"PRINT 1, \"a\";", "PUSH0 DUP PUSHBYTE(1) PRINTINT DUP CALLBUILTIN(72) PRINTSTR DUP "
                            "PUSHSTR(0) PRINTSTR POP CHECKJUMP"},
        {"PRINT", "PUSH0 PRINTEOL CHECKJUMP"},
        {"PRINT #COMM, 1", "PUSHBYTE(9) DUP PUSHBYTE(1) PRINTINT PRINTEOL"},
        {"SEND \"x\"", "PUSHSHORT(-1) DUP PUSHSTR(0) PRINTSTR PRINTEOL"},
        {"DIM n$\nINPUT \"Name\", n$", "PUSH0 DUP PUSHSTR(0) PRINTSTR POP CHECKJUMP PUSH0 INPUTSTR "
                                       "PUSHADDR(0) STORESTR"},
        {"DIM b AS BYTE\nRECEIVE b", "PUSHSHORT(-1) INPUTBYTE PUSHADDR(0) STOREINT(1)"},
        {"OPEN \"f\" FOR INPUT AS #1", "PUSHSTR(0) PUSHBYTE(3) PUSHBYTE(1) PUSHBYTE(1) PUSH0 PUSH0 "
                                       "PUSHBYTE(1) PUSHBYTE(128) CALLBUILTIN(47)"},
        {"OPEN \"f\" FOR INPUT ACCESS READ LOCK WRITE AS 2 LEN = 10",
         "PUSHBYTE(3) PUSHBYTE(1) PUSH0 PUSH0 PUSHBYTE(1) PUSHBYTE(2) PUSHBYTE(10)"},
        {"CLOSE", "CALLBUILTIN(51) CHECKJUMP"},
        {"CLOSE #1, #2", "PUSHBYTE(1) CALLBUILTIN(8) CHECKJUMP PUSHBYTE(2) CALLBUILTIN(8)"},
        {"DIM r AS SEARCHREC\nGET #1, , r",
         "PUSHBYTE(1) PUSHSHORT(-1) PUSHADDR(0) CALLBUILTIN(26)"},
        {"FLUSH INPUT OUTPUT", "CALLBUILTIN(107) CHECKJUMP CALLBUILTIN(108)"},
        {"DIAL ENTRY 5", "PUSHBYTE(5) CALLBUILTIN(147)"},
        {"WHEN CLEAR ALL", "PUSHSTR(0) CALLBUILTIN(151)"},
        {"NAME \"a\" AS \"b\"", "PUSHSTR(0) PUSHSTR(3) CALLBUILTIN(45)"},
        {"END", "ENDSCRIPT CHECKJUMP"},
        // An integer compared with a REAL is compared as REAL.
        {"DIM i\nIF i < 1.5 THEN END", "LOADINT(2) INTTOREAL PUSHREAL"},
        {"DIM b AS BYTE, c AS BYTE, d AS BYTE\nd = b + c",
         "PUSHADDR(0) LOADINT(1) PUSHADDR(1) LOADINT(1) INTOP(8) PUSHADDR(2) STOREINT(1)"},
        {"DIM i\ni = NOT i = 1", "LOADINT(2) INTOP(2) PUSHBYTE(1) INTOP(10)"},
        {"DIM r!\nr! = 300", "PUSHREAL(1133903872)"},
        {"DIM i\ni = 2.9", "PUSHBYTE(2) PUSHADDR(0) STOREINT(2)"},
        {"DIM a(1 TO 5) AS LONG, i\ni = a(i)",
         "PUSHADDR(20) LOADINT(2) DUP PUSHBYTE(1) INTOP(15) CHECK(6) DUP PUSHBYTE(5) INTOP(13) "
         "CHECK(6) PUSHBYTE(1) INTOP(9) PUSHBYTE(4) INTOP(4) PUSHADDR(0) INTOP(8) LOADINT(4)"},
        {"DIM a(9) AS BYTE\na(1) = 1", "CHECK(6) PUSHADDR(0) INTOP(8) STOREINT(1)"},
        // WHEN QUIET takes its time as a LONG.
        {"WHEN QUIET 2.5 DO END", "PUSHSTR(0) PUSHBYTE(2) WHENEVENT(2)"},
    };
    for (const auto& c : cases) {
        const TDecodedImage img = Compiled(c.source);
        EXPECT_TRUE(Contains(img.Listing(), c.listing)) << c.source << "\n" << img.Listing();
    }
}

TEST(ScriptImage, JumpsAreResolved) {
    const TDecodedImage img = Compiled("GOTO later\nback:\nGOTO back\nlater:\nGOTO back\n");
    std::vector<const TDecodedOp*> jumps;
    for (const auto& op : img.code)
        if (op.op == 24)
            jumps.push_back(&op);
    ASSERT_EQ(jumps.size(), 3u);
    // Every jump lands on an opcode boundary; the forward one was patched.
    for (const auto* j : jumps) {
        EXPECT_NE(j->operands[1], 0);
        EXPECT_NE(img.At(static_cast<int32_t>(j->operands[1])), nullptr);
    }
    EXPECT_EQ(jumps[1]->operands[1], jumps[2]->operands[1]);
    EXPECT_GT(jumps[0]->operands[1], jumps[1]->address);
    for (const auto& op : img.code) {
        if (op.op == 24) {
            EXPECT_EQ(op.size, op.operands[0] == 5 ? 8 : 6);
        }
    }
}

TEST(ScriptImage, RoutinesFramesAndResults) {
    const TCompileResult r = CompileText(
        "DECLARE FUNCTION f$(a, b = 2)\nDIM s$\ns$ = f$(1)\nFUNCTION f$(a, b)\nf$ = \"x\"\n"
        "END FUNCTION\nSUB t(x AS LONG)\nx = 1\nEND SUB\nDIM l AS LONG, i\nt l\nt i\n");
    ASSERT_EQ(r.error, 0) << r.record.message;
    const TDecodedImage img = DecodeImage(r.image);
    ASSERT_TRUE(img.valid);
    const std::string l = img.Listing();
    // Arguments that are not variables of the exact type go through cleared temporaries.
    EXPECT_TRUE(Contains(l,
                         "PUSHBYTE(1) CLEAR(-2,2) PUSHADDR(-2) STOREINT(2) PUSHADDR(-2) "
                         "PUSHBYTE(2) CLEAR(-4,2) PUSHADDR(-4) STOREINT(2) PUSHADDR(-4) JUMP(1,"))
        << l;
    // t l passes the variable itself; t i converts into a LONG temporary.
    EXPECT_TRUE(Contains(l, "PUSHADDR(4) JUMP(1,")) << l;
    EXPECT_TRUE(Contains(l, "PUSHADDR(8) LOADINT(2) CLEAR(-4,4)")) << l;
    // The FUNCTION loads its result at -(2 x 2) - 4 and frees it before LEAVE.
    EXPECT_TRUE(Contains(l, "PUSHADDR(-8) LOADSTR PUSHADDR(-8) FREESTR LEAVE(8)")) << l;
    int enters = 0;
    for (const auto& op : img.code)
        if (op.op == 15) {
            ++enters;
            const TDecodedOp* leaveAt = nullptr;
            for (const auto& o : img.code)
                if (o.address > op.address && o.op == 25) {
                    leaveAt = &o;
                    break;
                }
            ASSERT_NE(leaveAt, nullptr);
            EXPECT_EQ(op.operands[2], leaveAt->operands[0])
                << "frame size of routine " << op.operands[0];
            EXPECT_NE(img.At(static_cast<int32_t>(op.operands[1])), nullptr);
        }
    EXPECT_EQ(enters, 3);
    EXPECT_TRUE(Contains(r.debug, "F F 1\n") || Contains(r.debug, "F F "));
    EXPECT_TRUE(Contains(r.debug, "V A I -2 I \n")) << r.debug;
    EXPECT_TRUE(Contains(r.debug, "V F D -8 S \n")) << r.debug;
    // The main program releases its static string at the end.
    EXPECT_TRUE(Contains(l, "PUSHADDR(0) FREESTR ENDSCRIPT")) << l;
}

TEST(ScriptImage, ForLoopsCountBothWaysAndByteLoopsDown) {
    const TDecodedImage img = Compiled("DIM b AS BYTE\nFOR b = 10 TO 0 STEP -1\nNEXT b\n");
    const std::string l = img.Listing();
    // The step temporary of a BYTE loop is an INTEGER, so -1 stays negative.
    EXPECT_TRUE(Contains(l, "PUSHBYTE(1) INTOP(1) PUSHADDR(-3) STOREINT(2)")) << l;
    EXPECT_TRUE(Contains(l, "PUSHADDR(-3) LOADINT(2) PUSH0 INTOP(15) JUMP(4,")) << l;
}

TEST(ScriptImage, SelectCatchAndWhen) {
    const TDecodedImage img = Compiled(
        "DIM x\nSELECT CASE x\nCASE 1, 2 TO 3\nPRINT 1\nCASE IS > 5\nCASE ELSE\nPRINT 2\n"
        "END SELECT\nWHEN MATCH \"a\" DO\nGOTO away\nEND WHEN\naway:\nCATCH 5, ERR_TIMEOUT\nEND\n"
        "CATCH ALL\n");
    const std::string l = img.Listing();
    EXPECT_TRUE(Contains(l, "CLEAR(-2,2) PUSHADDR(0) LOADINT(2) PUSHADDR(-2) STOREINT(2)")) << l;
    EXPECT_TRUE(Contains(l, "INTOP(15) PUSHADDR(-2) LOADINT(2) PUSHBYTE(3) INTOP(13) INTOP(16)"))
        << l;
    EXPECT_TRUE(Contains(l, "TESTERR(13) JUMP(4,")) << l;
    EXPECT_TRUE(Contains(l, "TESTERR(5) JUMP(3,")) << l;
    EXPECT_TRUE(Contains(l, "TESTERR(0) JUMP(3,")) << l;
    // The WHEN handler's jump out is the WHEN form followed by ENDWHEN.
    EXPECT_TRUE(Contains(l, "WHENEVENT(1) JUMP(0,")) << l;
    EXPECT_TRUE(Contains(l, ",0) ENDWHEN CHECKJUMP ENDWHEN")) << l;
    for (size_t i = 0; i + 1 < img.code.size(); ++i)
        if (img.code[i].op == 48) {
            EXPECT_EQ(img.code[i + 1].op, 24);
            EXPECT_EQ(img.code[i + 1].operands[0], 0);
        }
    // The main program's ENTER carries the CATCH code address.
    const TDecodedOp& enter = img.code[0];
    const TDecodedOp* handler = img.At(static_cast<int32_t>(enter.operands[1]));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->op, 2);
}

TEST(ScriptImage, DialogTemplateAndHandlers) {
    const TCompileResult r =
        CompileText("DIALOG D 10, 20, 200, 100\nCAPTION \"Hi\"\nLTEXT \"Name:\", 1, 5, 5, 40, 10\n"
                    "NAMEF AS EDITTEXT 2, 50, 5, 100, 12\nOTHER AS EDITTEXT 3, 50, 20, 100, 12, 7\n"
                    "END DIALOG\nDIM d AS D\nDIALOGBOX d\nSUB D.INIT\nEND SUB\n"
                    "FUNCTION D.NAMEF AS INTEGER\nNAMEF = \"x\"\nEND FUNCTION\n");
    ASSERT_EQ(r.error, 0) << r.record.message << " " << r.record.line;
    const TDecodedImage img = DecodeImage(r.image);
    ASSERT_TRUE(img.valid);
    ASSERT_GE(img.blocks.size(), 1u);
    const std::string& t = img.blocks[0];
    ASSERT_EQ(t.size(), 106u);
    EXPECT_EQ(static_cast<uint8_t>(t[0]), 3);
    EXPECT_EQ(static_cast<uint8_t>(t[1]) | static_cast<uint8_t>(t[2]) << 8, 10);
    EXPECT_EQ(t.substr(9, 3), std::string("Hi\0", 3));
    EXPECT_EQ(static_cast<uint8_t>(t[12]), 8);
    EXPECT_EQ(t.substr(14, 14), std::string("MS Sans Serif\0", 14));
    // First control: LTEXT at record size 2 (after HWINDOW), default style 0x00020000.
    const size_t c0 = 28;
    EXPECT_EQ(static_cast<uint8_t>(t[c0]), 2);
    EXPECT_EQ(static_cast<uint8_t>(t[c0 + 10]), 1);
    EXPECT_EQ(static_cast<uint8_t>(t[c0 + 14]), 2);
    EXPECT_EQ(static_cast<uint8_t>(t[c0 + 16]), 8);
    EXPECT_EQ(t.substr(c0 + 18, 6), std::string("Name:\0", 6));
    // Handler table: init SUB in entry 0, the NAMEF event (control 2) in entry 2.
    const size_t h = t.size() - 16;
    auto entry = [&](size_t i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(t[h + 4 * i + static_cast<size_t>(k)]))
                 << (8 * k);
        return v;
    };
    ASSERT_NE(img.At(static_cast<int32_t>(entry(0))), nullptr);
    EXPECT_EQ(img.At(static_cast<int32_t>(entry(0)))->op, 15);
    EXPECT_EQ(entry(1), 0u);
    EXPECT_EQ(img.At(static_cast<int32_t>(entry(2)))->op, 15);
    EXPECT_EQ(entry(3), 0u);
    EXPECT_TRUE(Contains(img.Listing(), "PUSHADDR(0) RUNDIALOG(0) POP")) << img.Listing();
    EXPECT_TRUE(Contains(r.debug, "F D.0 ")) << r.debug;
    EXPECT_TRUE(Contains(r.debug, "V NAMEF I -2 S \n")) << r.debug;
    EXPECT_TRUE(Contains(r.debug, "V DIALOGRESULT D -4 I \n")) << r.debug;
    EXPECT_TRUE(Contains(r.debug, "V D D 0 T I S S t \n")) << r.debug;
}

TEST(ScriptImage, DebugFileRecords) {
    TScratchDir dir;
    ASSERT_TRUE(hostfs::MakeDirectory(dir.File("inc")));
    const TCompileResult r = CompileFiles(
        dir, {{"main.scr", "DIM a(1 TO 5) AS INTEGER, s AS STRING * 21\nIF 1 THEN\nFOR i = 1 TO 2\n"
                           "PRINT\nNEXT\nEND IF\n'$INCLUDE 'inc\\sub.scr'\nPRINT\n"},
              {"inc/sub.scr", "PRINT 1\n"}});
    ASSERT_NE(r.error, 0); // i is not declared
    const TCompileResult ok = CompileFiles(
        dir,
        {{"main.scr", "DIM a(1 TO 5) AS INTEGER, s AS STRING * 21, i\nIF 1 THEN\nFOR i = 1 TO 2\n"
                      "PRINT\nNEXT\nEND IF\n'$INCLUDE 'inc\\sub.scr'\nPRINT\n"}});
    ASSERT_EQ(ok.error, 0) << ok.record.message << " " << ok.record.line;
    EXPECT_TRUE(Contains(ok.debug, "N 2\nS 0 " + dir.File("main.scr") + " 9\nS 1 " +
                                       dir.File("inc/sub.scr") + " 2\nM 13\n"))
        << ok.debug;
    EXPECT_TRUE(Contains(ok.debug, "V A D 0 A 1 5 I \n"));
    EXPECT_TRUE(Contains(ok.debug, "V S D 10 F 21 \n"));
    // IF, then the FOR inside it, then the statement inside the FOR; the include's line.
    const size_t ifAt = ok.debug.find(" 0 2\n"), forAt = ok.debug.find(" 0 3\n"),
                 printAt = ok.debug.find(" 0 4\n"), incAt = ok.debug.find(" 1 1\n");
    EXPECT_LT(ifAt, forAt);
    EXPECT_LT(forAt, printAt);
    EXPECT_LT(printAt, incAt);
    EXPECT_EQ(ok.debug.substr(ok.debug.size() - 4), "E\nQ\n");
}

TEST(ScriptImage, LineEndsAndFailedCompilationKeepsTheImage) {
    const TCompileResult lf = CompileText("DIM x\nx = 1 : x = 2 ' comment\nPRINT \"a:b'c\"\n");
    const TCompileResult crlf =
        CompileText("DIM x\r\nx = 1 : x = 2 ' comment\r\nPRINT \"a:b'c\"\r\n");
    ASSERT_EQ(lf.error, 0);
    EXPECT_EQ(lf.image, crlf.image);
    EXPECT_EQ(DecodeImage(lf.image).blocks, std::vector<std::string>{"a:b'c"});

    TScratchDir dir;
    const TCompileResult good = CompileFiles(dir, {{"main.scr", "PRINT 1\n"}});
    ASSERT_EQ(good.error, 0);
    const TCompileResult bad = CompileFiles(dir, {{"main.scr", "PRINT 2\nPRINT (\n"}});
    EXPECT_EQ(bad.error, 3);
    EXPECT_EQ(bad.image, good.image);
    EXPECT_EQ(bad.debug, good.debug);
}

// A Ctrl-Z ends a source file: the result is that of the text in front of it.
TEST(ScriptImage, CtrlZEndsASourceFile) {
    using namespace std::string_literals;
    struct {
        std::string main, inc;           // the sources with a Ctrl-Z
        std::string plainMain, plainInc; // the same without it
    } cases[] = {
        {"PRINT 1\n\x1A", "", "PRINT 1\n", ""},
        {"PRINT 1\r\n\x1A", "", "PRINT 1\r\n", ""},
        {"PRINT 1\x1A", "", "PRINT 1", ""},
        {"\x1A", "", "", ""},
        {"DIM x\nx = 2\n\x1A) junk (\nIF x THEN\n", "", "DIM x\nx = 2\n", ""},
        {"DIM x\nx = 3\x1A junk\nEND SUB\n", "", "DIM x\nx = 3", ""},
        {"'$INCLUDE 'inc.scr'\nPRINT 2\n\x1A", "PRINT 1\n\x1A\x1A junk (\nSUB\n",
         "'$INCLUDE 'inc.scr'\nPRINT 2\n", "PRINT 1\n"},
        {"'$INCLUDE 'inc.scr'\nPRINT 2\n", "PRINT 1\x1A", "'$INCLUDE 'inc.scr'\nPRINT 2\n",
         "PRINT 1"},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        const TCompileResult plain =
            CompileFiles(dir, {{"main.scr", c.plainMain}, {"inc.scr", c.plainInc}});
        ASSERT_EQ(plain.error, 0) << c.plainMain;
        const TCompileResult r = CompileFiles(dir, {{"main.scr", c.main}, {"inc.scr", c.inc}});
        EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line << ": " << c.main;
        EXPECT_EQ(r.image, plain.image) << c.main;
        EXPECT_EQ(r.debug, plain.debug) << c.main;
        EXPECT_EQ(r.lastLinesProcessed, plain.lastLinesProcessed) << c.main;
    }
}

TEST(ScriptImage, ProgressCountsLines) {
    TScratchDir dir;
    const TCompileResult r = CompileFiles(
        dir, {{"main.scr", "PRINT\n'$INCLUDE 'b.scr'\nPRINT\n"}, {"b.scr", "PRINT\nPRINT\n"}});
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.lastLinesProcessed, 4); // the include line itself is not a compiled line
    EXPECT_EQ(r.processCalls, 4);
}

// A DECLARE ... LIB call pushes per argument its value and byte size, then the total
// size, the count, the library and the entry name; CALLLIB's result is then converted.
TEST(ScriptImage, LibraryCallArgumentLayout) {
    const TDecodedImage img = Compiled(
        "DECLARE FUNCTION Mix& LIB \"ext\" ALIAS \"MixIt\" (b AS BYTE, i AS INTEGER, r AS REAL, "
        "s AS STRING, t AS STRING, rec AS SEARCHREC)\n"
        "DECLARE SUB Ping LIB \"ext\" (n AS LONG)\nDECLARE FUNCTION Text$ LIB \"ext\"\n"
        "DECLARE FUNCTION Small% LIB \"ext\"\nDECLARE FUNCTION Tiny LIB \"ext\" AS BYTE\n"
        "DIM v AS LONG, s$, rec AS SEARCHREC, x AS INTEGER, y AS BYTE\n"
        "v = Mix&(1, x, 2.5, s$, \"lit\", rec)\nPing v\ns$ = Text$\nx = Small%\ny = Tiny\n");
    ASSERT_TRUE(img.valid);
    // v 0, s$ 4, rec 8 (43 bytes), x 51, y 53.
    EXPECT_EQ(img.staticSize, 54);
    const std::string expected =
        // ENTER: the string temporary of the constant argument is the frame.
        "ENTER(0,194,4,0) "
        // BYTE 1, INTEGER x, REAL 2.5: value and size each; a REAL's size says it is one.
        "PUSHBYTE(1) PUSHBYTE(1) PUSHADDR(51) LOADINT(2) PUSHBYTE(2) PUSHREAL(1075838976) "
        "PUSHSHORT(-4) "
        // A string variable is passed as the pointer to its text.
        "PUSHADDR(4) LOADSTR STRTOCSTR PUSHBYTE(4) "
        // A string constant is held by a temporary during the call.
        "PUSHSTR(0) CLEAR(-4,4) PUSHADDR(-4) STORESTR PUSHADDR(-4) LOADSTR STRTOCSTR PUSHBYTE(4) "
        // A record is passed as its absolute address.
        "PUSHADDR(8) ABSADDR PUSHBYTE(4) "
        // 1 + 2 + 4 + 4 + 4 + 4 bytes, 6 arguments, library, ALIAS entry name.
        "PUSHBYTE(19) PUSHBYTE(6) PUSHSTR(5) PUSHSTR(10) CALLLIB "
        "PUSHADDR(-4) FREESTR PUSHADDR(0) STOREINT(4) CHECKJUMP "
        // A SUB drops the int32 result; without ALIAS the entry is the script name.
        "PUSHADDR(0) LOADINT(4) PUSHBYTE(4) PUSHBYTE(4) PUSHBYTE(1) PUSHSTR(17) PUSHSTR(22) "
        "CALLLIB POP CHECKJUMP "
        // No arguments; a STRING result is copied from the returned text.
        "PUSH0 PUSH0 PUSHSTR(28) PUSHSTR(33) CALLLIB CSTRTOSTR PUSHADDR(4) STORESTR CHECKJUMP "
        // INTEGER and BYTE results are masked to their width.
        "PUSH0 PUSH0 PUSHSTR(39) PUSHSTR(44) CALLLIB PUSHLONG(65535) INTOP(16) PUSHADDR(51) "
        "STOREINT(2) CHECKJUMP "
        "PUSH0 PUSH0 PUSHSTR(51) PUSHSTR(56) CALLLIB PUSHBYTE(255) INTOP(16) PUSHADDR(53) "
        "STOREINT(1) CHECKJUMP "
        "LEAVE(4) PUSHADDR(4) FREESTR ENDSCRIPT";
    EXPECT_EQ(img.Listing(), expected);
    const std::vector<std::string> blocks = {"lit",  "ext", "MixIt", "ext", "PING", "ext",
                                             "TEXT", "ext", "SMALL", "ext", "TINY"};
    EXPECT_EQ(img.blocks, blocks);
}

// A function returning REAL marks its argument count, so that the call takes a float back.
TEST(ScriptImage, LibraryCallOfARealFunctionMarksItsCount) {
    const TDecodedImage img = Compiled("DECLARE FUNCTION Ratio! LIB \"ext\" (n AS LONG)\n"
                                       "DIM r AS REAL\nr = Ratio!(3)\n");
    ASSERT_TRUE(img.valid);
    EXPECT_NE(img.Listing().find("PUSHBYTE(3) PUSHBYTE(4) PUSHBYTE(4) PUSHLONG(65537) PUSHSTR(0) "
                                 "PUSHSTR(5) CALLLIB PUSHADDR(0) STOREINT(4)"),
              std::string::npos)
        << img.Listing();
}

// Every record kind of the debug file, in order: N, S per source file (the main source
// first, the includes in reverse order of finishing), then per routine M or F, its V
// records in table order (buckets ascending, each chain newest first: BA before AB) with
// D and I locations and every type part, the L records of nested statements (IF, its
// ELSE, SELECT, CASE, CASE ELSE, WHEN, DO, CATCH and their bodies), E; Q last.
TEST(ScriptImage, DebugFileRecordByRecord) {
    const std::map<std::string, std::string> files = {{"main.scr", R"(TYPE Pair
Count AS LONG
Tag AS STRING * 5
Codes(1 TO 2) AS BYTE
END TYPE
DIM b AS BYTE, n AS INTEGER, l AS LONG, r AS REAL, s AS STRING, f AS STRING * 3
DIM a(0 TO 3) AS REAL, p AS Pair
IF n THEN
PRINT 1
ELSE
SELECT CASE n
CASE 1
PRINT 2
CASE ELSE
PRINT 3
END SELECT
END IF
'$INCLUDE 'one.scr'
WHEN MATCH "x" DO
n = 1
END WHEN
'$INCLUDE 'two.scr'
DO WHILE n
n = n - 1
LOOP
CATCH 5
PRINT 5
CATCH ALL
PRINT 6
SUB Show(t$, e AS PHONEENTRY)
DIM ab AS INTEGER, ba AS LONG
PRINT t$
END SUB
FUNCTION Twice(k)
Twice = k * 2
END FUNCTION
)"},
                                                      {"one.scr", "b = 1\n"},
                                                      {"two.scr", "l = 2\nr = 3\n"}};
    // "@" stands for the scratch folder.
    std::string expected = R"(N 3
S 0 @main.scr 37
S 2 @two.scr 3
S 1 @one.scr 2
M 13
V A D 18 A 0 3 R 
V B D 0 B 
V F D 15 F 3 
V L D 3 L 
V N D 1 I 
V P D 34 T L F 5 A 1 2 B t 
V R D 7 R 
V S D 11 S 
L 24 0 8
L 35 0 9
L 48 0 11
L 63 0 12
L 78 0 13
L 91 0 15
L 100 1 1
L 108 0 19
L 126 0 20
L 136 2 1
L 144 2 2
L 155 0 23
L 167 0 24
L 195 0 26
L 204 0 27
L 218 0 28
L 227 0 29
E
F SHOW 249
V BA D -10 L 
V AB D -6 I 
V E I -4 T F 27 A 1 5 F 19 F 30 F 25 F 79 F 79 F 79 F 79 I I I I F 20 L L L L L F 79 I t 
V T I -2 S 
L 260 0 32
E
F TWICE 274
V K I -2 I 
V TWICE D -4 I 
L 285 0 35
E
Q
)";
    TScratchDir dir;
    for (size_t at; (at = expected.find('@')) != std::string::npos;)
        expected.replace(at, 1, dir.Path() + "/");
    const TCompileResult r = CompileFiles(dir, files);
    ASSERT_EQ(r.error, 0) << r.record.message << " line " << r.record.line;
    EXPECT_EQ(r.debug, expected);
    // The addresses are those of the image: entries are ENTER, lines start opcodes.
    const TDecodedImage img = DecodeImage(r.image);
    ASSERT_TRUE(img.valid);
    for (int32_t entry : {13, 249, 274}) {
        ASSERT_NE(img.At(entry), nullptr) << entry;
        EXPECT_EQ(img.At(entry)->op, 15) << entry;
    }
    for (int32_t line :
         {24, 35, 48, 63, 78, 91, 100, 108, 126, 136, 144, 155, 167, 195, 204, 218, 227, 260, 285})
        EXPECT_NE(img.At(line), nullptr) << line;
    EXPECT_EQ(img.At(195)->op, 2);          // CATCH 5 starts with its TESTERR
    EXPECT_EQ(img.At(24)->operands[0], 1);  // IF n: PUSHADDR n
    EXPECT_EQ(img.At(155)->operands[0], 1); // DO WHILE n: PUSHADDR n

    // Without a debug file name nothing else is written and the image is the same.
    TScratchDir bare;
    const TCompileResult plain = CompileFiles(bare, files, "main.scr", false);
    ASSERT_EQ(plain.error, 0);
    EXPECT_EQ(plain.image, r.image);
    EXPECT_FALSE(hostfs::FileExists(bare.File("main.scd")));
}

// Where the image follows a table's iteration order (buckets ascending, each chain newest
// first): dialog templates in the type table's order, not in declaration order; a dialog
// record's assignment and clean-up in its field table's order. HWINDOW, AB and BA share a
// bucket of the 13-bucket field table, so BA comes first and HWINDOW last.
TEST(ScriptImage, TableOrderReachesTheImage) {
    const TDecodedImage img = Compiled("DIALOG B 0, 0, 10, 10\nEND DIALOG\n"
                                       "DIALOG A 0, 0, 20, 20\nAB AS EDITTEXT 1, 0, 0, 5, 5\n"
                                       "BA AS EDITTEXT 2, 0, 0, 5, 5\nEND DIALOG\n"
                                       "DIM x AS A, y AS A\ny = x\n");
    ASSERT_EQ(img.blocks.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(img.blocks[0][0]), 2); // A, with two controls
    EXPECT_EQ(static_cast<uint8_t>(img.blocks[1][0]), 0); // B
    EXPECT_EQ(img.blockOffsets[1], 78);
    EXPECT_TRUE(Contains(img.Listing(),
                         "PUSHADDR(0) PUSHADDR(10) "
                         "DUP2 PUSHBYTE(6) INTOP(8) LOADSTR SWAP PUSHBYTE(6) INTOP(8) STORESTR "
                         "DUP2 PUSHBYTE(2) INTOP(8) LOADSTR SWAP PUSHBYTE(2) INTOP(8) STORESTR "
                         "DUP2 PUSH0 INTOP(8) LOADINT(2) SWAP PUSH0 INTOP(8) STOREINT(2) "
                         "POP POP CHECKJUMP"))
        << img.Listing();
    // y is released before x, each field as its table lists it.
    EXPECT_TRUE(Contains(img.Listing(), "LEAVE(0) PUSHADDR(16) FREESTR PUSHADDR(12) FREESTR "
                                        "PUSHADDR(6) FREESTR PUSHADDR(2) FREESTR ENDSCRIPT"))
        << img.Listing();
}
