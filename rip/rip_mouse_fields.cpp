/*
 * Keeps the clickable fields and buttons of the RIPscrip picture, paints them and turns mouse
 * clicks and hot keys into host commands. AddField and AddButton append regions to one ordered
 * bag, and for clicks and keys alike the first match in that order wins. Press, Drag and Release
 * follow one mouse press and end in MouseClick, which sends the region's command through
 * SendHostCommand. A command may empty the bag while it runs, so commands are copied before
 * sending, and deletions_ tells whether the region remembered by a press still exists.
 */
#include "rip/rip_mouse_fields.h"

#include <algorithm>
#include <cctype>

#include "platform/sys/codepage.h"
#include "rip/rip_host_commands.h"

namespace rip {

namespace {

// The chisel's inset (horizontal, vertical) by the face's height.
void ChiselInset(int height, int& dx, int& dy) {
    struct Step {
        int below, dx, dy;
    };
    static constexpr Step kSteps[] = {{12, 1, 1},   {25, 3, 2},   {40, 4, 3},
                                      {75, 6, 5},   {150, 7, 5},  {200, 8, 6},
                                      {250, 10, 7}, {300, 11, 8}, {INT32_MAX, 13, 9}};
    // The first row whose bound lies above the height wins, so the rows must stay ascending: a
    // height of 24 gives 3, 2 and a height of 25 gives 4, 3.
    for (const Step& s : kSteps)
        if (height < s.below) {
            dx = s.dx;
            dy = s.dy;
            return;
        }
}

// A polyline in one colour; each segment leaves out its end pixel, as lines do.
void Lines(TRipCanvas& canvas, uint8_t colour, std::initializer_list<TRipPoint> points) {
    // Leaves the canvas pen changed, so callers put it back. The list must hold at least one
    // point.
    TRipPen pen = canvas.Pen();
    pen.colour = colour;
    canvas.SetPen(pen);
    auto p = points.begin();
    canvas.MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p)
        canvas.LineTo(p->x, p->y);
}

// Fills and outlines in the same colour, and leaves both pen and brush changed for Draw to
// restore.
void Quad(TRipCanvas& canvas, uint8_t colour, std::initializer_list<TRipPoint> points) {
    TRipPen pen = canvas.Pen();
    pen.colour = colour;
    canvas.SetPen(pen);
    canvas.SetBrush(TRipBrush{1, colour, {}});
    canvas.Polygon(std::span<const TRipPoint>(points.begin(), points.size()));
}

TRipPoint P(int x, int y) {
    return {int16_t(x), int16_t(y)};
}

// Keeps the low four bits, so 18 becomes 2.
uint8_t Colour(int c) {
    return uint8_t(c & 15);
}

} // namespace

// "BOX.ICN" gives "BOX.HIC". A dot before the last backslash belongs to a folder, so "A.B\BOX"
// gives "A.B\BOX.HIC".
std::string RipHotIconName(std::string_view iconName) {
    std::string name(iconName);
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('\\');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name + ".HIC";
}

// --- Mouse fields -----------------------------------------------------------------------

std::unique_ptr<TRipMouseRegion> TRipMouseRegion::Clone() const {
    return std::make_unique<TRipMouseRegion>(*this);
}

// Inverting twice restores the picture. Drag and Release rely on this to take the highlight away
// again.
void TRipMouseRegion::Draw(TRipMouseFields& fields, bool) {
    fields.Host().Canvas().InvertRect(box.Inclusive());
}

void TRipMouseRegion::Click(TRipMouseFields& fields) {
    // A copy: the command may delete this field.
    const std::string text = command;
    SendHostCommand(fields, nullptr, text, 0, TRipSendCause::User);
}

// The right and bottom edges are exclusive, so regions that share an edge do not both claim its
// pixels.
bool TRipMouseRegion::HitTest(int x, int y) const {
    return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
}

// --- Buttons ----------------------------------------------------------------------------

TRipButton::TRipButton(const TRipButtonStyle& style, const TRipBox& box, uint8_t hotKey,
                       uint16_t buttonFlags, std::string label, std::string command,
                       const TRipLabelFont& font)
    : TRipMouseRegion(box, style.flags & kRipStyleInvert, style.flags & kRipStyleReset,
                      std::move(command)),
      style(style), face(box), label(std::move(label)), hotKey(hotKey), buttonFlags(buttonFlags),
      selected(buttonFlags & 1), font(font) {}

// Overridden so that cloning through a base pointer keeps a button a button.
std::unique_ptr<TRipMouseRegion> TRipButton::Clone() const {
    return std::make_unique<TRipButton>(*this);
}

