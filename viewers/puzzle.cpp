/*
 * Keeps the board as one row-major array of tile numbers, with the empty cell's column and row
 * held beside it. Shuffle mixes through Move, so a board it makes from a solved one can be solved
 * again, and Solved compares each cell's tile with its index.
 */
#include "viewers/puzzle.h"

void TPuzzle::Reset(int n) {
    n_ = n;
    grid_.resize(size_t(n * n));
    for (int i = 0; i < n * n; ++i)
        grid_[size_t(i)] = uint8_t(i);
    emptyColumn_ = emptyRow_ = n - 1;
}

void TPuzzle::Shuffle(const std::function<int()>& random) {
    for (int i = 0; i < 1000; ++i) {
        // Scales 0 to 32767 down to 0 to n_ - 1: with n_ 4, 8192 gives 1 and 32767 gives 3. The
        // product comes first, as dividing first would give 0.
        const int row = random() * n_ / 32768;
        const int column = random() * n_ / 32768;
        Move(column, row);
    }
}

bool TPuzzle::Move(int column, int row) {
    if (column < 0 || row < 0 || column >= n_ || row >= n_)
        return false;
    if (column == emptyColumn_ && row == emptyRow_)
        return false;
    auto at = [this](int c, int r) -> uint8_t& { return grid_[size_t(r * n_ + c)]; };
    if (row == emptyRow_) {
        // Copying starts at the empty cell, so no tile is overwritten before it has moved. With
        // the empty cell at column 3 and a move to column 1, cell 3 takes tile 2's place, cell 2
        // takes cell 1's, and cell 1 becomes empty.
        const int step = column < emptyColumn_ ? -1 : 1;
        for (int c = emptyColumn_; c != column; c += step)
            at(c, row) = at(c + step, row);
    } else if (column == emptyColumn_) {
        const int step = row < emptyRow_ ? -1 : 1;
        for (int r = emptyRow_; r != row; r += step)
            at(column, r) = at(column, r + step);
    } else {
        return false;
    }
    at(column, row) = uint8_t(EmptyTile());
    emptyColumn_ = column;
    emptyRow_ = row;
    return true;
}

bool TPuzzle::Solved() const {
    for (int i = 0; i < n_ * n_; ++i)
        if (grid_[size_t(i)] != i)
            return false;
    return true;
}
