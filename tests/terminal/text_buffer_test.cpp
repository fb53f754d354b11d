#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/text_buffer.h"

namespace {

TEST(TextBuffer, SizeIsBoundedTo132By50) {
    TTextBuffer b(80, 60, 0);
    EXPECT_EQ(b.Columns(), 80);
    EXPECT_EQ(b.Rows(), 50);
    TTextBuffer wide(500, 0, 0);
    EXPECT_EQ(wide.Columns(), 132);
    EXPECT_EQ(wide.Rows(), 1);
}

TEST(TextBuffer, ResizeClearsOnlyWhenAskedOrChanged) {
    TTextBuffer b(80, 24, 0);
    b.PutCell(3, 3, 'x', 0x12);
    b.Resize(80, 24, false, 0x07);
    EXPECT_EQ(b.Cell(3, 3), (TCell{0x12, 'x'}));
    b.Resize(80, 25, false, 0x07);
    EXPECT_EQ(b.Cell(3, 3), (TCell{0x07, ' '}));
    b.PutCell(3, 3, 'x', 0x12);
    b.Resize(80, 25, true, 0x30);
    EXPECT_EQ(b.Cell(3, 3), (TCell{0x30, ' '}));
}

TEST(TextBuffer, WritesOutsideTheSizeAreIgnored) {
    TTextBuffer b(80, 24, 0);
    b.PutCell(80, 0, 'x', 7);
    b.PutCell(-1, 0, 'x', 7);
    b.PutCell(0, 24, 'x', 7);
    b.FillCells(70, 0, 'y', 7, 1000);
    EXPECT_EQ(b.Cell(80, 0).ch, ' ');
    EXPECT_EQ(b.Cell(0, 24).ch, ' ');
    EXPECT_EQ(b.Cell(79, 0).ch, 'y');
    EXPECT_EQ(b.Cell(81, 0).ch, ' ');
}

TEST(TextBuffer, PutKeepsAttributeWithMinusOne) {
    TTextBuffer b(80, 24, 0);
    b.PutCell(1, 1, 'a', 0x1E);
    b.PutCell(1, 1, 'b');
    EXPECT_EQ(b.Cell(1, 1), (TCell{0x1E, 'b'}));
}

TEST(TextBuffer, ScrollbackKeepsNewestLines) {
    TTextBuffer b(80, 24, 1000);
    for (int i = 0; i < 1001; ++i) {
        b.FillCells(0, 0, ' ', 7, 80);
        b.PutText(0, 0, std::to_string(i), 7);
        b.SaveLine(0);
    }
    ASSERT_EQ(b.SavedLines(), 1000);
    EXPECT_EQ(b.GetLineText(-1000), "1");
    EXPECT_EQ(b.GetLineText(-1), "1000");
    EXPECT_EQ(b.GetLineText(-1001), "");
}

TEST(TextBuffer, ScrollbackLineIsWholeRowWithAttributes) {
    TScrollBack s(3);
    TCell row[kMaxColumns] = {};
    row[0] = {0x1F, 'A'};
    s.AddLine(row);
    EXPECT_EQ(s.GetLine(0)[0], (TCell{0x1F, 'A'}));
    EXPECT_EQ(s.GetLine(1)[0], (TCell{0, 0})); // missing lines read as zero
}

TEST(TextBuffer, SaveLineNeedsScrollbackAndRecording) {
    TTextBuffer none(80, 24, 0);
    none.SaveLine(0);
    EXPECT_EQ(none.SavedLines(), 0);
    TTextBuffer b(80, 24, 10);
    b.SetRecording(false);
    b.SaveLine(0);
    EXPECT_EQ(b.SavedLines(), 0);
    b.SetRecording(true);
    b.SaveLine(0);
    EXPECT_EQ(b.SavedLines(), 1);
}

TEST(TextBuffer, LineTextDropsTrailingBlanksAndZeros) {
    TTextBuffer b(80, 24, 10);
    b.PutText(0, 0, "AB   ", 7);
    EXPECT_EQ(b.GetLineText(0), "AB");
    EXPECT_EQ(b.GetLineText(1), "");
    EXPECT_EQ(b.GetLineText(-1), "");
    EXPECT_EQ(b.GetLineText(24), "");
    b.PutText(0, 2, "ABC", 7);
    b.InsertCell(1, 2);
    EXPECT_EQ(b.GetLineText(2), "A BC");
    b.DeleteCell(79, 2);
    EXPECT_EQ(b.GetLineText(2), "A BC");
}

TEST(TextBuffer, DeleteAndInsertCells) {
    TTextBuffer b(80, 24, 0);
    b.PutText(0, 0, "ABCDE", 7);
    b.PutCell(79, 0, 'Z', 7);
    b.DeleteCell(1, 0);
    EXPECT_EQ(b.GetLineText(0).substr(0, 4), "ACDE");
    EXPECT_EQ(b.Cell(79, 0), (TCell{0, 0}));
    EXPECT_EQ(b.Cell(78, 0).ch, 'Z');
    b.DeleteCell(80, 0); // beyond the width: nothing
    EXPECT_EQ(b.Cell(78, 0).ch, 'Z');
    b.DeleteCell(79, 0);
    EXPECT_EQ(b.Cell(79, 0), (TCell{0, 0}));
    b.InsertCell(0, 0);
    EXPECT_EQ(b.Cell(0, 0), (TCell{0, 0}));
    EXPECT_EQ(b.Cell(1, 0).ch, 'A');
    EXPECT_EQ(b.Cell(79, 0).ch, 'Z');
}

TEST(TextBuffer, WholeScreenScrollsArePending) {
    TTextBuffer b(80, 24, 0);
    b.ClearDirty();
    b.ScrollRegionUp(0, 24, 7);
    b.ScrollRegionUp(0, 24, 7);
    TCellRect dirty;
    TCellOffset scroll;
    ASSERT_TRUE(b.TakeDirty(dirty, scroll));
    EXPECT_EQ(scroll.y, -2);
    EXPECT_EQ(dirty, (TCellRect{0, 22, 80, 24}));
    b.ClearDirty();
    b.ScrollRegionDown(0, 24, 7);
    ASSERT_TRUE(b.TakeDirty(dirty, scroll));
    EXPECT_EQ(scroll.y, 1);
    EXPECT_EQ(dirty, (TCellRect{0, 0, 80, 1}));
}

TEST(TextBuffer, RegionScrollMovesRowsAndDirtiesRegion) {
    TTextBuffer b(80, 24, 0);
    for (int r = 0; r < 5; ++r)
        b.PutCell(0, r, uint8_t('0' + r), 7);
    b.ClearDirty();
    b.ScrollRegionUp(1, 4, 0x70);
    EXPECT_EQ(b.GetLineText(1), "2");
    EXPECT_EQ(b.GetLineText(2), "3");
    EXPECT_EQ(b.Cell(0, 3), (TCell{0x70, ' '}));
    EXPECT_EQ(b.GetLineText(4), "4");
    TCellRect dirty;
    TCellOffset scroll;
    ASSERT_TRUE(b.TakeDirty(dirty, scroll));
    EXPECT_EQ(scroll.y, 0);
    EXPECT_EQ(dirty, (TCellRect{0, 1, 80, 4}));
    b.ScrollRegionDown(0, 3, 7);
    EXPECT_EQ(b.GetLineText(0), "");
    EXPECT_EQ(b.GetLineText(1), "0");
    EXPECT_EQ(b.GetLineText(2), "2");
}

// Scrolls of random regions, up and down, against rows kept as plain text; the rows that
// scroll off the top of the whole screen go to the scrollback in their order, and the
// field markers are still found across rows that the scrolls moved.
TEST(TextBuffer, ScrollsKeepEveryRowInItsPlace) {
    TTextBuffer b(80, 24, 100);
    std::vector<std::string> model(24), saved;
    for (int r = 0; r < 24; ++r) {
        model[size_t(r)] = "row " + std::to_string(r);
        b.PutText(0, r, model[size_t(r)], 7);
    }
    uint32_t seed = 5;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int step = 0; step < 500; ++step) {
        int first = next(24), end = first + 1 + next(24 - first);
        bool whole = next(3) == 0;
        if (whole)
            first = 0, end = 24;
        std::string fresh = "new " + std::to_string(step);
        if (next(2)) {
            if (whole) {
                b.SaveLine(0);
                saved.push_back(model[0]);
            }
            b.ScrollRegionUp(first, end, 7);
            model.erase(model.begin() + first);
            model.insert(model.begin() + end - 1, fresh);
            b.PutText(0, end - 1, fresh, 7);
        } else {
            b.ScrollRegionDown(first, end, 7);
            model.erase(model.begin() + end - 1);
            model.insert(model.begin() + first, fresh);
            b.PutText(0, first, fresh, 7);
        }
        for (int r = 0; r < 24; ++r)
            ASSERT_EQ(b.GetLineText(r), model[size_t(r)]) << "step " << step << " row " << r;
    }
    ASSERT_GE(saved.size(), 50u);
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(b.GetLineText(-i), saved[saved.size() - size_t(i)]);
    b.PutMarker(79, 10, 0x1E);
    b.ApplyFieldAttributes(3, 11);
    EXPECT_EQ(b.Cell(0, 11).attr, 0x1E);
    EXPECT_EQ(b.Cell(79, 23).attr, 0x1E);
    EXPECT_EQ(b.Cell(78, 10).attr, 7);
}

