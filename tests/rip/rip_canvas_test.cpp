#include "rip/rip_canvas.h"

#include <gtest/gtest.h>

using namespace rip;

TEST(RipCanvas, PixelsClipAndCombine) {
    TRipCanvas canvas;
    canvas.SetPixel(-1, 0, 5);
    canvas.SetPixel(640, 349, 5);
    EXPECT_EQ(canvas.Pixel(639, 349), 0);
    canvas.SetPixel(10, 10, 6);
    canvas.SetPixel(10, 10, 3, TRipRop::Xor);
    EXPECT_EQ(canvas.Pixel(10, 10), 5);
    canvas.SetPixel(10, 10, 5, TRipRop::Not);
    EXPECT_EQ(canvas.Pixel(10, 10), 10);
    const TRipRect dirty = canvas.TakeDirty();
    EXPECT_EQ(dirty.left, 10);
    EXPECT_EQ(dirty.bottom, 10);
    EXPECT_TRUE(canvas.TakeDirty().Empty());
}

TEST(RipCanvas, PatternBrushStripes) {
    TRipCanvas canvas;
    canvas.FillRect({0, 0, 7, 7}, TRipBrush{2, 9, {}});
    // Style 2: two rows of colour, two rows of index 0.
    EXPECT_EQ(canvas.Pixel(3, 0), 9);
    EXPECT_EQ(canvas.Pixel(3, 1), 9);
    EXPECT_EQ(canvas.Pixel(3, 2), 0);
    canvas.FillRect({0, 0, 7, 7}, TRipBrush{0, 9, {}});
    EXPECT_EQ(canvas.Pixel(3, 0), 0);
}

// The text layer's colours are the fixed ANSI-order table; the RIP palette does not move them.
TEST(RipCanvas, TextColoursAreFixedInAnsiOrder) {
    TRipCanvas canvas;
    canvas.SetPaletteEntry(1, 63);
    const auto table = canvas.ColourTable();
    EXPECT_EQ(table[kTextColourBase + 1], 0x800000u); // red
    EXPECT_EQ(table[kTextColourBase + 4], 0x000080u); // blue
    EXPECT_EQ(table[kTextColourBase + 7], 0xC0C0C0u);
    EXPECT_EQ(table[kTextColourBase + 8], 0x808080u);
    EXPECT_EQ(table[kTextColourBase + 9], 0xFF0000u);
    EXPECT_EQ(table[kTextColourBase + 15], 0xFFFFFFu);
    EXPECT_EQ(table[1], 0xFFFFFFu); // the RIP palette's entry 1 now holds EGA 63
}
