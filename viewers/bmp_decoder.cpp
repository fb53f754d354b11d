/*
 * Decodes a BMP picture while its bytes arrive in chunks of whatever length, and hands the
 * finished rows to the output. Write drives a state machine: the headers gather in header_,
 * StartImage checks them and opens the image, then come the palette, a possible gap, and plain
 * rows or run-length commands. Pixels gather in row_, one palette index each, until EmitRow sends
 * them, though a whole 8-bit row goes out straight from the input. Progress is held in members, so
 * a chunk may end in the middle of a header, row or command.
 */
#include "viewers/bmp_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2;

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// Returns false so that a check can fail and leave in one statement; from Write that false is the
// 0 that reports failure. Nothing leads out of kFailed, so later chunks are refused too.
bool TBmpDecoder::Fail() {
    state_ = kFailed;
    row_.clear();
    return false;
}

// Needs dataOffset_, infoSize_ and entrySize_ set beforehand. The image is opened only after the
// header values have passed their checks.
bool TBmpDecoder::StartImage(int32_t width, int32_t height, uint16_t planes, uint16_t bits,
                             uint32_t compression, uint32_t colorsUsed) {
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8))
        return Fail();
    if (compression != kRgb && !(compression == kRle8 && bits == 8) &&
        !(compression == kRle4 && bits == 4))
        return Fail();
    // Widened before the sign is turned, because the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    int64_t rows = height;
    topDown_ = rows < 0;
    if (topDown_)
        rows = -rows;
    if (width < 1 || width > kMaxPictureSide || rows < 1 || rows > kMaxPictureSide)
        return Fail();
    // A compressed picture is always stored bottom-up.
    if (topDown_ && compression != kRgb)
        return Fail();
    const uint32_t full = 1u << bits;
    if (colorsUsed > full)
        return Fail();
    width_ = width;
    height_ = int(rows);
    bits_ = bits;
    compression_ = compression;
    // Zero colours used stands for the full palette, 16 entries at 4 bits.
    paletteCount_ = colorsUsed ? int(colorsUsed) : int(full);
    // The pixels may not begin inside the palette: a full 8-bit one with 4-byte entries ends at 14
    // + 40 + 256 * 4 = 1078.
    const uint64_t paletteEnd = kFileHeaderSize + infoSize_ + uint64_t(paletteCount_) * entrySize_;
    if (dataOffset_ < paletteEnd)
        return Fail();
    if (!output_->BeginImage(int16_t(width_), int16_t(height_), 0))
        return Fail();
    row_.assign(size_t(width_), 0);
    // Bits are rounded up to bytes, then bytes to a multiple of four: 5 pixels of 4 bits are 20
    // bits, 3 bytes, stored as 4.
    rowBytes_ = ((uint32_t(width_) * bits_ + 7) / 8 + 3) / 4 * 4;
    paletteRead_ = 0;
    // have_ still holds the header's length here; from now on it counts the bytes of one palette
    // entry.
    have_ = 0;
    state_ = kPalette;
    return true;
}

// Write calls this before it counts the last palette byte in offset_. Pixels that follow at once,
// say at 1078, therefore still find offset_ at 1077 and choose kGap, which the test at the end of
// Write leaves within the same byte.
void TBmpDecoder::PaletteDone() {
    output_->SetPalette(palette_.data(), int16_t(paletteCount_));
    state_ = offset_ < dataOffset_ ? kGap : compression_ == kRgb ? kRows : kRle;
}

// Turns the file's row order into screen order: in a bottom-up picture of 3 rows the first row
// read is y = 2. The last row releases row_, so nothing may store pixels after kDone.
void TBmpDecoder::EmitRow() {
    const int y = topDown_ ? rowsDone_ : height_ - 1 - rowsDone_;
    output_->WriteRow(0, int16_t(y), int16_t(width_), row_.data());
    if (++rowsDone_ == height_) {
        state_ = kDone;
        row_.clear();
        row_.shrink_to_fit();
    }
}

