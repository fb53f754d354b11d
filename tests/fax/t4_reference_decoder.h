// The line decoder as first written, one bit at a time through the code trees: the fast
// decoder must give the same row as this one for every input.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>

#include "fax/t4_coder.h"

namespace faxtest {

// The row as it is assembled: pixels before pos are final; the byte holding pos has its
// bits from pos on white.
class TReferencePainter {
public:
    explicit TReferencePainter(uint8_t* row) : row_(row) {}
    bool Full() const { return pos_ >= fax::kT4LinePixels; }
    void Paint(int length, bool white) {
        const int end = pos_ + length > fax::kT4LinePixels ? fax::kT4LinePixels : pos_ + length;
        while (pos_ < end) {
            if ((pos_ & 7) == 0 && end - pos_ >= 8) {
                row_[pos_ >> 3] = white ? 0xFF : 0x00;
                pos_ += 8;
                continue;
            }
            if (!white)
                Byte() &= uint8_t(~(0x80u >> (pos_ & 7)));
            else
                Byte();
            ++pos_;
        }
    }
    void Finish(bool white) {
        if (Full())
            return;
        Byte();
        const int next = (pos_ >> 3) + 1;
        std::memset(row_ + next, white ? 0xFF : 0x00, size_t(fax::kT4RowBytes - next));
        pos_ = fax::kT4LinePixels;
    }

private:
    uint8_t& Byte() {
        uint8_t& b = row_[pos_ >> 3];
        if ((pos_ & 7) == 0)
            b = 0xFF;
        return b;
    }
    uint8_t* row_;
    int pos_ = 0;
};

inline void ReferenceDecodeT4Line(std::span<const uint8_t> data, int bitOffset, uint8_t* row) {
    TReferencePainter paint(row);
    int colour = 1; // white
    int pending = 0;
    bool inCode = false;
    int zeros = 0;
    int node = 0;
    size_t index = 0;
    int bit = bitOffset & 7;
    while (!paint.Full()) {
        if (index >= data.size()) {
            paint.Finish(true);
            return;
        }
        const int b = (data[index] >> bit) & 1;
        if (++bit == 8) {
            bit = 0;
            ++index;
        }
        if (!inCode) {
            if (b == 0) {
                if (zeros < 11)
                    ++zeros;
            } else if (zeros <= 6) {
                inCode = true;
                node = 1;
            } else if (zeros >= 11) {
                paint.Finish(true); // EOL
                return;
            }
            continue; // 7 to 10 zeros and a 1: the bit is dropped, the count goes on
        }
        node = 2 * node + b;
        const int entry = fax::T4DecodeEntry(colour, zeros, node);
        if (entry == fax::kT4Prefix)
            continue;
        if (entry == fax::kT4Invalid) {
            paint.Finish(b == 1);
            return;
        }
        inCode = false;
        zeros = 0;
        if (entry >= 64) {
            pending = entry;
            continue;
        }
        paint.Paint(pending + entry, colour == 1);
        pending = 0;
        colour ^= 1;
    }
}

} // namespace faxtest
