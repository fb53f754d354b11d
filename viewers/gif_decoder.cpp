/*
 * Decodes a GIF as its bytes arrive and draws its images, one after another, on one logical
 * screen. Write passes the bytes of the file's structure to TakeByte, a state machine, and the
 * image data a sub-block at a time to TakeData. TakeData unpacks the LZW codes and writes strings
 * that fit straight into row_; the other codes go through TakeCode, which checks them and draws
 * through Output. Both ways share the string table, the bit accumulator and the position in the
 * image, all kept in members so that a code may straddle sub-blocks or chunks.
 */
#include "viewers/gif_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kTableSize = 4096;
constexpr uint8_t kMaxCodeSize = 12;
constexpr uint8_t kMaxMinimumCodeSize = 8;

// Interlace passes 1 to 4: the first row and the step of each.
constexpr uint8_t kPassStart[5] = {0, 0, 4, 2, 1};
// Entry 0 serves images that are not interlaced: one pass, each row in turn.
constexpr uint8_t kPassStep[5] = {1, 8, 8, 4, 2};

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The low three bits give the table size as a power of two: 0 means 2 colours, 7 means 256.
int ColorCount(uint8_t flags) {
    return 1 << ((flags & 7) + 1);
}

} // namespace

bool TGifDecoder::Fail() {
    state_ = kFailed;
    return false;
}

// Needs initialSize_, clearCode_ and endCode_ set. With a minimum code size of 8 the roots are 0
// to 255, clear is 256, end is 257, and the first free code is 258, read with 9 bits. Older
// entries above the roots may stay, as codes from nextFree_ on count as undefined.
void TGifDecoder::ResetTable() {
    codeSize_ = initialSize_;
    nextFree_ = uint16_t(endCode_ + 1);
    for (uint16_t c = 0; c < clearCode_; ++c) {
        prefix_[c] = 0;
        suffix_[c] = uint8_t(c);
        length_[c] = 1;
    }
}

void TGifDecoder::StartImage() {
    x_ = 0;
    pass_ = interlaced_ ? 1 : 0;
    y_ = kPassStart[pass_];
    first_ = true;
    ended_ = false;
    accumulator_ = 0;
    bits_ = 0;
    // An image without area has its rows done from the start: its codes are still read, but draw
    // nothing.
    rowsDone_ = imageWidth_ == 0 || imageHeight_ == 0;
    // Passes that start below the last row hold nothing.
    while (!rowsDone_ && y_ >= imageHeight_) {
        if (pass_ == 0 || pass_ == 4)
            rowsDone_ = true;
        else
            y_ = kPassStart[++pass_];
    }
    ResetTable();
}

// Passes without a row in the image are skipped. An interlaced image 3 rows high is drawn in the
// order 0, 2, 1: row 8 is too low, pass 2 would start at 4, pass 3 starts at 2 and pass 4 at 1.
void TGifDecoder::NextRow() {
    y_ += kPassStep[pass_];
    while (y_ >= imageHeight_) {
        if (pass_ == 0 || pass_ == 4) {
            rowsDone_ = true;
            return;
        }
        y_ = kPassStart[++pass_];
    }
}

// An image 50 wide at left_ 300 on a screen 320 wide shows 20 pixels. A row off the screen is not
// written, but still moves the position on.
void TGifDecoder::EmitRow() {
    // Only what lies on the logical screen is drawn.
    const uint32_t visible =
        left_ < screenWidth_ ? std::min<uint32_t>(imageWidth_, screenWidth_ - left_) : 0;
    const uint32_t y = top_ + y_;
    if (visible > 0 && y < screenHeight_)
        output_->WriteRow(int16_t(left_), int16_t(y), int16_t(visible), row_.data());
    x_ = 0;
    NextRow();
}

