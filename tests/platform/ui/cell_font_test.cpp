// The terminal's cell font: a fixed-pitch face, one glyph per cell for all 256 characters
// of code page 437, runs that stay on the grid, and the inverted caret.
#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/codepage.h"
#include "platform/ui/cell_font.h"
#include "platform/ui/dc.h"

namespace {

// The three colours must stay different from each other, since the tests tell margin, background
// and glyph apart by colour alone.
constexpr TColorRef kOutside = RGB(0, 160, 0); // what nobody draws
constexpr TColorRef kBack = RGB(0, 0, 170);
constexpr TColorRef kText = RGB(255, 255, 85);

// A positive height asks for a cell of that height, a negative one for characters of that height.
// Character set 255 is the OEM set, in which cell bytes are drawn as code page 437.
LOGFONT MakeLogFont(const char* face, int height, uint8_t charSet = 255) {
    LOGFONT f;
    std::memset(&f, 0, sizeof f);
    f.lfHeight = int16_t(height);
    f.lfWeight = 400;
    f.lfCharSet = charSet;
    // Copies one byte less than the field holds; the memset above has already put a NUL in the
    // last one, so a long name is cut but stays terminated.
    std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
    return f;
}

// Brings a colour into the form QImage::pixel returns, with full alpha, so the two can be compared
// directly.
QRgb Rgb(TColorRef c) {
    int r, g, b;
    ColorToRgb(c, r, g, b);
    return qRgb(r, g, b);
}

// Draws the cells at one cell in from the top left of an image three cells wider and
// two cells higher than the run; the rest of the image is kOutside.
QImage Render(const TCellFont& font, const std::vector<uint8_t>& cells, bool underline = false) {
    const int cw = font.CellWidth(), ch = font.CellHeight();
    // The margin around the run is what makes a spill visible: a glyph that leaves its cell
    // changes pixels that should still be kOutside.
    TBitmap bitmap(cw * (int(cells.size()) + 2), ch * 3);
    {
        TMemoryDC dc(bitmap);
        dc.FillRect({0, 0, bitmap.Width(), bitmap.Height()}, kOutside);
        font.DrawCells(dc, cw, ch, cells.data(), int(cells.size()), kText, kBack, underline);
    }
    // All images share one pixel format, so that cells cut from different renderings can be
    // compared with == and single pixels with qRgb values.
    return bitmap.Host().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of cell i of a Render image.
QImage Cell(const TCellFont& font, const QImage& image, int i) {
    // The run starts one cell in from the left, hence i + 1, and one cell down.
    return image.copy(font.CellWidth() * (i + 1), font.CellHeight(), font.CellWidth(),
                      font.CellHeight());
}

// Whether every pixel of the image outside the run is still kOutside.
bool OutsideUntouched(const TCellFont& font, const QImage& image, int count) {
    // With a count of 0 the rectangle is empty and contains no point, so every pixel of the image
    // is then checked.
    const QRect run(font.CellWidth(), font.CellHeight(), font.CellWidth() * count,
                    font.CellHeight());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!run.contains(x, y) && image.pixel(x, y) != Rgb(kOutside))
                return false;
    return true;
}

TEST(CellFont, UnknownOrProportionalFaceFallsBackToTheFixedPitchFace) {
    for (const char* face : {"", "No Such Face 12", "DejaVu Sans", "DejaVu Serif"}) {
        TCellFont font(MakeLogFont(face, 16));
        // QFontInfo describes the font actually in use, whereas a QFont only repeats the name that
        // was requested and would hide a wrong substitution.
        EXPECT_EQ(QFontInfo(font.Host()).family(), kTerminalFallbackFace) << face;
        EXPECT_TRUE(QFontInfo(font.Host()).fixedPitch()) << face;
    }
    TCellFont mono(MakeLogFont("DejaVu Sans Mono", 16));
    EXPECT_EQ(QFontInfo(mono.Host()).family(), "DejaVu Sans Mono");
}

TEST(CellFont, CellHeightFitsWhatWasAskedFor) {
    struct Case {
        int height;
    } cases[] = {{8}, {12}, {16}, {19}, {24}, {32}};
    for (const Case& c : cases) {
        TCellFont font(MakeLogFont("", c.height));
        EXPECT_LE(font.CellHeight(), c.height) << c.height;
        // The cell may be smaller than requested, as font sizes come in steps, but not by more
        // than a quarter. The bound rounds down: for 19 it is 14.
        EXPECT_GE(font.CellHeight(), c.height * 3 / 4) << c.height;
        EXPECT_GT(font.CellWidth(), 0);
        EXPECT_LT(font.CellWidth(), font.CellHeight());
    }
    // A negative height is the character height itself.
    TCellFont chars(MakeLogFont("", -14));
    // Here 14 is the size of the font, so the cell may come out taller, where a positive height is
    // an upper limit for the cell.
    EXPECT_EQ(chars.Host().pixelSize(), 14);
    EXPECT_GE(chars.CellHeight(), 14);
    // Height 0 selects a default size, which must still give a cell of no more than 16 pixels.
    TCellFont zero(MakeLogFont("", 0));
    EXPECT_LE(zero.CellHeight(), 16);
    EXPECT_EQ(zero.CharSet(), 255);
}

TEST(CellFont, EveryCodePage437GlyphIsDrawnInsideItsOwnCell) {
    for (int height : {12, 16, 24}) {
        TCellFont font(MakeLogFont("", height));
        const uint8_t space = ' ';
        // The space cell is the yardstick for "nothing drawn" in the loop below, so it is first
        // proved to be pure background; the ASSERT stops the test if it is not.
        const QImage blank = Cell(font, Render(font, {space}), 0);
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x)
                ASSERT_EQ(blank.pixel(x, y), Rgb(kBack)) << "blank cell at " << x << "," << y;
        for (int c = 0; c < 256; ++c) {
            const QImage image = Render(font, {uint8_t(c)});
            // Only NUL, the space and the no-break space 0xFF may be empty. Any other character
            // equal to the blank cell means its glyph is missing.
            const bool isBlank = c == 0x00 || c == 0x20 || c == 0xFF;
            EXPECT_EQ(Cell(font, image, 0) == blank, isBlank)
                << "character " << c << " height " << height;
            EXPECT_TRUE(OutsideUntouched(font, image, 1))
                << "character " << c << " height " << height << " spills out of its cell";
        }
    }
}