// A button without the clickable flag lets the click through to later regions or to the plain
// click.
bool TRipButton::HitTest(int x, int y) const {
    return (style.flags & kRipStyleClickable) && TRipMouseRegion::HitTest(x, y);
}

// Hot key 255 takes any key. Otherwise the typed key is upper-cased, so 'q' finds hot key 'Q', and
// Enter also matches when bit 2 of buttonFlags is set.
bool TRipButton::MatchesKey(uint8_t key) const {
    if (!(style.flags & kRipStyleClickable))
        return false;
    if (hotKey == 255)
        return true;
    return std::toupper(key) == hotKey || (key == '\r' && (buttonFlags & 2));
}

void TRipButton::Draw(TRipMouseFields& fields, bool pressed) {
    TRipFieldHost& host = fields.Host();
    TRipCanvas& canvas = host.Canvas();
    // After its first painting an ordinary button just toggles by inversion. Radio buttons and
    // checkboxes are painted in full each time, because their look depends on the state passed in.
    if (drawnOnce && !IsRadio() && !IsCheckbox()) {
        canvas.InvertRect(face.Inclusive());
        return;
    }
    const TRipPen pen = canvas.Pen();
    const TRipBrush brush = canvas.Brush();
    const TRipRop rop = canvas.Rop();
    canvas.SetRop(TRipRop::Copy);
    TRipBox f = face;
    const auto& s = style;
    // Face.
    if (pressed && pressedImage)
        DrawRipImage(canvas, f.x0, f.y0, *pressedImage, 0);
    else if (normalImage)
        DrawRipImage(canvas, f.x0, f.y0, *normalImage, 0);
    else if (s.flags & kRipStylePlainFace)
        canvas.FillRect(f.Inclusive(), TRipBrush{1, Colour(s.surfaceColour), {}});
    // Two frames one pixel apart, dark up and to the left, bright on top of it, make the groove. A
    // face 30 pixels high is inset by 4 and 3.
    if (s.flags & kRipStyleChisel) {
        int dx = 1, dy = 1;
        ChiselInset(f.y1 - f.y0, dx, dy);
        const TRipRect r{f.x0 + dx, f.y0 + dy, f.x1 - dx - 1, f.y1 - dy - 1};
        canvas.FrameRect({r.left - 1, r.top - 1, r.right - 1, r.bottom - 1}, Colour(s.darkColour));
        canvas.FrameRect(r, Colour(s.brightColour));
    }
    // Each polyline omits its last pixel, which is where the other one starts, so together they
    // close the outline.
    if (s.flags & kRipStyleSunken) {
        Lines(canvas, Colour(s.darkColour), {P(f.x0, f.y1 - 1), P(f.x0, f.y0), P(f.x1 - 1, f.y0)});
        Lines(canvas, Colour(s.brightColour),
              {P(f.x1 - 1, f.y0), P(f.x1 - 1, f.y1 - 1), P(f.x0, f.y1 - 1)});
    }
    // The bevel lies outside the face, built from four mitred pieces: bright at top and left, dark
    // at bottom and right. The dark pair comes last and so takes the corner diagonals both share.
    if ((s.flags & kRipStyleBevel) && s.bevel > 0) {
        const int b = s.bevel;
        const int ox0 = f.x0 - b, oy0 = f.y0 - b, ox1 = f.x1 + b, oy1 = f.y1 + b;
        const uint8_t bright = Colour(s.brightColour), dark = Colour(s.darkColour);
        Quad(canvas, bright,
             {P(ox0, oy0), P(f.x0 - 1, f.y0 - 1), P(f.x1, f.y0 - 1), P(ox1 - 1, oy0)});
        Quad(canvas, bright,
             {P(ox0, oy0), P(f.x0 - 1, f.y0 - 1), P(f.x0 - 1, f.y1), P(ox0, oy1 - 1)});
        Quad(canvas, dark,
             {P(ox1 - 1, oy1 - 1), P(f.x1, f.y1), P(f.x0 - 1, f.y1), P(ox0, oy1 - 1)});
        Quad(canvas, dark,
             {P(ox1 - 1, oy1 - 1), P(f.x1, f.y1), P(f.x1, f.y0 - 1), P(ox1 - 1, oy0)});
    }
    if (s.flags & kRipStyleRecessed) {
        canvas.FrameRect({f.x0 - 1, f.y0 - 1, f.x1, f.y1}, 0);
        Lines(canvas, Colour(s.darkColour),
              {P(f.x0 - 2, f.y1 + 1), P(f.x0 - 2, f.y0 - 2), P(f.x1 + 1, f.y0 - 2)});
        Lines(canvas, Colour(s.brightColour),
              {P(f.x1 + 1, f.y0 - 2), P(f.x1 + 1, f.y1 + 1), P(f.x0 - 2, f.y1 + 1)});
        // From here on the stamp and the label work with the face plus its recess, two pixels
        // larger on each side.
        f = {f.x0 - 2, f.y0 - 2, f.x1 + 2, f.y1 + 2};
    }
    // Taken before the label is drawn, so buttons that reuse the stamp do not inherit this
    // button's text. The bevel lies outside f and is left out too.
    if (s.flags & kRipStyleStamp)
        if (auto stamp = TakeRipImage(canvas, f.Inclusive()))
            host.SetClipboardImage(std::move(stamp));
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
    if (!label.empty())
        DrawLabel(host, f);
    if (s.flags & kRipStyleStamp) {
        // Following buttons wear the stamped picture.
        TRipButtonStyle& current = fields.Style();
        // This changes the style for later buttons, not this button's own. Flags outside the mask
        // are dropped before the clipboard face is added.
        current.flags = uint16_t((current.flags & 0x7C37) | kRipStyleClipboardFace);
    }
    if (buttonFlags & 1) {
        canvas.InvertRect(face.Inclusive());
        // Cleared before the command goes out, so the starting inversion and the automatic send
        // happen once and later redraws send nothing.
        buttonFlags &= ~1u;
        drawnOnce = true;
        if (IsRadio() || IsCheckbox()) {
            // Gives the group its value; the command may change the bag.
            const std::string text = command;
            SendHostCommand(fields, this, text, 0, TRipSendCause::Automatic);
        }
    } else if (pressed && !pressedImage) {
        canvas.InvertRect(face.Inclusive());
    }
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
    canvas.SetRop(rop);
    drawnOnce = true;
}

