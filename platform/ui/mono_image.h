// A memory device context on a 1-bit image: text in a font description drawn without
// smoothing, tab stops, and the image's bits read back row by row. The faces of the
// system's documents map to the host's: "Terminal" (and any OEM face) to the terminal's
// font with the code-page-437 glyphs, "Arial" to Liberation Sans.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/font_database.h"

class QFont;
class QImage;

class TMonoImage {
public:
    // width x height pixels, all white; the height 0 takes the font's line height.
    TMonoImage(int width, int height, const LOGFONT& font);
    ~TMonoImage();
    TMonoImage(const TMonoImage&) = delete;
    TMonoImage& operator=(const TMonoImage&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The font's line height in pixels.
    int TextHeight() const { return textHeight_; }
    void Clear();
    // Unicode text (UTF-8) with its top at (x, y); a tab moves to the next stop after the
    // pen, stops counted in pixels from x (past the last one, every last interval again).
    void TabbedTextOut(int x, int y, std::string_view utf8, std::span<const int> tabStops);
    // Row y as (width + 7) / 8 bytes, most significant bit leftmost, 1 = ink.
    void ReadRow(int y, uint8_t* bits) const;

private:
    int width_, height_;
    int textHeight_ = 1;
    int ascent_ = 1;
    std::unique_ptr<QFont> font_;
    std::unique_ptr<QImage> image_;
};

// The host face a font description is drawn with.
std::string MonoImageFace(const LOGFONT& font);
