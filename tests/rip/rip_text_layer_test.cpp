// The RIPscrip text layer: its sequences as a table of streams and the cells, cursor and
// replies they leave, then the modes, the window sizes, the settings it reads and the
// bounds every count and drawing keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rip_text_test_rig.h"

namespace {

using rip_test::CellsDiffer;
using rip_test::TRig;

// Text expected in one row from a cell on, counted from 0. The attribute holds the foreground in
// its low four bits and the background in the next four, both in SGR order: 31;44 gives 0x41.
// Blink and underline together add 0x300.
struct TCells {
    int column, row;
    const char* text;
    uint16_t attr = 7;
};

// The column and row are where the cursor must end. Cells that are not listed go unchecked. The
// members with defaults come last, so most entries can leave out replies and window; the default
// window is 80 x 43 cells of size 0.
struct TCase {
    const char* name;
    const char* input;
    int column, row;
    std::vector<TCells> cells;
    const char* replies = "";
    rip::TRipTextDefinition window{0, 0, 79, 42, true, 0};
};

// Sequences count from 1 and expectations from 0: CSI 3;7 H ends at column 6, row 2. A character
// in the last column leaves the wrap pending, so X at column 79 stays and Y opens the next row.
// With wrap off, later characters overwrite that column: ABC from column 78 leaves "AC". Some
// literals are split because a hex escape takes in every hex digit after it: "\x1b" "7" is ESC and
// 7, but "\x1b7" is one escape.
const TCase kCases[] = {
    {"plain text", "hello", 5, 0, {{0, 0, "hello"}}},
    {"CR LF", "ab\r\ncd", 2, 1, {{0, 0, "ab"}, {0, 1, "cd"}}},
    {"the 81st character goes to the next row", "\x1b[1;80HXY", 1, 1, {{79, 0, "X"}, {0, 1, "Y"}}},
    {"CR after the last column", "\x1b[1;79HXY\rW", 1, 0, {{0, 0, "W"}, {78, 0, "XY"}}},
    {"wrap off stays on the last column", "\x1b[7l\x1b[1;79HABC", 79, 0, {{78, 0, "AC"}}},
    {"wrap on again", "\x1b[7l\x1b[7h\x1b[1;80HAB", 1, 1, {{79, 0, "A"}, {0, 1, "B"}}},
    {"wrap at the bottom scrolls",
     "top\x1b[43;80HAB",
     1,
     42,
     {{0, 0, "   "}, {79, 41, "A"}, {0, 42, "B "}}},
    {"CSI 2 M deletes two lines",
     "A\r\nB\r\nC\r\nD\x1b[1;1H\x1b[2M",
     0,
     0,
     {{0, 0, "C"}, {0, 1, "D"}, {0, 2, " "}, {0, 3, " "}}},
    {"SGR 7 twice restores, 27 swaps",
     "\x1b[31;44m\x1b[7mA\x1b[7mB\x1b[27mC",
     3,
     0,
     {{0, 0, "A", 0x14}, {1, 0, "B", 0x41}, {2, 0, "C", 0x14}}},
    {"SGR 7 swaps the bright bits too", "\x1b[1;33m\x1b[7mA", 1, 0, {{0, 0, "A", 0xB0}}},
    {"bright, reset, blink and underline",
     "\x1b[1;32mA\x1b[22mB\x1b[0mC\x1b[5;4mD\x1b[24;25mE",
     5,
     0,
     {{0, 0, "A", 0x0A}, {1, 0, "B", 0x02}, {2, 0, "C", 7}, {3, 0, "D", 0x307}, {4, 0, "E", 7}}},
    {"background colours",
     "\x1b[40ma\x1b[41mb\x1b[47mc\x1b[0md",
     4,
     0,
     {{0, 0, "a", 0x07}, {1, 0, "b", 0x17}, {2, 0, "c", 0x77}, {3, 0, "d", 7}}},
    {"many parameters", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;31mX", 1, 0, {{0, 0, "X", 1}}},
    {"inserting a line at row 5",
     "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\x1b[6;1H\x1b[1L",
     0,
     5,
     {{0, 4, "4"}, {0, 5, " "}, {0, 6, "5"}, {0, 7, "6"}}},
    {"CSI L outside the region does nothing",
     "\x1b[3;5r\x1b[1;1HA\r\nB\x1b[1;1H\x1b[2L",
     0,
     0,
     {{0, 0, "A"}, {0, 1, "B"}}},
    {"relative moves",
     "\x1b[10;10H\x1b[3Aa\x1b[2Bb\x1b[5Cc\x1b[20Dd\x1b[Ce\x1b[Df",
     3,
     8,
     {{9, 6, "a"}, {10, 8, "b"}, {0, 8, "d"}, {2, 8, "f"}, {16, 8, "c"}}},
    {"moves stop at the window's edges",
     "\x1b[10;10H\x1b[99A\x1b[99D\x1b[0Cx\x1b[99B\x1b[99Cy",
     79,
     42,
     {{1, 0, "x"}, {79, 42, "y"}}},
    {"CSI H clamps",
     "\x1b[99;99Hx\x1b[0;0Hy\x1b[;5Hz",
     5,
     0,
     {{79, 42, "x"}, {0, 0, "y"}, {4, 0, "z"}}},
    {"parameters saturate", "\x1b[99999999999;99999999999Hx", 79, 42, {{79, 42, "x"}}},
    {"erase to the end of the row", "ABCDEF\x1b[1;3H\x1b[K", 2, 0, {{0, 0, "AB    "}}},
    {"erase to the start of the row", "ABCDEF\x1b[1;3H\x1b[1K", 2, 0, {{0, 0, "   DEF"}}},
    {"erase the row", "ABCDEF\x1b[1;3H\x1b[2K", 2, 0, {{0, 0, "      "}}},
    {"erase below",
     "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[J",
     2,
     1,
     {{0, 0, "AAAA"}, {0, 1, "BB  "}, {0, 2, "    "}}},
    {"erase above",
     "AAAA\r\nBBBB\r\nCCCC\x1b[2;3H\x1b[1J",
     2,
     1,
     {{0, 0, "    "}, {0, 1, "   B"}, {0, 2, "CCCC"}}},
    {"erase all homes", "AAAA\r\nBBBB\x1b[2J", 0, 0, {{0, 0, "    "}, {0, 1, "    "}}},
    {"erasing takes the current attribute",
     "\x1b[44m\x1b[2J",
     0,
     0,
     {{0, 0, "  ", 0x47}, {78, 42, "  ", 0x47}}},
    {"form feed blanks the window",
     "abc\r\ndef\x1b[41m\x0c",
     0,
     0,
     {{0, 0, "   ", 0x17}, {0, 1, "   ", 0x17}}},
    {"insert blanks", "ABCDEF\x1b[1;2H\x1b[2@", 1, 0, {{0, 0, "A  BCDEF"}}},
    {"CSI @ counts 0 by default", "ABCDEF\x1b[1;2H\x1b[@", 1, 0, {{0, 0, "ABCDEF"}}},
    {"delete cells", "ABCDEF\x1b[1;2H\x1b[3P", 1, 0, {{0, 0, "AEF   "}}},
    {"erase cells", "ABCDEF\x1b[1;2H\x1b[3X", 1, 0, {{0, 0, "A   EF"}}},
    {"insert mode", "ABC\x1b[1;2H\x1b[4hxy\x1b[4lz", 4, 0, {{0, 0, "AxyzC"}}},
    {"insert counts stop at the row's end", "ABCDEF\x1b[1;3H\x1b[32767@", 2, 0, {{0, 0, "AB    "}}},
    {"delete counts stop at the row's end",
     "\x1b[1;77HWXYZ\x1b[1;78H\x1b[99999999999P",
     77,
     0,
     {{76, 0, "W   "}}},
    {"erase counts stop at the row's end",
     "\x1b[1;77HWXYZ\x1b[1;78H\x1b[999X",
     77,
     0,
     {{76, 0, "W   "}}},
    {"line counts stop at the region's bottom",
     "\x1b[1;5r\x1b[5;1HE\x1b[6;1HF\x1b[4;1H\x1b[999L",
     0,
     3,
     {{0, 4, " "}, {0, 5, "F"}}},
    {"delete line counts too",
     "\x1b[1;5r\x1b[5;1HE\x1b[6;1HF\x1b[4;1H\x1b[999M",
     0,
     3,
     {{0, 4, " "}, {0, 5, "F"}}},
    {"tab stops", "a\tb\x1b[3g\tc", 79, 0, {{0, 0, "a"}, {8, 0, "b"}, {79, 0, "c"}}},
    {"setting and clearing one stop",
     "\x1b[1;5H\x1bH\r\tx\x1b[1;9H\x1b[g\r\t\ty",
     17,
     0,
     {{4, 0, "x"}, {16, 0, "y"}}},
    {"save and restore",
     "\x1b[5;5H\x1b[31m\x1b"
     "7\x1b[H\x1b[0mx\x1b"
     "8y\x1b[s\x1b[Hz\x1b[u!",
     6,
     4,
     {{4, 4, "y!", 1}, {0, 0, "z", 1}}},
    {"index and next line",
     "\x1b[1;5H\x1b"
     "Da\x1b"
     "Eb",
     1,
     2,
     {{4, 1, "a"}, {0, 2, "b"}}},
    {"reverse index at the top scrolls down",
     "top\x1b[H\x1bMnew",
     3,
     0,
     {{0, 0, "new"}, {0, 1, "top"}}},
    {"line feed at the bottom scrolls",
     "\x1b[43;1Hlast\nnext",
     8,
     42,
     {{0, 41, "last"}, {0, 42, "    next"}}},
    {"the region scrolls alone",
     "\x1b[2;3rA\r\nB\r\nC\r\nD\x1b[5;1HE\x1b[3;1H\n",
     0,
     2,
     {{0, 0, "A"}, {0, 1, "D"}, {0, 2, " "}, {0, 4, "E"}}},
    {"a region failing its test changes nothing", "\x1b[10;5r\x1b[43;1H\nx", 1, 42, {{0, 42, "x"}}},
    {"backspace and bell", "abc\b\bX\x07", 2, 0, {{0, 0, "aXc"}}},
    {"control characters show as glyphs", "\x01\x02\x1f", 3, 0, {{0, 0, "\x01\x02\x1f"}}},
    {"code-page-437 glyphs", "\xb0\xb1\xdb\xc9\xfe", 5, 0, {{0, 0, "\xb0\xb1\xdb\xc9\xfe"}}},
    {"escape sequences with intermediates", "\x1b(BA\x1b)0B", 2, 0, {{0, 0, "AB"}}},
    {"a control inside a sequence is swallowed", "\x1b[3;1H\x1b[2\nAx", 1, 0, {{0, 0, "x"}}},
    {"CAN abandons a sequence and shows",
     "\x1b[3\x18"
     "A",
     2,
     0,
     {{0, 0,
       "\x18"
       "A"}}},
    {"string controls are skipped", "\x1bPhidden\x1b\\shown", 5, 0, {{0, 0, "shown"}}},
    {"device attributes", "\x1b[c\x1b[0c", 0, 0, {}, "\x1b[?1;2c\x1b[?1;2c"},
    {"secondary tab report", "\x1b[>g", 0, 0, {}, "#87a;1;0,1280,1024,8,8\r"},
    {"status and cursor reports", "\x1b[5n\x1b[3;7H\x1b[6n\x1b[1n", 6, 2, {}, "\x1b[0n\x1b[3;7R"},
    {"8 x 14 cells",
     "hi\x1b[99;99Hz",
     79,
     24,
     {{0, 0, "hi"}, {79, 24, "z"}},
     "",
     {0, 0, 79, 24, true, 2}},
    {"7 x 8 cells",
     "\x1b[1;99HZ\x1b[99;1HQ",
     1,
     42,
     {{89, 0, "Z"}, {0, 42, "Q"}},
     "",
     {0, 0, 89, 42, true, 1}},
    {"7 x 14 cells", "\x1b[1;90HZ", 89, 0, {{89, 0, "Z"}}, "", {0, 0, 89, 24, true, 3}},
    {"16 x 14 cells",
     "W\x1b[25;40HM",
     39,
     24,
     {{0, 0, "W"}, {39, 24, "M"}},
     "",
     {0, 0, 39, 24, true, 4}},
    {"a window inside the picture",
     "abc\x1b[99;99Hz\x1b[2;1Hwrapping!!!",
     1,
     2,
     {{0, 0, "abc"}, {0, 1, "wrapping!!"}, {0, 2, "!"}, {9, 4, "z"}},
     "",
     {10, 5, 19, 9, true, 0}},
    {"CSI L counts 0 by default", "A\x1b[1;1H\x1b[L", 0, 0, {{0, 0, "A"}}},
};

// Each case has a rig of its own, so no mode, tab stop or attribute passes to the next one. The
// checks are EXPECT, so one failing case does not hide the others, and the trace gives its name.
TEST(RipTextLayer, Sequences) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TRig rig;
        const rip::TRipTextDefinition& w = c.window;
        // Forced, so that the entries with the default window go through the same definition as
        // the rest.
        rig.layer.DefineTextWindow(w.x0, w.y0, w.x1, w.y1, w.wrap, w.size, true);
        rig.Feed(c.input);
        EXPECT_EQ(rig.layer.Column(), c.column);
        EXPECT_EQ(rig.layer.Row(), c.row);
        EXPECT_EQ(rig.host.replies, c.replies);
        // An empty string from CellsDiffer means no difference; otherwise the failure message
        // shows the text it returned.
        for (const TCells& cells : c.cells)
            EXPECT_EQ(
                CellsDiffer(rig.canvas, rig.layer, cells.column, cells.row, cells.text, cells.attr),
                "");
    }
}

