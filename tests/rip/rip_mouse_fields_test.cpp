/*
 * Plays keys and mouse events into the list of buttons and fields that a fake host owns, and
 * checks what comes out: pixels on the host's canvas, text in its sent log, and the region list
 * itself. A test sets the current style first and then adds a button, because the button is built
 * from the style in force at that moment. A button's string is split at <> into icon file, label
 * and command. The sent log grows over a whole test unless it is cleared, so later expectations
 * contain the earlier text as well.
 */
#include "rip/rip_mouse_fields.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "tests/rip/fake_field_host.h"
#include "tests/support/scratch_dir.h"

using namespace rip;

namespace {

// Googletest builds a new fixture for each test, so the canvas, the sent log and the field list do
// not carry over between tests.
class MouseFields : public ::testing::Test {
protected:
    void SetUp() override { SetStartDir(dir_.Path()); }
    // Gives each part of a button its own colour, so one pixel tells which part was drawn there: 7
    // is the face, 1 the label, 4 the underline. Extra flags are added to the two basic ones; a
    // test that wants a basic flag off has to clear it afterwards.
    TRipButtonStyle Plain(uint16_t extra = 0) {
        TRipButtonStyle s;
        s.flags = uint16_t(kRipStyleClickable | kRipStylePlainFace | extra);
        s.surfaceColour = 7;
        s.brightColour = 15;
        s.darkColour = 8;
        s.labelColour = 1;
        s.shadowColour = 2;
        s.underlineColour = 4;
        return s;
    }
    TScratchDir dir_;
    TFakeFieldHost host_;
    // Refers into host_, so it must stay declared after it.
    TRipMouseFields& fields_ = host_.fields;
};

} // namespace

TEST_F(MouseFields, HotKeys) {
    struct Case {
        uint8_t hotKey;
        uint16_t buttonFlags;
        uint16_t styleFlags;
        bool hotKeysOn;
        uint8_t typed;
        bool taken;
    };
    // Letters match in either case. Key 255 accepts whatever is typed, Enter included, while
    // button flag 2 adds Enter to the button's own key.
    const Case cases[] = {
        {'Q', 0, kRipStyleClickable, true, 'q', true},
        {'Q', 0, kRipStyleClickable, true, 'Q', true},
        {'Q', 0, kRipStyleClickable, false, 'q', false},
        {'Q', 0, kRipStyleClickable, true, 'w', false},
        {'Q', 0, 0, true, 'q', false}, // not clickable
        {255, 0, kRipStyleClickable, true, 'z', true},
        {255, 0, kRipStyleClickable, true, '\r', true},
        {'Q', 2, kRipStyleClickable, true, '\r', true}, // the default button
        {'Q', 0, kRipStyleClickable, true, '\r', false},
    };
    for (const Case& c : cases) {
        fields_.Reset();
        fields_.SetHotKeys(c.hotKeysOn);
        TRipButtonStyle s;
        s.flags = c.styleFlags;
        fields_.Style() = s;
        fields_.AddButton(0, 0, 10, 10, c.hotKey, c.buttonFlags, "<>L<>hit");
        // Cleared after the button is added, so the comparison below sees just what HotKey sent.
        host_.sent.clear();
        EXPECT_EQ(fields_.HotKey(c.typed), c.taken) << int(c.hotKey) << " " << int(c.typed);
        EXPECT_EQ(host_.sent, c.taken ? "hit" : "");
    }
    // The first match in creation order wins.
    fields_.Reset();
    TRipButtonStyle s;
    s.flags = kRipStyleClickable;
    fields_.Style() = s;
    fields_.AddButton(0, 0, 10, 10, 'A', 0, "<><>first");
    fields_.AddButton(20, 0, 30, 10, 255, 0, "<><>any");
    host_.sent.clear();
    // 'a' fits both buttons and goes to the older one; 'b' fits just the 255 button. With the two
    // created in the other order, the any-key button would take both.
    fields_.HotKey('a');
    fields_.HotKey('b');
    EXPECT_EQ(host_.sent, "firstany");
}

