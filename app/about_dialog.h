// "About ZevlinPro" (template 155): the version line and a picture in a shaded panel.
#pragma once
#include "app/dialog_base.h"
#include "platform/ui/dc.h"

// The panel: the picture, 256 by 256 pixels, centred in the place of control 100.
class TAboutGroupBox : public TWindow {
public:
    TAboutGroupBox(TWindow* parent, int id, const TBitmap& picture);
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TAboutGroupBox"; }

private:
    const TBitmap& picture_;
};

class TAboutDialog : public TCenterDialog {
public:
    explicit TAboutDialog(TWindow* parent);
    void SetupWindow() override;
    // The picture resource the display calls for: 146 with more than 7 bits of colour per
    // pixel, else 145.
    static uint16_t PictureFor(int bitsPerPixel);

private:
    TBitmap picture_;
    TAboutGroupBox* panel_ = nullptr;
};
