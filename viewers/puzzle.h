// The sliding-tile puzzle made of a picture: n x n cells, each showing one tile of the
// picture; the empty cell holds tile n x n - 1.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class TPuzzle {
public:
    explicit TPuzzle(int n = 4) { Reset(n); }
    // Every cell holds its own tile; the empty cell is the last.
    void Reset(int n);
    // 1000 tries of a move to a random row, then a random column; random gives 0 to 32767.
    void Shuffle(const std::function<int()>& random);
    // Slides the tiles between the empty cell and (column, row) towards the empty cell,
    // when that cell shares the empty cell's row or column; false otherwise.
    bool Move(int column, int row);
    bool Solved() const;

    int Size() const { return n_; }
    int EmptyColumn() const { return emptyColumn_; }
    int EmptyRow() const { return emptyRow_; }
    int EmptyTile() const { return n_ * n_ - 1; }
    int Tile(int column, int row) const { return grid_[size_t(row * n_ + column)]; }

private:
    int n_ = 4;
    int emptyColumn_ = 3, emptyRow_ = 3;
    std::vector<uint8_t> grid_;
};
