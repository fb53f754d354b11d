// RIPscrip text: font 0 is the program's raster face, fonts 1-10 stroke fonts read from
// ".chr" files in the data folder, or the TrueType faces of the substitute table when the
// user asks for them or a file is missing or bad. Everything draws into the picture.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rip/rip_canvas.h"
#include "rip/rip_font_names.h"

namespace rip {

struct TRipExtent {
    int width = 0, height = 0;
};

// Size 1-10 as a fraction; sizes outside count as the nearest.
struct TRipScale {
    int num = 1, den = 1;
};
TRipScale RipFontScale(int size);

// A stroke-font file whose counts, offsets and strokes were all checked against its
// length, so that drawing never reads outside it.
class TChrFile {
public:
    struct TStroke {
        bool draw = false; // a line to the point, else a move
        int dx = 0, dy = 0;
    };
    // Null when the file is too short, a table runs past its end, or a character's
    // strokes run past its end before their end mark.
    static std::unique_ptr<TChrFile> Parse(std::string data);

    int First() const { return first_; }
    int Count() const { return count_; }
    int Descender() const { return descender_; }
    bool Holds(uint8_t c) const { return c >= first_ && c < first_ + count_; }
    int Width(uint8_t c) const;
    // The strokes of a character the font holds, up to its end mark.
    std::vector<TStroke> Strokes(uint8_t c) const;

private:
    TChrFile() = default;
    std::string data_;
    int first_ = 0, count_ = 0, descender_ = 0;
    size_t widths_ = 0, strokes_ = 0;
    std::vector<size_t> starts_; // each character's first stroke, from the file's start
};

// The stroke-font files of one folder, each read on first use and kept; a file that is
// missing or bad is tried again on the next use.
class TRipFontFiles {
public:
    explicit TRipFontFiles(std::string folder) : folder_(std::move(folder)) {}
    // Null when font is not 1-10 or its file cannot be used.
    const TChrFile* Get(int font);
    const std::string& Folder() const { return folder_; }
    // The program's own, in its data folder.
    static TRipFontFiles& Program();

private:
    std::string folder_;
    std::array<std::unique_ptr<TChrFile>, kRipFontCount> files_;
};

// A font object that draws itself.
class TBgiFont {
public:
    virtual ~TBgiFont() = default;
    // x, y is the top left of the text (for vertical text its bottom left: it runs upward).
    virtual void Draw(TRipCanvas& canvas, int x, int y, std::string_view text, uint8_t colour) = 0;
    virtual TRipExtent Extent(std::string_view text) const = 0;
    bool Loaded() const { return loaded_; }

protected:
    bool loaded_ = false;
};

class TStrokeBgiFont final : public TBgiFont {
public:
    TStrokeBgiFont(int font, int size, int direction,
                   TRipFontFiles& files = TRipFontFiles::Program());
    // Over a file already read (kept by the caller), with the font number's base height.
    TStrokeBgiFont(const TChrFile* file, int font, int size, int direction);
    // Lines in a solid one-pixel pen of the colour under the canvas's write mode, each end
    // pixel set in the colour; the canvas's pen and position are left as they were.
    void Draw(TRipCanvas& canvas, int x, int y, std::string_view text, uint8_t colour) override;
    TRipExtent Extent(std::string_view text) const override;
    // The scaled height H: the baseline lies H below the origin.
    int Height() const { return height_; }
    TRipScale Scale() const { return scale_; }

private:
    const TChrFile* file_ = nullptr;
    int direction_ = 0;
    TRipScale scale_;
    int height_ = 0;
};

// A raster face scaled once into a glyph sheet; drawing a character changes only its
// glyph's pixels. Cells narrower than the face take its left columns.
class TBitmapFont {
public:
    using TGlyphRows = std::span<const uint8_t> (*)(uint8_t ch);
    TBitmapFont(TGlyphRows rows, int cellWidth, int cellHeight, uint8_t colour, int hscale,
                int vscale);
    void DrawChar(TRipCanvas& canvas, int x, int y, uint8_t ch) const;
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }

private:
    uint8_t colour_;
    int cellWidth_, cellHeight_; // scaled
    std::vector<uint8_t> sheet_; // 16 x 16 cells, one byte a pixel, 1 = glyph
};

