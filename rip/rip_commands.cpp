// The RIPscrip command set: the table by level and letter, and each command's checks and
// effects. A parameter out of its range makes the command do nothing at all.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "rip/rip_emulation.h"

namespace rip {

using namespace hostfs;

namespace {

constexpr double kDegree = 0.017453292516666667;

// The point at an angle (degrees) on the ellipse, truncated toward zero.
TRipPoint AnglePoint(int x, int y, int rx, int ry, int angle) {
    // Offsets are truncated before the centre is added, so the ellipse stays symmetrical: centre
    // 100, radius 50 and 45 degrees give 100 + 35 = 135, and 225 degrees gives 100 - 35 = 65,
    // where truncating the whole sum 64.6 would give 64. The y offset is subtracted because rows
    // count downward while angles run counter-clockwise.
    const double a = angle * kDegree;
    return {int16_t(x + int(rx * std::cos(a))), int16_t(y - int(ry * std::sin(a)))};
}

// The canvas treats the right and bottom of an arc's box as exclusive, hence the + 1: centre 100
// with radius 10 gives 90 to 111, which covers the 21 columns 90 to 110.
TRipRect Box(int x, int y, int rx, int ry) {
    return {x - rx, y - ry, x + rx + 1, y + ry + 1};
}

// Lets a command give its two corners in either order; without it a swapped pair would be an empty
// rectangle. The result is inclusive, unlike that of Box.
TRipRect Ordered(int x0, int y0, int x1, int y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Converts byte for byte, so the length and the position of every blank stay the same. Callers do
// this only when the current font is a host face, and before measuring.
std::string ToAnsi(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(OemToAnsiChar(uint8_t(c)));
    return out;
}

} // namespace

// A row pairs a command's parameter layout with its handler. The handlers read parameters by
// position, so a change to a layout string needs the matching P(n) indices changed too. The tables
// are built once, on the first call, and the returned reference stays valid afterwards.
const TRipEmulation::TCommandTable& TRipEmulation::RipCommandTable(int level) {
    using E = TRipEmulation;
    static const TCommandTable level0 = [] {
        TCommandTable t{};
        t['#'] = {nullptr, &E::RipNothing};
        t['*'] = {nullptr, &E::RipReset};
        t['='] = {"242", &E::RipLineStyle};
        t['>'] = {nullptr, &E::RipEraseEol};
        t['@'] = {"22T", &E::RipTextXY};
        t['A'] = {"22222", &E::RipArc};
        t['B'] = {"2222", &E::RipBar};
        t['C'] = {"222", &E::RipCircle};
        t['E'] = {nullptr, &E::RipEraseView};
        t['F'] = {"222", &E::RipFill};
        t['H'] = {nullptr, &E::RipHome};
        t['I'] = {"22222", &E::RipPieSlice};
        t['L'] = {"2222", &E::RipLine};
        t['O'] = {"222222", &E::RipOvalArc};
        t['P'] = {"2+", &E::RipPolygon};
        t['Q'] = {"2222222222222222", &E::RipSetPalette};
        t['R'] = {"2222", &E::RipRectangle};
        t['S'] = {"22", &E::RipFillStyle};
        t['T'] = {"T", &E::RipText};
        t['V'] = {"222222", &E::RipOvalArc};
        t['W'] = {"2", &E::RipWriteMode};
        t['X'] = {"22", &E::RipPixel};
        t['Y'] = {"2222", &E::RipFontStyle};
        t['Z'] = {"222222222", &E::RipBezier};
        t['a'] = {"22", &E::RipOnePalette};
        t['c'] = {"2", &E::RipColour};
        t['e'] = {nullptr, &E::RipEraseWindow};
        t['g'] = {"22", &E::RipGotoXY};
        t['i'] = {"222222", &E::RipOvalPieSlice};
        t['l'] = {"2+", &E::RipPolyLine};
        t['m'] = {"22", &E::RipMove};
        t['o'] = {"2222", &E::RipFilledOval};
        t['p'] = {"2+", &E::RipFillPoly};
        t['s'] = {"222222222", &E::RipFillPattern};
        t['v'] = {"2222", &E::RipViewPort};
        t['w'] = {"222211", &E::RipTextWindow};
        return t;
    }();
    static const TCommandTable level1 = [] {
        TCommandTable t{};
        t[27] = {"13T", &E::RipQuery};
        t['B'] = {"222422222222226", &E::RipButtonStyle};
        t['C'] = {"22221", &E::RipGetImage};
        t['D'] = {"32T", &E::RipDefine};
        t['E'] = {nullptr, &E::RipEndText};
        t['F'] = {"24T", &E::RipFileQuery};
        t['G'] = {"222222", &E::RipCopyRegion};
        t['I'] = {"22212T", &E::RipLoadIcon};
        t['K'] = {nullptr, &E::RipKillFields};
        t['M'] = {"22222115T", &E::RipMouse};
        t['P'] = {"2221", &E::RipPutImage};
        t['R'] = {"8T", &E::RipReadScene};
        t['T'] = {"22222", &E::RipBeginText};
        t['U'] = {"2222211T", &E::RipButton};
        t['W'] = {"1T", &E::RipWriteIcon};
        t['t'] = {"1T", &E::RipRegionText};
        return t;
    }();
    // Any level other than 0 gets the level 1 table. RipTransfer is in neither table, so its
    // dispatch does not come from here.
    return level == 0 ? level0 : level1;
}

// ---------------------------------------------------------------------------------------
// Drawing state

void TRipEmulation::ApplyWriteMode(bool on) {
    // XOR needs both the caller's request and write mode 1. Handlers that honour the write mode
    // bracket their drawing with true and false, which leaves the canvas in Copy for the commands
    // that do not ask.
    canvas_.SetRop(on && writeMode_ == 1 ? TRipRop::Xor : TRipRop::Copy);
}

// The canvas holds its own copy of the pen, so whatever changes colour_, lineStyle_ or thickness_
// must call this before the next line is drawn. Thickness 3 becomes width 2.
void TRipEmulation::UpdatePen() {
    canvas_.SetPen({colour_, lineStyle_, uint8_t(thickness_ > 1 ? 2 : 1)});
}

// Hands over the whole brush, user pattern included, even when the style does not use it. Like the
// pen, the canvas has a copy that goes stale until this runs.
void TRipEmulation::UpdateBrush() {
    TRipBrush brush;
    brush.style = fillStyle_;
    brush.colour = fillColour_;
    brush.user = userPattern_;
    canvas_.SetBrush(brush);
}

// Only pushes the current fields to the canvas and announces the palette; it resets none of the
// fields itself, so they must hold their reset values beforehand.
void TRipEmulation::ResetRipGraphics() {
    UpdatePen();
    UpdateBrush();
    canvas_.SetRop(TRipRop::Copy);
    env_->PaletteChanged();
}

// ---------------------------------------------------------------------------------------
// Level 0

void TRipEmulation::RipReset() {
    FullReset();
}

void TRipEmulation::RipLineStyle() {
    // P(1) is not read: the pen has no place for a user line pattern, and style 4 draws as dashed.
    if (P(0) > 4 || P(2) > 3)
        return;
    lineStyle_ = uint8_t(P(0));
    thickness_ = uint8_t(P(2));
    UpdatePen();
}

void TRipEmulation::RipEraseEol() {
    text_.EraseToEndOfRow();
    Changed();
}

int TRipEmulation::DrawText(int x, int y, std::string_view raw) {
    // Variables are expanded first, so that their values are converted and measured with the rest
    // of the text.
    std::string text = ExpandTextVariables(fields_, raw);
    if (fonts_->HostFace(font_))
        text = ToAnsi(text);
    int width = 0, height = 0;
    fonts_->Measure(text, font_, width, height);
    ApplyWriteMode(true);
    // For a direction other than 0 the start moves down by the text's length: y 100 and width 40
    // start at 140. The write mode must be applied before this call, because canvas_.Rop() is read
    // here.
    fonts_->Draw(canvas_, text, font_, x, font_.direction == 0 ? y : y + width, colour_,
                 canvas_.Rop());
    ApplyWriteMode(false);
    Changed();
    return width;
}

void TRipEmulation::RipTextXY() {
    if (!InBounds(P(0), P(1)))
        return;
    // Horizontal text leaves the position at its right end, so a following RipText carries on
    // there; text in the other direction leaves the position alone.
    const int width = DrawText(P16(0), P16(1), TextArg());
    if (font_.direction == 0)
        canvas_.MoveTo(P16(0) + width, P16(1));
}

void TRipEmulation::RipText() {
    const TRipPoint at = canvas_.Position();
    const int width = DrawText(at.x, at.y, TextArg());
    if (font_.direction == 0)
        canvas_.MoveTo(at.x + width, at.y);
}

// Turns the two angles into points on the ellipse, which the canvas uses as rays from the centre.
// Kind 0 draws an open arc, any other kind a pie filled with the brush. The write mode is not
// applied, so both draw in Copy.
void TRipEmulation::ArcShape(int x, int y, int start, int end, int rx, int ry, int kind) {
    const TRipPoint s = AnglePoint(x, y, rx, ry, start);
    const TRipPoint e = AnglePoint(x, y, rx, ry, end);
    const TRipRect box = Box(x, y, rx, ry);
    if (kind == 0) {
        canvas_.Arc(box, s, e);
        canvas_.SetPixel(e.x, e.y, colour_);
    } else {
        canvas_.Pie(box, s, e);
    }
    Changed();
}

void TRipEmulation::RipArc() {
    if (!InBounds(P(0), P(1)))
        return;
    // The vertical radius is 35/48 of the horizontal one, which equals 350/640 x 4/3, so the shape
    // looks round when the picture fills a 4:3 screen. Multiplying first keeps the precision: r =
    // 50 gives 1750 / 48 = 36.
    const int r = P16(4);
    ArcShape(P16(0), P16(1), P16(2), P16(3), r, r * 35 / 48, 0);
}

void TRipEmulation::RipPieSlice() {
    if (!InBounds(P(0), P(1)))
        return;
    const int r = P16(4);
    ArcShape(P16(0), P16(1), P16(2), P16(3), r, r * 35 / 48, 1);
}

void TRipEmulation::RipOvalArc() {
    // Equal angles are refused because the same start and end point means a full turn to the
    // canvas, as RipCircle uses it. RipArc has no such test, so equal angles there draw the whole
    // circle.
    if (!InBounds(P(0), P(1)) || P(2) == P(3))
        return;
    ArcShape(P16(0), P16(1), P16(2), P16(3), P16(4), P16(5), 0);
}

void TRipEmulation::RipOvalPieSlice() {
    if (!InBounds(P(0), P(1)))
        return;
    ArcShape(P16(0), P16(1), P16(2), P16(3), P16(4), P16(5), 1);
}

void TRipEmulation::RipCircle() {
    if (!InBounds(P(0), P(1)))
        return;
    const int x = P16(0), y = P16(1), rx = P16(2), ry = rx * 35 / 48;
    const TRipPoint from{int16_t(x + rx), int16_t(y)};
    // Passing one point as both start and end makes the arc run all the way round. The inside is
    // left untouched, unlike in RipFilledOval.
    canvas_.Arc(Box(x, y, rx, ry), from, from);
    Changed();
}

void TRipEmulation::RipFilledOval() {
    if (!InBounds(P(0), P(1)))
        return;
    canvas_.Ellipse(Box(P16(0), P16(1), P16(2), P16(3)));
    Changed();
}

void TRipEmulation::RipBar() {
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)))
        return;
    // FillRect includes both corners, so the rectangle goes in without the + 1 of Box. Only the
    // brush is used: a bar gets no outline.
    canvas_.FillRect(Ordered(P16(0), P16(1), P16(2), P16(3)));
    Changed();
}

