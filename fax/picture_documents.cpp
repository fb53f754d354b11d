/*
 * Turns BMP and PCX pictures into fax rows: a reader checks the header once and then hands out one
 * row of grey values at a time, and the image processor dithers each into black and white rows for
 * the rasterizer. Palette colours pass through a contrast curve when the file is opened, so
 * reading a palette row is only a table lookup. The processor opens its reader and reserves the
 * page's lines in its constructor; each successful ProcessLine call then uses up one picture row.
 * A row the reader cannot deliver becomes white, which keeps the output as long as the
 * reservation.
 */
#include "fax/picture_documents.h"

#include <algorithm>
#include <cstring>

#include "fax/t4_coder.h"
#include "platform/sys/host_files.h"

namespace fax {

namespace {

struct TToneAnchor {
    int in, out;
};
// Inputs must rise strictly: each difference is a divisor, and the search takes the first pair
// that encloses a value.
constexpr TToneAnchor kToneAnchors[] = {{38, 1},    {39, 2},    {48, 11},   {64, 27},
                                        {96, 56},   {128, 89},  {160, 138}, {192, 204},
                                        {200, 221}, {210, 248}, {212, 254}};

// Interpolates between neighbouring anchors, adding half the span to round: 56 lies between 48 and
// 64 and gives 11 + (8 * 16 + 8) / 16 = 19. Inputs up to 38 give 1, those above 212 give 254.
constexpr std::array<uint8_t, 256> MakeToneCurve() {
    std::array<uint8_t, 256> t{};
    for (int x = 0; x < 256; ++x) {
        int v = x <= 38 ? 1 : 254;
        for (size_t a = 0; a + 1 < std::size(kToneAnchors); ++a) {
            const auto lo = kToneAnchors[a], hi = kToneAnchors[a + 1];
            if (x >= lo.in && x <= hi.in) {
                const int span = hi.in - lo.in;
                v = lo.out + ((x - lo.in) * (hi.out - lo.out) + span / 2) / span;
                break;
            }
        }
        t[size_t(x)] = uint8_t(v);
    }
    return t;
}
constexpr std::array<uint8_t, 256> kToneCurve = MakeToneCurve();
static_assert(kToneCurve[0] == 1 && kToneCurve[38] == 1 && kToneCurve[39] == 2 &&
              kToneCurve[48] == 11 && kToneCurve[64] == 27 && kToneCurve[96] == 56 &&
              kToneCurve[128] == 89 && kToneCurve[160] == 138 && kToneCurve[192] == 204 &&
              kToneCurve[200] == 221 && kToneCurve[210] == 248 && kToneCurve[212] == 254 &&
              kToneCurve[255] == 254);

// Little-endian, without a bounds check, so callers test the size first. The cast to uint8_t keeps
// bytes from 0x80 up from being sign-extended into the higher ones.
int32_t S32(const std::string& d, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(d[at + size_t(i)]);
    return int32_t(v);
}
int16_t S16(const std::string& d, size_t at) {
    return int16_t(uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8)));
}
uint8_t U8(const std::string& d, size_t at) {
    return uint8_t(d[at]);
}

} // namespace

uint8_t ToneCurve(int weightedGrey) {
    return kToneCurve[size_t(std::clamp(weightedGrey, 0, 255))];
}

bool TPictureRows::Load(const std::string& path) {
    // Resetting first leaves a refused file with height 0, so ReadRow gives nothing. The size is
    // tested before any byte is read into memory.
    data_.clear();
    width_ = height_ = next_ = 0;
    const hostfs::TFileStamp stamp = hostfs::FileStamp(path);
    if (!stamp.exists || stamp.size > kMaxFileBytes)
        return false;
    return hostfs::ReadWholeFile(path, data_);
}

// --- BMP ---