// The raster face's glyph rows (8 x 8 and 8 x 14), for TBitmapFont.
std::span<const uint8_t> RasterRows8x8(uint8_t ch);
std::span<const uint8_t> RasterRows8x14(uint8_t ch);

// Font 0 above size 1: each pixel of the 8 x 8 face drawn size x size, always horizontal.
class TScaledBgiFont final : public TBgiFont {
public:
    // The direction is taken and has no effect: the raster face has no vertical form.
    TScaledBgiFont(uint8_t colour, int size, int direction);
    void Draw(TRipCanvas& canvas, int x, int y, std::string_view text, uint8_t colour) override;
    TRipExtent Extent(std::string_view text) const override;

private:
    TBitmapFont face_;
    int size_;
};

// A host face as the substitute table asks for it.
struct TRipFaceRequest {
    std::string face;
    int height = 8;   // cell height in pixels
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
    bool oem = false;      // the character set: code page 437, else Windows-1252
    bool vertical = false; // escapement 90 degrees
};
// The substitute of a font number (0-10) at a size (1-10).
TRipFaceRequest RipSubstituteFace(int font, int size, int direction);

// Host-face text as a one-bit mask: width x height bytes, 1 where the text is inked, in
// the horizontal direction; the mask's top left is the text's top left.
struct TRipTextMask {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
};
// The window system's text, which the engines reach only through this.
class TRipHostFaces {
public:
    virtual ~TRipHostFaces() = default;
    virtual TRipTextMask Render(const TRipFaceRequest& face, std::string_view text) = 0;
    virtual TRipExtent Extent(const TRipFaceRequest& face, std::string_view text) = 0;
};
// The program's host faces; null (text in host faces draws nothing) until set.
void SetRipHostFaces(TRipHostFaces* faces);
TRipHostFaces* RipHostFaces();

// What the emulation selects for text.
struct TRipFontChoice {
    int font = 0, size = 1, direction = 0;
    uint8_t colour = 15;
    bool useTrueType = false; // the RIPscrip option "Use TrueType fonts"
};

// The selected font: a BGI font object, or a host face: the substitute, or for font 0 at
// size 1 the raster face itself (the window system's text output in either case, so region
// text can be justified).
class TRipFontSelection {
public:
    TRipFontSelection() = default;
    TRipFontSelection(TRipFontSelection&&) = default;
    TRipFontSelection& operator=(TRipFontSelection&&) = default;

    // Null when the host face draws; the text commands convert to the ANSI set then.
    TBgiFont* Object() const { return object_.get(); }
    const TRipFaceRequest& Face() const { return face_; }
    // Host-face text spreads extra pixels over its breaks (blanks), the earlier breaks
    // taking one more while they last; BGI font objects ignore them.
    void Draw(TRipCanvas& canvas, int x, int y, std::string_view text, int extra = 0,
              int breaks = 0) const;
    TRipExtent Extent(std::string_view text) const;

private:
    friend TRipFontSelection SelectRipFont(const TRipFontChoice&, TRipFontFiles&, TRipHostFaces*);
    TRipExtent HostExtent(std::string_view text) const;
    void DrawHost(TRipCanvas& canvas, int x, int y, std::string_view text) const;

    std::unique_ptr<TBgiFont> object_;
    std::shared_ptr<const TBitmapFont> raster_; // font 0 at size 1
    TRipFaceRequest face_;
    uint8_t colour_ = 15;
    TRipHostFaces* faces_ = nullptr;
};

// The stroke font when TrueType is not asked for and its file loads, else the substitute
// face; font 0 above size 1 is the scaled raster face.
TRipFontSelection SelectRipFont(const TRipFontChoice& choice,
                                TRipFontFiles& files = TRipFontFiles::Program(),
                                TRipHostFaces* faces = RipHostFaces());

} // namespace rip