// Orientation 0 puts the label above the face, 1 to the left, 3 to the right and 4 below; other
// values keep it inside. Centred, a 40-pixel label on a face from 10 to 110 starts at x = 40.
void TRipButton::DrawLabel(TRipFieldHost& host, const TRipBox& f) {
    const auto& s = style;
    int w = 0, h = 0;
    host.MeasureLabel(label, font, w, h);
    const bool chisel = s.flags & kRipStyleChisel;
    int x, y;
    if (s.orientation == 1)
        x = f.x0 - w - 8;
    else if (s.orientation == 3)
        x = f.x1 + 8;
    else if (s.flags2 & kRipStyle2LabelLeft)
        x = f.x0 + (chisel ? 20 : 10);
    else if (s.flags2 & kRipStyle2LabelRight)
        x = f.x1 - w - (chisel ? 20 : 10);
    else
        x = f.x0 + (f.x1 - f.x0 - w) / 2;
    if (s.orientation == 0)
        y = f.y0 - h - 5;
    else if (s.orientation == 4)
        y = f.y1 + 3;
    else
        y = f.y0 + (f.y1 - f.y0 - h) / 2;

    // Finds the first occurrence, ignoring case: hot key 'U' in "Quit" gives index 1. When there
    // is none, the label is drawn whole and without underline.
    size_t hot = std::string::npos;
    for (size_t i = 0; i < label.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(label[i])) == std::toupper(hotKey)) {
            hot = i;
            break;
        }
    const std::string_view text = label;
    // The shadow goes first, one pixel right and down, so that the text covers it.
    const auto part = [&](std::string_view piece, int px, uint8_t colour) {
        if (piece.empty())
            return;
        if (s.flags & kRipStyleShadow)
            host.DrawLabel(piece, font, px + 1, y + 1, Colour(s.shadowColour));
        host.DrawLabel(piece, font, px, y, colour);
    };
    const auto width = [&](std::string_view piece) {
        int pw = 0, ph = 0;
        if (!piece.empty())
            host.MeasureLabel(piece, font, pw, ph);
        return pw;
    };
    if ((s.flags2 & kRipStyle2HotKeyColour) && hot != std::string::npos) {
        // Both widths are measured from the start of the label: for the "u" in "Quit" they are
        // those of "Q" and "Qu", which give the hot letter's left edge and the start of the rest.
        const int before = width(text.substr(0, hot));
        const int through = width(text.substr(0, hot + 1));
        part(text.substr(0, hot), x, Colour(s.labelColour));
        part(text.substr(hot, 1), x + before, Colour(s.underlineColour));
        part(text.substr(hot + 1), x + through, Colour(s.labelColour));
    } else {
        part(text, x, Colour(s.labelColour));
    }
    if ((s.flags & kRipStyleUnderlineHotKey) && hot != std::string::npos) {
        const int before = width(text.substr(0, hot));
        const int through = width(text.substr(0, hot + 1));
        TRipCanvas& canvas = host.Canvas();
        const TRipPen pen = canvas.Pen();
        Lines(canvas, Colour(s.underlineColour), {P(x + before, y + h), P(x + through, y + h)});
        canvas.SetPen(pen);
    }
}