TEST(RipTextLayer, NulIsIgnored) {
    TRig rig;
    // The length is passed because the string would otherwise end at the NUL. Column 2 shows that
    // the NUL took no cell.
    rig.Feed(std::string("a\0b", 3));
    EXPECT_EQ(rig.layer.Column(), 2);
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "ab", 7), "");
}

TEST(RipTextLayer, PendingWrapOnTheLastColumn) {
    TRig rig;
    // Eighty characters fill the row, and the cursor stays on column 79 instead of moving to row
    // 1.
    rig.Feed(std::string(80, 'x'));
    EXPECT_EQ(rig.layer.Column(), 79);
    EXPECT_EQ(rig.layer.Row(), 0);
    EXPECT_TRUE(rig.layer.PendingWrap());
    rig.Feed("\x1b[D"); // leaving the column ends it
    EXPECT_FALSE(rig.layer.PendingWrap());
    // CSI C goes back to column 79 without bringing the pending wrap back, so A overwrites the
    // last x. Had the wrap survived the move, A would be on row 1.
    rig.Feed("\x1b[CA");
    EXPECT_EQ(rig.layer.Row(), 0);
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 78, 0, "xA", 7), "");
}

TEST(RipTextLayer, MusicStrings) {
    TRig rig;
    // CSI M with no count or with 0 starts a string that ^N ends, and the M is kept as its first
    // character. An ESC abandons the string without playing it and starts a sequence of its own,
    // so the D is drawn in colour 1. The letters A to D take four cells in all.
    rig.Feed("A\x1b[MT120O4CDE\x0e"
             "B\x1b[0MT90G\x0e"
             "C\x1b[M"
             "abandoned\x1b[31mD");
    EXPECT_EQ(rig.host.music_played, (std::vector<std::string>{"MT120O4CDE", "MT90G"}));
    EXPECT_FALSE(rig.layer.InMusic());
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "ABC", 7), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 3, 0, "D", 1), "");
    EXPECT_EQ(rig.layer.Column(), 4);
    // A music string ends at 255 characters; the rest is dropped until ^N.
    rig.Feed("\x1b[M" + std::string(400, 'C') + "\x0e");
    ASSERT_EQ(rig.host.music_played.size(), 3u);
    EXPECT_EQ(rig.host.music_played[2].size(), 255u);
}