// Unpacks 1-bit and 4-bit pixels, the leftmost in the highest bits: at 4 bits 0xAB gives 10, then
// 11. Spare bits and padding bytes fall at or past width_ and are dropped, but still count towards
// rowBytes_.
void TBmpDecoder::TakePlainByte(uint8_t b) {
    const uint32_t perByte = 8 / bits_;
    const uint32_t first = rowPos_ * perByte;
    for (uint32_t i = 0; i < perByte; ++i) {
        const uint32_t x = first + i;
        if (x >= uint32_t(width_))
            break;
        const int shift = 8 - bits_ * int(i + 1);
        row_[x] = uint8_t((b >> shift) & ((1 << bits_) - 1));
    }
    if (++rowPos_ == rowBytes_) {
        rowPos_ = 0;
        EmitRow();
    }
}

// Pixels past the right edge are dropped; a run does not wrap into the next row.
void TBmpDecoder::PutRlePixel(uint8_t index) {
    if (x_ < width_)
        row_[size_t(x_++)] = index;
}

void TBmpDecoder::EndRleRow() {
    EmitRow();
    if (state_ == kDone)
        return;
    // Commands may skip pixels or end a row early, so what they leave out must read as index 0 and
    // not as the row before.
    std::fill(row_.begin(), row_.end(), uint8_t(0));
    x_ = 0;
}

// rleStep_ tells what the next byte is: 0 a count, 1 the value or escape code, 2 and 3 the two
// parts of a move, 4 the data of an absolute run.
void TBmpDecoder::TakeRleByte(uint8_t b) {
    switch (rleStep_) {
    case 0:
        rleCount_ = b;
        rleStep_ = 1;
        return;
    case 1:
        rleStep_ = 0;
        if (rleCount_ > 0) {
            // At 4 bits the two halves of the value alternate: count 3 with 0x12 gives 1, 2, 1.
            for (int i = 0; i < rleCount_; ++i)
                PutRlePixel(bits_ == 8 ? b : (i & 1) ? b & 15 : b >> 4);
            return;
        }
        if (b == 0) {
            EndRleRow();
        } else if (b == 1) {
            // The end of the picture sends the row in progress and then blank ones, so the output
            // still gets its full height.
            while (state_ != kDone)
                EndRleRow();
        } else if (b == 2) {
            rleStep_ = 2;
        } else {
            rlePixels_ = b;
            // Five 4-bit pixels take 3 bytes and one of padding, so rleLeft_ becomes 4.
            const uint16_t bytes = bits_ == 8 ? b : uint16_t((b + 1) / 2);
            rleLeft_ = uint16_t(bytes + (bytes & 1)); // absolute runs end on a word
            rleValue_ = 0;
            rleStep_ = 4;
        }
        return;
    case 2:
        rleValue_ = b; // dx
        rleStep_ = 3;
        return;
    case 3: {
        // Worked out before the rows are ended, since EndRleRow sets x_ back to 0. A move of no
        // rows only shifts x_.
        const int newX = std::min(x_ + rleValue_, width_);
        for (int i = 0; i < b && state_ != kDone; ++i)
            EndRleRow();
        x_ = newX;
        rleStep_ = 0;
        return;
    }
    default: {
        // rleValue_ counts the bytes of the run taken so far.
        const int at = rleValue_++;
        if (bits_ == 8) {
            if (at < rlePixels_)
                PutRlePixel(b);
        } else {
            // Of 5 pixels, the byte at 2 supplies pixel 4 from its high half; its low half and the
            // padding byte at 3 fail these tests.
            if (2 * at < rlePixels_)
                PutRlePixel(b >> 4);
            if (2 * at + 1 < rlePixels_)
                PutRlePixel(b & 15);
        }
        if (--rleLeft_ == 0)
            rleStep_ = 0;
        return;
    }
    }
}