TEST(CellFont, UnderscoreIsInsideTheCellAtEverySize) {
    for (int height : {8, 10, 12, 14, 16, 19, 24, 32, -10, -14}) {
        TCellFont font(MakeLogFont("", height));
        const QImage cell = Cell(font, Render(font, {'_'}), 0);
        // Rows are scanned from the top, so the last assignment leaves the lowest row with a mark.
        // If nothing is drawn it stays -1 and fails the check below.
        int lowest = -1;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if (cell.pixel(x, y) != Rgb(kBack))
                    lowest = y;
        // The mark must reach the lower third: in a cell 15 rows high, row 10 or below. An
        // underscore cut off at the cell's edge would leave nothing there.
        EXPECT_GE(lowest, cell.height() * 2 / 3) << "height " << height;
        // Letters keep their baseline above it.
        const QImage e = Cell(font, Render(font, {'E'}), 0);
        int eTop = cell.height(), eBottom = -1;
        for (int y = 0; y < e.height(); ++y)
            for (int x = 0; x < e.width(); ++x)
                if (e.pixel(x, y) != Rgb(kBack)) {
                    eTop = std::min(eTop, y);
                    eBottom = y;
                }
        EXPECT_LT(eBottom, lowest) << "height " << height;
        EXPECT_GE(eTop, 0) << "height " << height;
    }
}

TEST(CellFont, DistinctCharactersDrawDistinctGlyphs) {
    TCellFont font(MakeLogFont("", 16));
    // Pairs a careless table or fallback would draw alike.
    const uint8_t pairs[][2] = {{0xB3, 0xBA}, {0xC4, 0xCD}, {0xDA, 0xC9}, {0xB0, 0xB1},
                                {0xB1, 0xB2}, {0xDC, 0xDF}, {0xDD, 0xDE}, {0x01, 0x02},
                                {0x18, 0x19}, {0x1A, 0x1B}, {'O', '0'},   {'l', '1'}};
    for (const auto& p : pairs)
        EXPECT_NE(Cell(font, Render(font, {p[0]}), 0), Cell(font, Render(font, {p[1]}), 0))
            << int(p[0]) << " and " << int(p[1]);
}

