// Text in the host's scalable faces as a one-bit mask, for pictures drawn by the program
// itself. Faces the host lacks are matched: "Times New Roman" by Liberation Serif, "Arial"
// by Liberation Sans, the others by the nearest face installed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct THostFaceSpec {
    std::string face;
    int height = 0;   // the cell (ascent and descent) in pixels
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
};

// width x height bytes, 1 where inked; height is the cell height, width the advance (wider
// when a glyph overhangs it); the baseline lies the face's ascent below the top.
struct THostTextMask {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
};

// Text in UTF-8, drawn without smoothing.
THostTextMask RenderHostFaceText(const THostFaceSpec& spec, const std::string& utf8);
// The advance width and the cell height.
struct THostTextExtent {
    int width = 0, height = 0;
};
THostTextExtent MeasureHostFaceText(const THostFaceSpec& spec, const std::string& utf8);
// The installed face that stands in for spec.face.
std::string HostFaceFamily(const THostFaceSpec& spec);
// Whether the host has a face of that family.
bool HostFaceInstalled(const std::string& family);

} // namespace ui
