// Golden images of representative scripts: a change of the format cannot pass unnoticed.
// Each image was decoded with the tests' own reader and checked by hand, opcode by opcode,
// against the image layout; the header fields noted here are the ones that review found.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/host_files.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/image_reader.h"

namespace {

struct TGolden {
    const char* name;
    int16_t staticSize;
    int32_t dataOffset;
    size_t blocks;
};

const TGolden kGoldens[] = {
    // No statements: ENTER (handler 24), LEAVE, ENDSCRIPT; an empty data table.
    {"empty", 0, 28, 0},
    // A logon script: a one-line WHEN MATCH handler whose GOTO is the WHEN form of the
    // jump followed by ENDWHEN, a bottom-tested DO ... LOOP UNTIL, WAITFOR with and
    // without its optional time, SEND of built-in results, PRINT with ";", END, a label
    // and a CATCH handler reached through the main program's ENTER.
    {"logon", 2, 216, 8},
    // DECLAREd FUNCTION with a default argument and SUB called without CALL; arguments of
    // another type or constants through cleared frame temporaries; FOR with its limit and
    // step temporaries; SELECT CASE with a value, a range, IS and CASE ELSE; CONST; EXIT
    // SUB; a FUNCTION's result loaded before LEAVE; the main program frees its string.
    {"routines", 10, 409, 3},
    // A dialog type: the template block first in the data table (caption, default font,
    // four controls with field offsets, default styles, the handler table holding the
    // init SUB), DIALOGBOX in an expression, dialog fields read and written, and the init
    // SUB reaching a control field through its record parameter.
    {"dialog", 8, 107, 2},
    // File channels and records: OPEN with every clause (mode, ACCESS, LOCK, SHARED, LEN
    // from the size of a TYPE), PUT with the record number left out, SEEK, GET, a record
    // assigned with COPYBLOCK, CLOSE of one channel and of all, PRINT # and INPUT #, EOF
    // in a DO UNTIL loop, NAME; fixed-string and array fields of a record.
    {"files", 44, 308, 6},
    // WHEN handlers of the three kinds with NAME, on several lines: a GOSUB from a handler
    // to a subroutine outside it, a BYTE FOR loop counting down inside a handler (its
    // temporaries in the static area, which is why the static size is 6), WHEN DISABLE,
    // ENABLE ALL and CLEAR, a one-line WHEN GOTO, WHILE ... WEND, RETURN.
    {"events", 6, 331, 11},
};

} // namespace

TEST(ScriptGolden, ImagesMatch) {
    const char* data = std::getenv("ZV_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const std::string folder = std::string(data) + "/script/";
    for (const TGolden& g : kGoldens) {
        std::string source, golden;
        ASSERT_TRUE(hostfs::ReadWholeFile(folder + g.name + ".scr", source)) << g.name;
        ASSERT_TRUE(hostfs::ReadWholeFile(folder + g.name + ".scc", golden)) << g.name;
        const TCompileResult r = CompileText(source, false);
        ASSERT_EQ(r.error, 0) << g.name << ": " << r.record.message << " line " << r.record.line;
        EXPECT_EQ(r.image, golden) << g.name << "\n" << DecodeImage(r.image).Listing();
        const TDecodedImage img = DecodeImage(golden);
        ASSERT_TRUE(img.valid) << g.name << ": " << img.problem;
        EXPECT_EQ(img.builtinCount, 154) << g.name;
        EXPECT_EQ(img.staticSize, g.staticSize) << g.name;
        EXPECT_EQ(img.dataOffset, g.dataOffset) << g.name;
        EXPECT_EQ(img.blocks.size(), g.blocks) << g.name;
        // The main program starts at 13 and the code ends where the data table begins.
        ASSERT_FALSE(img.code.empty()) << g.name;
        EXPECT_EQ(img.code.front().address, 13) << g.name;
        EXPECT_EQ(img.code.front().op, 15) << g.name;
        EXPECT_EQ(img.code.back().address + img.code.back().size, g.dataOffset) << g.name;
    }
}
