// Writes rip/rip_glyphs.cpp, the program's code-page-437 raster face in 8 x 8 and 8 x 14,
// from the console fonts of console-data (unpacked, not installed).
//
// make_glyph_tables CONSOLEFONTS_FOLDER OUTPUT_FILE
#include <cstdio>
#include <string>
#include <vector>

#include "tools/ripfonts/psf_font.h"

namespace {

void WriteTable(std::FILE* out, const char* name, const std::vector<std::vector<uint8_t>>& face,
                int height) {
    std::fprintf(out, "constexpr uint8_t %s[256][%d] = {\n", name, height);
    for (size_t c = 0; c < face.size(); ++c) {
        std::fprintf(out, "    {");
        for (int r = 0; r < height; ++r)
            std::fprintf(out, "%s0x%02X", r ? ", " : "", face[c][size_t(r)]);
        std::fprintf(out, "}, // 0x%02zX\n", c);
    }
    std::fprintf(out, "};\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_glyph_tables CONSOLEFONTS_FOLDER OUTPUT_FILE\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::vector<uint8_t>> face8, face14;
    if (!ripfonts::MakeCp437Face(dir + "/cp865-8x8.psf", dir + "/lat1u-08.psf", 8, face8) ||
        !ripfonts::MakeCp437Face(dir + "/cp865-8x14.psf", dir + "/lat1u-14.psf", 14, face14)) {
        std::fprintf(stderr, "make_glyph_tables: the console fonts in %s cannot be read\n",
                     dir.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "make_glyph_tables: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by tools/ripfonts/make_glyph_tables from the console fonts "
                      "cp865-8x8 and\n// cp865-8x14 (0x9B, 0x9D and 0xAF from lat1u-08 and "
                      "lat1u-14) of console-data.\n// Do not edit: regenerate.\n");
    std::fprintf(out, "#include \"rip/rip_glyphs.h\"\n\nnamespace rip {\n\nnamespace {\n\n");
    std::fprintf(out, "// clang-format off\n");
    WriteTable(out, "kGlyphs8x8", face8, 8);
    std::fprintf(out, "\n");
    WriteTable(out, "kGlyphs8x14", face14, 14);
    std::fprintf(out, "// clang-format on\n\n} // namespace\n\n");
    std::fprintf(out, "std::span<const uint8_t, 8> Glyph8x8(uint8_t ch) {\n"
                      "    return std::span<const uint8_t, 8>(kGlyphs8x8[ch], 8);\n}\n"
                      "std::span<const uint8_t, 14> Glyph8x14(uint8_t ch) {\n"
                      "    return std::span<const uint8_t, 14>(kGlyphs8x14[ch], 14);\n}\n\n"
                      "} // namespace rip\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
