// Stroke-font files from outside: reading one and drawing every character at every size
// in both directions must never crash or read outside the file; a file that loads keeps
// its characters' strokes inside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "rip/rip_fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = rip::TChrFile::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!file)
        return 0;
    FuzzCheck(0x90 + 3 * size_t(file->Count()) <= size);
    std::string all(256, '\0');
    for (int c = 0; c < 256; ++c) {
        all[size_t(c)] = char(c);
        FuzzCheck(file->Strokes(uint8_t(c)).size() <= size / 2);
    }
    static rip::TRipCanvas canvas;
    for (const int size10 : {1, 4, 10})
        for (const int direction : {0, 1}) {
            rip::TStrokeBgiFont font(file.get(), 10, size10, direction);
            font.Draw(canvas, 320, 175, all, 15);
            FuzzCheck(font.Extent(all).width >= 0);
        }
    return 0;
}