void TRipEmulation::RipEraseView() {
    ClearScreen();
}

void TRipEmulation::RipFill() {
    // P(2) is the border colour at which the fill stops, not the colour it paints; that comes from
    // the current brush.
    if (P(0) >= kPictureWidth || P(1) >= kPictureHeight || P(2) > 15)
        return;
    canvas_.FloodFill(P16(0), P16(1), uint8_t(P(2)));
    Changed();
}

void TRipEmulation::RipHome() {
    text_.Home();
    SyncCaret();
}

void TRipEmulation::RipLine() {
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)))
        return;
    ApplyWriteMode(true);
    canvas_.MoveTo(P16(0), P16(1));
    canvas_.LineTo(P16(2), P16(3));
    ApplyWriteMode(false);
    // LineTo leaves out its end pixel, so it is added here. This comes after ApplyWriteMode(false)
    // and therefore paints in Copy, whatever the write mode.
    canvas_.SetPixel(P16(2), P16(3), colour_);
    Changed();
}

void TRipEmulation::RipRectangle() {
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)))
        return;
    const TRipRect r = Ordered(P16(0), P16(1), P16(2), P16(3));
    // The first corner is repeated to close the outline. As LineTo omits its end pixel, each
    // corner belongs to the segment that starts there: from 10,10 to 20,20 the top edge paints
    // columns 10 to 19 and the right edge begins at 20,10. With a thin pen XOR thus does not hit a
    // corner twice.
    const std::array<TRipPoint, 5> corners = {{{int16_t(r.left), int16_t(r.top)},
                                               {int16_t(r.right), int16_t(r.top)},
                                               {int16_t(r.right), int16_t(r.bottom)},
                                               {int16_t(r.left), int16_t(r.bottom)},
                                               {int16_t(r.left), int16_t(r.top)}}};
    ApplyWriteMode(true);
    canvas_.MoveTo(corners[0].x, corners[0].y);
    for (size_t i = 1; i < corners.size(); ++i)
        canvas_.LineTo(corners[i].x, corners[i].y);
    // A rectangle one pixel wide or high has no closing segment to paint its last pixel.
    if (r.left == r.right || r.top == r.bottom)
        canvas_.SetPixel(r.right, r.bottom, colour_, canvas_.Rop());
    ApplyWriteMode(false);
    Changed();
}

