/*
 * Compares the built-in 8x8 and 8x14 glyphs, row by row for all 256 codes, with the console fonts
 * read from PSF files.
 */
#include "rip/rip_glyphs.h"

#include <gtest/gtest.h>

#include "tools/ripfonts/psf_font.h"

namespace {

const std::string kFonts = ZV_CONSOLE_FONTS_DIR;

// The Nordic face everywhere but the three codes where code page 437 differs, which take
// the Latin-1 face's cent, yen and right guillemet.
template <size_t N>
void ExpectFace(std::span<const uint8_t, N> (*glyph)(uint8_t), const std::string& nordicName,
                const std::string& latinName) {
    ripfonts::TPsfFont nordic, latin;
    ASSERT_TRUE(ripfonts::ReadPsfFont(kFonts + "/" + nordicName + ".psf", nordic));
    ASSERT_TRUE(ripfonts::ReadPsfFont(kFonts + "/" + latinName + ".psf", latin));
    ASSERT_EQ(nordic.height, int(N));
    for (int c = 0; c < 256; ++c) {
        const auto rows = glyph(uint8_t(c));
        std::vector<uint8_t> expected = nordic.glyphs[size_t(c)];
        // Zero means the code keeps its Nordic glyph. Code 0x9B, for example, becomes U+00A2,
        // which is then looked up in the Latin-1 face.
        const char32_t from437 = c == 0x9B ? 0xA2 : c == 0x9D ? 0xA5 : c == 0xAF ? 0xBB : 0;
        if (from437) {
            const int g = latin.GlyphOf(from437);
            ASSERT_GE(g, 0);
            expected = latin.glyphs[size_t(g)];
            // Proves that the exception is needed: if both faces had the same glyph here, the
            // comparison below could not tell which one was used.
            EXPECT_NE(expected, nordic.glyphs[size_t(c)]) << c;
        }
        EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.end()), expected) << c;
    }
}

} // namespace

TEST(RipGlyphs, EqualTheConsoleFonts) {
    ExpectFace<8>(rip::Glyph8x8, "cp865-8x8", "lat1u-08");
    ExpectFace<14>(rip::Glyph8x14, "cp865-8x14", "lat1u-14");
}