bool TBmpRows::Open(const std::string& path) {
    // 18 bytes are the least that make the data offset at 10 and the header size at 14 readable.
    if (!Load(path) || data_.size() < 18 || data_[0] != 'B' || data_[1] != 'M')
        return false;
    offset_ = uint32_t(S32(data_, 10));
    const int32_t infoSize = S32(data_, 14);
    // 64 bits, so that negating the lowest 32-bit height and multiplying by the stride below
    // cannot overflow.
    int64_t width, height;
    int planes, entryBytes;
    size_t table;
    if (infoSize == 40) {
        if (data_.size() < 54)
            return false;
        width = S32(data_, 18);
        height = S32(data_, 22);
        planes = S16(data_, 26);
        bits_ = S16(data_, 28);
        if (S32(data_, 30) != 0) // compressed
            return false;
        entryBytes = 4;
        table = 54;
    } else if (infoSize == 12) {
        if (data_.size() < 26)
            return false;
        width = S16(data_, 18);
        height = S16(data_, 20);
        planes = S16(data_, 22);
        bits_ = S16(data_, 24);
        entryBytes = 3;
        table = 26;
    } else {
        return false;
    }
    if (planes != 1 || (bits_ != 1 && bits_ != 4 && bits_ != 8) || width <= 0 || height == 0)
        return false;
    topDown_ = height < 0;
    height = topDown_ ? -height : height;
    const size_t entries = size_t(1) << bits_;
    // The palette must cover every index the bit depth can express; ReadRow looks indexes up
    // unchecked.
    if (table + entries * size_t(entryBytes) > data_.size())
        return false;
    // Stored rows are padded to whole 32-bit units: 9 pixels of 4 bits need 36 bits, so (36 + 31)
    // / 32 * 4 = 8 bytes.
    stride_ = (width * bits_ + 31) / 32 * 4;
    // Bounds every read in ReadRow, and with the file size limit keeps the height within int.
    if (offset_ < 14 || offset_ + stride_ * height > int64_t(data_.size()))
        return false;
    for (size_t i = 0; i < entries; ++i) {
        const size_t e = table + i * size_t(entryBytes);
        // Palette entries are stored blue, green, red.
        greyMap_[i] = ToneCurve(WeightedGrey(U8(data_, e + 2), U8(data_, e + 1), U8(data_, e)));
    }
    width_ = int(std::min<int64_t>(width, kT4LinePixels));
    height_ = int(height);
    return true;
}

bool TBmpRows::ReadRow(uint8_t* grey) {
    if (next_ >= height_)
        return false;
    // Bottom-up files keep the top row last: of 10 rows, the first one returned is stored row 9.
    const int64_t stored = topDown_ ? next_ : height_ - 1 - next_;
    const auto* row = reinterpret_cast<const uint8_t*>(data_.data() + offset_ + stored * stride_);
    for (int x = 0; x < width_; ++x) {
        int index;
        // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is byte 1 shifted right by
        // 5; at 4 bits, even x is the upper half.
        if (bits_ == 1)
            index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else if (bits_ == 4)
            index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else
            index = row[x];
        grey[x] = greyMap_[size_t(index)];
    }
    ++next_;
    return true;
}

// --- PCX ---