// Screen rows live in a ring of row places: after many whole-screen scrolls the ring has
// turned past its end, and region scrolls, inserted and deleted lines, resizes and the
// scrollback must still see every row where the screen has it. Each case runs its steps
// on a buffer and on rows kept as plain text:
//   F<n>     n line feeds on the last row (the top row saved, the screen scrolled up)
//   U<a>-<b> rows a .. b-1 scroll up (a line deleted at a inside a region ending at b)
//   D<a>-<b> rows a .. b-1 scroll down (a line inserted at a)
//   R<n>     resized to n rows, kept when the size is the same
// Every scroll writes a new text into the row that came in.
struct TRingCase {
    const char* name;
    int rows;
    const char* steps;
};

void PrintTo(const TRingCase& c, std::ostream* os) {
    *os << c.name << ": " << c.steps;
}

class TextBufferRing : public testing::TestWithParam<TRingCase> {};

TEST_P(TextBufferRing, RowsStayInPlace) {
    const TRingCase& c = GetParam();
    TTextBuffer b(80, c.rows, 1000);
    std::vector<std::string> model(size_t(c.rows)), saved;
    for (int r = 0; r < c.rows; ++r) {
        model[size_t(r)] = "row " + std::to_string(r);
        b.PutText(0, r, model[size_t(r)], 7);
    }
    int fresh = 0;
    auto write = [&](int row) {
        model[size_t(row)] = "new " + std::to_string(fresh++);
        b.PutText(0, row, model[size_t(row)], 7);
    };
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        int a = 0, e = 0;
        char op = step[0];
        std::sscanf(step.c_str() + 1, "%d-%d", &a, &e);
        if (op == 'F') {
            for (int i = 0; i < a; ++i) {
                b.SaveLine(0);
                saved.push_back(model[0]);
                b.ScrollRegionUp(0, b.Rows(), 7);
                model.erase(model.begin());
                model.emplace_back();
                write(b.Rows() - 1);
            }
        } else if (op == 'U') {
            b.ScrollRegionUp(a, e, 7);
            model.erase(model.begin() + a);
            model.insert(model.begin() + e - 1, "");
            write(e - 1);
        } else if (op == 'D') {
            b.ScrollRegionDown(a, e, 7);
            model.erase(model.begin() + e - 1);
            model.insert(model.begin() + a, "");
            write(a);
        } else {
            ASSERT_EQ(op, 'R');
            if (a != b.Rows())
                model.assign(size_t(a), "");
            b.Resize(80, a, false, 7);
        }
        ASSERT_EQ(b.Rows(), int(model.size())) << step;
        for (int r = 0; r < b.Rows(); ++r) {
            ASSERT_EQ(b.GetLineText(r), model[size_t(r)]) << step << " row " << r;
            ASSERT_EQ(b.Row(r), &b.Cell(0, r)) << step << " row " << r;
        }
    }
    size_t kept = std::min<size_t>(saved.size(), 1000);
    ASSERT_EQ(size_t(b.SavedLines()), kept);
    for (size_t i = 0; i < kept; ++i)
        ASSERT_EQ(b.GetLineText(int(i) - int(kept)), saved[saved.size() - kept + i]) << i;
    // Every row still has a place of its own.
    std::vector<const TCell*> places;
    for (int r = 0; r < b.Rows(); ++r)
        places.push_back(b.Row(r));
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBufferRing,
    testing::Values(TRingCase{"RegionUpAfterWrap", 24, "F30 U5-12 U5-12 U0-24"},
                    TRingCase{"RegionDownAfterManyWraps", 24, "F100 D0-10 D10-24 D0-24"},
                    TRingCase{"FiftyRowsWrapped", 50, "F51 U1-49 D1-49 F49 U48-50"},
                    TRingCase{"OneRowRegions", 24, "F29 U7-8 D7-8 U23-24 D0-1"},
                    TRingCase{"InsertDeleteInRegion", 24,
                              "F25 D4-18 D4-18 U6-18 U6-18 U6-18 D17-18 U17-18 F3"},
                    TRingCase{"ResizeSameSizeKeepsRows", 24, "F37 R24 U2-5 F5"},
                    TRingCase{"ResizeLargerAfterWrap", 24, "F37 R50 F60 U10-40 D0-50"},
                    TRingCase{"ResizeSmallerAfterWrap", 50, "F77 R10 F13 D2-9 R10"},
                    TRingCase{"ScrollbackOrderPastCapacity", 24, "F1500 U0-24 F7"}),
    [](const testing::TestParamInfo<TRingCase>& info) { return info.param.name; });

