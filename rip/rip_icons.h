// Icons and the clipboard image of the RIPscrip picture: the ".icn" file as it is read and
// written, where icon files are found, the cache of loaded icons and the drawing of an
// image in one of five modes. Files a host names are kept to their last component inside
// the icon folders: the connection's (its phonebook entry's icon folder) and then the
// global one, both given by the caller.
#pragma once
#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/host_files.h"
#include "rip/rip_canvas.h"

namespace rip {

// A picture of palette indices, rows top to bottom.
struct TRipImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const TRipImage&) const = default;
};

// The clipboard image and where on the picture it was taken.
struct TXYBitmap {
    TRipImage image;
    int x = 0, y = 0;
    bool operator==(const TXYBitmap&) const = default;
};

// The part of the rectangle (inclusive) that lies on the picture; none when nothing does.
std::optional<TXYBitmap> TakeRipImage(const TRipCanvas& canvas, const TRipRect& rect);

// --- The ".icn" file: width - 1 and height - 1 (signed 16-bit), then each row as four
// planes (bits 3, 2, 1, 0 of the index) of (width + 7) / 8 bytes, bit 7 leftmost. ---------
inline constexpr size_t kRipIconHeaderBytes = 4;
// The bytes of pixel data an icon header announces; 0 when it names no picture.
size_t RipIconDataBytes(std::span<const uint8_t> header);
// The icon; none when the sizes name no picture or the file is shorter than they say.
std::optional<TRipImage> ReadRipIcon(std::span<const uint8_t> file);
std::string EncodeRipIcon(const TRipImage& image);

// --- The cache: most recently used first ------------------------------------------------
class TAbsCache {
public:
    // A capacity of 0 or less counts as 1.
    explicit TAbsCache(int capacity) : capacity_(capacity < 1 ? 1 : capacity) {}
    // A derived cache flushes in its own destructor, where its Release still runs.
    virtual ~TAbsCache() = default;
    TAbsCache(const TAbsCache&) = delete;
    TAbsCache& operator=(const TAbsCache&) = delete;

    // The value under the key (moved to the front), or null.
    void* Lookup(const std::string& key);
    // Adds the value at the front; the least recently used items beyond the capacity are
    // released. Returns the value.
    void* Insert(const std::string& key, void* value);
    void Flush();
    int Count() const { return int(items_.size()); }

protected:
    virtual void Release(void* value) = 0;

private:
    struct TItem {
        std::string key;
        void* value;
    };
    std::list<TItem> items_;
    int capacity_;
};

template <class T> class TCache : public TAbsCache {
public:
    using TAbsCache::TAbsCache;
    ~TCache() override { Flush(); }
    T* Lookup(const std::string& key) { return static_cast<T*>(TAbsCache::Lookup(key)); }
    T* Insert(const std::string& key, T* value) {
        return static_cast<T*>(TAbsCache::Insert(key, value));
    }

protected:
    void Release(void* value) override { delete static_cast<T*>(value); }
};

inline constexpr int kRipIconCacheSize = 32;
using TRipIconCache = TCache<TRipImage>;

// --- Icon files -------------------------------------------------------------------------
// The last component of a name a host gives (after the last '\', '/' or drive colon); ""
// when that leaves no file name ("", "." or "..").
std::string RipIconFileName(std::string_view name);

// Searches the name's last component in the connection's icon folder (when it has one),
// then in the global one; regular files only, the case of the name ignored. True with the
// path found and, when asked, its directory entry; false with the path it would have in
// the connection's folder (or the global one), or "" when the name is no file name.
bool FindRipIconFile(std::string& path, std::string_view name, const std::string& connectionFolder,
                     const std::string& globalFolder, hostfs::TFileStamp* stamp = nullptr);

// The icon of that name (".icn" added when the name has no '.'), from the cache or read and
// cached under the name as given (or the key given); null when there is none or the file
// is short.
const TRipImage* LoadRipIcon(TRipIconCache& cache, const std::string& name,
                             const std::string& connectionFolder, const std::string& globalFolder,
                             const std::string& key = {});

// Draws the image with its top left at x, y: mode 0 copy, 1 XOR, 2 OR, 3 AND the picture
// under it, 4 the image's indices XOR 15; another mode draws nothing.
void DrawRipImage(TRipCanvas& canvas, int x, int y, const TRipImage& image, int mode);

// Writes the clipboard image as an icon file of the name's last component (no extension
// added) in the connection's icon folder, or the global one when it has none; the file is
// written whole or not at all. False when there is no image or it cannot be written.
bool WriteRipIcon(const TXYBitmap* clipboard, std::string_view name,
                  const std::string& connectionFolder, const std::string& globalFolder);

// The text the "Icon not found" box needs: font 0 at size 1, horizontal, the font the
// picture had kept.
class TRipIconText {
public:
    virtual ~TRipIconText() = default;
    virtual void DrawSmallText(TRipCanvas& canvas, int x, int y, std::string_view text,
                               uint8_t colour) = 0;
};

// The box that stands where an icon was not found: a 115 x 30 frame in light red with
// "Icon not found" and the name inside.
void DrawRipIconNotFound(TRipCanvas& canvas, int x, int y, std::string_view name,
                         TRipIconText& text);

} // namespace rip
