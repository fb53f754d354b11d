/*
 * Turns a font number, size and direction into something that can measure and draw text on the
 * canvas. SelectRipFont makes the choice: a stroke font if its file loads, otherwise a scaled
 * raster object, a raster glyph sheet or a request to the host faces. TChrFile::Parse checks a
 * stroke file in full, and the drawing code relies on those checks instead of testing bounds
 * again. Measuring rounds character by character just as drawing does, so a width matches the
 * distance drawn. Selections only point at the file cache and the host faces, which must outlive
 * them.
 */
#include "rip/rip_fonts.h"

#include <algorithm>

#include "platform/sys/data_folder.h"
#include "platform/sys/host_files.h"
#include "rip/rip_glyphs.h"

namespace rip {

namespace {

// Indexed by size - 1. Size 4 is the natural size; size 1 turns a base height of 31 into 31 * 3 /
// 5 = 18, since the division truncates.
constexpr std::array<TRipScale, 10> kScales = {
    {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};

// The host face that stands in for one font number. The heights are indexed by size - 1, in
// pixels.
struct TSubstitute {
    const char* face;
    int weight;
    bool italic;
    std::array<int, 10> heights;
};
constexpr const char* kRasterFace = "ZevlinPro RIP";
// The font number is the row index, so the rows must keep the order of kRipFontNames. Font 1 at
// size 4 asks for bold Times New Roman, 39 pixels high.
const std::array<TSubstitute, kRipFontCount> kSubstitutes = {{
    {kRasterFace, 400, false, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
    {"Times New Roman", 700, false, {23, 25, 29, 39, 51, 63, 77, 95, 115, 153}},
    {"Arial", 400, false, {7, 8, 8, 12, 15, 19, 23, 28, 34, 45}},
    {"Arial", 700, false, {24, 26, 30, 40, 52, 65, 79, 98, 118, 157}},
    {"Gothic", 400, false, {24, 26, 30, 40, 52, 65, 79, 98, 118, 157}},
    {"Script", 400, false, {30, 33, 37, 50, 66, 82, 99, 123, 148, 197}},
    {"Arial", 400, false, {26, 28, 32, 43, 56, 70, 85, 105, 127, 169}},
    {"Times New Roman", 700, true, {23, 25, 29, 39, 51, 63, 77, 95, 115, 153}},
    {"Times New Roman", 400, false, {26, 28, 32, 43, 56, 70, 85, 105, 127, 169}},
    {"Arial", 400, false, {40, 43, 49, 66, 87, 108, 131, 163, 196, 261}},
    {"Arial", 700, false, {43, 48, 54, 72, 95, 119, 143, 178, 214, 285}},
}};

// Keeps size - 1 inside the ten-entry tables: 0 counts as 1, and 12 as 10.
int ClampSize(int size) {
    return std::clamp(size, 1, 10);
}

// Low byte first: 0x34 0x12 reads as 0x1234. The casts keep a signed char from spreading its sign
// into the upper bits. The caller must make sure that at + 1 is inside the data.
int Read16(const std::string& data, size_t at) {
    return uint8_t(data[at]) | uint8_t(data[at + 1]) << 8;
}

// 7-bit two's complement.
int Signed7(uint8_t b) {
    // Bit 7 is a flag in the stroke bytes, so it is masked off first. 0x3F gives 63, 0x40 gives
    // -64 and 0x7F gives -1.
    const int v = b & 0x7F;
    return (v & 0x40) ? v - 0x80 : v;
}

// Returns a reference to the pointer itself, so that the setter and the getter below share one
// cell. The faces are not owned here.
TRipHostFaces*& HostFacesCell() {
    static TRipHostFaces* faces = nullptr;
    return faces;
}

} // namespace

TRipScale RipFontScale(int size) {
    return kScales[size_t(ClampSize(size) - 1)];
}

// --- The file ---------------------------------------------------------------------------

std::unique_ptr<TChrFile> TChrFile::Parse(std::string data) {
    constexpr size_t kTables = 0x90;
    // The fixed fields read below all lie before kTables, so this one test covers them.
    if (data.size() < kTables)
        return nullptr;
    std::unique_ptr<TChrFile> file(new TChrFile);
    file->count_ = Read16(data, 0x81);
    file->first_ = uint8_t(data[0x84]);
    file->descender_ = int8_t(data[0x8A]);
    // From kTables on come n two-byte offsets, n one-byte widths and then the strokes. With n = 3
    // the widths start at 0x96 and the strokes at 0x99.
    const size_t n = size_t(file->count_);
    file->widths_ = kTables + 2 * n;
    file->strokes_ = kTables + 3 * n;
    if (file->strokes_ > data.size())
        return nullptr;
    // endMark[p]: where the strokes starting at p end, or npos when they run off the file.
    constexpr size_t npos = size_t(-1);
    const size_t size = data.size();
    std::vector<size_t> endMark(size + 2, npos);
    // Going backwards, the answer for p + 2 is known before p needs it, so one pass settles every
    // possible start, even when characters share strokes or overlap.
    for (size_t p = size; p-- > file->strokes_;) {
        // A stroke or end mark takes two bytes; one cut off by the end of the file keeps npos.
        if (p + 2 > size)
            continue;
        // A first byte with bit 7 set is a stroke, and its end is that of the next pair. With bit
        // 7 clear, the pair is itself the end mark.
        endMark[p] = (uint8_t(data[p]) & 0x80) ? endMark[p + 2] : p;
    }
    file->starts_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The stored offsets count from the start of the strokes, not of the file. One bad
        // character rejects the whole font.
        const size_t start = file->strokes_ + size_t(Read16(data, kTables + 2 * i));
        if (start >= size || endMark[start] == npos)
            return nullptr;
        file->starts_[i] = start;
    }
    // Moved last, because the loops above still read data. The starts are offsets rather than
    // pointers, so the move does not upset them.
    file->data_ = std::move(data);
    return file;
}

int TChrFile::Width(uint8_t c) const {
    // A character outside the font has width 0, which fits Draw skipping it.
    return Holds(c) ? uint8_t(data_[widths_ + size_t(c - first_)]) : 0;
}

// Decodes two bytes a stroke: bit 7 of the second tells a line from a move, the low seven bits are
// the coordinates. The bytes 0x85 0x8A are a line to (5, 10). A character the font lacks gives an
// empty list.
std::vector<TChrFile::TStroke> TChrFile::Strokes(uint8_t c) const {
    std::vector<TStroke> strokes;
    if (!Holds(c))
        return strokes;
    // Parse saw an end mark inside the file for every start.
    for (size_t p = starts_[size_t(c - first_)]; uint8_t(data_[p]) & 0x80; p += 2) {
        const uint8_t a = uint8_t(data_[p]), b = uint8_t(data_[p + 1]);
        strokes.push_back({(b & 0x80) != 0, Signed7(a), Signed7(b)});
    }
    return strokes;
}

// --- The cache --------------------------------------------------------------------------

const TChrFile* TRipFontFiles::Get(int font) {
    if (font < 1 || font >= kRipFontCount)
        return nullptr;
    // A file once parsed is not replaced, so the returned pointer stays good as long as this cache
    // lives. A failure leaves the slot null.
    auto& slot = files_[size_t(font)];
    if (!slot) {
        std::string data;
        if (!hostfs::ReadWholeFile(folder_ + "/" + kRipFontNames[size_t(font)] + ".chr", data))
            return nullptr;
        slot = TChrFile::Parse(std::move(data));
    }
    return slot.get();
}

TRipFontFiles& TRipFontFiles::Program() {
    // Built on the first call, so the data folder is looked up once and then kept.
    static TRipFontFiles files(hostfs::DataFolder());
    return files;
}

// --- Stroke fonts -----------------------------------------------------------------------

TStrokeBgiFont::TStrokeBgiFont(int font, int size, int direction, TRipFontFiles& files)
    : TStrokeBgiFont(files.Get(font), font, size, direction) {}

TStrokeBgiFont::TStrokeBgiFont(const TChrFile* file, int font, int size, int direction)
    : file_(file), direction_(direction), scale_(RipFontScale(size)) {
    loaded_ = file_ != nullptr;
    // A font number outside the table leaves the height at 0.
    if (font >= 0 && font < kRipFontCount)
        height_ = kRipFontBaseHeights[size_t(font)] * scale_.num / scale_.den;
}

void TStrokeBgiFont::Draw(TRipCanvas& canvas, int x, int y, std::string_view text, uint8_t colour) {
    if (!file_)
        return;
    // Saved here and put back at the end, because the strokes are drawn with the canvas's own pen
    // and position.
    const TRipPen pen = canvas.Pen();
    const TRipPoint position = canvas.Position();
    canvas.SetPen({colour, 0, 1});
    const int num = scale_.num, den = scale_.den;
    for (const char ch : text) {
        const uint8_t c = uint8_t(ch);
        if (!file_->Holds(c))
            continue;
        for (const TChrFile::TStroke& s : file_->Strokes(c)) {
            // Stroke points are measured from the character's origin on the baseline, with dy
            // upward, so each is scaled by itself and rounding does not build up. With height 31
            // at size 4, dy = 21 lands at y + 10. Vertical text swaps the axes: dx runs up the
            // screen and dy to the left.
            const int px = direction_ ? x + height_ - num * s.dy / den : x + num * s.dx / den;
            const int py = direction_ ? y - num * s.dx / den : y + height_ - num * s.dy / den;
            if (s.draw) {
                canvas.LineTo(px, py);
                canvas.SetPixel(px, py, colour);
            } else {
                canvas.MoveTo(px, py);
            }
        }
        // Truncated for each character, and Extent must do the same. At size 1 three characters of
        // width 9 advance 5 each, 15 in all, whereas scaling their sum would give 16.
        const int advance = num * file_->Width(c) / den;
        if (direction_)
            y -= advance;
        else
            x += advance;
    }
    canvas.SetPen(pen);
    canvas.MoveTo(position.x, position.y);
}

// The width is measured along the text, so it is the same for both directions. A negative
// descender adds to the height: 31 with -7 at size 4 gives 31 + 7 + 1 = 39.
TRipExtent TStrokeBgiFont::Extent(std::string_view text) const {
    if (!file_)
        return {};
    int width = 0;
    for (const char ch : text)
        width += scale_.num * file_->Width(uint8_t(ch)) / scale_.den;
    return {width, height_ - scale_.num * file_->Descender() / scale_.den + 1};
}

// --- Raster faces -----------------------------------------------------------------------

std::span<const uint8_t> RasterRows8x8(uint8_t ch) {
    // The glyph functions return spans of fixed length; these wrappers turn them into the one
    // signature that TGlyphRows takes.
    return Glyph8x8(ch);
}
std::span<const uint8_t> RasterRows8x14(uint8_t ch) {
    return Glyph8x14(ch);
}

TBitmapFont::TBitmapFont(TGlyphRows rows, int cellWidth, int cellHeight, uint8_t colour, int hscale,
                         int vscale)
    : colour_(colour) {
    // A glyph row is one byte, so a cell has at most eight columns to read.
    cellWidth = std::clamp(cellWidth, 0, 8);
    cellHeight = std::max(cellHeight, 0);
    hscale = std::max(hscale, 1);
    vscale = std::max(vscale, 1);
    cellWidth_ = cellWidth * hscale;
    cellHeight_ = cellHeight * vscale;
    const size_t pitch = size_t(cellWidth_) * 16;
    sheet_.assign(pitch * size_t(cellHeight_) * 16, 0);
    for (int c = 0; c < 256; ++c) {
        const std::span<const uint8_t> glyph = rows(uint8_t(c));
        // The character code's low four bits give the sheet column, the high four the row. For
        // code 65 in 16 x 16 scaled cells, left is 16 and top is 64.
        const size_t left = size_t(c % 16) * size_t(cellWidth_);
        const size_t top = size_t(c / 16) * size_t(cellHeight_);
        for (int r = 0; r < cellHeight && size_t(r) < glyph.size(); ++r)
            for (int col = 0; col < cellWidth; ++col) {
                if (!(glyph[size_t(r)] & (0x80 >> col)))
                    continue;
                // Each glyph pixel becomes a block of hscale x vscale bytes in the sheet, so
                // drawing needs no scaling.
                for (int dy = 0; dy < vscale; ++dy)
                    for (int dx = 0; dx < hscale; ++dx)
                        sheet_[(top + size_t(r * vscale + dy)) * pitch + left +
                               size_t(col * hscale + dx)] = 1;
            }
    }
}

// Clear pixels are skipped, so the picture shows through behind the glyph. The colour is the one
// given at construction.
void TBitmapFont::DrawChar(TRipCanvas& canvas, int x, int y, uint8_t ch) const {
    const size_t pitch = size_t(cellWidth_) * 16;
    const size_t left = size_t(ch % 16) * size_t(cellWidth_);
    const size_t top = size_t(ch / 16) * size_t(cellHeight_);
    for (int r = 0; r < cellHeight_; ++r) {
        const uint8_t* row = &sheet_[(top + size_t(r)) * pitch + left];
        for (int col = 0; col < cellWidth_; ++col)
            if (row[col])
                canvas.SetPixel(x + col, y + r, colour_);
    }
}

// The size is clamped for face_ separately because face_ is initialised before size_.
TScaledBgiFont::TScaledBgiFont(uint8_t colour, int size, int)
    : face_(RasterRows8x8, 8, 8, colour, ClampSize(size), ClampSize(size)), size_(ClampSize(size)) {
    loaded_ = true;
}

// The colour argument is ignored: the face already holds its own.
void TScaledBgiFont::Draw(TRipCanvas& canvas, int x, int y, std::string_view text, uint8_t) {
    for (const char ch : text) {
        face_.DrawChar(canvas, x, y, uint8_t(ch));
        x += 8 * size_;
    }
}

TRipExtent TScaledBgiFont::Extent(std::string_view text) const {
    return {int(text.size()) * 8 * size_, 8 * size_};
}

// --- Host faces -------------------------------------------------------------------------

TRipFaceRequest RipSubstituteFace(int font, int size, int direction) {
    const TSubstitute& s = kSubstitutes[size_t(std::clamp(font, 0, kRipFontCount - 1))];
    TRipFaceRequest face;
    face.face = s.face;
    face.height = s.heights[size_t(ClampSize(size) - 1)];
    face.weight = s.weight;
    face.italic = s.italic;
    face.oem = font == 0;
    face.vertical = direction != 0;
    return face;
}

void SetRipHostFaces(TRipHostFaces* faces) {
    HostFacesCell() = faces;
}

TRipHostFaces* RipHostFaces() {
    return HostFacesCell();
}

// --- The selection ----------------------------------------------------------------------

TRipFontSelection SelectRipFont(const TRipFontChoice& choice, TRipFontFiles& files,
                                TRipHostFaces* faces) {
    TRipFontSelection selection;
    selection.colour_ = choice.colour;
    selection.faces_ = faces;
    // A stroke font that fails to load falls through to the substitute face below.
    if (!choice.useTrueType && choice.font > 0) {
        auto stroke =
            std::make_unique<TStrokeBgiFont>(choice.font, choice.size, choice.direction, files);
        if (stroke->Loaded()) {
            selection.object_ = std::move(stroke);
            return selection;
        }
    }
    // Filled in for font 0 too, including the vertical flag, which is why Draw also looks at
    // raster_ before it trusts that flag.
    selection.face_ = RipSubstituteFace(choice.font, choice.size, choice.direction);
    // Font 0 is the raster face, which has no vertical form; above size 1 it is scaled.
    if (choice.font <= 0 && choice.size > 1)
        selection.object_ =
            std::make_unique<TScaledBgiFont>(choice.colour, choice.size, choice.direction);
    else if (choice.font <= 0)
        selection.raster_ =
            std::make_shared<const TBitmapFont>(RasterRows8x8, 8, 8, choice.colour, 1, 1);
    return selection;
}

TRipExtent TRipFontSelection::HostExtent(std::string_view text) const {
    if (raster_)
        return {int(text.size()) * raster_->CellWidth(), raster_->CellHeight()};
    // Without host faces the extent is 0 x 0.
    return faces_ ? faces_->Extent(face_, text) : TRipExtent{};
}

void TRipFontSelection::DrawHost(TRipCanvas& canvas, int x, int y, std::string_view text) const {
    if (raster_) {
        for (const char ch : text) {
            raster_->DrawChar(canvas, x, y, uint8_t(ch));
            x += raster_->CellWidth();
        }
        return;
    }
    if (!faces_)
        return;
    // The mask is always horizontal. For vertical text a mask pixel at u = 3, v = 1 goes to (x +
    // 1, y - 3).
    const TRipTextMask mask = faces_->Render(face_, text);
    for (int v = 0; v < mask.height; ++v)
        for (int u = 0; u < mask.width; ++u) {
            if (!mask.bits[size_t(v) * size_t(mask.width) + size_t(u)])
                continue;
            // Vertical text is the horizontal mask turned a quarter counter-clockwise.
            if (face_.vertical)
                canvas.SetPixel(x + v, y - u, colour_);
            else
                canvas.SetPixel(x + u, y + v, colour_);
        }
}

void TRipFontSelection::Draw(TRipCanvas& canvas, int x, int y, std::string_view text, int extra,
                             int breaks) const {
    if (object_) {
        object_->Draw(canvas, x, y, text, colour_);
        return;
    }
    // Plain text goes out in one call. This test also keeps the division by breaks below from
    // meeting zero.
    if (breaks <= 0 || extra <= 0) {
        DrawHost(canvas, x, y, text);
        return;
    }
    // Piece by piece, each ending after a blank, so that the breaks can widen.
    const bool up = face_.vertical && !raster_;
    int advance = 0, given = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view piece = text.substr(start, end - start);
        DrawHost(canvas, up ? x : x + advance, up ? y - advance : y, piece);
        advance += HostExtent(piece).width;
        if (text[end - 1] == ' ' && given < breaks) {
            // The remainder goes to the first breaks, one pixel each: 7 extra pixels over 3 breaks
            // widen them by 3, 2 and 2. Blanks beyond the given number get nothing.
            advance += extra / breaks + (given < extra % breaks ? 1 : 0);
            ++given;
        }
        start = end;
    }
}

TRipExtent TRipFontSelection::Extent(std::string_view text) const {
    return object_ ? object_->Extent(text) : HostExtent(text);
}

} // namespace rip