// Called for every region when a radio button is clicked. Those in the clicked button's group are
// repainted, the clicked one as selected and the others as not.
void TRipButton::SelectInGroup(TRipMouseFields& fields, const TRipMouseRegion* clicked) {
    const auto* other = dynamic_cast<const TRipButton*>(clicked);
    if (!IsRadio() || !other || !InGroup(other->style.group))
        return;
    selected = this == clicked;
    Draw(fields, selected);
}

// Updates and repaints the selection first and sends the command last, because the command may
// delete this button. Nothing here may touch members after the send.
void TRipButton::Click(TRipMouseFields& fields) {
    if (IsRadio()) {
        // Each redraw may not change the bag, so plain iteration holds.
        for (const auto& region : fields.Regions())
            region->SelectInGroup(fields, this);
    } else if (IsCheckbox()) {
        selected = !selected;
        Draw(fields, selected);
    }
    const std::string text = command;
    SendHostCommand(fields, this, text, 0, TRipSendCause::User);
}

// --- The bag ----------------------------------------------------------------------------

void TRipMouseFields::AddField(int x0, int y0, int x1, int y1, bool invert, bool reset,
                               std::string command) {
    // The corners given are inclusive and the box is not: columns 10 to 20 are stored as 10 to 21.
    Append(std::make_unique<TRipMouseRegion>(TRipBox{x0, y0, x1 + 1, y1 + 1}, invert, reset,
                                             std::move(command)));
}

void TRipMouseFields::AddButton(int x0, int y0, int x1, int y1, uint8_t hotKey,
                                uint16_t buttonFlags, std::string_view text) {
    // A style with both sizes set overrides the corner given: width 80 at x0 = 10 puts the right
    // edge at 90.
    if (style_.width != 0 && style_.height != 0) {
        x1 = x0 + style_.width;
        y1 = y0 + style_.height;
    }
    std::string parts[3];
    // Splits icon, label and command at the first two "<>"; "BOX<>Quit<>Q" gives BOX, Quit and Q.
    // Parts not given stay empty, and the last one keeps any further "<>".
    for (int i = 0; i < 3; ++i) {
        const size_t cut = i < 2 ? text.find("<>") : std::string_view::npos;
        parts[i] = std::string(text.substr(0, cut));
        if (cut == std::string_view::npos) {
            text = {};
            break;
        }
        text.remove_prefix(cut + 2);
    }
    const std::string& iconName = parts[0];
    std::string label = ExpandTextVariables(*this, parts[1]);
    const TRipLabelFont font = host_.CurrentFont();
    // The conversion is done in place and applies to TrueType labels; font 0 keeps the host's
    // character codes.
    if (host_.TrueTypeFonts() && font.font > 0)
        OemToAnsi(label.c_str(), label.data());
    auto button = std::make_unique<TRipButton>(style_, TRipBox{x0, y0, x1, y1}, hotKey, buttonFlags,
                                               std::move(label), parts[2], font);
    std::shared_ptr<const TRipImage> image;
    // The clipboard face takes precedence over an icon face when both flags are set.
    if (style_.flags & kRipStyleClipboardFace) {
        if (auto clip = host_.ClipboardImage())
            image = std::make_shared<const TRipImage>(std::move(clip->image));
    } else if (style_.flags & kRipStyleIconFace) {
        image = host_.LoadIcon(RipIconFileName(iconName));
    }
    // The picture dictates the size: 64 x 40 pixels at 10, 20 give a face from 10, 20 to 74, 60,
    // whatever corners were given.
    if (image) {
        button->normalImage = image;
        button->box = button->face = {x0, y0, x0 + image->width, y0 + image->height};
    }
    if (style_.flags & kRipStyleHotIcon)
        button->pressedImage = host_.LoadIcon(RipHotIconName(RipIconFileName(iconName)));
    // Only the clickable box grows over the borders; the face stays. A face from 10 to 74 with
    // bevel 3 and a recess gets a box from 5 to 79.
    TRipBox& b = button->box;
    if (style_.flags & kRipStyleBevel)
        b = {b.x0 - style_.bevel, b.y0 - style_.bevel, b.x1 + style_.bevel, b.y1 + style_.bevel};
    if (style_.flags & kRipStyleRecessed)
        b = {b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2};
    // Drawn before it joins the bag: Draw may send the command of a radio button or checkbox that
    // starts selected, and a command that empties the bag then cannot destroy the button being
    // drawn.
    button->Draw(*this, button->selected);
    Append(std::move(button));
}

