// "Emulation Color": the foreground and background colour of one emulation, chosen from
// the sixteen named colours, with a sample in the chosen pair.
#pragma once
#include "app/dialog_base.h"

class TColorCombo;
class TColorSample;

class TPrettyColorDialog : public THelpDialog {
public:
    // colors: the caller's foreground and background values, changed only on OK.
    TPrettyColorDialog(TWindow* parent, TColorRef colors[2]);
    void EvColorChange();
    TColorRef Foreground() const;
    TColorRef Background() const;

private:
    TColorCombo* foreground_;
    TColorCombo* background_;
    TColorSample* sample_;
    DECLARE_RESPONSE_TABLE(TPrettyColorDialog);
};
