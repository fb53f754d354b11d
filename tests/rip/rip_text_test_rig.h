// A text layer on its own picture with a host that records what the layer asks of it, and
// the expected pixels of a cell drawn with the program's raster face.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rip/rip_canvas.h"
#include "rip/rip_glyphs.h"
#include "rip/rip_text_layer.h"
#include "terminal/emulation_numbers.h"

namespace rip_test {

class TRecordingHost : public rip::TRipTextHost {
public:
    void SendToHost(std::string_view bytes) override { replies += bytes; }
    void CaptureChar(uint8_t ch) override { captured += char(ch); }
    void Beep() override { ++beeps; }
    void PrintableShown() override { ++shown; }
    void ResetEmulation() override { ++resets; }
    void PlayMusic(std::string_view music) override { music_played.emplace_back(music); }
    void SetLocalEcho(bool on) override { localEcho = on; }
    bool DoorwayMode() override { return doorway; }
    void SetDoorwayMode(bool on) override { doorway = on; }

    std::string replies, captured;
    std::vector<std::string> music_played;
    int beeps = 0, shown = 0, resets = 0;
    bool localEcho = false, doorway = false;
};

struct TRig {
    explicit TRig(const TEmulationOptions& options = DefaultEmulationOptions(kEmulationRipscrip))
        : layer(canvas, host, options) {
        // As the emulation's set-up does.
        layer.DefineTextWindow(0, 0, 79, 42, true, 0, true);
        layer.Reset();
    }
    // Each byte as the emulation hands it on, then the pending run drawn.
    void Feed(std::string_view bytes) {
        for (char c : bytes) {
            layer.Interpret(uint8_t(c));
            layer.AfterChar();
        }
        layer.Flush();
    }

    rip::TRipCanvas canvas;
    TRecordingHost host;
    rip::TRipTextLayer layer;
};

// The picture index of the pixel x, y (from the cell's top left) of a cell of the size
// showing ch in attr.
inline uint8_t ExpectedPixel(int cellWidth, int cellHeight, uint8_t ch, uint16_t attr, int x,
                             int y) {
    uint8_t bits = cellHeight == 14 ? rip::Glyph8x14(ch)[size_t(y)] : rip::Glyph8x8(ch)[size_t(y)];
    int column = cellWidth == 16 ? x / 2 : x;
    bool ink = (bits >> (7 - column)) & 1;
    return uint8_t(rip::kTextColourBase + (ink ? attr & 0x0F : (attr >> 4) & 0x0F));
}

// Empty when the window's cells from column, row show text in attr; else the first
// differing pixel.
inline std::string CellsDiffer(const rip::TRipCanvas& canvas, const rip::TRipTextLayer& layer,
                               int column, int row, std::string_view text, uint16_t attr) {
    const rip::TRipTextGeometry& g = layer.Geometry();
    for (size_t i = 0; i < text.size(); ++i) {
        int x0 = (g.left + column + int(i)) * g.cellWidth, y0 = (g.top + row) * g.cellHeight;
        for (int y = 0; y < g.cellHeight; ++y)
            for (int x = 0; x < g.cellWidth; ++x) {
                uint8_t want =
                    ExpectedPixel(g.cellWidth, g.cellHeight, uint8_t(text[i]), attr, x, y);
                uint8_t got = canvas.Pixel(x0 + x, y0 + y);
                if (want != got)
                    return "cell " + std::to_string(column + int(i)) + "," + std::to_string(row) +
                           " pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                           std::to_string(got) + " instead of " + std::to_string(want);
            }
    }
    return {};
}

} // namespace rip_test