TEST(RipTextLayer, NoWindowDrawsNothingButShowsText) {
    TRig rig;
    // All corners 0 means no text window, rather than a window of one cell.
    rig.layer.DefineTextWindow(0, 0, 0, 0, true, 0, true);
    rig.canvas.Clear();
    EXPECT_EQ(rig.layer.Columns(), 0);
    EXPECT_TRUE(rig.layer.PixelRect().Empty());
    // Moving, erasing, inserting, deleting and scrolling all have to cope with 0 columns. The text
    // is still passed to the host: "hello" and "end" make the 8 characters shown, and the capture
    // holds them with CR LF but without the sequences or the form feed.
    rig.Feed("hello\r\n\x1b[5;5H\x1b[2J\x1b[3L\x1b[3M\x1b[3@\x1b[3P\x1b[3X\x1bM\x1b[44m\x0c"
             "end");
    // ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (uint8_t p : rig.canvas.Pixels())
        ASSERT_EQ(p, 0);
    EXPECT_EQ(rig.host.shown, 8);
    EXPECT_EQ(rig.host.captured, "hello\r\nend");
    EXPECT_EQ(rig.layer.Column(), 0);
    EXPECT_EQ(rig.layer.Row(), 0);
}

TEST(RipTextLayer, RegionAndOriginMode) {
    TRig rig;
    // Rows 5 to 10 in the sequence are 4 to 9 here, both included.
    rig.Feed("\x1b[5;10r");
    EXPECT_EQ(rig.layer.ScrollTop(), 4);
    EXPECT_EQ(rig.layer.ScrollBottom(), 9);
    // Turning origin mode on moves the cursor to the region's top row; turning it off, below,
    // moves it to the window's.
    rig.Feed("\x1b[6h");
    EXPECT_TRUE(rig.layer.OriginMode());
    EXPECT_EQ(rig.layer.Row(), 4);
    // In origin mode rows count from the region's top, so row 3 is 4 + 2 = 6. The report counts
    // the same way and gives back 3;2. Row 99 stops at the region's bottom, 9, not at the
    // window's.
    rig.Feed("\x1b[3;2H\x1b[6n");
    EXPECT_EQ(rig.layer.Row(), 6);
    EXPECT_EQ(rig.host.replies, "\x1b[3;2R");
    rig.Feed("\x1b[99;1H");
    EXPECT_EQ(rig.layer.Row(), 9);
    rig.Feed("\x1b[6l");
    EXPECT_EQ(rig.layer.Row(), 0);
    // A region must hold two rows and end inside the window.
    rig.Feed("\x1b[43;43r\x1b[1;44r\x1b[7;7r");
    EXPECT_EQ(rig.layer.ScrollTop(), 4);
    EXPECT_EQ(rig.layer.ScrollBottom(), 9);
    // Without parameters the region is the whole window again.
    rig.Feed("\x1b[r");
    EXPECT_EQ(rig.layer.ScrollTop(), 0);
    EXPECT_EQ(rig.layer.ScrollBottom(), 42);
}

