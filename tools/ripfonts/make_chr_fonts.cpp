// Writes the RIPscrip stroke fonts trip.chr ... bold.chr from the Hershey fonts.
//
// make_chr_fonts HERSHEY_FOLDER OUTPUT_FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "rip/rip_font_names.h"
#include "tools/ripfonts/hershey_face_table.h"
#include "tools/ripfonts/hershey_font.h"

// Stops at the first face that fails, leaving the files already written in place. Exit code 2
// means wrong usage, 1 a failed conversion or write.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_chr_fonts HERSHEY_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string source = argv[1], target = argv[2];
    // Font 0 is the raster face, so no stroke file is made for it.
    for (int font = 1; font < rip::kRipFontCount; ++font) {
        const std::string face = ripfonts::kHersheyFaces[size_t(font)];
        const auto glyphs = ripfonts::ReadHersheyFont(source + "/" + face + ".jhf");
        const std::string chr = ripfonts::MakeChrFile(glyphs, rip::kRipFontBaseHeights[size_t(font)],
                                                      rip::kRipFontNames[size_t(font)], face);
        // One test covers both stages: an unreadable face gives no glyphs, and MakeChrFile returns
        // an empty string for no glyphs.
        if (chr.empty()) {
            std::fprintf(stderr, "make_chr_fonts: cannot convert %s/%s.jhf\n", source.c_str(),
                         face.c_str());
            return 1;
        }
        const std::string path = target + "/" + rip::kRipFontNames[size_t(font)] + ".chr";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(chr.data(), std::streamsize(chr.size()));
        // Flushing before the test brings out errors of buffered data; a failed open is caught
        // here too.
        if (!out.flush()) {
            std::fprintf(stderr, "make_chr_fonts: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