TEST(TextBuffer, BlinkSpans) {
    TTextBuffer b(80, 24, 0);
    b.PutCell(10, 0, 'x', kAttrBlink | 7);
    EXPECT_EQ(b.BlinkSpan(0), 10 | 11 << 8);
    b.PutCell(20, 0, 'x', kAttrBlink | 7);
    EXPECT_EQ(b.BlinkSpan(0), 10 | 21 << 8);
    b.PutCell(10, 0, 'y', 7); // narrows past the plain cells
    EXPECT_EQ(b.BlinkSpan(0), 20 | 21 << 8);
    b.PutCell(20, 0, 'y', 7);
    EXPECT_EQ(b.BlinkSpan(0), 0);
    b.FillCells(5, 1, 'z', kAttrBlink, 3);
    EXPECT_EQ(b.BlinkSpan(1), 5 | 8 << 8);
    b.ScrollRegionUp(0, 24, 7);
    EXPECT_EQ(b.BlinkSpan(0), 5 | 8 << 8);
    EXPECT_EQ(b.BlinkSpan(23), 0);
}

// Writes, fills and scrolls in blinking and plain attributes: every row's span is the
// first and one-past-last blinking cell of the row.
TEST(TextBuffer, BlinkSpansFollowTheCells) {
    TTextBuffer b(80, 24, 0);
    uint32_t seed = 11;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int step = 0; step < 3000; ++step) {
        int row = next(24), col = next(80);
        int attr = 7 | (next(3) == 0 ? kAttrBlink : 0) | (next(6) == 0 ? kAttrProtected : 0);
        switch (next(8)) {
        case 0:
        case 1:
            b.PutCell(col, row, 'x', attr);
            break;
        case 6:
            b.InsertCell(col, row);
            break;
        case 7:
            b.DeleteCell(col, row);
            break;
        case 2:
            b.FillCells(col, row, 'f', next(8) == 0 ? -1 : attr, next(40));
            break;
        case 3:
            b.FillUnprotected(col, row, 'u', attr, next(40));
            break;
        case 4:
            b.ScrollRegionUp(next(12), 12 + next(13), uint16_t(attr));
            break;
        default:
            b.ScrollRegionDown(0, 24, uint16_t(attr));
            break;
        }
        for (int r = 0; r < 24; ++r) {
            int first = -1, end = 0;
            for (int c = 0; c < kMaxColumns; ++c)
                if (b.Cell(c, r).attr & kAttrBlink) {
                    if (first < 0)
                        first = c;
                    end = c + 1;
                }
            uint16_t expected = first < 0 ? 0 : uint16_t(first | end << 8);
            ASSERT_EQ(b.BlinkSpan(r), expected) << "step " << step << " row " << r;
        }
    }
}