TEST_F(MouseFields, ButtonGeometry) {
    // The style's size replaces the command's corner.
    TRipButtonStyle s = Plain();
    // The box becomes 10 + 100 = 110 by 10 + 20 = 30 and the corner 300, 300 is ignored. A
    // button's x1, y1 lie just past the face, so (109, 29) is its last pixel.
    s.width = 100;
    s.height = 20;
    fields_.Style() = s;
    fields_.AddButton(10, 10, 300, 300, 0, 0, "");
    // The cast is unchecked: it holds because the region added last is a button.
    auto* b = static_cast<TRipButton*>(fields_.Regions().back().get());
    EXPECT_EQ(b->box.x1, 110);
    EXPECT_EQ(b->box.y1, 30);
    EXPECT_EQ(host_.canvas.Pixel(109, 29), 7);
    EXPECT_EQ(host_.canvas.Pixel(110, 29), 0);
    // A bevel and a recessed frame widen the clickable area, not the face.
    s = Plain(kRipStyleBevel | kRipStyleRecessed);
    // The bevel's 3 and the recess's 2 add up to 5 on each side: 200 - 5 = 195 and 120 + 5 = 125,
    // while the face still starts at 200.
    s.bevel = 3;
    fields_.Style() = s;
    fields_.AddButton(200, 100, 240, 120, 0, 0, "");
    b = static_cast<TRipButton*>(fields_.Regions().back().get());
    EXPECT_EQ(b->box.x0, 195);
    EXPECT_EQ(b->box.y1, 125);
    EXPECT_EQ(b->face.x0, 200);
    EXPECT_TRUE(b->HitTest(195, 95));
    EXPECT_FALSE(b->HitTest(194, 95));
    // A field includes its x1, y1.
    fields_.AddField(0, 0, 5, 5, false, false, "");
    EXPECT_TRUE(fields_.Regions().back()->HitTest(5, 5));
    EXPECT_FALSE(fields_.Regions().back()->HitTest(6, 5));
    // A button not marked clickable is drawn but never hit.
    TRipButtonStyle dead = Plain();
    dead.flags &= ~kRipStyleClickable;
    fields_.Style() = dead;
    fields_.AddButton(400, 0, 420, 20, 0, 0, "");
    EXPECT_FALSE(fields_.Regions().back()->HitTest(410, 10));
    EXPECT_EQ(host_.canvas.Pixel(410, 10), 7);
}

