// Ansi Options: the program-wide option of the ANSI emulation (its music), edited in the
// settings record. Opened from the emulation options while the ANSI emulation is shown.
#pragma once
#include "app/dialog_base.h"

class TAnsiOptionsDialog : public THelpDialog {
public:
    explicit TAnsiOptionsDialog(TWindow* parent);
};

// Runs the dialog; on OK the settings file is written when the option changed (a failed
// write is reported). Returns the dialog's result.
int RunAnsiOptions(TWindow* parent);