TEST(TextBuffer, UnprotectedFillAndFieldErase) {
    TTextBuffer b(80, 24, 0);
    b.FillCells(0, 0, 'a', 7, 10);
    b.PutCell(4, 0, 'P', 7 | kAttrProtected);
    b.FillUnprotected(0, 0, '-', 7, 10);
    EXPECT_EQ(b.GetLineText(0), "----P-----");
    b.EraseToEndOfField(1, 0, ' ', 7);
    EXPECT_EQ(b.GetLineText(0), "-   P-----");
}

TEST(TextBuffer, FieldAttributesFollowMarkers) {
    TTextBuffer b(80, 24, 0);
    b.FillCells(0, 0, 'a', 0, 80);
    b.PutCell(1, 0, 0xFF, 0x70); // a received 0xFF is a character, not a marker
    b.PutMarker(2, 0, 0x1E | kAttrProtected);
    b.PutCell(5, 0, 'p', 0x70 | kAttrProtected);
    b.ApplyFieldAttributes(3, 0);
    EXPECT_EQ(b.Cell(1, 0).attr, 0x70);  // before the marker: untouched
    EXPECT_EQ(b.Cell(2, 0).attr, 0x41E); // the marker keeps its own
    EXPECT_EQ(b.Cell(3, 0).attr, 0x1E);
    EXPECT_EQ(b.Cell(5, 0).attr, 0x416);                // protected: colour bits only
    EXPECT_EQ(b.Cell(0, 1).attr, 0x1E);                 // across rows
    EXPECT_EQ(b.GetLineText(0).substr(0, 3), "a\xff "); // the marker reads as a blank
    TTextBuffer c(80, 24, 0);
    c.PutCell(5, 0, 0xFF, 0x70);
    c.ApplyFieldAttributes(10, 10); // no marker: white on black from the top
    EXPECT_EQ(c.Cell(0, 0).attr, 15);
    EXPECT_EQ(c.Cell(6, 0).attr, 15);
}

