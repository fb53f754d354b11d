// What the rasteriser draws text on: a strip 1728 pixels wide and one text line high of a
// 1-bit image, reached through this interface so that the engine stays without a window
// system. The window layer's implementation is in fax/fax_text_surface_host.h.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace fax {

inline constexpr uint8_t kOemCharSet = 255;

// A font description as a fax job stores it (the fields of a LOGFONT that matter here).
struct TFaxFontSpec {
    std::string face;
    int height = 0; // cell height in pixels (negative: character height)
    int width = 0;  // average character width in pixels, 0 for the face's own
    int weight = 400;
    bool italic = false;
    bool underline = false;
    uint8_t charSet = 0; // kOemCharSet for code page 437 faces
};

class TFaxTextSurface {
public:
    virtual ~TFaxTextSurface() = default;
    // The line's height in pixels, from the font's metrics (at least 1).
    virtual int Height() const = 0;
    // Every pixel white.
    virtual void Clear() = 0;
    // Draws text (UTF-8) from x at the top; a tab moves to the next of the stops, given in
    // pixels from x.
    virtual void DrawText(int x, std::string_view utf8, std::span<const int> tabStops = {}) = 0;
    // Row y (0 to Height() - 1) as 216 bytes, most significant bit leftmost, 1 = ink.
    virtual void ReadRow(int y, uint8_t* row) const = 0;
};

class TFaxTextSurfaceFactory {
public:
    virtual ~TFaxTextSurfaceFactory() = default;
    virtual std::unique_ptr<TFaxTextSurface> Create(const TFaxFontSpec& font) = 0;
};

} // namespace fax