TEST(RipTextLayer, ModesTheHostKeeps) {
    TRig rig;
    rig.Feed("\x1b[=255h");
    EXPECT_TRUE(rig.host.doorway);
    // The cursor is left on the A, so the same CSI 1 P deletes it further down, once DOORWAY mode
    // is off.
    rig.Feed("ABC\x1b[1;1H\x1b[1P"); // no deleting in DOORWAY mode
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "ABC", 7), "");
    rig.Feed("\x1b[255l"); // only with "="
    EXPECT_TRUE(rig.host.doorway);
    rig.Feed("\x1b[=255l\x1b[1P");
    EXPECT_FALSE(rig.host.doorway);
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "BC ", 7), "");
    rig.Feed("\x1b[12h");
    EXPECT_TRUE(rig.host.localEcho);
    rig.Feed("\x1b[12l");
    EXPECT_FALSE(rig.host.localEcho);
    // In new line mode a line feed also returns to column 0: a is at column 4 of row 4, b at
    // column 0 of row 5. Without the mode b would be at column 5.
    rig.Feed("\x1b[20h\x1b[5;5Ha\nb");
    EXPECT_TRUE(rig.layer.NewLineMode());
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 5, "b", 7), "");
    // The layer passes a full reset on to the host, which counts it.
    rig.Feed("\x1b"
             "c");
    EXPECT_EQ(rig.host.resets, 1);
}

