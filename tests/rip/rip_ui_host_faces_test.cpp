#include "rip/rip_ui_host_faces.h"

#include <gtest/gtest.h>

#include "platform/ui/host_face_text.h"

using namespace rip;

namespace {

int InkedRows(const TRipCanvas& canvas, int& top, int& bottom) {
    int count = 0;
    top = kPictureHeight;
    bottom = -1;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            if (canvas.Pixel(x, y)) {
                ++count;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return count;
}

} // namespace

// With TrueType chosen, font 5 size 10 asks for "Script" at 197 pixels; an installed face
// stands in and the text keeps the cell height, inked in one colour only inside the cell.
TEST(RipUiHostFaces, ScriptSubstituteAtSizeTen) {
    TRipUiHostFaces faces;
    const TRipFontSelection sel =
        SelectRipFont({5, 10, 0, 13, true}, TRipFontFiles::Program(), &faces);
    ASSERT_EQ(sel.Object(), nullptr);
    EXPECT_EQ(sel.Face().face, "Script");
    EXPECT_EQ(sel.Face().height, 197);
    const std::string family = ui::HostFaceFamily({"Script", 197, 400, false});
    EXPECT_TRUE(ui::HostFaceInstalled(family)) << family;

    const TRipExtent extent = sel.Extent("Hi");
    EXPECT_EQ(extent.height, 197);
    EXPECT_GT(extent.width, 20);
    TRipCanvas canvas;
    sel.Draw(canvas, 10, 20, "Hi");
    int top = 0, bottom = 0;
    EXPECT_GT(InkedRows(canvas, top, bottom), 200);
    EXPECT_GE(top, 20);
    EXPECT_LT(bottom, 20 + 197);
    for (const uint8_t p : canvas.Pixels())
        ASSERT_TRUE(p == 0 || p == 13);
}

// The table's faces are matched by the Liberation faces, bold and italic as asked.
TEST(RipUiHostFaces, LiberationStandIns) {
    if (!ui::HostFaceInstalled("Liberation Sans"))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    EXPECT_EQ(ui::HostFaceFamily({"Arial", 40, 700, false}), "Liberation Sans");
    EXPECT_EQ(ui::HostFaceFamily({"Times New Roman", 39, 700, true}), "Liberation Serif");
    // A bold face inks more than the normal one at the same height.
    const auto normal = ui::RenderHostFaceText({"Arial", 40, 400, false}, "Wm");
    const auto bold = ui::RenderHostFaceText({"Arial", 40, 700, false}, "Wm");
    EXPECT_EQ(normal.height, 40);
    auto ink = [](const ui::THostTextMask& m) {
        int n = 0;
        for (const uint8_t b : m.bits)
            n += b;
        return n;
    };
    EXPECT_GT(ink(bold), ink(normal));
    // Vertical text of the same face is the same ink turned upward from the start.
    TRipUiHostFaces faces;
    TRipCanvas up;
    const TRipFaceRequest face = RipSubstituteFace(3, 4, 0);
    const TRipTextMask mask = faces.Render(face, "Wm");
    SelectRipFont({3, 4, 1, 7, true}, TRipFontFiles::Program(), &faces).Draw(up, 100, 300, "Wm");
    for (int v = 0; v < mask.height; ++v)
        for (int u = 0; u < mask.width; ++u)
            ASSERT_EQ(up.Pixel(100 + v, 300 - u), mask.bits[size_t(v * mask.width + u)] ? 7 : 0);
}