void TRipEmulation::RipPolygon() {
    if (P(0) < 1 || points_.size() < 2)
        return;
    ApplyWriteMode(true);
    canvas_.MoveTo(points_[0], points_[1]);
    // points_ is a flat list of x, y pairs, and i + 1 < size drops a coordinate left without its
    // partner. The loop follows the values that arrived, not the count in P(0).
    for (size_t i = 2; i + 1 < points_.size(); i += 2)
        canvas_.LineTo(points_[i], points_[i + 1]);
    canvas_.LineTo(points_[0], points_[1]);
    ApplyWriteMode(false);
    Changed();
}

void TRipEmulation::RipPolyLine() {
    if (P(0) < 1 || points_.size() < 2)
        return;
    ApplyWriteMode(true);
    canvas_.MoveTo(points_[0], points_[1]);
    for (size_t i = 2; i + 1 < points_.size(); i += 2)
        canvas_.LineTo(points_[i], points_[i + 1]);
    // The pixel of the last point stays unpainted, because LineTo excludes it and nothing is added
    // here. The position is left on that point.
    ApplyWriteMode(false);
    Changed();
}

void TRipEmulation::RipFillPoly() {
    if (P(0) < 2 || points_.size() < 4)
        return;
    std::vector<TRipPoint> pts;
    for (size_t i = 0; i + 1 < points_.size(); i += 2)
        pts.push_back({points_[i], points_[i + 1]});
    // The canvas gets the shape as one call rather than line by line, so the outline is a single
    // path whose pixels are painted once, which matters in XOR.
    ApplyWriteMode(true);
    canvas_.Polygon(pts);
    ApplyWriteMode(false);
    Changed();
}

