/*
 * Converts RIPscrip icons between ".icn" bytes and pictures of palette indices, finds and writes
 * them on disk, and draws them. LoadRipIcon ties the parts together: it asks the cache, resolves
 * the name through FindRipIconFile, checks the announced size with RipIconDataBytes, decodes with
 * ReadRipIcon and hands the picture to the cache. Saving goes the other way, from a clipboard
 * image through EncodeRipIcon to an atomic file write. The cache owns the loaded pictures, so a
 * pointer from it lasts until a later insertion pushes that picture out or the cache is flushed.
 */
#include "rip/rip_icons.h"

#include <cstdio>
#include <memory>

#include "app/res_strings.h"
#include "platform/sys/file_stream.h"

namespace rip {

namespace {

// Low byte first. The cast to signed makes the bytes FF FF read as -1, which becomes a width or
// height of 0 once 1 is added.
int16_t Get16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// Rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2.
int RowBytes(int width) {
    return (width + 7) / 8;
}

// Lets unique_ptr close the stream on every early return of LoadRipIcon.
struct TStreamCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::optional<TXYBitmap> TakeRipImage(const TRipCanvas& canvas, const TRipRect& rect) {
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, kPictureWidth - 1);
    const int bottom = std::min(rect.bottom, kPictureHeight - 1);
    // Clipping a rectangle that lies wholly outside crosses its edges: columns -20 to -5 become
    // left 0, right -5.
    if (left > right || top > bottom)
        return std::nullopt;
    TXYBitmap taken;
    taken.x = left;
    taken.y = top;
    taken.image.width = right - left + 1;
    taken.image.height = bottom - top + 1;
    taken.image.pixels.reserve(size_t(taken.image.width) * size_t(taken.image.height));
    // Right is inclusive, hence the + 1 on the end pointer of each copied row.
    for (int y = top; y <= bottom; ++y)
        taken.image.pixels.insert(taken.image.pixels.end(), canvas.Row(y) + left,
                                  canvas.Row(y) + right + 1);
    return taken;
}

// For 20 x 10 pixels a plane row takes 3 bytes, a row of four planes 12, and the result is 120.
size_t RipIconDataBytes(std::span<const uint8_t> header) {
    if (header.size() < kRipIconHeaderBytes)
        return 0;
    const int width = Get16(&header[0]) + 1, height = Get16(&header[2]) + 1;
    if (width <= 0 || height <= 0)
        return 0;
    return size_t(height) * 4 * size_t(RowBytes(width));
}

std::optional<TRipImage> ReadRipIcon(std::span<const uint8_t> file) {
    // A non-zero need also proves that the header is there, so the subtraction below cannot wrap.
    // Bytes after the announced data are ignored.
    const size_t need = RipIconDataBytes(file);
    if (need == 0 || file.size() - kRipIconHeaderBytes < need)
        return std::nullopt;
    TRipImage image;
    image.width = Get16(&file[0]) + 1;
    image.height = Get16(&file[2]) + 1;
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    const size_t b = size_t(RowBytes(image.width));
    const uint8_t* row = file.data() + kRipIconHeaderBytes;
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y, row += 4 * b, out += image.width)
        for (int plane = 0; plane < 4; ++plane) {
            // Plane 0 carries bit 8 of the index and plane 3 bit 1. Pixel x = 10 sits in byte 1 of
            // its plane row under mask 0x20.
            const uint8_t bit = uint8_t(8 >> plane);
            for (int x = 0; x < image.width; ++x)
                if (row[size_t(plane) * b + size_t(x / 8)] & (0x80 >> (x % 8)))
                    out[x] |= bit;
        }
    return image;
}

std::string EncodeRipIcon(const TRipImage& image) {
    std::string out;
    // 32768 is the limit because the header stores the size minus 1, and 32767 is the largest
    // signed 16-bit value.
    if (image.width <= 0 || image.height <= 0 || image.width > 32768 || image.height > 32768)
        return out;
    const size_t b = size_t(RowBytes(image.width));
    out.reserve(kRipIconHeaderBytes + size_t(image.height) * 4 * b);
    for (int v : {image.width - 1, image.height - 1}) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    }
    std::string planes(4 * b, '\0');
    for (int y = 0; y < image.height; ++y) {
        // The buffer is reused for each row and bits are only ORed in, so without this the
        // previous row would show through.
        std::fill(planes.begin(), planes.end(), '\0');
        for (int plane = 0; plane < 4; ++plane) {
            const uint8_t bit = uint8_t(8 >> plane);
            for (int x = 0; x < image.width; ++x)
                if (image.At(x, y) & bit)
                    planes[size_t(plane) * b + size_t(x / 8)] |= char(0x80 >> (x % 8));
        }
        out += planes;
    }
    return out;
}

// --- The cache ----------------------------------------------------------------------------

void* TAbsCache::Lookup(const std::string& key) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->key == key) {
            // Splicing relinks the node without copying it, so the iterator stays valid and the
            // item becomes the last candidate for release.
            items_.splice(items_.begin(), items_, it);
            return items_.front().value;
        }
    return nullptr;
}

// Does not look for an existing item under the key; LoadRipIcon inserts after a failed Lookup. As
// the capacity is at least 1, the new value survives its own insertion.
void* TAbsCache::Insert(const std::string& key, void* value) {
    items_.push_front({key, value});
    while (int(items_.size()) > capacity_) {
        void* old = items_.back().value;
        items_.pop_back();
        Release(old);
    }
    return value;
}

