/*
 * Turns the glyph records of a Hershey face into the bytes of one stroke-font file, without
 * writing anything to disk. ReadHersheyFont yields coordinates relative to 'R' with y growing
 * downward; MakeChrFile lets ChooseChrScale pick a single baseline and scale for the whole face
 * and sends every point through ChrX and ChrY. Advance widths use the same horizontal scale as the
 * points, so spacing and shapes stay in proportion. No state survives a call, and a failure in
 * either stage shows up as an empty result.
 */
#include "tools/ripfonts/hershey_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace ripfonts {

namespace {

constexpr int kFirstChar = 32;
constexpr size_t kHeaderSize = 0x80;

// The record's digits at [pos, pos + n), skipping nothing: -1 when they are not a number.
int ReadNumber(const std::string& text, size_t pos, size_t n) {
    if (pos + n > text.size())
        return -1;
    int value = 0;
    bool any = false;
    for (size_t i = pos; i < pos + n; ++i) {
        const char c = text[i];
        // Blanks may only pad the front: "  7" gives 7, while "7  " is rejected at its first
        // trailing blank.
        if (c == ' ' && !any)
            continue;
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

// Low byte first: 0x0130 is stored as 30 01.
void Put16(std::string& out, size_t at, int value) {
    out[at] = char(value & 0xFF);
    out[at + 1] = char((value >> 8) & 0xFF);
}

} // namespace

std::vector<THersheyGlyph> ReadHersheyFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Long records wrap onto further lines: the count says how many pairs follow.
    std::string text;
    for (char c : buffer.str())
        if (c != '\n' && c != '\r')
            text += c;
    std::vector<THersheyGlyph> glyphs;
    size_t pos = 0;
    while (pos < text.size()) {
        const int count = ReadNumber(text, pos + 5, 3);
        // The count includes the bounds pair, so a blank glyph has count 1 and takes 10
        // characters. Testing count < 1 before the size check keeps a -1 from being converted to a
        // huge size_t.
        if (ReadNumber(text, pos, 5) < 0 || count < 1 || pos + 8 + 2 * size_t(count) > text.size())
            return {};
        const char* pairs = text.data() + pos + 8;
        THersheyGlyph glyph;
        glyph.left = pairs[0] - 'R';
        glyph.right = pairs[1] - 'R';
        bool penUp = true;
        for (int i = 1; i < count; ++i) {
            const char a = pairs[2 * i], b = pairs[2 * i + 1];
            if (a == ' ' && b == 'R') {
                penUp = true;
                continue;
            }
            // A stroke is created only when a vertex follows a pen lift, so repeated or trailing
            // lifts leave no empty strokes.
            if (penUp)
                glyph.strokes.emplace_back();
            glyph.strokes.back().emplace_back(a - 'R', b - 'R');
            penUp = false;
        }
        glyphs.push_back(std::move(glyph));
        pos += 8 + 2 * size_t(count);
    }
    return glyphs;
}

TChrScale ChooseChrScale(const std::vector<THersheyGlyph>& glyphs, int baseHeight) {
    TChrScale scale;
    // The baseline is where most capitals end.
    std::map<int, int> bottoms;
    for (int c = 'A'; c <= 'Z'; ++c) {
        const size_t i = size_t(c - kFirstChar);
        if (i >= glyphs.size())
            break;
        int bottom = INT32_MIN;
        for (const auto& stroke : glyphs[i].strokes)
            for (const auto& [x, y] : stroke)
                bottom = std::max(bottom, y);
        if (bottom != INT32_MIN)
            ++bottoms[bottom];
    }
    int best = 0;
    // The map runs in ascending y and the comparison is strict, so on a tie the smaller y wins.
    // Without any capitals the baseline stays 0.
    for (const auto& [y, n] : bottoms)
        if (n > best) {
            best = n;
            scale.baseline = y;
        }
    // Starting top and maxX at 1 keeps the divisions below from dividing by zero when the face has
    // no strokes.
    int top = 1, maxX = 1, minX = 0;
    for (const auto& glyph : glyphs)
        for (const auto& stroke : glyph.strokes)
            for (const auto& [x, y] : stroke) {
                top = std::max(top, scale.baseline - y);
                maxX = std::max(maxX, x - glyph.left);
                minX = std::min(minX, x - glyph.left);
            }
    scale.sy = double(baseHeight) / top;
    // 63 and -64 are the ends of the signed 7-bit range: a glyph reaching 42 units right of its
    // left bound limits sx to 1.5.
    scale.sx = std::min(scale.sy, 63.0 / maxX);
    if (minX < 0)
        scale.sx = std::min(scale.sx, 64.0 / -minX);
    return scale;
}

int ChrX(const TChrScale& scale, const THersheyGlyph& glyph, int x) {
    return int(std::lround((x - glyph.left) * scale.sx));
}

// With baseline 9 and sy 2, y -12 becomes 42 and y 16, below the baseline, becomes -14.
int ChrY(const TChrScale& scale, int y) {
    return int(std::lround((scale.baseline - y) * scale.sy));
}

std::string MakeChrFile(const std::vector<THersheyGlyph>& glyphs, int baseHeight,
                        const std::string& name, const std::string& face) {
    const TChrScale scale = ChooseChrScale(glyphs, baseHeight);
    const int n = int(glyphs.size());
    if (n == 0 || kFirstChar + n > 256)
        return {};
    std::string strokes, widths;
    std::vector<int> offsets;
    int descender = 0;
    for (const auto& glyph : glyphs) {
        offsets.push_back(int(strokes.size()));
        for (const auto& stroke : glyph.strokes)
            for (size_t i = 0; i < stroke.size(); ++i) {
                const int x = ChrX(scale, glyph, stroke[i].first);
                const int y = ChrY(scale, stroke[i].second);
                // ChooseChrScale fits x and the top of the face, but not the depth below the
                // baseline, so a deep descender can still end here.
                if (x < -64 || x > 63 || y < -64 || y > baseHeight)
                    return {};
                descender = std::min(descender, y);
                // Bit 7 of the two bytes is the command: set in the first only means move, set in
                // both means draw. Each stroke therefore opens with a move.
                strokes += char(0x80 | (x & 0x7F));
                strokes += char((i == 0 ? 0 : 0x80) | (y & 0x7F));
            }
        // A pair with both top bits clear ends the glyph.
        strokes += '\0';
        strokes += '\0';
        const int width = int(std::lround((glyph.right - glyph.left) * scale.sx));
        if (width < 0 || width > 255)
            return {};
        widths += char(width);
    }
    if (strokes.size() > 0xFFFF)
        return {};

    std::string file(kHeaderSize + 0x10, '\0');
    char text[kHeaderSize];
    const int textLength =
        std::snprintf(text, sizeof text,
                      "PK\b\bBGI Stroke font V1.1\r\nHershey %s, scale x %.6f y %.6f\r\n\x1A",
                      face.c_str(), scale.sx, scale.sy);
    // snprintf returns the untruncated length, so this catches a cut text as well as one that
    // leaves no room for the 12 bytes of fields after it.
    if (textLength < 0 || size_t(textLength) + 12 > kHeaderSize)
        return {};
    file.replace(0, size_t(textLength), text, size_t(textLength));
    // After the text: header size, font name, size of the data after the header, versions.
    size_t at = size_t(textLength);
    const size_t dataSize = 0x10 + 3 * size_t(n) + strokes.size();
    Put16(file, at, int(kHeaderSize));
    for (size_t i = 0; i < 4; ++i)
        file[at + 2 + i] = i < name.size() ? char(std::toupper(uint8_t(name[i]))) : ' ';
    Put16(file, at + 6, int(dataSize & 0xFFFF));
    file[at + 8] = 1;
    file[at + 9] = 1;
    file[at + 10] = 1;
    file[at + 11] = 0;

    file[0x80] = '+';
    Put16(file, 0x81, n);
    file[0x84] = char(kFirstChar);
    // Where the strokes begin, counted from 0x80: 16 header bytes, 2 per offset and 1 per width.
    // For 96 glyphs that is 304.
    Put16(file, 0x85, 0x10 + 3 * n);
    file[0x87] = 0;
    file[0x88] = char(baseHeight);
    file[0x89] = 0;
    file[0x8A] = char(int8_t(descender));
    std::string table(2 * size_t(n), '\0');
    for (int i = 0; i < n; ++i)
        Put16(table, 2 * size_t(i), offsets[size_t(i)]);
    return file + table + widths + strokes;
}

} // namespace ripfonts
