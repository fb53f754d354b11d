/*
 * Lets the user edit two RIP options straight in the settings record, and saves the settings when
 * OK has changed either value.
 */
#include "rip/ui/rip_options_dialog.h"

#include <cstddef>

#include "app/dialog_controls.h"
#include "app/preference_dialogs.h"
#include "app/settings.h"

TRipOptionsDialog::TRipOptionsDialog(TWindow* parent) : THelpDialog(parent, 167, 546) {
    new TCheckBox(this, 101);
    new TEnumRadioButton(this, 102, nullptr, 0, 0);
    new TEnumRadioButton(this, 103, nullptr, 1, 0);
    new TEnumRadioButton(this, 104, nullptr, 2, 1);
    // RipFloodFill follows RipTrueType directly in the record.
    static_assert(offsetof(TZevlinConfig, RipFloodFill) == offsetof(TZevlinConfig, RipTrueType) + 2);
    // The buffer starts at RipTrueType and runs on into RipFloodFill, so the check box and the
    // radio group have to match the order and size of these two fields.
    SetTransferBuffer(&Settings().Config.RipTrueType);
}

int RunRipOptions(TWindow* parent) {
    const TZevlinConfig& config = Settings().Config;
    // These are copies, while config refers to the live record the dialog writes to; without them
    // there would be no old values to compare.
    const uint16_t trueType = config.RipTrueType, floodFill = config.RipFloodFill;
    const int result = ExecDialog(new TRipOptionsDialog(parent));
    if (result == IDOK && (config.RipTrueType != trueType || config.RipFloodFill != floodFill))
        SaveConfigReported(parent);
    return result;
}
