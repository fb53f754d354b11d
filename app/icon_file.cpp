/*
 * Turns icons from icon files and from the resources of 16-bit NE executables into ARGB pixels.
 * Both sources have a directory of variants; the one nearest to the system's size and colours is
 * chosen and its bytes go to DecodeIconImage. TIconExeFile has to be opened first, as this
 * collects the icon and group resources that GetIcon later joins by id. Bad data gives an empty
 * result. The small readers check nothing, so a Fits test comes before them.
 */
#include "app/icon_file.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/sys/host_files.h"

namespace {

uint16_t U16(std::string_view d, size_t at) {
    // The lower byte comes first: 34 12 reads as 0x1234. The casts stop a signed char from
    // spreading its sign into the upper bits.
    return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
    return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}
bool Fits(std::string_view d, uint64_t at, uint64_t len) {
    // Subtracting instead of adding at and len means that a huge length cannot wrap around and
    // pass.
    return at <= d.size() && len <= d.size() - at;
}

// A directory entry of an icon file or an icon group: what the choice looks at.
struct TIconEntry {
    int width;
    int height;
    int bits;
};

// The first 8 bytes have the same layout in icon files and in icon groups, so one reader serves
// both.
TIconEntry ReadEntry(std::string_view d, size_t at) {
    TIconEntry e;
    // A size is stored in one byte, in which 0 means 256.
    e.width = uint8_t(d[at]) ? uint8_t(d[at]) : 256;
    e.height = uint8_t(d[at + 1]) ? uint8_t(d[at + 1]) : 256;
    const int colours = uint8_t(d[at + 2]);
    e.bits = U16(d, at + 6);
    // Without a bit count the number of colours decides: 2 gives 1 bit, 16 gives 4, and anything
    // else, 0 included, gives 8.
    if (e.bits == 0)
        e.bits = colours == 2 ? 1 : (colours == 16 ? 4 : 8);
    return e;
}

// The entry nearest to the system icon size, then to 16 colours.
size_t Nearest(const std::vector<TIconEntry>& entries) {
    // The callers make sure that there is at least one entry; for an empty list the result would
    // still be 0.
    size_t best = 0;
    long bestSize = std::numeric_limits<long>::max(), bestBits = bestSize;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Differences in width and height are added, so an entry 16 pixels off both ways scores
        // 32. Colour depth only breaks ties, and a full tie keeps the earlier entry.
        const long size = std::labs(entries[i].width - kSystemIconSize) +
                          std::labs(entries[i].height - kSystemIconSize);
        const long bits = std::labs(entries[i].bits - kSystemIconBits);
        if (size < bestSize || (size == bestSize && bits < bestBits)) {
            best = i;
            bestSize = size;
            bestBits = bits;
        }
    }
    return best;
}

} // namespace

