// The drawing primitives pixel by pixel: small pictures as index masks ('.' is index 0, a
// hex digit any other index), the border fill against a plain 4-connected fill, clipping
// at and beyond the picture's edges, XOR paths and the palette.
#include <algorithm>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rip/rip_canvas.h"

using namespace rip;

namespace {

// Reads the top-left width by height pixels back, one string per row. The digit shows just the low
// four bits, so index 18 prints as 2; index 16 prints as 0 and still differs from the '.' of index
// 0.
std::vector<std::string> Mask(const TRipCanvas& c, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const int v = c.Pixel(x, y);
            row += v ? "0123456789ABCDEF"[v & 15] : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// Every row gets a line end, the last one too, so the number of line ends equals the number of
// rows and a mismatch prints as a whole picture.
std::string Joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += r + "\n";
    return s;
}

// One picture test: draw runs on a fresh canvas, and the size of expected decides how much of that
// canvas is compared. Blank rows and columns around a shape therefore check that nothing spills
// over.
struct TShapeCase {
    const char* name;
    std::function<void(TRipCanvas&)> draw;
    // Rows after a first line end.
    std::string expected;
};

// Solid brush 2, pen 15 unless a case sets its own.
const std::vector<TShapeCase> kShapes = {
    {"ellipse of an even box: symmetric both ways, outline 4-closed",
     [](TRipCanvas& c) {
         // The box's right and bottom are exclusive here: {0, 0, 12, 8} paints columns 0 to 11 and
         // rows 0 to 7, and leaves row 8 blank.
         c.Ellipse({0, 0, 12, 8});
     },
     R"(
...FFFFFF.....
.FF222222FF...
F2222222222F..
F2222222222F..
F2222222222F..
F2222222222F..
.FF222222FF...
...FFFFFF.....
..............
)"},
    {"ellipse of an odd box: a centre pixel",
     [](TRipCanvas& c) {
         // Seven columns and seven rows, 0 to 6, so the middle falls on the pixel (3, 3) instead
         // of between two pixels.
         c.Ellipse({0, 0, 7, 7});
     },
     R"(
..FFF....
.F222F...
F22222F..
F22222F..
F22222F..
.F222F...
..FFF....
.........
)"},
    {"arc from the ray to the right to the ray upward, both end pixels included",
     [](TRipCanvas& c) {
         // The two points only give directions from the centre (7, 7); they need not lie on the
         // curve. The arc runs counter-clockwise on the screen, from (14, 7) on the right up to
         // (7, 0).
         c.Arc({0, 0, 15, 15}, {15, 7}, {7, 0});
     },
     R"(
.......FFF......
..........FF....
............F...
.............F..
.............F..
..............F.
..............F.
..............F.
................
)"},
    {"pie: edges from the centre pixel to the arc's end pixels, no brush beyond them",
     [](TRipCanvas& c) {
         // Counter-clockwise from the right to the upper left is 135 degrees. The second edge is
         // the diagonal from the centre (7, 7) to (2, 2), where the ray towards (0, 0) meets the
         // curve.
         c.Pie({0, 0, 15, 15}, {15, 7}, {0, 0});
     },
     R"(
.....FFFFF......
...FF22222FF....
..F222222222F...
...F222222222F..
....F22222222F..
.....F22222222F.
......F2222222F.
.......FFFFFFFF.
................
)"},
    {"polygon closes itself",
     [](TRipCanvas& c) {
         // Three points give three edges: the one from (4, 10) back to (1, 1) is added by Polygon,
         // so callers do not repeat the first point.
         const TRipPoint p[] = {{1, 1}, {12, 3}, {4, 10}};
         c.Polygon(p);
     },
     R"(
..............
.FFF..........
.F22FFFFFF....
..F2222222FFF.
..F22222222F..
..F2222222F...
...F22222F....
...F222FF.....
...F22F.......
....FF........
....F.........
..............
)"},
    {"polygon with alternate filling leaves the star's centre",
     [](TRipCanvas& c) {
         // The edges wind twice around the middle. Alternate filling counts crossings, so the
         // middle is outside, as the '.' at (6, 5) shows; a winding rule would have filled it.
         const TRipPoint p[] = {{6, 0}, {9, 12}, {0, 4}, {12, 4}, {3, 12}};
         c.Polygon(p);
     },
     R"(
......F.......
......F.......
......FF......
.....F2F......
FFFFFFFFFFFFF.
.F222F.F222F..
..F22F..F2F...
...FF...FF....
....FF.FF.....
....F2F2F.....
....FF.F2F....
...FF...FF....
...F.....F....
..............
)"},
    {"line styles: dashed thick is 2 wide, dotted, dash-dot; the end pixel excluded",
     [](TRipCanvas& c) {
         const int lines[][3] = {{3, 2, 1}, {1, 1, 4}, {2, 1, 6}, {4, 1, 7}}; // style, width, y
         for (const auto& line : lines) {
             // The 2-wide pen extends right as well as down: each 10-pixel dash seen at y 7
             // becomes 11 pixels at y 1, and the line also covers row 2.
             c.SetPen({15, uint8_t(line[0]), uint8_t(line[1])});
             c.MoveTo(0, line[2]);
             c.LineTo(31, line[2]);
         }
     },
     R"(
................................
FFFFFFFFFFF.....FFFFFFFFFFF.....
FFFFFFFFFFF.....FFFFFFFFFFF.....
................................
FF..FF..FF..FF..FF..FF..FF..FF..
................................
FFFFFFF...FFF...FFFFFFF...FFF...
FFFFFFFFFF......FFFFFFFFFF......
)"},
    {"rectangle in a 2-wide pen grows right and down from its corners",
     [](TRipCanvas& c) {
         c.SetPen({15, 0, 2});
         // Unlike the ellipse's box, both corners are positions of the pen. The right edge starts
         // at x 6 and covers 6 and 7, the bottom edge covers rows 5 and 6, and columns 3 to 5
         // remain for the brush.
         c.Rectangle({1, 1, 6, 5});
     },
     R"(
.........
.FFFFFFF.
.FFFFFFF.
.FF222FF.
.FF222FF.
.FFFFFFF.
.FFFFFFF.
.........
)"},
};

TEST(RipDraw, ShapesPixelByPixel) {
    for (const TShapeCase& shape : kShapes) {
        TRipCanvas c;
        c.SetBrush({1, 2, {}});
        shape.draw(c);
        // The raw string opens with a line break so that the picture starts at the left margin; it
        // is dropped here. The width is then taken from the first row, so all rows of a picture
        // must be equally long.
        const std::string want = shape.expected.substr(1);
        const int width = int(want.find('\n'));
        const int height = int(std::count(want.begin(), want.end(), '\n'));
        EXPECT_EQ(Joined(Mask(c, width, height)), want) << shape.name;
    }
}

// Each shape drawn twice in XOR leaves the picture as it was: every pixel of a path,
// its outline and inside together, is painted once.
TEST(RipDraw, XorShapesCancel) {
    const std::vector<std::function<void(TRipCanvas&)>> shapes = {
        [](TRipCanvas& c) {
            c.MoveTo(5, 5);
            c.LineTo(200, 90);
        },
        [](TRipCanvas& c) {
            c.Ellipse({10, 10, 90, 60});
        },
        [](TRipCanvas& c) {
            c.Arc({10, 10, 90, 60}, {0, 0}, {0, 60});
        },
        [](TRipCanvas& c) {
            c.Pie({20, 20, 120, 100}, {200, 60}, {20, 20});
        },
        [](TRipCanvas& c) {
            const TRipPoint p[] = {{30, 5}, {45, 60}, {0, 20}, {60, 20}, {15, 60}};
            c.Polygon(p);
        },
        [](TRipCanvas& c) {
            c.Rectangle({3, 3, 50, 40});
        },
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        TRipCanvas c;
        // A patterned background gives the shapes both index 0 and index 5 to combine with, so
        // restoring it takes more than writing one constant.
        c.FillRect({0, 0, 639, 349}, TRipBrush{6, 5, {}});
        const std::vector<uint8_t> before(c.Pixels().begin(), c.Pixels().end());
        c.SetPen({14, 0, 2});
        c.SetBrush({7, 3, {}});
        c.SetRop(TRipRop::Xor);
        shapes[i](c);
        // Without this check a shape that draws nothing would pass the comparison below.
        EXPECT_NE(std::vector<uint8_t>(c.Pixels().begin(), c.Pixels().end()), before) << i;
        shapes[i](c);
        EXPECT_EQ(std::vector<uint8_t>(c.Pixels().begin(), c.Pixels().end()), before) << i;
    }
}

TEST(RipDraw, PolylinePaintsEachVertexOnce) {
    TRipCanvas c;
    // XOR makes a double visit visible: over index 0 the pen's 15 shows as F, and a corner painted
    // by both of its edges would return to 0 and show as a gap.
    c.SetRop(TRipRop::Xor);
    const TRipPoint p[] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    c.Polyline(p, false);
    EXPECT_EQ(Joined(Mask(c, 6, 3)), "FFFFF.\n....F.\n.FFFF.\n"); // the last point left out
    c.Clear();
    c.Polyline(p, true);
    EXPECT_EQ(Joined(Mask(c, 6, 3)), "FFFFF.\nF...F.\nFFFFF.\n");
    // Empties the area collected so far, so that the next check sees just the one-point polyline,
    // which has no edge and paints nothing.
    c.TakeDirty();
    c.Polyline(std::span<const TRipPoint>(p, 1), false);
    EXPECT_TRUE(c.TakeDirty().Empty());
}

TEST(RipDraw, PensAndBrushesOfTheCommands) {
    // The arguments are colour, style and thickness; a thickness of 3 gives a pen 2 pixels wide,
    // not 3.
    const TRipPen thick = RipLinePen(9, 4, 3);
    EXPECT_EQ(thick.width, 2);
    EXPECT_EQ(thick.style, 4);
    EXPECT_EQ(RipLinePen(9, 1, 1).width, 1);
    const TRipBrush user{12, 3, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Style 13 is refused as a whole: the colour 9 sent with it is dropped too, and the previous
    // brush stays.
    const TRipBrush kept = RipFillBrush(user, 13, 9);
    EXPECT_EQ(kept.style, 12);
    EXPECT_EQ(kept.colour, 3);
    const TRipBrush next = RipFillBrush(user, 2, 9);
    EXPECT_EQ(next.style, 2);
    EXPECT_EQ(next.colour, 9);
    // The pattern bytes are carried over even though style 2 replaces the style and the colour.
    EXPECT_EQ(next.user, user.user);
    // Style 4 draws as style 3.
    TRipCanvas a, b;
    a.SetPen(RipLinePen(15, 3, 1));
    b.SetPen(RipLinePen(15, 4, 1));
    a.Ellipse({10, 10, 200, 100});
    b.Ellipse({10, 10, 200, 100});
    EXPECT_TRUE(std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin()));
}

TEST(RipDraw, EverythingClipsToThePicture) {
    TRipCanvas c;
    c.SetPen({15, 0, 2});
    c.SetBrush({1, 4, {}});
    // Shapes across and far beyond the edges draw only their part on the picture.
    c.Ellipse({-300, -200, 30000, 32000});
    c.Pie({600, 300, 700, 400}, {700, 350}, {600, 300});
    const TRipPoint far[] = {{-32000, -32000}, {32000, 100}, {100, 32000}};
    c.Polygon(far);
    // The outline lies wholly off the picture, so the brush covers every pixel and the shapes
    // drawn before it vanish. That is why the corner (639, 349) reads 4 below.
    c.Rectangle({-10, -10, 700, 400});
    // The 2-wide line covers rows 5 and 6, hence the check at (639, 6).
    c.MoveTo(-32000, 5);
    c.LineTo(32000, 5);
    EXPECT_EQ(c.Pixel(0, 5), 15);
    EXPECT_EQ(c.Pixel(639, 6), 15);
    EXPECT_EQ(c.Pixel(639, 349), 4);
    const TRipRect dirty = c.TakeDirty();
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.top, 0);
    EXPECT_EQ(dirty.right, 639);
    EXPECT_EQ(dirty.bottom, 349);