void TRipEmulation::RipSetPalette() {
    // Starting from the current palette lets one bad value be skipped while the other entries
    // still change. RipOnePalette, with a single entry, simply does nothing.
    std::array<uint8_t, 16> palette = canvas_.Palette();
    // A value past the 64-colour table keeps its entry.
    for (size_t i = 0; i < 16; ++i)
        if (P(int(i)) < 64)
            palette[i] = uint8_t(P(int(i)));
    canvas_.SetPalette(palette);
    env_->PaletteChanged();
    Changed();
}

void TRipEmulation::RipOnePalette() {
    if (P(0) > 15 || P(1) >= 64)
        return;
    canvas_.SetPaletteEntry(P(0), uint8_t(P(1)));
    env_->PaletteChanged();
    Changed();
}

void TRipEmulation::RipFillStyle() {
    // Style 12 is refused here, so only RipFillPattern, which also supplies the rows, can select
    // the user pattern. The stored pattern survives a change to another style.
    if (P(0) > 11 || P(1) > 15)
        return;
    fillStyle_ = uint8_t(P(0));
    fillColour_ = uint8_t(P(1));
    UpdateBrush();
}

void TRipEmulation::RipFillPattern() {
    if (P(8) > 15)
        return;
    // Only the low 8 bits make a row, with bit 7 leftmost: 85 paints every second pixel from the
    // second on, and 257 becomes 1, the rightmost pixel alone.
    for (size_t i = 0; i < 8; ++i)
        userPattern_[i] = uint8_t(P(int(i)) & 0xFF);
    fillStyle_ = 12;
    fillColour_ = uint8_t(P(8));
    UpdateBrush();
}

void TRipEmulation::RipWriteMode() {
    if (P(0) > 1)
        return;
    writeMode_ = uint8_t(P(0));
    // The mode is only remembered. The canvas stays in Copy until a command that honours the mode
    // turns it on through ApplyWriteMode.
    canvas_.SetRop(TRipRop::Copy);
}

