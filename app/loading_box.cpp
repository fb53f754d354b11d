/*
 * Paints a splash popup whose size derives from the bold 10-point system font. The constructor
 * measures that font on a one-pixel memory bitmap, before there is a window to draw in, and Paint
 * selects the same font again, so text and box scale together.
 */
#include "app/loading_box.h"

#include "platform/ui/dc.h"

namespace {
// The screen's default font: the measure of the box and the face of its text.
TFontSpec SystemFont() {
    TFontSpec f;
    f.pointSize = 10;
    f.weight = 700;
    return f;
}

const char* const kLines[4] = {
    "Version 1.01",
    "Serial, modem and fax",
    "communications for",
    "the Linux desktop",
};
} // namespace

TLoadingBox::TLoadingBox() : TWindow(nullptr) {
    Attr.Style = WS_POPUP | WS_VISIBLE;
    // 30 average characters wide and 10 characters high, centred on the screen.
    TBitmap probe(1, 1);
    TMemoryDC dc(probe);
    TFont font(SystemFont());
    dc.SelectFont(font);
    const TTextMetrics tm = dc.GetTextMetrics();
    Attr.W = 30 * tm.tmAveCharWidth;
    Attr.H = 10 * tm.tmHeight;
    Attr.X = (GetSystemMetricsScreenWidth() - Attr.W) / 2;
    Attr.Y = (GetSystemMetricsScreenHeight() - Attr.H) / 2;
}

void TLoadingBox::GetWindowClass(TWindowClass& wc) {
    wc.background = RGB(192, 192, 192);
    wc.cursor = 1;
}

void TLoadingBox::Paint(TDC& dc, bool, TRect&) {
    const TRect r = GetClientRect();
    dc.FrameRect(r, RGB(0, 0, 0));
    // A raised border inside the black frame.
    dc.SelectPen(RGB(255, 255, 255));
    // The pen position carries over the colour change: white runs up the left side and along the
    // top, then grey goes on from the top right corner, so these calls must keep their order.
    dc.MoveTo(1, r.bottom - 2);
    dc.LineTo(1, 1);
    dc.LineTo(r.right - 2, 1);
    dc.SelectPen(RGB(128, 128, 128));
    dc.LineTo(r.right - 2, r.bottom - 2);
    dc.LineTo(1, r.bottom - 2);

    const int x = r.Width() / 5 - 32;
    dc.DrawBitmap(x, 8, TBitmap::FromResource(1001));
    dc.DrawBitmap(x + 74, 8 + 2, TBitmap::FromResource(1002));

    TFont font(SystemFont());
    dc.SelectFont(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    const int lineHeight = dc.GetTextMetrics().tmHeight;
    // Centres the four lines below y = 78: with a client height of 160 and 16-pixel lines, 78 +
    // (160 - 78 - 64) / 2 = 87.
    const int top = 78 + (r.bottom - 78 - 4 * lineHeight) / 2;
    for (int i = 0; i < 4; ++i)
        dc.TextOut(x + 20, top + i * lineHeight, kLines[i]);
}