int16_t TBmpDecoder::Write(const uint8_t* data, size_t count) {
    size_t i = 0;
    while (i < count) {
        switch (state_) {
        case kFailed:
            return 0;
        case kDone:
            return 1; // what follows the last row is not part of the picture
        case kRows:
            // Whole 8-bit rows go out without a copy.
            if (bits_ == 8 && rowPos_ == 0 && count - i >= rowBytes_) {
                // rowBytes_ is at least width_ here, so the output reads only bytes of this chunk,
                // and the padding is stepped over with the row.
                const int y = topDown_ ? rowsDone_ : height_ - 1 - rowsDone_;
                output_->WriteRow(0, int16_t(y), int16_t(width_), data + i);
                i += rowBytes_;
                offset_ += rowBytes_;
                if (++rowsDone_ == height_)
                    state_ = kDone;
                continue;
            }
            if (bits_ == 8) {
                // The rest of the row, or what there is of it, at once.
                const uint32_t n = uint32_t(std::min<size_t>(rowBytes_ - rowPos_, count - i));
                // Once rowPos_ has passed width_ only padding is left, and the subtraction below
                // would wrap.
                if (rowPos_ < uint32_t(width_))
                    std::memcpy(row_.data() + rowPos_, data + i,
                                std::min<uint32_t>(n, uint32_t(width_) - rowPos_));
                i += n;
                offset_ += n;
                if ((rowPos_ += n) == rowBytes_) {
                    rowPos_ = 0;
                    EmitRow();
                }
                continue;
            }
            TakePlainByte(data[i]);
            break;
        case kRle:
            TakeRleByte(data[i]);
            break;
        case kGap:
            break;
        default: {
            const uint8_t b = data[i];
            header_[have_++] = b;
            if (state_ == kFileHeader && have_ == kFileHeaderSize) {
                if (Le16(header_.data()) != 0x4D42)
                    return Fail();
                dataOffset_ = Le32(header_.data() + 10);
                have_ = 0;
                state_ = kInfoSize;
            } else if (state_ == kInfoSize && have_ == 4) {
                // have_ is not set back: the size field stays as the first 4 bytes of header_, so
                // the offsets used below count from the start of the info header.
                infoSize_ = Le32(header_.data());
                if (infoSize_ == kInfoHeaderSize)
                    state_ = kInfoHeader;
                else if (infoSize_ == kCoreHeaderSize)
                    state_ = kCoreHeader;
                else
                    return Fail();
            } else if (state_ == kInfoHeader && have_ == kInfoHeaderSize) {
                const uint8_t* h = header_.data();
                entrySize_ = 4;
                if (!StartImage(int32_t(Le32(h + 4)), int32_t(Le32(h + 8)), Le16(h + 12),
                                Le16(h + 14), Le32(h + 16), Le32(h + 32)))
                    return 0;
            } else if (state_ == kCoreHeader && have_ == kCoreHeaderSize) {
                const uint8_t* h = header_.data();
                entrySize_ = 3;
                if (!StartImage(Le16(h + 4), Le16(h + 6), Le16(h + 8), Le16(h + 10), kRgb, 0))
                    return 0;
            } else if (state_ == kPalette && have_ == size_t(entrySize_)) {
                TPaletteEntry& e = palette_[size_t(paletteRead_)];
                // The file stores blue, green, red; a fourth byte, where entries have one, is
                // ignored.
                e.red = header_[2];
                e.green = header_[1];
                e.blue = header_[0];
                e.flags = 0;
                have_ = 0;
                if (++paletteRead_ == paletteCount_)
                    PaletteDone();
            }
            break;
        }
        }
        ++i;
        // offset_ now counts this byte, so the next one is the first of the pixels.
        if (++offset_ == dataOffset_ && state_ == kGap)
            state_ = compression_ == kRgb ? kRows : kRle;
    }
    // 1 only means that nothing has failed so far; Complete tells whether the last row was
    // reached.
    return state_ == kFailed ? 0 : 1;
}