TEST(RipTextLayer, WindowSizes) {
    // The corners are in cells and both belong to the window. The last four numbers are read just
    // for windows that are taken, so refused ones leave them 0.
    struct TSizeCase {
        int x0, y0, x1, y1, size;
        bool taken;
        int columns, rows, cellWidth, cellHeight;
    };
    // Each size has its own limits: 80 columns for sizes 0 and 2, 90 for 1 and 3, 40 for 4, with
    // 43 rows of height 8 or 25 of height 14. Size 1 therefore takes a last column of 89 and
    // refuses 90.
    const TSizeCase cases[] = {
        {1, 1, 79, 42, 0, true, 79, 42, 8, 8},   {0, 0, 80, 42, 0, false, 0, 0, 0, 0},
        {0, 0, 79, 43, 0, false, 0, 0, 0, 0},    {0, 0, 89, 42, 1, true, 90, 43, 7, 8},
        {0, 0, 90, 10, 1, false, 0, 0, 0, 0},    {0, 0, 79, 24, 2, true, 80, 25, 8, 14},
        {0, 0, 79, 25, 2, false, 0, 0, 0, 0},    {0, 0, 89, 24, 3, true, 90, 25, 7, 14},
        {0, 0, 39, 24, 4, true, 40, 25, 16, 14}, {0, 0, 40, 24, 4, false, 0, 0, 0, 0},
        {5, 5, 2, 2, 0, true, 1, 1, 8, 8},   // the far corner raised to the near one
        {0, 0, 9, 9, 7, true, 10, 10, 8, 8}, // an unknown size counts as 0
        {-1, 0, 9, 9, 0, false, 0, 0, 0, 0},
    };
    for (const TSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + "," +
                     std::to_string(c.x1) + "," + std::to_string(c.y1) + " size " +
                     std::to_string(c.size));
        TRig rig;
        // Puts the cursor on row 2, so the outcome can be told apart: a window that is taken homes
        // it to row 0, a refused one leaves it where it was.
        rig.Feed("\x1b[3;3H");
        rig.layer.DefineTextWindow(c.x0, c.y0, c.x1, c.y1, false, c.size, false);
        EXPECT_EQ(rig.layer.WrapMode(), rip::kRipNoWrap); // set even when refused
        if (!c.taken) {
            // A refused definition keeps the old window whole, so it still has its 80 columns.
            EXPECT_EQ(rig.layer.Columns(), 80);
            EXPECT_EQ(rig.layer.Row(), 2);
            continue;
        }
        EXPECT_EQ(rig.layer.Columns(), c.columns);
        EXPECT_EQ(rig.layer.Rows(), c.rows);
        EXPECT_EQ(rig.layer.Geometry().cellWidth, c.cellWidth);
        EXPECT_EQ(rig.layer.Geometry().cellHeight, c.cellHeight);
        EXPECT_EQ(rig.layer.Row(), 0);
        EXPECT_EQ(rig.layer.ScrollBottom(), c.rows - 1);
        // The rectangle includes its right and bottom pixels, hence the + 1 below. The window
        // raised to the single cell 5, 5 covers pixels 40 to 47 both ways.
        rip::TRipRect r = rig.layer.PixelRect();
        EXPECT_EQ(r.left, c.x0 * c.cellWidth);
        EXPECT_EQ(r.right - r.left + 1, c.columns * c.cellWidth);
        EXPECT_EQ(r.bottom - r.top + 1, c.rows * c.cellHeight);
    }
}