TEST_F(MouseFields, SunkenBorderChiselAndLabel) {
    fields_.Style() = Plain(kRipStyleSunken);
    // The border lies inside the box: columns 10 and 49, rows 10 and 29.
    fields_.AddButton(10, 10, 50, 30, 0, 0, "");
    const TRipCanvas& c = host_.canvas;
    EXPECT_EQ(c.Pixel(10, 20), 8);  // left: dark
    EXPECT_EQ(c.Pixel(30, 10), 8);  // top: dark
    EXPECT_EQ(c.Pixel(49, 20), 15); // right: bright
    EXPECT_EQ(c.Pixel(30, 29), 15); // bottom: bright
    EXPECT_EQ(c.Pixel(30, 20), 7);  // face

    // Height 20: the chisel is inset 3, 2; dark one pixel up and left of the bright frame.
    fields_.Style() = Plain(kRipStyleChisel);
    fields_.AddButton(100, 10, 140, 30, 0, 0, "");
    EXPECT_EQ(c.Pixel(103, 20), 15);
    EXPECT_EQ(c.Pixel(102, 20), 8);
    EXPECT_EQ(c.Pixel(120, 12), 15);
    EXPECT_EQ(c.Pixel(120, 11), 8);

    // A centred label with its hot key in the underline colour, underlined, shadowed.
    fields_.Style() = Plain(kRipStyleUnderlineHotKey | kRipStyleShadow);
    fields_.Style().flags2 = kRipStyle2HotKeyColour;
    fields_.Style().orientation = 2;
    // The cells are 8 pixels wide, so the matching letter, the second, starts at 212 + 8 = 220.
    // The last cell ends at (235, 113); the shadow, one pixel right and down, shows at (236, 114).
    fields_.AddButton(200, 100, 248, 120, 'B', 0, "<>aBc<>");
    // Width 24, height 8: x = 200 + (48 - 24) / 2 = 212, y = 100 + (20 - 8) / 2 = 106.
    EXPECT_EQ(c.Pixel(212, 106), 1);
    EXPECT_EQ(c.Pixel(220, 106), 4); // the hot key
    EXPECT_EQ(c.Pixel(228, 106), 1);
    EXPECT_EQ(c.Pixel(236, 114), 2); // shadow of the last cell
    EXPECT_EQ(c.Pixel(222, 114), 4); // underline under the hot key at y + h
    // Label above (orientation 0): y0 - h - 5.
    fields_.Style() = Plain();
    fields_.Style().orientation = 0;
    // Two letters are 16 wide: x = 300 + (40 - 16) / 2 = 312, y = 100 - 8 - 5 = 87, with row 86
    // still empty.
    fields_.AddButton(300, 100, 340, 120, 0, 0, "<>ab<>");
    EXPECT_EQ(c.Pixel(312, 87), 1);
    EXPECT_EQ(c.Pixel(312, 86), 0);
}

TEST_F(MouseFields, IconFacesAndHotIcons) {
    // The two images differ in colour, so the pixel check below shows that the plain icon, 9, is
    // drawn at creation and not the hot one, 10.
    host_.icons["DOOR.ICN"] = TRipImage{4, 3, std::vector<uint8_t>(12, 9)};
    host_.icons["DOOR.HIC"] = TRipImage{4, 3, std::vector<uint8_t>(12, 10)};
    fields_.Style() = Plain(kRipStyleIconFace | kRipStyleHotIcon | kRipStyleInvert);
    // Plain() sets the plain face, which has to go for the icon to be the face. The icon's 4 x 3
    // then fixes the size, 20 + 4 = 24 by 20 + 3 = 23, whatever corner the command gives.
    fields_.Style().flags &= ~kRipStylePlainFace;
    fields_.AddButton(20, 20, 200, 200, 0, 0, "C:\\ICONS\\DOOR.ICN<><>go");
    EXPECT_EQ(host_.iconsAsked, (std::vector<std::string>{"DOOR.ICN", "DOOR.HIC"}));
    auto* b = static_cast<TRipButton*>(fields_.Regions().back().get());
    EXPECT_EQ(b->face.x1, 24);
    EXPECT_EQ(b->face.y1, 23);
    EXPECT_EQ(host_.canvas.Pixel(23, 22), 9);
    EXPECT_EQ(host_.canvas.Pixel(24, 22), 0);

    struct Name {
        const char* given;
        const char* bare;
        const char* hot;
    };
    // Everything up to the last backslash, slash or colon is dropped. The hot name replaces the
    // extension with .HIC, or appends it when there is none.
    const Name names[] = {
        {"DOOR.ICN", "DOOR.ICN", "DOOR.HIC"},    {"..\\..\\X.ICN", "X.ICN", "X.HIC"},
        {"/etc/passwd", "passwd", "passwd.HIC"}, {"C:X.ICN", "X.ICN", "X.HIC"},
        {"DIR.D\\NAME", "NAME", "NAME.HIC"},
    };
    for (const Name& n : names) {
        EXPECT_EQ(RipIconFileName(n.given), n.bare) << n.given;
        EXPECT_EQ(RipHotIconName(RipIconFileName(n.given)), n.hot) << n.given;
    }
    // The dot in the directory is not taken for the start of an extension.
    EXPECT_EQ(RipHotIconName("DIR.D\\NAME"), "DIR.D\\NAME.HIC");
}