void TRipEmulation::RipPixel() {
    if (!InBounds(P(0), P(1)))
        return;
    canvas_.SetPixel(P16(0), P16(1), colour_);
    Changed();
}

void TRipEmulation::RipFontStyle() {
    if (P(0) > 10 || P(1) > 1 || P(2) > 10)
        return;
    font_.font = P(0);
    font_.direction = P(1);
    font_.size = P(2) == 0 ? 1 : P(2);
}

void TRipEmulation::RipBezier() {
    for (int i = 0; i < 8; i += 2)
        if (!InBounds(P(i), P(i + 1)))
            return;
    // The count is tested again in the form used for the division: zero would give an infinite
    // step, and a negative one would make t fall, so that the loop never ended.
    const int count = P16(8);
    if (P(8) < 1 || count < 1)
        return;
    const double x1 = P16(0), y1 = P16(1), x2 = P16(2), y2 = P16(3);
    const double x3 = P16(4), y3 = P16(5), x4 = P16(6), y4 = P16(7);
    ApplyWriteMode(true);
    canvas_.MoveTo(int(x1), int(y1));
    const double step = 1.0 / count;
    // Count 4 evaluates t at 0, 0.25, 0.5 and 0.75. With count 10 the summed steps end just below
    // 1 and give one more pass. The curve's end is therefore not left to the loop; the LineTo
    // after it goes to the fourth point exactly. The pass at t = 0 has no length and paints
    // nothing.
    for (double t = 0; t < 1; t += step) {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
        canvas_.LineTo(int(a * x1 + b * x2 + c * x3 + d * x4),
                       int(a * y1 + b * y2 + c * y3 + d * y4));
    }
    canvas_.LineTo(int(x4), int(y4));
    ApplyWriteMode(false);
    // The end pixel that LineTo omits, painted in Copy as in RipLine.
    canvas_.SetPixel(int(x4), int(y4), colour_);
    Changed();
}

void TRipEmulation::RipColour() {
    if (P(0) >= 16)
        return;
    // Affects lines, text and single pixels. The brush keeps its own fillColour_, which the fill
    // commands set.
    colour_ = uint8_t(P(0));
    UpdatePen();
}

void TRipEmulation::RipEraseWindow() {
    text_.ClearWindow();
    SyncCaret();
    Changed();
}

void TRipEmulation::RipGotoXY() {
    // Checked only: the cursor stays where it is.
    (void)(P(0) < text_.Columns() && P(1) < text_.Rows());
}

void TRipEmulation::RipMove() {
    if (!InBounds(P(0), P(1)))
        return;
    canvas_.MoveTo(P16(0), P16(1));
}

void TRipEmulation::RipViewPort() {
    // Checked only: no viewport is set.
    (void)(InBounds(P(0), P(1)) && InBounds(P(2), P(3)));
}

void TRipEmulation::RipTextWindow() {
    if (P(4) > 1)
        return;
    DefineTextWindow(P16(0), P16(1), P16(2), P16(3), P(4) == 1, P16(5), false);
    Changed();
}

// ---------------------------------------------------------------------------------------
// Level 1

void TRipEmulation::RipQuery() {
    if (P(0) > 2)
        return;
    const std::string_view text = TextArg();
    // Mode 0 sends the text at once. Modes 1 and 2 store it as the command for a click in the
    // graphics or the text area, replacing the earlier one; $OFF$ as the whole text clears it.
    if (P(0) == 0) {
        SendHostCommand(fields_, nullptr, text, 0, TRipSendCause::Automatic);
        return;
    }
    std::string& command = P(0) == 1 ? fields_.GraphicsClickCommand() : fields_.TextClickCommand();
    command = text == "$OFF$" ? std::string() : std::string(text);
}

void TRipEmulation::RipButtonStyle() {
    if (P(0) > 640 || P(1) > 350 || P(2) > 4)
        return;
    // These parameters are palette indices. All checks come before the first assignment, so a
    // refused command leaves the previous style whole rather than half changed.
    for (int i : {5, 6, 7, 8, 9, 12, 13})
        if (P(i) > 15)
            return;
    if (P(10) > 35)
        return;
    TRipButtonStyle& s = fields_.Style();
    s.width = P16(0);
    s.height = P16(1);
    s.orientation = P16(2);
    s.flags = uint16_t(P(3));
    s.bevel = P16(4);
    s.labelColour = P16(5);
    s.shadowColour = P16(6);
    s.brightColour = P16(7);
    s.darkColour = P16(8);
    s.surfaceColour = P16(9);
    s.group = P16(10);
    s.flags2 = uint16_t(P(11));
    s.underlineColour = P16(12);
    s.cornerColour = P16(13);
}

