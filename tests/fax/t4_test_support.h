// Rows, runs and bit strings for the line coder's tests.
#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "fax/t4_coder.h"

namespace faxtest {

using TRow = std::array<uint8_t, fax::kT4RowBytes>;

// A row (1 = black) from run lengths alternating white, black, ..., starting white.
inline TRow RowOfRuns(const std::vector<int>& runs) {
    TRow row{};
    int x = 0;
    bool black = false;
    for (int run : runs) {
        for (int i = 0; i < run && x < fax::kT4LinePixels; ++i, ++x)
            if (black)
                row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
        black = !black;
    }
    return row;
}

// A page-like row: runs of random lengths, long white ones more likely.
inline TRow RandomRow(std::mt19937& rng) {
    std::vector<int> runs;
    int total = 0;
    std::uniform_int_distribution<int> pick(0, 99);
    while (total < fax::kT4LinePixels) {
        int p = pick(rng);
        int run = p < 50 ? 1 + p % 8 : p < 80 ? 1 + p * 3 : p < 95 ? 64 * (p % 9) + p % 64 : 1728;
        runs.push_back(run);
        total += run;
    }
    return RowOfRuns(runs);
}

inline TRow Inverted(TRow row) {
    for (uint8_t& b : row)
        b = uint8_t(~b);
    return row;
}

// A code stream built from bit texts, first bit leftmost, packed least significant first.
struct TBits {
    std::vector<uint8_t> bytes;
    size_t count = 0;
    TBits& Add(std::string_view bits) {
        for (char c : bits) {
            if (count % 8 == 0)
                bytes.push_back(0);
            if (c == '1')
                bytes.back() |= uint8_t(1u << (count % 8));
            ++count;
        }
        return *this;
    }
};

// Bit positions just after each EOL (11 or more 0 bits, then a 1) of a stream.
inline std::vector<size_t> FindEols(const std::vector<uint8_t>& data) {
    std::vector<size_t> after;
    int zeros = 0;
    for (size_t i = 0; i < data.size() * 8; ++i) {
        if ((data[i / 8] >> (i % 8)) & 1) {
            if (zeros >= 11)
                after.push_back(i + 1);
            zeros = 0;
        } else {
            ++zeros;
        }
    }
    return after;
}

inline TRow DecodeAt(const std::vector<uint8_t>& data, size_t bit) {
    TRow row;
    row.fill(0x5A);
    std::span<const uint8_t> all(data);
    fax::DecodeT4Line(all.subspan(std::min(bit / 8, data.size())), int(bit % 8), row.data());
    return row;
}

} // namespace faxtest