bool TPcxRows::Open(const std::string& path) {
    if (!Load(path) || data_.size() < 128 || U8(data_, 0) != 10 || U8(data_, 2) != 1)
        return false;
    const int version = U8(data_, 1);
    bits_ = U8(data_, 3);
    const int xMin = S16(data_, 4), yMin = S16(data_, 6);
    const int xMax = S16(data_, 8), yMax = S16(data_, 10);
    planes_ = U8(data_, 65);
    bytesPerLine_ = S16(data_, 66);
    if (xMax < xMin || yMax < yMin || planes_ < 1 || bytesPerLine_ <= 0)
        return false;
    const int width = xMax - xMin + 1;
    if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8)
        return false;
    // Each plane's line must hold the picture's width.
    if (int64_t(bytesPerLine_) * 8 < int64_t(width) * bits_)
        return false;
    end_ = data_.size();
    if (bits_ == 1 || planes_ == 1) {
        // Bits times planes is the width of a palette index, which must fit the 256 entries of
        // greyMap_.
        if (version > 5 || bits_ * planes_ > 8)
            return false;
        for (size_t i = 0; i < 16; ++i) {
            const size_t e = 16 + 3 * i;
            greyMap_[i] = ToneCurve(WeightedGrey(U8(data_, e), U8(data_, e + 1), U8(data_, e + 2)));
        }
        // The 769 bytes are a marker byte of 12 and 256 three-byte colours; the size test keeps
        // them clear of the 128-byte header.
        if (version == 5 && bits_ == 8 && data_.size() >= 128 + 769 &&
            U8(data_, data_.size() - 769) == 12) {
            // The 256-colour palette closes the file; it is no picture data.
            end_ = data_.size() - 769;
            for (size_t i = 0; i < 256; ++i) {
                const size_t e = end_ + 1 + 3 * i;
                greyMap_[i] =
                    ToneCurve(WeightedGrey(U8(data_, e), U8(data_, e + 1), U8(data_, e + 2)));
            }
        }
    } else if (bits_ == 8 && planes_ == 3) {
        colour24_ = true;
    } else {
        return false;
    }
    width_ = std::min(width, kT4LinePixels);
    height_ = yMax - yMin + 1;
    line_.assign(size_t(planes_) * size_t(bytesPerLine_), 0);
    pos_ = 128;
    return true;
}

// Fills line_ with one line of all planes, one after the other. With 10 bytes to a line and 8
// filled, a run of 5 puts 2 here and leaves 3 in runCount_ for the next call. Data ending inside a
// line fails the whole line.
bool TPcxRows::DecodeLine() {
    // Runs cross line ends: what does not fit goes on at the next line's start.
    size_t filled = 0;
    while (filled < line_.size()) {
        if (runCount_ > 0) {
            const size_t n = std::min(size_t(runCount_), line_.size() - filled);
            std::memset(line_.data() + filled, runValue_, n);
            filled += n;
            runCount_ -= int(n);
            continue;
        }
        if (pos_ >= end_)
            return false;
        const uint8_t b = U8(data_, pos_++);
        // The two top bits mark a run of up to 63, so a literal value from 0xC0 up has to be
        // stored as a run.
        if (b >= 0xC0) {
            if (pos_ >= end_)
                return false;
            runCount_ = b & 0x3F;
            runValue_ = U8(data_, pos_++);
        } else {
            line_[filled++] = b;
        }
    }
    return true;
}

bool TPcxRows::ReadRow(uint8_t* grey) {
    if (next_ >= height_ || !DecodeLine())
        return false;
    const uint8_t* line = line_.data();
    const size_t bpl = size_t(bytesPerLine_);
    if (colour24_) {
        // Each share is truncated on its own, so white gives 85 + 141 + 28 = 254. ToneCurve is not
        // applied to 24-bit pictures.
        static constexpr int kWeights[3] = {3, 5, 1};
        for (int x = 0; x < width_; ++x) {
            int v = 0;
            for (size_t p = 0; p < 3; ++p)
                v += line[p * bpl + size_t(x)] * kWeights[p] / 9;
            grey[x] = uint8_t(v);
        }
    } else {
        for (int x = 0; x < width_; ++x) {
            int value = 0;
            for (int p = 0; p < planes_; ++p) {
                const uint8_t* plane = line + size_t(p) * bpl;
                if (bits_ == 1) {
                    // Plane p supplies bit p of the palette index.
                    value |= ((plane[x >> 3] >> (7 - (x & 7))) & 1) << p;
                } else {
                    const int perByte = 8 / bits_;
                    // At 2 bits, x = 5 is the second pixel of byte 1: 8 - 2 * (1 + 1) = 4. Open
                    // admits only one plane here, so the assignment overwrites nothing.
                    const int shift = 8 - bits_ * (x % perByte + 1);
                    value = (plane[x / perByte] >> shift) & ((1 << bits_) - 1);
                }
            }
            grey[x] = greyMap_[size_t(value)];
        }
    }
    ++next_;
    return true;
}

// --- Dithering ---

