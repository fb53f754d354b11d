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