// The field pass passes over rows it settled before and that nothing wrote since. The same
// random writes, scrolls and passes on two buffers, the second forgetting what it settled
// before each pass (a resize to the same size keeps the cells), leave the same cells and
// blink spans.
TEST(TextBuffer, FieldPassOverSettledRowsGivesTheFullPassesCells) {
    uint32_t seed = 11;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    const uint16_t attrs[] = {7,
                              0x1E,
                              kAttrBlink | 0x70,
                              kAttrUnderline | 0x0C,
                              kAttrProtected | 7,
                              kAttrProtected | kAttrBlink | 0x1F};
    TTextBuffer fast(80, 24, 10), full(80, 24, 10);
    int passes = 0;
    for (int step = 0; step < 4000; ++step) {
        const int col = next(80), row = next(24);
        const uint16_t attr = attrs[next(6)];
        const int count = next(3) * 40;
        auto both = [&](auto op) {
            op(fast);
            op(full);
        };
        switch (next(9)) {
        case 0:
            both([&](TTextBuffer& b) { b.PutMarker(col, row, attr); });
            break;
        case 1:
        case 2:
            both([&](TTextBuffer& b) { b.PutCell(col, row, 'x', attr); });
            break;
        case 3:
            both([&](TTextBuffer& b) { b.FillCells(col, row, ' ', attr, count); });
            break;
        case 4:
            both([&](TTextBuffer& b) { b.ScrollRegionUp(0, 24, attr); });
            break;
        case 5:
            both([&](TTextBuffer& b) { b.ScrollRegionDown(row, 24, attr); });
            break;
        case 6:
            both([&](TTextBuffer& b) { b.DeleteCell(col, row); });
            break;
        default: {
            const bool fromTop = next(2) == 0;
            full.Resize(80, 24, false, 0);
            both([&](TTextBuffer& b) {
                b.ApplyFieldAttributes(fromTop ? 0 : col, fromTop ? 0 : row);
            });
            ++passes;
            for (int r = 0; r < 24; ++r) {
                ASSERT_EQ(fast.BlinkSpan(r), full.BlinkSpan(r)) << "step " << step << " row " << r;
                for (int c = 0; c < kMaxColumns; ++c)
                    ASSERT_EQ(fast.Cell(c, r), full.Cell(c, r))
                        << "step " << step << " cell " << c << "," << r;
            }
        }
        }
    }
    EXPECT_GT(passes, 500);
}

} // namespace