void TRipEmulation::RipGetImage() {
    // Swapped corners are refused here, not put in order as RipBar and RipCopyRegion do. A refused
    // command keeps the old clipboard.
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)) || P(2) < P(0) || P(3) < P(1))
        return;
    clipboard_ = TakeRipImage(canvas_, {P(0), P(1), P(2), P(3)});
}

void TRipEmulation::RipDefine() {
    if (P(0) > 7)
        return;
    RunRipDefineCommand(fields_, P(0), TextArg());
}

// Draws one line at regionY_ and leaves that row as it is; moving down is the caller's task.
// Justifying needs at least one blank and width to spare, otherwise the line starts at the left
// edge with its natural spacing.
void TRipEmulation::RegionLine(std::string_view line, bool justify) {
    int width = 0, height = 0;
    fonts_->Measure(line, font_, width, height);
    const int blanks = int(std::count(line.begin(), line.end(), ' '));
    const int extra = region_.right - region_.left - width;
    ApplyWriteMode(true);
    if (!justify || blanks == 0 || extra <= 0) {
        fonts_->Draw(canvas_, line, font_, region_.left, regionY_, colour_, canvas_.Rop());
    } else {
        // The extra width spread over the blanks, the first ones taking the remainder.
        int x = region_.left, seen = 0;
        size_t from = 0;
        while (from <= line.size()) {
            const size_t blank = line.find(' ', from);
            // A word is taken with the blank after it, so the blank's own width is already in w
            // and only the extra is added below.
            const std::string_view word =
                line.substr(from, blank == std::string_view::npos ? line.npos : blank - from + 1);
            fonts_->Draw(canvas_, word, font_, x, regionY_, colour_, canvas_.Rop());
            int w = 0, h = 0;
            fonts_->Measure(word, font_, w, h);
            x += w;
            if (blank == std::string_view::npos)
                break;
            // With 7 spare pixels and 3 blanks, 7 / 3 = 2 and the remainder is 1, so the gaps grow
            // by 3, 2 and 2 and the last word ends at the right edge.
            x += extra / blanks + (seen < extra % blanks ? 1 : 0);
            ++seen;
            from = blank + 1;
        }
    }
    ApplyWriteMode(false);
    Changed();
}

// RipRegionText with P(0) of 1 holds its last partial line back for the next command. Whatever is
// still held is drawn here, without justifying.
void TRipEmulation::RipEndText() {
    if (regionActive_ && !regionText_.empty())
        RegionLine(regionText_, false);
    regionText_.clear();
    regionActive_ = false;
}

void TRipEmulation::RipBeginText() {
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)))
        return;
    region_ = {P16(0), P16(1), P16(2), P16(3)};
    regionY_ = region_.top;
    // Text still held from an earlier region is dropped without being drawn.
    regionText_.clear();
    regionActive_ = true;
}

