// The host's font database as the window system's font enumeration saw it: the faces,
// whether each is a bitmap (raster) or a scalable (TrueType) face, and the sizes of a
// bitmap face; and the font description the program stores.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A font description as stored in the emulation settings (50 bytes).
#pragma pack(push, 1)
struct LOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
#pragma pack(pop)
static_assert(sizeof(LOGFONT) == 50);
static_assert(offsetof(LOGFONT, lfWeight) == 8);
static_assert(offsetof(LOGFONT, lfItalic) == 10);
static_assert(offsetof(LOGFONT, lfFaceName) == 18);

enum : int { RASTER_FONTTYPE = 0x0001, DEVICE_FONTTYPE = 0x0002, TRUETYPE_FONTTYPE = 0x0004 };
enum : uint8_t { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };

// One face of the font database.
struct TFontFaceInfo {
    std::string name;       // as the window system's ANSI text
    int fontType = 0;       // RASTER_FONTTYPE for bitmap faces, TRUETYPE_FONTTYPE for scalable
    uint8_t pitchAndFamily; // FIXED_PITCH or VARIABLE_PITCH in the low bits
    int aveCharWidth = 0;   // metrics of the face at its reference size
    int height = 0;
};

// Every face the host knows, in the host's order.
std::vector<TFontFaceInfo> EnumFontFaces();
// The sizes a bitmap face comes in, as font descriptions (face name, height, width,
// weight 400, fixed pitch); empty for a scalable face.
std::vector<LOGFONT> EnumFontSizes(const std::string& face);
// The average character width and cell height a font description gets on this host.
struct TFontCell {
    int width = 0;
    int height = 0;
};
TFontCell MeasureFont(const LOGFONT& font);
