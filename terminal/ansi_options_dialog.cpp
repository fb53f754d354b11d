#include "terminal/ansi_options_dialog.h"

#include "app/preference_dialogs.h"
#include "app/settings.h"
#include "platform/ui/controls.h"

TAnsiOptionsDialog::TAnsiOptionsDialog(TWindow* parent) : THelpDialog(parent, 177, 570) {
    new TCheckBox(this, 101);
    SetTransferBuffer(&Settings().Config.AnsiMusic);
}

int RunAnsiOptions(TWindow* parent) {
    const uint16_t before = Settings().Config.AnsiMusic;
    const int result = ExecDialog(new TAnsiOptionsDialog(parent));
    if (result == IDOK && Settings().Config.AnsiMusic != before)
        SaveConfigReported(parent);
    return result;
}