void TRipMouseFields::Reset() {
    DeleteAll();
    for (auto& g : groups_)
        g.clear();
    graphicsClick_.clear();
    textClick_.clear();
    hotKeys_ = true;
}

// Counting the deletion lets Drag, Release and CancelPress see that their raw region pointer is
// stale. Appending needs no count, as the regions themselves do not move.
void TRipMouseFields::DeleteAll() {
    if (!regions_.empty())
        ++deletions_;
    regions_.clear();
}

void TRipMouseFields::Append(std::unique_ptr<TRipMouseRegion> region) {
    regions_.push_back(std::move(region));
}

// Compares addresses without following them, so it may be asked about a region that is already
// gone.
bool TRipMouseFields::Contains(const TRipMouseRegion* region) const {
    return std::any_of(regions_.begin(), regions_.end(),
                       [region](const auto& r) { return r.get() == region; });
}

void TRipMouseFields::MouseClick(int x, int y) {
    for (const auto& region : regions_) {
        if (!region->HitTest(x, y))
            continue;
        const bool reset = region->reset; // the click may delete the field
        // The click may empty the bag, so the loop is left right after it without touching the
        // region or the iterator again.
        region->Click(*this);
        if (reset)
            host_.FullReset();
        return;
    }
    PlainClick(x, y);
}

void TRipMouseFields::PlainClick(int x, int y) {
    const TRipRect text = host_.TextWindowPixels();
    const bool inText =
        !text.Empty() && x >= text.left && x <= text.right && y >= text.top && y <= text.bottom;
    // A copy, since the command sent may clear the stored text through Reset.
    const std::string command = inText ? textClick_ : graphicsClick_;
    if (!command.empty())
        SendHostCommand(*this, nullptr, command, inText ? 1 : 0, TRipSendCause::User);
}

// True means that the key was used up, and SendByte then does not pass it on.
bool TRipMouseFields::HotKey(uint8_t ch) {
    if (!hotKeys_)
        return false;
    for (const auto& region : regions_) {
        if (!region->MatchesKey(ch))
            continue;
        const bool reset = region->reset;
        region->Click(*this);
        if (reset)
            host_.FullReset();
        return true;
    }
    return false;
}

bool TRipMouseFields::Press(int x, int y) {
    TRipMouseRegion* hit = nullptr;
    for (const auto& region : regions_)
        if (region->HitTest(x, y)) {
            hit = region.get();
            break;
        }
    // Outside all regions the click counts at once, on the press; on a region it waits for the
    // release.
    if (!hit) {
        host_.RecordClick(x, y);
        PlainClick(x, y);
        return false;
    }
    // Starts as not inside, so the Drag call below sees a change and draws the pressed look.
    press_ = {true, false, x, y, hit, deletions_};
    host_.SetHold(true);
    Drag(x, y);
    return true;
}

void TRipMouseFields::Drag(int x, int y) {
    // The count is compared before the region pointer is followed, since the region may have been
    // deleted during the press.
    if (!press_.active || deletions_ != press_.deletions)
        return;
    const bool inside = press_.region->HitTest(x, y);
    // Redraws only when the pointer crosses the edge, because repeated inversions at every move
    // would make the region flicker.
    if (inside == press_.inside)
        return;
    press_.inside = inside;
    if (press_.region->invert)
        press_.region->Draw(*this, true);
}

void TRipMouseFields::Release(int x, int y) {
    if (!press_.active)
        return;
    // Takes in the final position first, so letting go outside removes the highlight and sends
    // nothing.
    Drag(x, y);
    const PressState press = press_;
    // Cleared before the click, so that a command which leads back into the mouse methods finds no
    // press under way.
    press_ = {};
    const bool alive = deletions_ == press.deletions;
    if (alive && press.inside) {
        if (press.region->invert)
            press.region->Draw(*this, false);
        host_.RecordClick(press.x, press.y);
        // Uses the point of the press, not of the release. Regions added meanwhile stand later in
        // the bag, so the pressed one is still found first.
        MouseClick(press.x, press.y);
    }
    host_.SetHold(false);
}

// Takes back the highlight and ends the hold without sending the command.
void TRipMouseFields::CancelPress() {
    if (!press_.active)
        return;
    const PressState press = press_;
    press_ = {};
    if (deletions_ == press.deletions && press.inside && press.region->invert)
        press.region->Draw(*this, false);
    host_.SetHold(false);
}

} // namespace rip
