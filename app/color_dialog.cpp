/*
 * Lets the user pick a foreground and a background colour and shows sample text in the chosen
 * pair. The sample stores no colours: a selection change in either combo only invalidates it, and
 * its Paint then asks the dialog, which asks the combos.
 */
#include "app/color_dialog.h"

#include "app/color_combo.h"
#include "platform/ui/dc.h"

// "Sample Text" in the foreground colour on the background colour.
class TColorSample : public TStatic {
public:
    // dlg is kept as a plain pointer and used only in Paint, by which time the dialog's
    // constructor has set both combos.
    TColorSample(TPrettyColorDialog* dlg, int id) : TStatic(dlg, id), dlg_(dlg) {
        SetOwnPaint(true);
    }
    void Paint(TDC& dc, bool, TRect&) override {
        const TRect r = GetClientRect();
        dc.FillRect(r, dlg_->Background());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(dlg_->Foreground());
        const std::string text = GetText();
        const TSize ext = dc.GetTextExtent(text);
        dc.TextOut((r.Width() - ext.cx) / 2, (r.Height() - ext.cy) / 2, text);
    }

private:
    TPrettyColorDialog* dlg_;
};

DEFINE_RESPONSE_TABLE1(TPrettyColorDialog, THelpDialog)
EV_CHILD_NOTIFY(101, CBN_SELCHANGE, EvColorChange),
    EV_CHILD_NOTIFY(102, CBN_SELCHANGE, EvColorChange), END_RESPONSE_TABLE;

TPrettyColorDialog::TPrettyColorDialog(TWindow* parent, TColorRef colors[2])
    : THelpDialog(parent, 147, 565) {
    // The combos are created in the order of the caller's array: foreground for colors[0],
    // background for colors[1]. Swapping these lines would swap the colours.
    foreground_ = new TColorCombo(this, 101);
    background_ = new TColorCombo(this, 102);
    sample_ = new TColorSample(this, 103);
    SetTransferBuffer(colors);
}

void TPrettyColorDialog::EvColorChange() {
    sample_->Invalidate(true);
}

TColorRef TPrettyColorDialog::Foreground() const {
    return foreground_->GetColor();
}
TColorRef TPrettyColorDialog::Background() const {
    return background_->GetColor();
}