    // A block copy clips its source and its destination.
    c.Clear();
    c.FillRect({0, 0, 9, 9}, TRipBrush{1, 7, {}});
    // The offset is taken from the unclipped source corner: (-5, -5) goes to (635, 345), so (639,
    // 349) would need the source pixel (-1, -1). The first real pixel, (0, 0), would land at (640,
    // 350), off the picture.
    c.CopyBlock({-5, -5, 9, 9}, 635, 345);
    EXPECT_EQ(c.Pixel(639, 349), 0); // lands where the source's off-picture part would be
    c.CopyBlock({0, 0, 9, 9}, 635, 345);
    EXPECT_EQ(c.Pixel(639, 349), 7);
    c.CopyBlock({0, 0, 9, 9}, -5, -5);
    EXPECT_EQ(c.Pixel(4, 4), 7);
    // A destination, then a source, wholly outside the picture copies nothing.
    c.CopyBlock({0, 0, 9, 9}, 40000, -40000);
    c.CopyBlock({-40000, -40000, -30000, 40000}, 0, 0);
    EXPECT_EQ(c.Pixel(20, 20), 0);
}

TEST(RipDraw, OverlappingBlockCopyReadsThePictureAsItWas) {
    TRipCanvas c;
    for (int x = 0; x < 8; ++x)
        c.SetPixel(x, 0, uint8_t(x + 1));
    // The source and the destination overlap in x 2 to 7. Copying in place from left to right
    // would read pixels already overwritten and give 1212121212.
    c.CopyBlock({0, 0, 7, 0}, 2, 0);
    EXPECT_EQ(Mask(c, 10, 1)[0], "1212345678");
    // Copied onto itself, each index is combined with its own value, which gives 0.
    c.CopyBlock({0, 0, 3, 0}, 0, 0, TRipRop::Xor);
    EXPECT_EQ(Mask(c, 4, 1)[0], "....");
}

