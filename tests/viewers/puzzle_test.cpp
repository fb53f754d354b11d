// The picture puzzle's moves, its shuffle and its solved state.
#include <gtest/gtest.h>

#include <random>

#include "viewers/puzzle.h"

namespace {

std::vector<int> Cells(const TPuzzle& p) {
    std::vector<int> v;
    for (int r = 0; r < p.Size(); ++r)
        for (int c = 0; c < p.Size(); ++c)
            v.push_back(p.Tile(c, r));
    return v;
}

TEST(Puzzle, MovesSlideTilesTowardsTheEmptyCell) {
    TPuzzle p;
    EXPECT_TRUE(p.Solved());
    EXPECT_FALSE(p.Move(3, 3)); // the empty cell itself
    EXPECT_FALSE(p.Move(1, 1)); // neither its row nor its column
    EXPECT_FALSE(p.Move(4, 3)); // off the grid
    EXPECT_TRUE(p.Solved());

    EXPECT_TRUE(p.Move(0, 3)); // the row slides right
    EXPECT_EQ(Cells(p), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 12, 13, 14}));
    EXPECT_EQ(p.EmptyColumn(), 0);
    EXPECT_FALSE(p.Solved());

    EXPECT_TRUE(p.Move(0, 0)); // the column slides down
    EXPECT_EQ(Cells(p), (std::vector<int>{15, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 12, 13, 14}));
    EXPECT_EQ(p.EmptyRow(), 0);

    // Back the way it came.
    EXPECT_TRUE(p.Move(0, 3));
    EXPECT_TRUE(p.Move(3, 3));
    EXPECT_TRUE(p.Solved());
}

TEST(Puzzle, ShuffleKeepsEveryTileOnce) {
    TPuzzle p;
    std::mt19937 random(3);
    p.Shuffle([&] { return int(random() % 32768); });
    EXPECT_FALSE(p.Solved());
    std::vector<int> cells = Cells(p);
    std::sort(cells.begin(), cells.end());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cells[size_t(i)], i);
    EXPECT_EQ(p.Tile(p.EmptyColumn(), p.EmptyRow()), p.EmptyTile());
    p.Reset(4);
    EXPECT_TRUE(p.Solved());
}

} // namespace
