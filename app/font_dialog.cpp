/*
 * Lets the user pick a fixed-pitch face and a cell size, and previews the choice in two controls.
 * SetupWindow builds the table of faces once. The handlers then go through ShowSizes or
 * TakeSelection, which point chosen_ at an entry of that table and repaint both samples, and these
 * read it back through Chosen(). The table must not change after set-up, or chosen_ would dangle.
 * The caller's LOGFONT is written only in CmOk.
 */
#include "app/font_dialog.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "app/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/pattern_brush.h"

namespace {

constexpr const char* kSample = "AaBbYyZz";

std::string FaceOf(const LOGFONT& lf) {
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // read no further.
    return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
}

TFontSpec SpecOf(const LOGFONT& lf) {
    TFontSpec spec;
    spec.face = FaceOf(lf);
    // A height of 0 becomes 12, so the samples have a definite size to draw.
    spec.height = lf.lfHeight ? lf.lfHeight : 12;
    spec.weight = lf.lfWeight;
    spec.italic = lf.lfItalic != 0;
    return spec;
}

// Windows' MulDiv: a * b / c rounded to the nearest.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return 0;
    // The product is formed in 64 bits so that it cannot overflow. Half the divisor, with the
    // product's sign, rounds to the nearest: 7 * 8 / 16 is 56 + 8 over 16, which gives 4.
    const long long p = (long long)a * b;
    return int((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

} // namespace

std::vector<TFontDialog::TFontFace>
BuildFontFaces(const std::vector<TFontFaceInfo>& faces,
               std::vector<LOGFONT> (*rasterSizes)(const std::string&)) {
    std::vector<TFontDialog::TFontFace> out;
    for (const TFontFaceInfo& f : faces) {
        if (f.fontType != RASTER_FONTTYPE && f.fontType != TRUETYPE_FONTTYPE)
            continue;
        // Only the low four bits, the pitch, are compared; the family in the upper bits does not
        // matter.
        if ((f.pitchAndFamily & 0x0F) != FIXED_PITCH)
            continue;
        // The name needs room for its terminating zero in lfFaceName, as the memcpy below copies
        // size() + 1 bytes.
        if (f.name.empty() || f.name.size() >= sizeof(LOGFONT::lfFaceName))
            continue;
        // One search serves two ends: it finds a face of the same name, ignoring case, and
        // otherwise the place that keeps the table sorted. The iterator stays valid down to the
        // insert because nothing changes the table in between. Of equal names the first one listed
        // wins.
        auto at =
            std::lower_bound(out.begin(), out.end(), f.name, [](const auto& a, const auto& n) {
                return strcasecmp(a.name.c_str(), n.c_str()) < 0;
            });
        if (at != out.end() && strcasecmp(at->name.c_str(), f.name.c_str()) == 0)
            continue;
        TFontDialog::TFontFace face;
        face.name = f.name;
        face.scalable = f.fontType == TRUETYPE_FONTTYPE;
        if (face.scalable) {
            for (int h = 6; h <= 39; ++h) {
                LOGFONT lf{};
                lf.lfHeight = int16_t(h);
                // The width keeps the proportions of the face's own metrics: with an average width
                // of 8 at height 16, height 12 gets width 6.
                lf.lfWidth = int16_t(MulDiv(h, f.aveCharWidth, f.height));
                lf.lfWeight = 400;
                lf.lfCharSet = 1;
                lf.lfOutPrecision = 4;
                std::memcpy(lf.lfFaceName, f.name.c_str(), f.name.size() + 1);
                face.sizes.push_back(lf);
            }
        } else if (rasterSizes) {
            for (const LOGFONT& lf : rasterSizes(f.name)) {
                // Width counts first, then height: 8 x 16 gives 524304 and 9 x 8 gives 589832, so
                // the narrower size comes first although it is taller.
                const long key = long(lf.lfWidth) * 65536 + lf.lfHeight;
                auto pos = std::lower_bound(face.sizes.begin(), face.sizes.end(), key,
                                            [](const LOGFONT& a, long k) {
                                                return long(a.lfWidth) * 65536 + a.lfHeight < k;
                                            });
                if (pos != face.sizes.end() && pos->lfWidth == lf.lfWidth &&
                    pos->lfHeight == lf.lfHeight)
                    continue;
                face.sizes.insert(pos, lf);
            }
        }
        // A raster face is entered even when it has no sizes; its size list is then empty.
        out.insert(at, std::move(face));
    }
    return out;
}

int NearestFontSize(const std::vector<LOGFONT>& sizes, int width, int height) {
    int best = -1;
    long bestDist = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Squared distances are enough for comparing, so no root is taken. For a wanted 8 x 14,
        // the sizes 8 x 12 and 8 x 16 both give 4, and the strict comparison keeps the earlier
        // one.
        const long dw = sizes[i].lfWidth - width, dh = sizes[i].lfHeight - height;
        const long d = dw * dw + dh * dh;
        if (best < 0 || d < bestDist)
            best = int(i), bestDist = d;
    }
    return best;
}

// ---------------------------------------------------------------------------------------

// The sample text in the chosen font, centred on white.
class TFontSampleText : public TStatic {
public:
    TFontSampleText(TFontDialog* dlg, int id) : TStatic(dlg, id), dlg_(dlg) { SetOwnPaint(true); }
    void Paint(TDC& dc, bool, TRect&) override {
        const TRect r = GetClientRect();
        dc.FillRect(r, RGB(255, 255, 255));
        // Without a face name only the white ground is drawn.
        if (!dlg_->Chosen().lfFaceName[0])
            return;
        TFont font(SpecOf(dlg_->Chosen()));
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        const TSize ext = dc.GetTextExtent(kSample);
        dc.TextOut((r.Width() - ext.cx) / 2, (r.Height() - ext.cy) / 2, kSample);
    }

private:
    TFontDialog* dlg_;
};

// A scale drawing of the main frame with the terminal screen in the chosen font.
class TFontSampleView : public TStatic {
public:
    TFontSampleView(TFontDialog* dlg, int id, int columns, int rows, TColorRef background)
        : TStatic(dlg, id), dlg_(dlg), columns_(columns), rows_(rows), background_(background) {
        SetOwnPaint(true);
    }
    void Paint(TDC& dc, bool, TRect&) override;

private:
    TFontDialog* dlg_;
    // The size of the terminal screen in characters; Paint multiplies it by the cell size of the
    // chosen font.
    int columns_, rows_;
    TColorRef background_;
};

void TFontSampleView::Paint(TDC& dc, bool, TRect&) {
    const TRect R = GetClientRect();
    dc.FillRect(R, RGB(0, 0, 0));
    // The main frame and the terminal window inside it, on the screen.
    TRect F(0, 0, GetSystemMetricsScreenWidth(), GetSystemMetricsScreenHeight());
    // These rectangles serve only while there is no created main window; otherwise its real ones
    // replace them.
    TRect C(F.left, F.top + 42, F.right, F.bottom);
    if (TApplication* app = TApplication::Current())
        if (TFrameWindow* main = app->GetMainWindow(); main && main->IsCreated()) {
            F = main->GetWindowRect();
            TWindow* client = main->GetClientWindow();
            C = client && client->IsCreated() ? client->GetWindowRect() : F;
        }
    // Keeps the scale below from dividing by zero or becoming zero or negative.
    if (F.Height() <= 0 || R.Height() <= 2)
        return;
    // The height alone sets the scale and the width follows from it. A control 102 pixels high and
    // a frame of 1200 x 1000 give 0.1, so the drawing is 120 x 100.
    const double s = double(R.Height() - 2) / F.Height();
    const int mw = int(F.Width() * s), mh = R.Height() - 2;
    const TRect M(R.left + (R.Width() - mw) / 2, 1, R.left + (R.Width() - mw) / 2 + mw, 1 + mh);
    TRect client(M.left + 1, M.top + int((C.top - F.top) * s), M.right - 1,
                 M.top + int((C.bottom - F.top) * s));
    // Leaves at least 5 rows at the top for the border (1), the caption (2) and the menu (2),
    // which would be too thin to see at true scale. The next line keeps the bottom border free.
    client.top = std::max(client.top, M.top + 5);
    client.bottom = std::min(client.bottom, M.bottom - 1);
    const int b = 1; // border width
    const TColorRef border = RGB(192, 192, 192), caption = RGB(0, 0, 128),
                    menu = RGB(192, 192, 192);
    dc.FillRect(TRect(M.left, M.top, M.left + b, M.bottom), border);
    dc.FillRect(TRect(M.right - b, M.top, M.right, M.bottom), border);
    dc.FillRect(TRect(M.left, M.top, M.right, M.top + b), border);
    dc.FillRect(TRect(M.left, client.bottom, M.right, M.bottom), border);
    dc.FillRect(TRect(M.left + b, M.top + b, M.right - b, M.top + 3 * b), caption);
    dc.FillRect(TRect(M.left + b, M.top + 3 * b, M.right - b, M.top + 5 * b), menu);
    if (client.IsEmpty())
        return;
    const TZevlinConfig& cfg = Settings().Config;
    FillPattern(dc, client, cfg.DesktopPatternBits, cfg.DesktopForeground, cfg.DesktopBackground);

    TFont font(SpecOf(dlg_->Chosen()));
    dc.SelectFont(font);
    const TTextMetrics tm = dc.GetTextMetrics();
    // At scale 0.1 a screen of 80 x 24 cells of 8 x 16 pixels becomes 64 x 38; the fraction is
    // dropped.
    const int tw = int(columns_ * tm.tmAveCharWidth * s), th = int(rows_ * tm.tmHeight * s);
    TRect t(client.left + (client.Width() - tw) / 2, client.top + (client.Height() - th) / 2, 0, 0);
    t.right = t.left + tw;
    t.bottom = t.top + th;
    // Both flags must be taken before t is cut to the client area, since afterwards it no longer
    // sticks out.
    const bool cutH = t.left < client.left || t.right > client.right;
    const bool cutV = t.top < client.top || t.bottom > client.bottom;
    t = TRect(std::max(t.left, client.left), std::max(t.top, client.top),
              std::min(t.right, client.right), std::min(t.bottom, client.bottom));
    dc.FrameRect(t, RGB(192, 192, 192));
    dc.FillRect(TRect(t.left + 1, t.top + 1, t.right - 1, t.bottom - 1), background_);
    // White arrows where the screen does not fit: tip 5 pixels from the anchor.
    static const TPoint kArrow[7] = {{0, 5}, {-4, 1}, {-1, 1}, {-1, -5}, {1, -5}, {1, 1}, {4, 1}};
    // The table's arrow points down. Swapping x and y makes it point right, and negating turns
    // down into up and right into left.
    auto arrow = [&](TPoint at, bool horizontal, bool negate) {
        TPoint pts[7];
        for (int i = 0; i < 7; ++i) {
            int x = kArrow[i].x, y = kArrow[i].y;
            if (horizontal)
                std::swap(x, y);
            if (negate)
                x = -x, y = -y;
            pts[i] = TPoint(at.x + x, at.y + y);
        }
        FillPolygon(dc, pts, 7, RGB(255, 255, 255));
    };
    const int midX = (t.left + t.right) / 2, midY = (t.top + t.bottom) / 2;
    if (cutH) {
        // The anchor lies 7 pixels in and the tip 5 further out, so the arrow ends 2 pixels inside
        // the edge; the -8 on the opposite side allows for the exclusive right edge.
        arrow(TPoint(t.left + 7, midY), true, true);
        arrow(TPoint(t.right - 8, midY), true, false);
    }
    if (cutV) {
        arrow(TPoint(midX, t.top + 7), false, true);
        arrow(TPoint(midX, t.bottom - 8), false, false);
    }
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TFontDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), EV_CHILD_NOTIFY(101, CBN_EDITCHANGE, EvFaceEdit),
    EV_CHILD_NOTIFY(101, CBN_SELCHANGE, EvFaceSelChange),
    EV_CHILD_NOTIFY(102, LBN_SELCHANGE, EvSizeSelChange), END_RESPONSE_TABLE;

TFontDialog::TFontDialog(TWindow* parent, LOGFONT* font, int columns, int rows,
                         TColorRef background)
    : THelpDialog(parent, 165, 519), font_(font), chosen_(font) {
    // The two samples keep a pointer to this dialog and ask it for the chosen font each time they
    // paint.
    faceBox_ = new TComboBox(this, 101);
    sizeList_ = new TListBox(this, 102);
    sampleText_ = new TFontSampleText(this, 103);
    sampleView_ = new TFontSampleView(this, 104, columns, rows, background);
}

void TFontDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    faces_ = BuildFontFaces(EnumFontFaces(), EnumFontSizes);
    // Positions in the box are used as indexes into faces_, so both must have the same order.
    for (const TFontFace& f : faces_)
        faceBox_->AddString(f.name.c_str());
    const std::string current = FaceOf(*font_);
    int found = -1;
    // The match is exact, case included. Without one found stays -1, the size list is empty and
    // the caller's font remains chosen.
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].name == current)
            found = int(i);
    if (found >= 0) {
        faceBox_->SetSelIndex(found);
        faceBox_->SetText(faces_[size_t(found)].name.c_str());
    }
    ShowSizes(found);
}