// A string may run over several rows. Pixels beyond row_, which is as wide as the screen, are not
// stored but still advance x_, so that rows of a wider image end where they should. Pixels after
// the last row are dropped.
void TGifDecoder::Output(const uint8_t* pixels, size_t n) {
    // As much of the current row as there is, at once.
    while (n > 0 && !rowsDone_) {
        const size_t m = std::min<size_t>(n, imageWidth_ - x_);
        if (x_ < row_.size())
            std::memcpy(row_.data() + x_, pixels, std::min<size_t>(m, row_.size() - x_));
        x_ += uint32_t(m);
        pixels += m;
        n -= m;
        if (x_ == imageWidth_)
            EmitRow();
    }
}

inline void TGifDecoder::Define(uint16_t& next, uint8_t& size, uint16_t previous, uint8_t first) {
    if (next >= kTableSize)
        return; // a full table stays as it is until a clear code
    prefix_[next] = previous;
    suffix_[next] = first;
    length_[next] = uint16_t(length_[previous] + 1);
    ++next;
    // Codes widen as soon as the next free one needs another bit: defining 511 makes next 512, and
    // 10 bits are read from then on. At 12 bits the width stays.
    if (size < kMaxCodeSize && next == (1u << size))
        ++size;
}

// Takes the codes that TakeData cannot draw itself: clear, end, the first after a clear, undefined
// ones, and strings that do not fit in what is left of the row. It works on the members, so
// TakeData stores its locals before the call and loads them after it.
bool TGifDecoder::TakeCode(uint16_t code) {
    if (code == endCode_) {
        ended_ = true;
        return true;
    }
    if (code == clearCode_) {
        ResetTable();
        first_ = true;
        return true;
    }
    if (first_) {
        if (code > clearCode_)
            return Fail(); // nothing but the roots is defined yet
        // The first code defines no entry, since there is no string before it to extend.
        first_ = false;
        firstChar_ = uint8_t(code);
        previous_ = code;
        Output(&firstChar_, 1);
        return true;
    }
    // nextFree_ itself is allowed: it names the string that this very code completes. With roots 0
    // to 3 the first free code is 6, and the codes 1, 6 give 1 and then 1, 1.
    if (code > nextFree_)
        return Fail();
    // TakeData has drawn every string that fits in the row: this one is put together aside.
    if (!TakeLongString(code))
        return false;
    // Must follow TakeLongString, which sets firstChar_ to the first character of the new string:
    // the entry is the previous string plus that character.
    Define(nextFree_, codeSize_, previous_, firstChar_);
    previous_ = code;
    return true;
}

// Leaves the root in firstChar_ for the caller's Define. It draws only when the whole chain has
// been followed, so a bad code adds no pixels.
bool TGifDecoder::TakeLongString(uint16_t code) {
    // The string is put together from its last character back, at the stack's end.
    size_t sp = stack_.size();
    uint16_t cur = code;
    if (code == nextFree_) {
        // The string being defined: the previous one and its own first character.
        stack_[--sp] = firstChar_;
        cur = previous_;
    }
    while (cur > endCode_) {
        // One place must remain on the stack for the root, which is stored after the loop.
        if (cur >= nextFree_ || sp <= 1)
            return Fail();
        stack_[--sp] = suffix_[cur];
        cur = prefix_[cur];
    }
    // A chain has to end in a root; the clear and end codes are no characters.
    if (cur >= clearCode_)
        return Fail();
    firstChar_ = uint8_t(cur);
    stack_[--sp] = firstChar_;
    Output(stack_.data() + sp, stack_.size() - sp);
    return true;
}

