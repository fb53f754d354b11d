// The transfer option dialogs: the general protocol options and, from its buttons, the
// Zmodem, Kermit and ASCII options, each bound to its stretch of the settings record.
#pragma once
#include "app/dialog_base.h"

class TLongEdit;
class TRadioButton;

class TProtocolOptionsDialog : public THelpDialog {
public:
    explicit TProtocolOptionsDialog(TWindow* parent);
    void CmZmodem();
    void CmKermit();
    void CmAscii();

private:
    DECLARE_RESPONSE_TABLE(TProtocolOptionsDialog);
};

class TZmodemOptionsDialog : public THelpDialog {
public:
    explicit TZmodemOptionsDialog(TWindow* parent);
};

class TKermitOptionsDialog : public THelpDialog {
public:
    explicit TKermitOptionsDialog(TWindow* parent);
    // Loads the default values into the controls (not into the settings).
    void CmDefault();

private:
    TLongEdit* numbers_[8];
    TRadioButton* checks_[3];
    DECLARE_RESPONSE_TABLE(TKermitOptionsDialog);
};

class TAsciiOptionsDialog : public THelpDialog {
public:
    explicit TAsciiOptionsDialog(TWindow* parent);
};