TEST(RipTextLayer, SameWindowAgainChangesNothingUnlessForced) {
    TRig rig;
    rig.Feed("\x1b[3;3H");
    // Equal to the window the rig starts with, so without force the cursor keeps its row. Forcing
    // it defines the window anew and homes the cursor.
    rig.layer.DefineTextWindow(0, 0, 79, 42, true, 0, false);
    EXPECT_EQ(rig.layer.Row(), 2);
    rig.layer.DefineTextWindow(0, 0, 79, 42, true, 0, true);
    EXPECT_EQ(rig.layer.Row(), 0);
}

TEST(RipTextLayer, ResetBlanksAndRestoresTheModes) {
    TRig rig;
    // Moves the attribute, the tab stops, the modes, the region and the cursor away from their
    // defaults. The open music string comes last, because it would swallow whatever followed it.
    rig.Feed("\x1b[44mtext\x1b[3g\x1b[4h\x1b[7l\x1b[2;5r\x1b[20h\x1b[3;3H\x1b[M");
    rig.layer.Reset();
    // Drawing can wait for a flush, so this comes before the canvas is compared.
    rig.layer.Flush();
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "    ", 7), "");
    EXPECT_EQ(rig.layer.Attribute(), 7);
    EXPECT_EQ(rig.layer.Column(), 0);
    EXPECT_EQ(rig.layer.Row(), 0);
    EXPECT_EQ(rig.layer.WrapMode(), rip::kRipDeferredWrap);
    EXPECT_FALSE(rig.layer.InsertMode());
    EXPECT_FALSE(rig.layer.NewLineMode());
    EXPECT_FALSE(rig.layer.InMusic());
    EXPECT_EQ(rig.layer.ScrollTop(), 0);
    EXPECT_EQ(rig.layer.ScrollBottom(), 42);
    // CSI 3 g had cleared all the stops, so a stop at 8 shows that the default ones are back.
    EXPECT_EQ(rig.layer.TabStops().Next(0), 8);
}

