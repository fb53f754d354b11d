// RIPscrip Options: the program-wide options of the RIPscrip emulation (TrueType faces
// for the stroke fonts, the flood fill type), edited in the settings record. Opened from
// the emulation options while the RIPscrip emulation is shown.
#pragma once
#include "app/dialog_base.h"

class TRipOptionsDialog : public THelpDialog {
public:
    explicit TRipOptionsDialog(TWindow* parent);
};

// Runs the dialog; on OK the settings file is written when an option changed (a failed
// write is reported). Returns the dialog's result.
int RunRipOptions(TWindow* parent);