TEST_F(MouseFields, RadioGroupSelection) {
    TRipButtonStyle s = Plain(kRipStyleRadio);
    s.group = 5;
    fields_.Style() = s;
    // Button flag 1 selects at creation. The [5:] prefix names the group and is not part of the
    // value that Group returns.
    fields_.AddButton(0, 0, 20, 20, 0, 1, "<><>[5:]one"); // selected at creation
    fields_.AddButton(30, 0, 50, 20, 0, 0, "<><>[5:]two");
    s.group = 6;
    fields_.Style() = s;
    fields_.AddButton(60, 0, 80, 20, 0, 1, "<><>[6:]other");
    EXPECT_EQ(fields_.Group(5), "one");
    EXPECT_EQ(fields_.Group(6), "other");
    // A selected button shows its face inverted, 7 ^ 15 = 8. The x values used are the middles of
    // the three faces.
    const auto pressed = [&](int x) { return host_.canvas.Pixel(x, 10) == (7 ^ 15); };
    EXPECT_TRUE(pressed(10));
    EXPECT_FALSE(pressed(40));
    EXPECT_TRUE(pressed(70));
    fields_.MouseClick(40, 10);
    EXPECT_FALSE(pressed(10));
    EXPECT_TRUE(pressed(40));
    EXPECT_TRUE(pressed(70)); // another group stays
    EXPECT_EQ(fields_.Group(5), "two");
    EXPECT_FALSE(fields_.Regions()[0]->IsSelected());
    EXPECT_TRUE(fields_.Regions()[1]->IsSelected());
}

TEST_F(MouseFields, ClicksOutsideFieldsAndResets) {
    fields_.GraphicsClickCommand() = "g";
    fields_.TextClickCommand() = "t$X$";
    // This makes (20, 20) a text click and (200, 200) a graphics click. With cells 8 wide, pointer
    // x 17 is column 17 / 8 = 2, which $X$ writes as 0002.
    host_.DefineTextWindow(0, 0, 9, 9, true, 0, true); // 80 x 80 pixels
    host_.pointerX = 17;
    host_.pointerY = 3;
    fields_.MouseClick(200, 200);
    fields_.MouseClick(20, 20);
    EXPECT_EQ(host_.sent, "gt0002"); // the pointer in cells in the text window
    // The last flag asks for a full reset on a click. The field's text is still sent, although the
    // reset removes the field that was clicked.
    fields_.AddField(100, 100, 110, 110, false, true, "f");
    fields_.MouseClick(105, 105);
    EXPECT_EQ(host_.sent, "gt0002f");
    EXPECT_EQ(host_.fullResets, 1);
    EXPECT_TRUE(fields_.Regions().empty());
}