// Appends the text to what is held, then cuts off and draws full lines until the remainder fits
// the region's width. P(0) of 0 ends the paragraph and draws the remainder; 1 keeps it to join the
// next command's text.
void TRipEmulation::RipRegionText() {
    if (P(0) > 1 || !regionActive_ || regionY_ > region_.bottom)
        return;
    std::string text(TextArg());
    if (fonts_->HostFace(font_))
        text = ToAnsi(text);
    if (!regionText_.empty() && regionText_.back() != ' ')
        regionText_ += ' ';
    regionText_ += text;
    const int regionWidth = region_.right - region_.left;
    auto width = [&](std::string_view s) {
        int w = 0, h = 0;
        fonts_->Measure(s, font_, w, h);
        return w;
    };
    int w = 0, fontHeight = 0;
    // The height of one letter sets the spacing of all lines, so it does not depend on their
    // contents.
    fonts_->Measure("X", font_, w, fontHeight);
    while (width(regionText_) > regionWidth) {
        // The longest head that fits, cut at a blank.
        size_t cut = std::string::npos;
        // Heads are measured without their trailing blanks, and a head made only of blanks is
        // never taken. At 8 pixels a letter and a width of 64, "the quick brown" is cut after
        // "the" (24), because "the quick" needs 72; the next pass cuts after "quick".
        for (size_t at = regionText_.find(' '); at != std::string::npos;
             at = regionText_.find(' ', at + 1)) {
            size_t end = at;
            while (end > 0 && regionText_[end - 1] == ' ')
                --end;
            if (width(std::string_view(regionText_).substr(0, end)) > regionWidth)
                break;
            if (end > 0)
                cut = at;
        }
        size_t lineEnd = cut;
        if (cut == std::string::npos) {
            // A word wider than the region: broken where it fits.
            lineEnd = 0;
            while (lineEnd < regionText_.size() &&
                   width(std::string_view(regionText_).substr(0, lineEnd + 1)) <= regionWidth)
                ++lineEnd;
            // Not even one character fits. Without this return the loop would remove nothing and
            // never end.
            if (lineEnd == 0)
                return;
        }
        std::string_view line = std::string_view(regionText_).substr(0, lineEnd);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        // A line cut at a blank is justified, a broken word is not. The line is a view into
        // regionText_, so it must be drawn before the erase below.
        RegionLine(line, cut != std::string::npos);
        regionY_ += fontHeight + 3;
        // Skipping the blanks at the cut keeps the next line from starting indented.
        size_t rest = lineEnd;
        while (rest < regionText_.size() && regionText_[rest] == ' ')
            ++rest;
        regionText_.erase(0, rest);
        if (regionY_ > region_.bottom)
            return;
    }
    if (P(0) == 0) {
        if (!regionText_.empty())
            RegionLine(regionText_, false);
        regionY_ += fontHeight;
        regionText_.clear();
    }
}

void TRipEmulation::RipFileQuery() {
    if (P(0) > 4)
        return;
    std::string folder;
    // An empty name or folder leaves the stamp as it was made, and the host is still answered, as
    // for a missing file.
    const std::string bare = IconFolderFile(TextArg(), &folder);
    TFileStamp stamp;
    if (!bare.empty() && !folder.empty()) {
        const std::string found = FindIgnoringCase(folder, bare);
        if (!found.empty())
            stamp = FileStamp(JoinPath(folder, found));
    }
    const int mode = P(0);
    // Mode 0 answers just 1 or 0, without a carriage return. Mode 2 on a 1234-byte file gives
    // 1.1234 and a return; mode 3 adds the date and time, and mode 4 also puts the name before the
    // size. A missing file gives 0 in any mode, with the return from mode 1 up.
    std::string reply = stamp.exists ? "1" : "0";
    if (stamp.exists && mode >= 1) {
        if (mode == 4)
            reply.append(".").append(TextArg());
        if (mode >= 2)
            reply.append(".").append(std::to_string(stamp.size));
        if (mode >= 3) {
            // The stamp counts nanoseconds, time_t seconds. The reply shows local time, with
            // tm_mon raised by one because it counts from 0.
            const std::time_t t = std::time_t(stamp.modifiedNs / 1000000000);
            std::tm tm{};
            localtime_r(&t, &tm);
            char buf[32];
            std::snprintf(buf, sizeof buf, ".%02d/%02d/%02d.%02d:%02d:%02d", tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
            reply += buf;
        }
    }
    if (mode >= 1)
        reply += '\r';
    SendToHost(reply);
}

void TRipEmulation::RipCopyRegion() {
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)) || P(5) >= kPictureHeight)
        return;
    // Only the target row is a parameter, P(5); the column is that of the first corner. P(4) is
    // not read.
    canvas_.CopyBlock(Ordered(P16(0), P16(1), P16(2), P16(3)), P16(0), P16(5));
    Changed();
}

void TRipEmulation::PutClipboard(int x, int y, int mode) {
    if (!clipboard_)
        return;
    DrawRipImage(canvas_, x, y, clipboard_->image, mode);
    Changed();
}

void TRipEmulation::RipPutImage() {
    if (!InBounds(P(0), P(1)) || P(2) > 4)
        return;
    PutClipboard(P16(0), P16(1), P(2));
}