TEST(CellFont, RunsStayOnTheGrid) {
    // Wide and narrow letters, a full block and line pieces are mixed, as drawing them as ordinary
    // text could shift a cell by the width of its neighbours. Each cell is compared with the same
    // character drawn alone.
    TCellFont font(MakeLogFont("", 16));
    // The same character looks the same in every cell of a run, whatever its neighbours.
    const std::vector<uint8_t> run = {'W', 'i', 0xDB, 'W', 0xC4, 0xC4, 'W', ' ', 'i', 'W'};
    const QImage image = Render(font, run);
    EXPECT_TRUE(OutsideUntouched(font, image, int(run.size())));
    for (size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(Cell(font, image, int(i)), Cell(font, Render(font, {run[i]}), 0)) << i;
    // A full block fills its cell, so block graphics join up.
    const QImage block = Cell(font, image, 2);
    int lit = 0;
    for (int y = 0; y < block.height(); ++y)
        for (int x = 0; x < block.width(); ++x)
            lit += block.pixel(x, y) == Rgb(kText);
    // Only pixels of exactly the text colour are counted, so blended edge pixels do not help. In a
    // cell of 8 by 16, more than 96 of the 128 must be lit.
    EXPECT_GT(lit, block.width() * block.height() * 3 / 4);
}

TEST(CellFont, UnderlineIsTheBottomRowOfTheRun) {
    TCellFont font(MakeLogFont("", 16));
    const std::vector<uint8_t> run = {' ', ' ', ' '};
    const QImage image = Render(font, run, true);
    EXPECT_TRUE(OutsideUntouched(font, image, 3));
    // The run covers rows CellHeight() to 2 * CellHeight() - 1. The row above the last must remain
    // background, which holds the underline to one pixel; spaces are used so that no glyph
    // interferes.
    const int bottom = 2 * font.CellHeight() - 1;
    for (int x = font.CellWidth(); x < 4 * font.CellWidth(); ++x) {
        EXPECT_EQ(image.pixel(x, bottom), Rgb(kText)) << x;
        EXPECT_EQ(image.pixel(x, bottom - 1), Rgb(kBack)) << x;
    }
    TCellFont empty(MakeLogFont("", 16));
    // An empty run must draw nothing, not even a piece of underline.
    const QImage none = Render(empty, {}, true);
    EXPECT_TRUE(OutsideUntouched(empty, none, 0));
}

TEST(CellFont, OtherCharacterSetsDrawTheAnsiEquivalent) {
    // Cells hold code page 437 bytes whatever the font's character set. 0x81 and 0xE1 are letters
    // that the ANSI set has too, under other codes, so both fonts must show the same shape for
    // them.
    TCellFont oem(MakeLogFont("", 16, 255));
    TCellFont ansi(MakeLogFont("", 16, 0));
    EXPECT_EQ(ansi.CharSet(), 0);
    // Characters of both sets look the same; box drawing gets its nearest ANSI character.
    for (uint8_t c : {uint8_t('A'), uint8_t(0x81), uint8_t(0xE1)})
        EXPECT_EQ(Cell(ansi, Render(ansi, {c}), 0), Cell(oem, Render(oem, {c}), 0)) << int(c);
    // 0xC4 is a horizontal line that the ANSI set lacks, so the ANSI font must draw the substitute
    // that OemToAnsiChar picks.
    EXPECT_NE(Cell(ansi, Render(ansi, {0xC4}), 0), Cell(oem, Render(oem, {0xC4}), 0));
    const uint8_t nearest = OemToAnsiChar(0xC4);
    EXPECT_EQ(Cell(ansi, Render(ansi, {0xC4}), 0), Cell(ansi, Render(ansi, {nearest}), 0));
}

TEST(CellFont, InvertRectFlipsOnlyItsPixelsAndTwiceRestores) {
    TBitmap bitmap(20, 10);
    TMemoryDC dc(bitmap);
    dc.FillRect({0, 0, 20, 10}, RGB(0x12, 0x34, 0x56));
    // The rectangle is left, top, right, bottom with the last two exclusive, so it covers 4 by 6
    // pixels.
    InvertRect(dc, {5, 2, 9, 8});
    QImage once = bitmap.Host().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 2 && y < 8;
            // Each channel becomes 255 minus itself: 0x12 turns into 0xED, 0x34 into 0xCB and 0x56
            // into 0xA9. Doing so twice gives the first value again, so a caret can be removed
            // without knowing what lies under it.
            EXPECT_EQ(once.pixel(x, y), inside ? qRgb(0xED, 0xCB, 0xA9) : qRgb(0x12, 0x34, 0x56))
                << x << "," << y;
        }
    InvertRect(dc, {5, 2, 9, 8});
    QImage twice = bitmap.Host().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(twice.pixel(x, y), qRgb(0x12, 0x34, 0x56)) << x << "," << y;
}

} // namespace