bool TGifDecoder::TakeData(const uint8_t* data, size_t count) {
    // The decoder's state in locals for the loop, written back before any other call.
    uint32_t acc = accumulator_;
    unsigned bits = bits_;
    uint8_t size = codeSize_;
    uint16_t next = nextFree_, previous = previous_;
    uint8_t first = firstChar_;
    uint32_t x = x_;
    // Where the row ends for strings drawn here; 0 sends every code the slow way.
    auto rowLimit = [this] {
        // Until a first code has set previous_ there is no string to extend, and after the last
        // row there is nowhere to draw. The smaller width keeps strings inside row_ when the image
        // is wider than the screen.
        return first_ || rowsDone_ ? 0u : std::min<uint32_t>(imageWidth_, uint32_t(row_.size()));
    };
    uint32_t limit = rowLimit();
    auto store = [&] {
        accumulator_ = acc, bits_ = uint8_t(bits), codeSize_ = uint8_t(size);
        nextFree_ = next, previous_ = previous, firstChar_ = first, x_ = x;
    };
    auto load = [&] {
        size = codeSize_, next = nextFree_, previous = previous_, first = firstChar_, x = x_;
        limit = rowLimit();
    };
    const uint16_t clear = clearCode_, end = endCode_;
    uint16_t* const prefix = prefix_.data();
    uint8_t* const suffix = suffix_.data();
    uint16_t* const length = length_.data();
    for (size_t k = 0; k < count; ++k) {
        // Codes are packed from the lowest bit up. Fewer than 12 bits are left over from before,
        // so at most 19 are held. With 9-bit codes the first byte completes none; the second makes
        // 16 bits, of which 7 remain.
        acc |= uint32_t(data[k]) << bits;
        bits += 8;
        while (bits >= size) {
            const uint16_t code = uint16_t(acc & ((1u << size) - 1));
            acc >>= size;
            bits -= size;
            const bool defined = code < clear || (code > end && code < next);
            // The stored length tells beforehand whether the string fits. The code still being
            // defined is one longer than the previous string; 0 marks clear, end and undefined
            // codes.
            const uint32_t n = defined ? length[code] : code == next ? length[previous] + 1u : 0;
            if (n == 0 || x + n > limit) {
                store();
                if (!TakeCode(code))
                    return false;
                // No load is needed here: TakeCode has left the members up to date, and the bits
                // after the end code are of no use.
                if (ended_)
                    return true;
                load();
                continue;
            }
            // The string from its last character back, straight into the row.
            uint8_t* out = row_.data() + x;
            uint32_t at = n;
            uint16_t cur = code;
            if (!defined) {
                // The string being defined ends in the first character of the previous one, whose
                // own n - 1 characters fill the places before it.
                out[--at] = first;
                cur = previous;
            }
            while (at > 1) {
                out[--at] = suffix[cur];
                cur = prefix[cur];
            }
            // The walk stops at the root, which is both the first pixel and the last character of
            // the entry defined next.
            first = out[0] = uint8_t(cur);
            x += n;
            Define(next, size, previous, first);
            previous = code;
            if (x == imageWidth_) {
                // EmitRow reads and moves the members. The load after it fetches x as 0 and a new
                // limit, which is 0 after the last row; later codes then go through TakeCode and
                // are still checked.
                store();
                EmitRow();
                load();
            }
        }
    }
    store();
    return true;
}