TEST(RipTextLayer, TheRipQueryTakesAPendingSequence) {
    TRig rig;
    EXPECT_FALSE(rig.layer.InCsiParameters());
    rig.Feed("\x1b[");
    EXPECT_TRUE(rig.layer.InCsiParameters());
    // Gives the first parameter and ends the sequence. None counts as 0, of 2;7 it takes the 2,
    // and a number that is too large stops at 32767.
    EXPECT_EQ(rig.layer.TakeQueryParameter(), 0);
    EXPECT_FALSE(rig.layer.InCsiParameters());
    rig.Feed("\x1b[1");
    EXPECT_EQ(rig.layer.TakeQueryParameter(), 1);
    rig.Feed("\x1b[2;7");
    EXPECT_EQ(rig.layer.TakeQueryParameter(), 2);
    rig.Feed("\x1b[99999999999");
    EXPECT_EQ(rig.layer.TakeQueryParameter(), 32767);
    // Shown as plain text in the first cell: the sequences taken above left neither a pending
    // state nor a moved cursor.
    rig.Feed("x");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "x", 7), "");
    rig.Feed("\x1b[M");
    EXPECT_FALSE(rig.layer.InCsiParameters()); // a music string is no sequence
}

TEST(RipTextLayer, SettingsItReads) {
    TEmulationOptions o = DefaultEmulationOptions(kEmulationRipscrip);
    o.settings.DestructiveBackspace = 1;
    o.settings.AddLfToCr = 1;
    o.settings.EnquiryMode = kEnquiryEnable;
    std::snprintf(o.settings.Answerback, sizeof o.settings.Answerback, "ZV-RIP");
    // Incoming bytes go through this table: a arrives as b, and q, mapped to 0, disappears.
    o.settings.IncomingXlate[uint8_t('a')] = 'b';
    o.settings.IncomingXlate[uint8_t('q')] = 0;
    TRig rig(o);
    // The destructive backspace blanks the z and stays on column 2. The byte 05 is the enquiry,
    // answered with the answerback text.
    rig.Feed("xyz\b\x05");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "xy ", 7), "");
    EXPECT_EQ(rig.layer.Column(), 2);
    EXPECT_EQ(rig.host.replies, "ZV-RIP");
    // The CR adds a line feed and so reaches row 1. The translation then makes "bb" of "aqa",
    // which is why the column is 2 and not 3.
    rig.Feed("\raqa");
    EXPECT_EQ(rig.layer.Row(), 1);
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 1, "bb", 7), "");
    EXPECT_EQ(rig.layer.Column(), 2);

    // Enquiry off or the other choice: no answer.
    o.settings.EnquiryMode = kEnquiryCisBPlus;
    rig.layer.SetOptions(o);
    // The new options take effect on a running layer: this enquiry adds no second answer to the
    // replies.
    rig.Feed("\x05");
    EXPECT_EQ(rig.host.replies, "ZV-RIP");
}

TEST(RipTextLayer, WhatItCaptures) {
    TRig rig;
    // The capture keeps the text with CR, LF, bell, tab and backspace. It leaves out the byte 0B,
    // the colour sequence and the whole music string. Just a, b, c and d count as shown.
    rig.Feed("ab\r\n\x0b\x07\x1b[31mc\td\b\x1b[Me\x0e");
    EXPECT_EQ(rig.host.captured, "ab\r\n\x07"
                                 "c\td\b");
    EXPECT_EQ(rig.host.beeps, 1);
    EXPECT_EQ(rig.host.shown, 4);
}