TFaxImageProcessor::TFaxImageProcessor(TFaxRasterizer& r, const std::string& path, int scale,
                                       std::unique_ptr<TPictureRows> rows)
    : TFaxFileProcessor(r), rows_(std::move(rows)), scale_(std::clamp(scale, 1, 3)) {
    // Without a reader ProcessLine returns false at once, so a refused file adds no lines.
    if (!rows_->Open(path)) {
        rows_.reset();
        return;
    }
    path_ = path;
    const int lines = scale_ * rows_->Height();
    // Normal resolution keeps rows 0, 2, 4 and so on, hence the rounding up: 5 lines reserve 3.
    // This must agree with Emit.
    raster_.ReserveLines(raster_.Fine() ? lines : (lines - 1) / 2 + 1);
    // A counting pass needs just the reservation, so the reader is dropped before any row is
    // decoded.
    if (raster_.Counting()) {
        rows_.reset();
        return;
    }
    outWidth_ = std::min(rows_->Width() * scale_, kMaxOutputWidth);
    // The extra element takes the share passed right from the last pixel, sparing DitherRow an
    // edge test.
    error_.assign(size_t(outWidth_) + 1, 0);
    nextError_.assign(size_t(outWidth_) + 1, 0);
    grey_.assign(size_t(rows_->Width()), 0);
}

bool TFaxImageProcessor::ProcessLine() {
    if (!rows_ || rowsDone_ >= rows_->Height())
        return false;
    if (rows_->ReadRow(grey_.data())) {
        DitherRow(grey_.data());
    } else {
        // Data that ends early: the rest stays white, so the page holds what was reserved.
        static const uint8_t white[kT4RowBytes] = {};
        for (int i = 0; i < scale_; ++i)
            Emit(white);
    }
    ++rowsDone_;
    return true;
}

// The toggle runs on across picture rows: at scale 3 in normal resolution the first picture row
// writes two fax rows, the second one.
void TFaxImageProcessor::Emit(const uint8_t* row) {
    if (raster_.Fine() || !toggle_)
        raster_.WriteLine(row);
    toggle_ = !toggle_;
}

// Enlarging dithers the same grey row scale_ times with the error carried on, instead of copying a
// finished row. Rows that Emit drops still pass on their error.
void TFaxImageProcessor::DitherRow(const uint8_t* grey) {
    for (int rep = 0; rep < scale_; ++rep) {
        uint8_t out[kT4RowBytes] = {};
        for (int x = 0; x < outWidth_; ++x) {
            const int v = grey[x / scale_] + error_[size_t(x)];
            int e;
            // A set bit is black. Grey 100 with no error turns black and leaves e = 100, of which
            // 43 goes right, and 18, 31 and 6 go below left, below and below right.
            if (v < 128) {
                out[x >> 3] |= uint8_t(0x80 >> (x & 7));
                e = v;
            } else {
                e = v - 255;
            }
            if (x > 0)
                nextError_[size_t(x) - 1] = int16_t(nextError_[size_t(x) - 1] + e * 3 / 16);
            nextError_[size_t(x)] = int16_t(nextError_[size_t(x)] + e * 5 / 16);
            error_[size_t(x) + 1] = int16_t(error_[size_t(x) + 1] + e * 7 / 16);
            nextError_[size_t(x) + 1] = int16_t(nextError_[size_t(x) + 1] + e / 16);
        }
        Emit(out);
        // The errors gathered for the row below become current, and the other buffer must be
        // zeroed because the loop adds to it.
        error_.swap(nextError_);
        std::fill(nextError_.begin(), nextError_.end(), int16_t(0));
    }
}

TBmpProcessor::TBmpProcessor(TFaxRasterizer& r, const std::string& path, int scale)
    : TFaxImageProcessor(r, path, scale, std::make_unique<TBmpRows>()) {}

TPcxProcessor::TPcxProcessor(TFaxRasterizer& r, const std::string& path, int scale)
    : TFaxImageProcessor(r, path, scale, std::make_unique<TPcxRows>()) {}

} // namespace fax