TEST_F(MouseFields, PressDragOutAndBackRelease) {
    fields_.AddField(100, 100, 119, 119, true, false, "sent");
    host_.DefineTextWindow(0, 0, 0, 0, false, 0, true);
    // The canvas is 0 here, so an inverted pixel reads 0 ^ 15 = 15.
    auto inverted = [&] { return host_.canvas.Pixel(110, 110) == 15; };
    ASSERT_TRUE(fields_.Press(110, 110));
    EXPECT_TRUE(host_.held);
    EXPECT_TRUE(inverted());
    fields_.Drag(200, 200);
    EXPECT_FALSE(inverted());
    fields_.Drag(105, 105);
    EXPECT_TRUE(inverted());
    EXPECT_EQ(host_.sent, "");
    fields_.Release(106, 106);
    EXPECT_FALSE(inverted());
    EXPECT_FALSE(host_.held);
    EXPECT_EQ(host_.sent, "sent");
    // The press point is recorded, once; neither the drags nor the release at (106, 106) add to
    // it.
    EXPECT_EQ(host_.recorded, (std::vector<std::pair<int, int>>{{110, 110}}));
    // Released outside: nothing sent, nothing left inverted.
    ASSERT_TRUE(fields_.Press(110, 110));
    fields_.Release(300, 300);
    EXPECT_FALSE(inverted());
    EXPECT_EQ(host_.sent, "sent");
    EXPECT_FALSE(host_.held);
    // The mouse lost while pressed: no click, no inversion left, the pump runs again.
    ASSERT_TRUE(fields_.Press(110, 110));
    // The release that follows finds no press to finish; otherwise the log would read "sentsent".
    fields_.CancelPress();
    EXPECT_FALSE(inverted());
    EXPECT_FALSE(host_.held);
    fields_.Release(110, 110);
    EXPECT_EQ(host_.sent, "sent");
    // A field deleted while pressed (a hot key's command) is left alone.
    fields_.AddField(0, 0, 1, 1, false, false, "$MKILL$");
    ASSERT_TRUE(fields_.Press(110, 110));
    fields_.MouseClick(0, 0);
    EXPECT_TRUE(fields_.Regions().empty());
    fields_.Drag(300, 300);
    fields_.Release(110, 110);
    EXPECT_FALSE(host_.held);
    EXPECT_EQ(host_.sent, "sent");
    fields_.AddField(100, 100, 119, 119, true, false, "sent");
    // A press beside every field is a plain click.
    fields_.GraphicsClickCommand() = "g";
    EXPECT_FALSE(fields_.Press(300, 300));
    EXPECT_EQ(host_.sent, "sentg");
}

TEST_F(MouseFields, StampMakesFollowingButtonsWearTheClipboard) {
    // FillRect includes its far corner, so this paints 20 x 10 pixels, just the area of the button
    // below.
    host_.canvas.FillRect({10, 10, 29, 19}, TRipBrush{1, 3, {}});
    TRipButtonStyle s = Plain(kRipStyleStamp);
    // Without a face of its own the button leaves the painted pixels alone, and the stamp copies
    // them to the clipboard.
    s.flags &= ~kRipStylePlainFace;
    fields_.Style() = s;
    fields_.AddButton(10, 10, 30, 20, 0, 0, "");
    ASSERT_TRUE(host_.clipboard);
    EXPECT_EQ(host_.clipboard->image.width, 20);
    EXPECT_EQ(host_.clipboard->image.pixels[0], 3);
    // The stamp works once: its flag is replaced by the clipboard face, so the next button takes
    // the image and its size, 100 + 20 = 120.
    EXPECT_EQ(fields_.Style().flags & (kRipStyleStamp | kRipStyleClipboardFace),
              kRipStyleClipboardFace);
    fields_.AddButton(100, 100, 300, 300, 0, 0, "");
    auto* b = static_cast<TRipButton*>(fields_.Regions().back().get());
    EXPECT_EQ(b->face.x1, 120);
    EXPECT_EQ(host_.canvas.Pixel(119, 109), 3);
}

TEST_F(MouseFields, BevelLightsTopAndLeftAndShadesBottomAndRight) {
    TRipButtonStyle s = Plain(kRipStyleBevel);
    // The bevel lies outside the face: 3 pixels make rows 97 to 99 above it and 120 to 122 below,
    // so rows 95 and 124 stay untouched.
    s.bevel = 3;
    fields_.Style() = s;
    fields_.AddButton(200, 100, 240, 120, 0, 0, "");
    const TRipCanvas& c = host_.canvas;
    EXPECT_EQ(c.Pixel(220, 98), 15);  // top
    EXPECT_EQ(c.Pixel(198, 110), 15); // left
    EXPECT_EQ(c.Pixel(220, 121), 8);  // bottom
    EXPECT_EQ(c.Pixel(241, 110), 8);  // right
    EXPECT_EQ(c.Pixel(220, 110), 7);  // the face
    EXPECT_EQ(c.Pixel(220, 95), 0);   // outside the bevel
    EXPECT_EQ(c.Pixel(220, 124), 0);
}