// Whatever the counts and positions, nothing is drawn outside the window, and the window
// keeps its pixels in place.
TEST(RipTextLayer, DrawingStaysInsideTheWindow) {
    TRig rig;
    // Painted before the window is set, in a colour that the text below does not use, so a stray
    // pixel outside the window would show.
    for (int y = 0; y < rip::kPictureHeight; ++y)
        for (int x = 0; x < rip::kPictureWidth; ++x)
            rig.canvas.SetPixel(x, y, 5);
    // Columns 10 to 19 and rows 5 to 9 at 8 x 8 give pixels 80 to 159 and 40 to 79.
    rig.layer.DefineTextWindow(10, 5, 19, 9, true, 0, true);
    rip::TRipRect w = rig.layer.PixelRect();
    ASSERT_EQ(w.left, 80);
    ASSERT_EQ(w.top, 40);
    ASSERT_EQ(w.right, 159);
    ASSERT_EQ(w.bottom, 79);
    // Each count is far larger than the 10 x 5 window, and the 200 characters wrap and scroll at
    // its bottom. At the end the cursor goes to the last cell, up one row, then to the top and
    // down to the bottom, which leaves it at column 9, row 4.
    rig.Feed("\x1b[44m\x1b[2J0123456789\x1b[1;5H\x1b[32767@\x1b[2;1H\x1b[32767P"
             "\x1b[32767X\x1b[32767L\x1b[32767M\x1b[99;99H" +
             std::string(200, '#') + "\x1b[99999;99999H\x1bM\x1b[1;32767r\x1b[99999A\x1b[99999B");
    for (int y = 0; y < rip::kPictureHeight; ++y)
        for (int x = 0; x < rip::kPictureWidth; ++x) {
            bool outside = x < w.left || x > w.right || y < w.top || y > w.bottom;
            ASSERT_TRUE(!outside || rig.canvas.Pixel(x, y) == 5) << x << "," << y;
        }
    EXPECT_EQ(rig.layer.Column(), 9);
    EXPECT_EQ(rig.layer.Row(), 4);
}

TEST(RipTextLayer, ShiftsAndScrollsMovePixels) {
    TRig rig;
    rig.layer.DefineTextWindow(0, 0, 9, 3, true, 0, true);
    // Two full rows with backgrounds 1 and 2. Moved cells must keep these colours even after the
    // current attribute has changed.
    rig.Feed("\x1b[41mABCDEFGHIJ\x1b[2;1H\x1b[42mKLMNOPQRST");
    rig.Feed("\x1b[1;3H\x1b[2@"); // opened cells are black, whatever the attribute
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "AB", 0x17), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 2, 0, "  ", 0x07), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 4, 0, "CDEFGH", 0x17), "");
    // Deletes L, M and N, so O to T close up behind the K and three black cells open at the end of
    // the row.
    rig.Feed("\x1b[2;2H\x1b[3P");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 1, "KOPQRST", 0x27), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 7, 1, "   ", 0x07), "");
    rig.Feed("\x1b[44m\x1b[1;1H\x1b[1L"); // the opened row takes the background
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "          ", 0x47), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 1, "AB", 0x17), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 2, "KOPQRST", 0x27), "");
    // The rows move back up, and the one opened at the bottom, row 3, takes the background like
    // the inserted one, unlike the black cells of the shifts above.
    rig.Feed("\x1b[1M");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "AB", 0x17), "");
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 3, "          ", 0x47), "");
}

TEST(RipTextLayer, RunsAreDrawnOnFlush) {
    TRig rig;
    // Interpret and AfterChar are called directly, so that nothing has flushed the run before the
    // checks.
    for (char c : std::string("abc")) {
        rig.layer.Interpret(uint8_t(c));
        rig.layer.AfterChar();
    }
    // Throws away what was marked dirty so far. The second call then has to be empty, because the
    // three letters are still waiting to be drawn.
    rig.canvas.TakeDirty();
    EXPECT_TRUE(rig.canvas.TakeDirty().Empty());
    rig.layer.Flush();
    // The run is drawn in one go: three cells of 8 pixels cover 0 to 23, and one row of text 0 to
    // 7, both ends included.
    rip::TRipRect d = rig.canvas.TakeDirty();
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.right, 23);
    EXPECT_EQ(d.bottom, 7);
    EXPECT_EQ(CellsDiffer(rig.canvas, rig.layer, 0, 0, "abc", 7), "");
}

} // namespace
