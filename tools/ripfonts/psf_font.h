// Console fonts in the PC screen font format, version 1, as console-data ships them
// (unpacked): 256 or 512 glyphs of 8 pixels by the char size, one byte a row, bit 7
// leftmost, optionally followed by the Unicode table of each glyph.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ripfonts {

struct TPsfFont {
    int height = 0;
    std::vector<std::vector<uint8_t>> glyphs;
    // Each glyph's Unicode characters (sequences left out); empty without a table.
    std::vector<std::vector<char32_t>> unicode;

    // The glyph drawn for the character, or -1.
    int GlyphOf(char32_t u) const {
        for (size_t i = 0; i < unicode.size(); ++i)
            for (char32_t v : unicode[i])
                if (v == u)
                    return int(i);
        return -1;
    }
};

// False when the file cannot be read or is not such a font.
inline bool ReadPsfFont(const std::string& path, TPsfFont& font) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    if (data.size() < 4 || uint8_t(data[0]) != 0x36 || uint8_t(data[1]) != 0x04)
        return false;
    const uint8_t mode = uint8_t(data[2]);
    font.height = uint8_t(data[3]);
    const size_t count = (mode & 1) ? 512 : 256;
    if (font.height == 0 || data.size() < 4 + count * size_t(font.height))
        return false;
    font.glyphs.assign(count, {});
    for (size_t g = 0; g < count; ++g) {
        const auto* rows = reinterpret_cast<const uint8_t*>(data.data()) + 4 + g * font.height;
        font.glyphs[g].assign(rows, rows + font.height);
    }
    font.unicode.clear();
    if (mode & 2) {
        font.unicode.assign(count, {});
        size_t at = 4 + count * size_t(font.height);
        for (size_t g = 0; g < count; ++g) {
            bool inSequence = false;
            for (;;) {
                if (at + 2 > data.size())
                    return false;
                const char32_t u = uint8_t(data[at]) | char32_t(uint8_t(data[at + 1])) << 8;
                at += 2;
                if (u == 0xFFFF)
                    break;
                if (u == 0xFFFE)
                    inSequence = true;
                else if (!inSequence)
                    font.unicode[g].push_back(u);
            }
        }
    }
    return true;
}

// The program's code-page-437 face of one height: the Nordic console face, whose three
// differing codes come from the Latin-1 face of the same height. False when a font is
// missing or lacks a character.
inline bool MakeCp437Face(const std::string& nordicPath, const std::string& latinPath, int height,
                          std::vector<std::vector<uint8_t>>& face) {
    TPsfFont nordic, latin;
    if (!ReadPsfFont(nordicPath, nordic) || !ReadPsfFont(latinPath, latin) ||
        nordic.height != height || latin.height != height)
        return false;
    face.assign(nordic.glyphs.begin(), nordic.glyphs.begin() + 256);
    // Code page 865 has o and O with stroke and the currency sign where 437 has the cent,
    // the yen and the right guillemet.
    constexpr std::pair<uint8_t, char32_t> kDiffer[] = {{0x9B, 0xA2}, {0x9D, 0xA5}, {0xAF, 0xBB}};
    for (const auto& [code, u] : kDiffer) {
        const int g = latin.GlyphOf(u);
        if (g < 0)
            return false;
        face[code] = latin.glyphs[size_t(g)];
    }
    return true;
}

} // namespace ripfonts