bool TGifDecoder::TakeByte(uint8_t b) {
    switch (state_) {
    case kSignature: {
        static const char kStart[] = "GIF";
        // Accepts GIF, two digits and a small letter, whichever version they name.
        const bool ok = have_ < 3   ? b == uint8_t(kStart[have_])
                        : have_ < 5 ? b >= '0' && b <= '9'
                                    : b >= 'a' && b <= 'z';
        if (!ok)
            return Fail();
        if (++have_ == 6) {
            have_ = 0;
            state_ = kScreen;
        }
        return true;
    }
    case kScreen:
        header_[have_++] = b;
        if (have_ < 7)
            return true;
        have_ = 0;
        screenWidth_ = Le16(header_.data());
        screenHeight_ = Le16(header_.data() + 2);
        if (screenWidth_ < 1 || screenWidth_ > kMaxPictureSide || screenHeight_ < 1 ||
            screenHeight_ > kMaxPictureSide)
            return Fail();
        if (!output_->BeginImage(int16_t(screenWidth_), int16_t(screenHeight_), header_[5]))
            return Fail();
        // As wide as the screen and not the image, since the images that follow may differ in
        // width.
        row_.assign(screenWidth_, 0);
        globalCount_ = 0;
        if (header_[4] & 0x80) {
            globalCount_ = ColorCount(header_[4]);
            colorsRead_ = 0;
            state_ = kGlobalColors;
        } else {
            state_ = kIntroducer;
        }
        return true;
    case kGlobalColors:
    case kLocalColors: {
        header_[have_++] = b;
        if (have_ < 3)
            return true;
        have_ = 0;
        const bool global = state_ == kGlobalColors;
        auto& table = global ? global_ : local_;
        table[size_t(colorsRead_)] = {header_[0], header_[1], header_[2], 0};
        if (++colorsRead_ < (global ? globalCount_ : localCount_))
            return true;
        output_->SetPalette(table.data(), int16_t(colorsRead_));
        localInForce_ = !global;
        state_ = global ? kIntroducer : kCodeSize;
        return true;
    }
    case kIntroducer:
        // 0x2C starts an image and 0x21 an extension. Another byte ends the file without an error,
        // so what has been drawn stands.
        if (b == 0x2C) {
            have_ = 0;
            state_ = kImageDescriptor;
        } else if (b == 0x21) {
            state_ = kExtensionLabel;
        } else {
            state_ = kTrailer;
        }
        return true;
    case kExtensionLabel:
        // The label is not looked at: the sub-blocks of an extension are skipped by their sizes up
        // to the empty one.
        state_ = kExtensionSize;
        return true;
    case kExtensionSize:
    case kDataSize:
        // An empty sub-block also ends the image data, even if rows are missing; those are simply
        // not drawn.
        if (b == 0) {
            state_ = kIntroducer;
        } else {
            blockLeft_ = b;
            state_ = state_ == kDataSize ? kData : kExtensionData;
        }
        return true;
    case kExtensionData:
        if (--blockLeft_ == 0)
            state_ = kExtensionSize;
        return true;
    case kImageDescriptor: {
        header_[have_++] = b;
        if (have_ < 9)
            return true;
        have_ = 0;
        left_ = Le16(header_.data());
        top_ = Le16(header_.data() + 2);
        imageWidth_ = Le16(header_.data() + 4);
        imageHeight_ = Le16(header_.data() + 6);
        const uint8_t flags = header_[8];
        interlaced_ = (flags & 0x40) != 0;
        if (flags & 0x80) {
            localCount_ = ColorCount(flags);
            colorsRead_ = 0;
            state_ = kLocalColors;
        } else {
            // The image before may have brought its own colours.
            if (localInForce_ && globalCount_ > 0)
                output_->SetPalette(global_.data(), int16_t(globalCount_));
            localInForce_ = false;
            state_ = kCodeSize;
        }
        return true;
    }
    case kCodeSize:
        if (b > kMaxMinimumCodeSize)
            return Fail();
        // One bit more than the roots need, to make room for the clear and end codes. These three
        // values must be set before StartImage, which builds the table from them.
        initialSize_ = uint8_t(b + 1);
        clearCode_ = uint16_t(1u << b);
        endCode_ = uint16_t(clearCode_ + 1);
        StartImage();
        state_ = kDataSize;
        return true;
    case kData:
        if (!ended_ && !TakeData(&b, 1))
            return false;
        if (--blockLeft_ == 0)
            state_ = kDataSize;
        return true;
    case kTrailer:
        return true;
    case kFailed:
        return false;
    }
    return false;
}

int16_t TGifDecoder::Write(const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count;) {
        if (state_ == kTrailer)
            return 1;
        if (state_ == kData) {
            // The rest of the data sub-block, or what there is of it, straight to the codes.
            const size_t n = std::min<size_t>(blockLeft_, count - i);
            if (!ended_ && !TakeData(data + i, n))
                return 0;
            i += n;
            blockLeft_ = uint8_t(blockLeft_ - n);
            if (blockLeft_ == 0)
                state_ = kDataSize;
            continue;
        }
        if (!TakeByte(data[i++]))
            return 0;
    }
    // Input that merely stops early is no failure; the next call goes on from the same state.
    return state_ == kFailed ? 0 : 1;
}
