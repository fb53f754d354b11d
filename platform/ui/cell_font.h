// The terminal screen's font and its drawing: a fixed-pitch face that has a glyph for every
// code-page-437 character, each character drawn in its own cell so that the screen stays a
// grid whatever glyph the host substitutes; and the inverted caret block.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/font_database.h"
#include "platform/ui/geometry.h"
#include "platform/ui/win_defs.h"

class QFont;
class QRawFont;
class TDC;

// The face used when the asked face is not a fixed-pitch face of the host.
inline constexpr const char* kTerminalFallbackFace = "DejaVu Sans Mono";

class TCellFont {
public:
    // A positive height is the cell height to fit into, a negative one the character height.
    explicit TCellFont(const LOGFONT& font);
    ~TCellFont();
    TCellFont(const TCellFont&) = delete;
    TCellFont& operator=(const TCellFont&) = delete;

    // The extent of "A".
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // 255 (OEM): cells are code-page-437 characters; any other set: each character is
    // converted from the OEM set to the ANSI set before drawing.
    uint8_t CharSet() const { return charSet_; }
    const QFont& Host() const { return *font_; }

    // Draws count cells from (x, y) with opaque background; underline draws a line of the
    // text colour along the bottom pixel row of the run.
    void DrawCells(TDC& dc, int x, int y, const uint8_t* chars, int count, TColorRef fg,
                   TColorRef bg, bool underline) const;

private:
    bool InkInsideCell(uint32_t glyph) const;

    std::unique_ptr<QFont> font_;
    // The face's own glyphs of the characters whose ink stays inside the cell, drawn as
    // one glyph run per call; 0 for the others (blank, missing from the face, reaching
    // out of the cell), which go through the clipped text path.
    std::unique_ptr<QRawFont> raw_;
    std::array<uint32_t, 256> glyphs_{};
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    uint8_t charSet_ = 255;
};

// Inverts the pixels of the rectangle (the caret).
void InvertRect(TDC& dc, const TRect& r);
