#include "app/about_dialog.h"

namespace {
constexpr int kPanel = 100;
constexpr int kVersion = 104;
constexpr int kPictureSize = 256;
// The colour depth of the displays the program runs on: always true colour.
constexpr int kDisplayBits = 24;
} // namespace

TAboutGroupBox::TAboutGroupBox(TWindow* parent, int id, const TBitmap& picture)
    : TWindow(parent), picture_(picture) {
    Attr.Id = id;
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

void TAboutGroupBox::Paint(TDC& dc, bool, TRect&) {
    const TRect c = GetClientRect();
    dc.FillRect(c, RGB(192, 192, 192));
    dc.DrawBitmap((c.Width() - kPictureSize) / 2, (c.Height() - kPictureSize) / 2, picture_);
}

uint16_t TAboutDialog::PictureFor(int bitsPerPixel) {
    return bitsPerPixel > 7 ? 146 : 145;
}

TAboutDialog::TAboutDialog(TWindow* parent)
    : TCenterDialog(parent, 155), picture_(TBitmap::FromResource(PictureFor(kDisplayBits))) {}

void TAboutDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    SetDlgItemText(kVersion, "Version 1.01");
    // The panel lies inside the shaded frame of control 100.
    if (HWND frame = GetDlgItem(kPanel)) {
        const TRect r = GetChildRect(frame);
        panel_ = new TAboutGroupBox(this, kPanel, picture_);
        panel_->Attr.X = r.left + 2;
        panel_->Attr.Y = r.top + 2;
        panel_->Attr.W = r.Width() - 4;
        panel_->Attr.H = r.Height() - 4;
        panel_->Create();
    }
}
