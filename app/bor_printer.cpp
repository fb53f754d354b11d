/*
 * Holds the program-wide printer pointer and makes that printer use the program's own templates
 * for its print, setup and abort windows.
 */
#include "app/bor_printer.h"

namespace {
TBorPrinter* gPrinter = nullptr;
constexpr uint16_t kPrintTemplate = 115;
constexpr uint16_t kSetupTemplate = 114;
constexpr uint16_t kAbortTemplate = 173;
} // namespace

TBorPrinter* Printer() {
    return gPrinter;
}
// Stores the pointer only; the printer set before it is not deleted here.
void SetPrinter(TBorPrinter* printer) {
    gPrinter = printer;
}

DEFINE_RESPONSE_TABLE1(TZevlinPrintDialog, TPrintDialog)
EV_COMMAND(998, CmF1Help), END_RESPONSE_TABLE;

TZevlinPrintDialog::TZevlinPrintDialog(TWindow* parent, TData& data)
    : TPrintDialog(parent, data, kPrintTemplate, kSetupTemplate) {}

bool TBorPrinter::ExecPrintDialog(TWindow* parent) {
    return TZevlinPrintDialog(parent, GetSetup()).Execute() == IDOK;
}

TWindow* TBorPrinter::CreateAbortWindow(TWindow* parent, TPrintout& printout) {
    auto* box = new TPrinterAbortDlg(parent, kAbortTemplate, printout.GetTitle(), GetDeviceName(),
                                     GetOutputPort());
    // A box whose window cannot be created is deleted here and null is returned, so callers must
    // allow for null.
    if (!box->Create()) {
        delete box;
        return nullptr;
    }
    box->Show(SW_SHOW);
    return box;
}
