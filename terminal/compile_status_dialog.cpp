#include "terminal/compile_status_dialog.h"

#include <cstdio>

#include "app/dialog_controls.h"

// clang-format off
DEFINE_RESPONSE_TABLE1(TStatusDialog, TCenterDialog)
    EV_COMMAND(IDCANCEL, CmCancel),
    EV_WM_CLOSE,
END_RESPONSE_TABLE;
// clang-format on

TStatusDialog::TStatusDialog(TWindow* parent) : TCenterDialog(parent, kResId) {
    for (int i = 0; i < 5; ++i)
        fields_[i] = new TSmartStatic(this, 101 + i, 64);
}

void TStatusDialog::ShowProgress(const TCompilerProgress& p) {
    char lines[24], current[24];
    std::snprintf(lines, sizeof lines, "%ld", long(p.linesProcessed));
    std::snprintf(current, sizeof current, "%ld", long(p.currentLine));
    fields_[0]->SetText(p.status ? p.status : "");
    fields_[1]->SetText(p.mainSource ? p.mainSource : "");
    fields_[2]->SetText(p.currentFile ? p.currentFile : "");
    fields_[3]->SetText(lines);
    fields_[4]->SetText(current);
}

// The driver asks whether to stop; the box itself stays until the driver removes it.
void TStatusDialog::CmCancel() {
    abort_ = true;
}

void TStatusDialog::EvClose() {
    abort_ = true;
}