// The reference: the 4-connected region of non-border pixels around the seed.
std::vector<uint8_t> ReferenceFill(const TRipCanvas& c, int sx, int sy, uint8_t border) {
    std::vector<uint8_t> in(size_t(kPictureWidth) * kPictureHeight, 0);
    if (c.Pixel(sx, sy) == border)
        return in;
    std::queue<std::pair<int, int>> todo;
    todo.push({sx, sy});
    // A pixel is marked when it is queued, not when it is taken out, so it enters the queue at
    // most once however many neighbours reach it.
    in[size_t(sy) * kPictureWidth + sx] = 1;
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop();
        const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
        for (int i = 0; i < 4; ++i) {
            // The bounds are tested before the index is formed, since a negative coordinate
            // converted to size_t would become a huge offset.
            if (nx[i] < 0 || ny[i] < 0 || nx[i] >= kPictureWidth || ny[i] >= kPictureHeight)
                continue;
            const size_t at = size_t(ny[i]) * kPictureWidth + nx[i];
            if (!in[at] && c.Pixel(nx[i], ny[i]) != border) {
                in[at] = 1;
                todo.push({nx[i], ny[i]});
            }
        }
    }
    return in;
}

TEST(RipDraw, BorderFillFillsTheRegionAroundTheSeed) {
    // The fixed seed repeats the same number sequence on each run, so a failure can be traced by
    // its round.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        TRipCanvas c;
        // Walls of the border colour 4 and other colours the fill crosses.
        for (int i = 0; i < 60 + round * 80; ++i) {
            const int x = int(random() % 640), y = int(random() % 350);
            c.SetPen({uint8_t(i % 3 ? 4 : 9), 0, uint8_t(1 + i % 2)});
            c.MoveTo(x, y);
            c.LineTo(int(random() % 640), int(random() % 350));
        }
        int sx = 0, sy = 0;
        do {
            sx = int(random() % 640);
            sy = int(random() % 350);
        } while (c.Pixel(sx, sy) == 4);
        // Both the region and the copy of the picture must be taken before FloodFill, which
        // overwrites the pixels they are read from.
        const std::vector<uint8_t> region = ReferenceFill(c, sx, sy, 4);
        const std::vector<uint8_t> before(c.Pixels().begin(), c.Pixels().end());
        c.SetBrush({5, 13, {}});
        const TRipRect rows = c.FloodFill(sx, sy, 4);
        TRipCanvas brush;
        // The pattern is tied to picture coordinates, not to the seed or the region, so a filled
        // pixel must equal the same pixel of a picture covered with that brush.
        brush.FillRect({0, 0, 639, 349}, TRipBrush{5, 13, {}});
        int top = 349, bottom = 0;
        for (size_t i = 0; i < region.size(); ++i) {
            const uint8_t want = region[i] ? brush.Pixels()[i] : before[i];
            ASSERT_EQ(c.Pixels()[i], want)
                << "round " << round << " at " << i % 640 << "," << i / 640;
            if (region[i]) {
                top = std::min(top, int(i / 640));
                bottom = std::max(bottom, int(i / 640));
            }
        }
        // The returned rectangle may be larger than the region, but must not miss a row of it;
        // across, it is always the full width.
        EXPECT_LE(rows.top, top);
        EXPECT_GE(rows.bottom, bottom);
        EXPECT_EQ(rows.left, 0);
        EXPECT_EQ(rows.right, 639);
    }
}