void TAbsCache::Flush() {
    while (!items_.empty()) {
        void* old = items_.front().value;
        items_.pop_front();
        Release(old);
    }
}

// --- Icon files ---------------------------------------------------------------------------

std::string RipIconFileName(std::string_view name) {
    // "C:\ICONS\BOX.ICN" gives "BOX.ICN", and "ICONS/" gives "".
    const size_t cut = name.find_last_of("\\/:");
    if (cut != std::string_view::npos)
        name.remove_prefix(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    return std::string(name);
}

bool FindRipIconFile(std::string& path, std::string_view name, const std::string& connectionFolder,
                     const std::string& globalFolder, hostfs::TFileStamp* stamp) {
    path.clear();
    const std::string file = RipIconFileName(name);
    if (file.empty())
        return false;
    for (const std::string* folder : {&connectionFolder, &globalFolder}) {
        if (folder->empty())
            continue;
        const std::string found = hostfs::FindIgnoringCase(*folder, file);
        if (found.empty())
            continue;
        // Joins the name as the search returned it, since its case may differ from the one asked
        // for.
        const std::string candidate = hostfs::JoinPath(*folder, found);
        const hostfs::TFileStamp entry = hostfs::FileStamp(candidate);
        // An entry that does not count as existing is passed over, so the global folder still gets
        // its turn.
        if (!entry.exists)
            continue;
        path = candidate;
        if (stamp)
            *stamp = entry;
        return true;
    }
    path = hostfs::JoinPath(connectionFolder.empty() ? globalFolder : connectionFolder, file);
    return false;
}

const TRipImage* LoadRipIcon(TRipIconCache& cache, const std::string& name,
                             const std::string& connectionFolder, const std::string& globalFolder,
                             const std::string& key) {
    // TRipIconFiles passes folder and name joined as the key, which keeps equal names from
    // different folders apart.
    const std::string& cacheKey = key.empty() ? name : key;
    if (TRipImage* hit = cache.Lookup(cacheKey))
        return hit;
    std::string file = RipIconFileName(name);
    if (file.empty())
        return nullptr;
    // "BOX" becomes "BOX.icn", while "BOX.ICN" stays as it is.
    if (file.find('.') == std::string::npos)
        file += ".icn";
    std::string path;
    hostfs::TFileStamp stamp;
    if (!FindRipIconFile(path, file, connectionFolder, globalFolder, &stamp))
        return nullptr;
    std::unique_ptr<std::FILE, TStreamCloser> in(hostfs::OpenStream(path, "rb"));
    if (!in)
        return nullptr;
    // The sizes are checked against the file before anything is allocated for them.
    std::vector<uint8_t> bytes(kRipIconHeaderBytes);
    if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size())
        return nullptr;
    const size_t need = RipIconDataBytes(bytes);
    // The signed comparison comes first, because a size below 4 would wrap in the unsigned
    // subtraction after it.
    if (need == 0 || stamp.size < int64_t(kRipIconHeaderBytes) ||
        uint64_t(stamp.size) - kRipIconHeaderBytes < need)
        return nullptr;
    bytes.resize(kRipIconHeaderBytes + need);
    if (std::fread(bytes.data() + kRipIconHeaderBytes, 1, need, in.get()) != need)
        return nullptr;
    std::optional<TRipImage> image = ReadRipIcon(bytes);
    if (!image)
        return nullptr;
    // The cache takes ownership. Failures are not cached, so a missing icon is searched for again
    // on the next call.
    return cache.Insert(cacheKey, new TRipImage(std::move(*image)));
}

void DrawRipImage(TRipCanvas& canvas, int x, int y, const TRipImage& image, int mode) {
    static constexpr TRipRop kModes[] = {TRipRop::Copy, TRipRop::Xor, TRipRop::Or, TRipRop::And,
                                         TRipRop::Not};
    // The mode indexes kModes, and the pixel count must cover the sizes handed to PutImage.
    if (mode < 0 || mode > 4 || image.pixels.size() < size_t(image.width) * size_t(image.height))
        return;
    canvas.PutImage(x, y, image.width, image.height, image.pixels.data(), kModes[mode]);
}

bool WriteRipIcon(const TXYBitmap* clipboard, std::string_view name,
                  const std::string& connectionFolder, const std::string& globalFolder) {
    if (!clipboard)
        return false;
    const std::string file = RipIconFileName(name);
    const std::string& folder = connectionFolder.empty() ? globalFolder : connectionFolder;
    if (file.empty() || folder.empty())
        return false;
    // Empty bytes mean that the image's sizes do not fit the header, and no file is touched.
    const std::string bytes = EncodeRipIcon(clipboard->image);
    if (bytes.empty())
        return false;
    return hostfs::WriteFileAtomically(hostfs::JoinPath(folder, file), bytes);
}

void DrawRipIconNotFound(TRipCanvas& canvas, int x, int y, std::string_view name,
                         TRipIconText& text) {
    constexpr uint8_t kLightRed = 12;
    // The frame is drawn in copy mode whatever operation the picture has chosen, which is put back
    // before the text is drawn.
    const TRipRop rop = canvas.Rop();
    canvas.SetRop(TRipRop::Copy);
    canvas.FrameRect({x, y, x + 114, y + 29}, kLightRed);
    canvas.SetRop(rop);
    text.DrawSmallText(canvas, x + 2, y + 5, LoadResString(700), kLightRed);
    text.DrawSmallText(canvas, x + 10, y + 18, name, kLightRed);
}

} // namespace rip