namespace {

// Where the parts of an icon image lie, from its header.
struct TIconLayout {
    int width = 0;
    int height = 0;
    uint16_t bits = 0;
    // Sizes and offsets are 64 bits wide so that sums with a header size from the file cannot
    // wrap. Offsets count from the start of the image.
    uint64_t colours = 0;
    uint64_t paletteAt = 0;
    uint64_t xorAt = 0;
    uint64_t xorStride = 0;
    uint64_t andAt = 0;
    uint64_t andStride = 0;
    bool hasMask = false;
};

// False when the header is not one of an icon image or the bits lie past the data.
bool ReadLayout(std::string_view d, TIconLayout& l) {
    if (!Fits(d, 0, 40))
        return false;
    const uint32_t headerSize = U32(d, 0);
    const int32_t width = int32_t(U32(d, 4));
    // The stored height covers the colour rows and the mask rows together, so a 32 pixel icon says
    // 64 and an odd value is refused.
    const int32_t fullHeight = int32_t(U32(d, 8));
    const uint16_t bits = U16(d, 14);
    const uint32_t compression = U32(d, 16);
    const uint32_t used = U32(d, 32);
    if (headerSize < 40 || compression != 0 || width <= 0 || width > 256 || fullHeight <= 0 ||
        fullHeight > 512 || fullHeight % 2 != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    l.width = width;
    l.height = fullHeight / 2;
    l.bits = bits;
    // At 4 bits a stored count of 0 or 200 gives 16 colours and a count of 10 gives 10. Images of
    // 24 and 32 bits have no palette.
    l.colours = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
    l.paletteAt = headerSize;
    l.xorAt = l.paletteAt + l.colours * 4;
    // Rows are padded to 32 bits: 10 pixels of 24 bits take 30 bytes and are stored in 32.
    l.xorStride = ((uint64_t(width) * bits + 31) / 32) * 4;
    l.andAt = l.xorAt + l.xorStride * uint64_t(l.height);
    // The mask has one bit a pixel, its rows padded to 32 bits.
    l.andStride = ((uint64_t(width) + 31) / 32) * 4;
    if (!Fits(d, l.paletteAt, l.colours * 4) || !Fits(d, l.xorAt, l.xorStride * uint64_t(l.height)))
        return false;
    // Some files leave the mask off; their pixels are then all opaque.
    l.hasMask = Fits(d, l.andAt, l.andStride * uint64_t(l.height));
    return true;
}

} // namespace

size_t IconImageSize(std::string_view d) {
    TIconLayout l;
    if (!ReadLayout(d, l))
        return 0;
    // The end of the last part present, so padding after the image is not counted.
    return size_t(l.hasMask ? l.andAt + l.andStride * uint64_t(l.height) : l.andAt);
}

TIconImage DecodeIconImage(std::string_view d) {
    TIconLayout l;
    if (!ReadLayout(d, l))
        return {};
    const int width = l.width, height = l.height;
    const uint16_t bits = l.bits;
    const uint64_t colours = l.colours, paletteAt = l.paletteAt, xorAt = l.xorAt,
                   xorStride = l.xorStride, andAt = l.andAt, andStride = l.andStride;
    const bool hasMask = l.hasMask;

    TIconImage img;
    img.width = width;
    img.height = height;
    img.argb.resize(size_t(width) * size_t(height));
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up, so the top row of the result comes from the last
        // stored one.
        const uint64_t row = xorAt + xorStride * uint64_t(height - 1 - y);
        const uint64_t maskRow = andAt + andStride * uint64_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t px = 0;
            if (bits <= 8) {
                const uint64_t bit = uint64_t(x) * bits;
                const uint8_t byte = uint8_t(d[row + bit / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8,
                // so it is byte 1 shifted by 4, and x = 3 is the same byte shifted by 0.
                const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A palette may be shorter than the index range; an index past its end leaves the
                // pixel transparent and reads nothing.
                if (index < colours) {
                    const uint64_t p = paletteAt + index * 4;
                    px = 0xFF000000u | (uint32_t(uint8_t(d[p + 2])) << 16) |
                         (uint32_t(uint8_t(d[p + 1])) << 8) | uint8_t(d[p]);
                }
            } else {
                const uint64_t p = row + uint64_t(x) * (bits / 8);
                px = (uint32_t(uint8_t(d[p + 2])) << 16) | (uint32_t(uint8_t(d[p + 1])) << 8) |
                     uint8_t(d[p]);
                if (bits == 32) {
                    px |= uint32_t(uint8_t(d[p + 3])) << 24;
                    // Noted before the mask is applied, so it tells whether the file itself holds
                    // any alpha.
                    anyAlpha = anyAlpha || uint8_t(d[p + 3]) != 0;
                } else {
                    px |= 0xFF000000u;
                }
            }
            // A set mask bit means transparent, with the leftmost pixel in the highest bit: x = 10
            // is byte 1, bit 0x20.
            if (hasMask && (uint8_t(d[maskRow + x / 8]) & (0x80 >> (x % 8))))
                px = 0; // transparent
            img.argb[size_t(y) * size_t(width) + size_t(x)] = px;
        }
    }
    // 32-bit images without any alpha lean on the mask alone.
    if (bits == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const uint64_t maskRow = andAt + andStride * uint64_t(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                uint32_t& px = img.argb[size_t(y) * size_t(width) + size_t(x)];
                const bool clear = hasMask && (uint8_t(d[maskRow + x / 8]) & (0x80 >> (x % 8)));
                const uint64_t p = xorAt + xorStride * uint64_t(height - 1 - y) + uint64_t(x) * 4;
                // Built again from the data as opaque; the first pass gave these pixels alpha 0,
                // which would make the whole icon invisible.
                px = clear ? 0
                           : 0xFF000000u | (uint32_t(uint8_t(d[p + 2])) << 16) |
                                 (uint32_t(uint8_t(d[p + 1])) << 8) | uint8_t(d[p]);
            }
        }
    }
    return img;
}

std::string IcoImageBytes(std::string_view d) {
    if (!Fits(d, 0, 6) || U16(d, 0) != 0 || U16(d, 2) != 1)
        return {};
    const uint16_t count = U16(d, 4);
    if (count == 0 || !Fits(d, 6, uint64_t(count) * 16))
        return {};
    std::vector<TIconEntry> entries;
    for (uint16_t i = 0; i < count; ++i)
        entries.push_back(ReadEntry(d, 6 + size_t(i) * 16));
    const size_t at = 6 + Nearest(entries) * 16;
    // The offset counts from the start of the file, not from the directory.
    const uint32_t length = U32(d, at + 8), offset = U32(d, at + 12);
    if (!Fits(d, offset, length))
        return {};
    return std::string(d.substr(offset, length));
}