TEST(RipDraw, BorderFillEdges) {
    TRipCanvas c;
    c.SetBrush({1, 14, {}});
    c.SetPen({4, 0, 1});
    // The outline's leftmost column is x 100, so (100, 130) lies on the border. The inside now
    // holds 14, which the later fill in 9 must cross and replace.
    c.Ellipse({100, 100, 200, 160});
    // Started on the border: nothing.
    EXPECT_TRUE(c.FloodFill(100, 130, 4).Empty());
    EXPECT_TRUE(c.FloodFill(-1, 130, 4).Empty());
    EXPECT_TRUE(c.FloodFill(640, 130, 4).Empty());
    // Inside the closed outline: stops at it.
    c.SetBrush({1, 9, {}});
    const TRipRect rows = c.FloodFill(150, 130, 4);
    EXPECT_EQ(c.Pixel(150, 130), 9);
    EXPECT_EQ(c.Pixel(99, 130), 0);
    // The rows it looked at: the outline's top and bottom rows too.
    EXPECT_EQ(rows.top, 100);
    // The box's bottom is exclusive, so the outline's last row is 159, not 160.
    EXPECT_EQ(rows.bottom, 159);
    // A fill in the border's own colour, patterned, ends (its own pixels become border).
    c.Clear();
    c.SetBrush({6, 4, {}});
    c.FloodFill(5, 5, 4);
    EXPECT_EQ(c.Pixel(0, 0), 4); // style 6 starts A5: bit 7 set
    // The whole picture in a pattern equals the pattern's rectangle.
    c.Clear();
    c.SetBrush({9, 11, {}});
    c.FloodFill(320, 175, 15);
    TRipCanvas want;
    want.FillRect({0, 0, 639, 349}, TRipBrush{9, 11, {}});
    EXPECT_TRUE(std::equal(c.Pixels().begin(), c.Pixels().end(), want.Pixels().begin()));
}