void TFontDialog::ShowSizes(int face) {
    // Must be set before TakeSelection, which uses it to look up the sizes.
    shownFace_ = face;
    sizeList_->ClearList();
    if (face < 0 || size_t(face) >= faces_.size()) {
        TakeSelection();
        return;
    }
    const TFontFace& f = faces_[size_t(face)];
    char text[32];
    for (const LOGFONT& lf : f.sizes) {
        std::snprintf(text, sizeof text, "%d x %d", lf.lfWidth, lf.lfHeight);
        sizeList_->AddString(text);
    }
    // chosen_ still points at the previous choice here, so a change of face keeps the size as near
    // as it can. Coming from 8 x 16, a face with 8 x 15 and 9 x 16 takes the first, as both are 1
    // away.
    const int nearest = NearestFontSize(f.sizes, chosen_->lfWidth, chosen_->lfHeight);
    if (nearest >= 0)
        sizeList_->SetSelIndex(nearest);
    TakeSelection();
}

void TFontDialog::TakeSelection() {
    const int sel = sizeList_->GetSelIndex();
    // With no face or no size selected the earlier choice stands; the samples are repainted either
    // way.
    if (shownFace_ >= 0 && sel >= 0 && size_t(sel) < faces_[size_t(shownFace_)].sizes.size())
        chosen_ = &faces_[size_t(shownFace_)].sizes[size_t(sel)];
    sampleText_->Invalidate(true);
    sampleView_->Invalidate(true);
}

void TFontDialog::EvFaceEdit() {
    // The search starts from the top of the list. A result of -1 empties the size list.
    ShowSizes(faceBox_->FindString(faceBox_->GetText().c_str(), -1));
}

void TFontDialog::EvFaceSelChange() {
    ShowSizes(faceBox_->GetSelIndex());
}

void TFontDialog::EvSizeSelChange() {
    // The face named in the edit field, then the chosen size.
    const std::string name = faceBox_->GetText();
    int face = -1;
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].name == name)
            face = int(i);
    // The size list is not refilled here. If the text names no face exactly, shownFace_ becomes -1
    // and TakeSelection leaves the choice alone.
    shownFace_ = face;
    TakeSelection();
}

void TFontDialog::CmOk() {
    // Until a size is taken chosen_ is font_ itself, and memcpy must not be given overlapping
    // memory. Otherwise the whole description is replaced, not only face and size.
    if (chosen_ != font_)
        std::memcpy(font_, chosen_, sizeof(LOGFONT));
    CloseWindow(IDOK);
}