TIconImage IconFromIcoBytes(std::string_view d) {
    // The temporary string lives until DecodeIconImage returns, and the result holds its own
    // pixels.
    return DecodeIconImage(IcoImageBytes(d));
}

TIconImage IconFromIcoFile(const std::string& fileName) {
    std::string data;
    if (!hostfs::ReadWholeFile(fileName, data))
        return {};
    return IconFromIcoBytes(data);
}

int TIconExeFile::Open() {
    std::string data;
    if (!hostfs::ReadWholeFile(name_, data))
        return 0;
    return OpenBytes(std::move(data));
}

int TIconExeFile::OpenBytes(std::string data) {
    data_ = std::move(data);
    count_ = 0;
    icons_.clear();
    groups_.clear();
    // A walk may fail after it has collected some resources, so everything is dropped and GetIcon
    // finds no groups.
    if (!WalkResources()) {
        data_.clear();
        icons_.clear();
        groups_.clear();
        return 0;
    }
    count_ = uint16_t(groups_.size());
    return 1;
}

bool TIconExeFile::WalkResources() {
    std::string_view d = data_;
    if (!Fits(d, 0, 64) || d[0] != 'M' || d[1] != 'Z' || U16(d, 24) < 64)
        return false;
    const uint32_t ne = U32(d, 60);
    if (!Fits(d, ne, 64) || d[ne] != 'N' || d[ne + 1] != 'E')
        return false;
    // The table's offset is relative to the NE header, not to the file.
    const uint64_t table = uint64_t(ne) + U16(d, ne + 36);
    if (!Fits(d, table, 2))
        return false;
    const uint16_t shift = U16(d, table);
    if (shift > 24)
        return false;
    uint64_t at = table + 2;
    // Each type block takes at least 8 bytes, so the walk ends within the data.
    for (;;) {
        if (!Fits(d, at, 2))
            return false;
        const uint16_t type = U16(d, at);
        if (type == 0)
            break;
        if (!Fits(d, at, 8))
            return false;
        const uint16_t n = U16(d, at + 2);
        at += 8;
        // The whole block is checked at once, which covers the reads in the loop below.
        if (!Fits(d, at, uint64_t(n) * 12))
            return false;
        for (uint16_t i = 0; i < n; ++i, at += 12) {
            // Offset and length are stored in units of 1 << shift bytes: with a shift of 4, 0x120
            // means 0x1200.
            const TRes r{U16(d, at + 6), uint32_t(uint64_t(U16(d, at)) << shift),
                         uint32_t(uint64_t(U16(d, at + 2)) << shift)};
            if (type == 0x8003)
                icons_.push_back(r);
            else if (type == 0x800E)
                groups_.push_back(r);
        }
    }
    return true;
}

// The result points into data_ and is valid only until another file is opened. A resource outside
// the data gives an empty view.
std::string_view TIconExeFile::Bytes(const TRes& r) const {
    std::string_view d = data_;
    if (!Fits(d, r.offset, r.length))
        return {};
    return d.substr(r.offset, r.length);
}

TIconImage TIconExeFile::GetIcon(uint16_t n) const {
    return DecodeIconImage(GetIconImage(n));
}

std::string TIconExeFile::GetIconImage(uint16_t n) const {
    if (n >= groups_.size())
        return {};
    std::string_view g = Bytes(groups_[n]);
    if (!Fits(g, 0, 6) || U16(g, 2) != 1)
        return {};
    const uint16_t count = U16(g, 4);
    // A group entry has 14 bytes, not 16, because it ends with the 2-byte id of an icon resource
    // where a file entry has a 4-byte offset.
    if (count == 0 || !Fits(g, 6, uint64_t(count) * 14))
        return {};
    std::vector<TIconEntry> entries;
    for (uint16_t i = 0; i < count; ++i)
        entries.push_back(ReadEntry(g, 6 + size_t(i) * 14));
    const size_t chosen = 6 + Nearest(entries) * 14;
    const uint32_t bytes = U32(g, chosen + 8);
    const uint16_t id = U16(g, chosen + 12);
    for (const TRes& r : icons_) {
        // The resource table marks numeric ids with the top bit, which the group entry lacks: id 5
        // is stored as 0x8005.
        if ((r.id & 0x7FFF) == id && (r.id & 0x8000)) {
            // The resource is padded to its alignment; the image is the entry's size.
            std::string_view image = Bytes(r);
            return std::string(image.substr(0, std::min<size_t>(image.size(), bytes)));
        }
    }
    return {};
}