TEST(RipDraw, PaletteRecoloursWhatIsDrawn) {
    TRipCanvas c;
    EXPECT_EQ(c.IndexRgb(6), 0x804000u);      // EGA 20, brown
    EXPECT_EQ(c.IndexRgb(16 + 6), 0x008080u); // the text layer's cyan
    c.SetPixel(1, 1, 6);
    c.TakeDirty();
    // One changed entry can recolour pixels anywhere, so the whole picture becomes dirty, not just
    // the pixel at (1, 1).
    c.SetPaletteEntry(6, 63);
    EXPECT_EQ(c.IndexRgb(6), 0xFFFFFFu);
    // The text layer's colours stay.
    EXPECT_EQ(c.IndexRgb(16 + 6), 0x008080u);
    EXPECT_EQ(c.IndexRgb(40), 0u);
    const TRipRect dirty = c.TakeDirty();
    EXPECT_EQ(dirty.right - dirty.left + 1, kPictureWidth);
    EXPECT_EQ(dirty.bottom - dirty.top + 1, kPictureHeight);
    // No such entry, or no such colour: nothing changes.
    c.SetPaletteEntry(16, 1);
    c.SetPaletteEntry(5, 64);
    EXPECT_TRUE(c.TakeDirty().Empty());
    EXPECT_EQ(c.Palette()[5], 5);
    // Each entry is judged alone: 1 is taken, 200 and 64 exceed 63 and leave entries 1 and 2 at
    // their old values, and the unlisted zeros are valid, so entry 3 becomes 0.
    const uint8_t some[16] = {1, 200, 64};
    c.SetPalette(some);
    EXPECT_EQ(c.Palette()[0], 1);
    EXPECT_EQ(c.Palette()[1], 1);
    EXPECT_EQ(c.Palette()[2], 2);
    EXPECT_EQ(c.Palette()[3], 0);
    const uint8_t all[16] = {63, 62, 61, 60, 59, 58, 57, 56, 7, 20, 5, 4, 3, 2, 1, 0};
    c.SetPalette(all);
    EXPECT_EQ(c.ColourTable()[0], 0xFFFFFFu);
    EXPECT_EQ(c.ColourTable()[15], 0u);
    EXPECT_EQ(c.ColourTable()[31], 0xFFFFFFu);
}

TEST(RipDraw, InvertStaysInItsSet) {
    TRipCanvas c;
    c.SetPixel(0, 0, 3);
    c.SetPixel(1, 0, 16 + 2);
    // Just the low four bits flip: 3 becomes 12, and 18 becomes 29, still an index of the text
    // layer. The corner at (-5, -5) is clipped.
    c.InvertRect({-5, -5, 1, 0});
    EXPECT_EQ(c.Pixel(0, 0), 12);
    EXPECT_EQ(c.Pixel(1, 0), 16 + 13);
    c.InvertRect({0, 0, 1, 0});
    EXPECT_EQ(c.Pixel(0, 0), 3);
}

} // namespace
