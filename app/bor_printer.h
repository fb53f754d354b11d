// The program's printer: the one printer object every printout of the program goes
// through, with the program's print dialog and abort box.
#pragma once
#include "platform/ui/printing.h"

// The print dialog of the program: F1 (command 998) beeps instead of opening help.
class TZevlinPrintDialog : public TPrintDialog {
public:
    TZevlinPrintDialog(TWindow* parent, TData& data);
    void CmF1Help() { MessageBeep(0); }

private:
    DECLARE_RESPONSE_TABLE(TZevlinPrintDialog);
};

class TBorPrinter : public TPrinter {
public:
    bool ExecPrintDialog(TWindow* parent) override;
    TWindow* CreateAbortWindow(TWindow* parent, TPrintout& printout) override;
};

// The application's printer: set by the start-up, null before and after.
TBorPrinter* Printer();
void SetPrinter(TBorPrinter* printer);