void TRipEmulation::RipLoadIcon() {
    if (!InBounds(P(0), P(1)) || P(2) > 4 || P(3) > 1)
        return;
    std::shared_ptr<const TRipImage> icon = LoadIcon(std::string(TextArg()));
    // With no icon the clipboard stays untouched, and a mark is drawn in the icon's place if there
    // is an icon store.
    if (!icon) {
        if (icons_)
            icons_->DrawNotFound(canvas_, P16(0), P16(1));
        Changed();
        return;
    }
    // Drawn through the clipboard's path, which it replaces only when asked.
    std::optional<TXYBitmap> keep = std::move(clipboard_);
    // The image is copied, so the clipboard does not depend on the shared icon. The old content
    // waits in keep and returns when P(3) is 0; with 1 the icon stays for later RipPutImage
    // commands.
    clipboard_ = TXYBitmap{*icon, P16(0), P16(1)};
    PutClipboard(P16(0), P16(1), P(2));
    if (P(3) == 0)
        clipboard_ = std::move(keep);
}

void TRipEmulation::RipKillFields() {
    fields_.DeleteAll();
}

void TRipEmulation::RipMouse() {
    if (!InBounds(P(1), P(2)) || !InBounds(P(3), P(4)) || P(5) > 1 || P(6) > 1)
        return;
    fields_.AddField(P16(1), P16(2), P16(3), P16(4), P(5) == 1, P(6) == 1, std::string(TextArg()));
}

void TRipEmulation::RipButton() {
    // The limit of 255 stops the cast to uint8_t from wrapping, which would turn 321 into 65.
    if (!InBounds(P(0), P(1)) || !InBounds(P(2), P(3)) || P(4) > 255)
        return;
    fields_.AddButton(P16(0), P16(1), P16(2), P16(3), uint8_t(P(4)), uint16_t(P(5)), TextArg());
    Changed();
}

void TRipEmulation::RipWriteIcon() {
    std::string folder;
    const std::string bare = IconFolderFile(TextArg(), &folder);
    if (!icons_ || !clipboard_ || bare.empty() || folder.empty())
        return;
    icons_->Save(folder, bare, clipboard_->image);
}

void TRipEmulation::RipReadScene() {
    // Only scenes inside the icon folder play, and no deeper than a few levels.
    std::string folder;
    const std::string bare = IconFolderFile(TextArg(), &folder);
    // A scene can itself contain this command, so playing one may come back here. The depth limit
    // ends a scene that calls itself.
    if (bare.empty() || folder.empty() || sceneDepth_ >= kMaxSceneDepth)
        return;
    const std::string found = FindIgnoringCase(folder, bare);
    std::string bytes;
    if (found.empty() || !ReadWholeFile(JoinPath(folder, found), bytes))
        return;
    // A character from the scene may lead to this object being destroyed. The weak pointer is a
    // local, so it can still be asked afterwards; once it has expired, no member may be touched,
    // not even sceneDepth_.
    const std::weak_ptr<int> alive = alive_;
    ++sceneDepth_;
    // The scene's first character is parsed as the start of a line, whatever state the command
    // that opened it left behind.
    state_ = kLineStart;
    for (char c : bytes) {
        // Character 26 is the DOS end-of-file mark; anything after it is not played.
        if (c == 26)
            break;
        ProcessRipChar(uint8_t(c));
        if (alive.expired())
            return;
        AfterChar();
    }
    --sceneDepth_;
}

// ---------------------------------------------------------------------------------------
// Level 9

void TRipEmulation::RipTransfer() {
    // Maps P(1) to the numbers StartTransfer expects: 0 to 3 become 1 to 4, 4 becomes 8, and 5 to
    // 7 stay as they are. The range check on P(1) must come before the lookup.
    static constexpr int kProtocols[] = {1, 2, 3, 4, 8, 5, 6, 7};
    const std::string_view text = TextArg();
    // The file name ends at the first <>, and text without that mark starts nothing. P(2) is
    // checked but not used further.
    const size_t cut = text.find("<>");
    if (cut == std::string_view::npos || P(0) > 1 || P(1) > 7 || P(2) > 5)
        return;
    const std::string folder = env_->IconFolder();
    if (folder.empty())
        return;
    const int protocol = kProtocols[P(1)];
    const std::string bare = IconFolderFile(text.substr(0, cut), nullptr);
    if (P(0) == 0) {
        // With P(0) of 0, protocols 0 to 3 need a name and get a full path, while 4 to 7 get just
        // the folder and ignore any name. With P(0) of 1 a name is required for all of them.
        if (P(1) <= 3) {
            if (bare.empty())
                return;
            env_->StartTransfer(false, protocol, JoinPath(folder, bare));
        } else {
            env_->StartTransfer(false, protocol, folder);
        }
        return;
    }
    if (bare.empty())
        return;
    env_->StartTransfer(true, protocol, JoinPath(folder, bare));
}

} // namespace rip
