// Hershey fonts as the hershey-fonts-data package ships them (".jhf": one glyph a record,
// five digits of number, three of vertex count, then letter pairs relative to "R"; " R"
// lifts the pen) and their conversion into stroke-font files of the RIPscrip terminal.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ripfonts {

// One glyph: its left and right bounds and its strokes, y growing downward.
struct THersheyGlyph {
    int left = 0, right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;
};

// The glyphs in file order; empty when the file cannot be read or a record is malformed.
std::vector<THersheyGlyph> ReadHersheyFont(const std::string& path);

// How a face maps into the stroke-font units: y up from the baseline, x from the left bound.
struct TChrScale {
    int baseline = 0; // Hershey y of the baseline
    double sx = 1, sy = 1;
};
// sy brings the tallest stroke of the face to the base height; sx is sy, narrowed when a
// stroke's x would not fit the 7-bit signed offset.
TChrScale ChooseChrScale(const std::vector<THersheyGlyph>& glyphs, int baseHeight);
int ChrX(const TChrScale& scale, const THersheyGlyph& glyph, int x);
int ChrY(const TChrScale& scale, int y);

// The whole stroke-font file: the glyphs from code 32 on, name the four-letter font name.
// Empty when a converted value does not fit the file's fields.
std::string MakeChrFile(const std::vector<THersheyGlyph>& glyphs, int baseHeight,
                        const std::string& name, const std::string& face);

} // namespace ripfonts
