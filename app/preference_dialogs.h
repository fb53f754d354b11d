// The preference dialogs of the Options menu: folders, files, the outside viewer and
// editor, fax identity and the default phonebook, each bound to its stretch of the
// settings record; and the emulation chooser.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"

class TListBox;

class TPathPreferenceDialog : public THelpDialog {
public:
    explicit TPathPreferenceDialog(TWindow* parent);
    void CmEditButton(UINT id);

private:
    DECLARE_RESPONSE_TABLE(TPathPreferenceDialog);
};

class TFilePreferenceDialog : public THelpDialog {
public:
    explicit TFilePreferenceDialog(TWindow* parent);
    void CmEditButton(UINT id);

private:
    DECLARE_RESPONSE_TABLE(TFilePreferenceDialog);
};

class TProgramPreferenceDialog : public THelpDialog {
public:
    explicit TProgramPreferenceDialog(TWindow* parent);
    void CmEditButton(UINT id);

private:
    DECLARE_RESPONSE_TABLE(TProgramPreferenceDialog);
};

class TFaxSendPreferenceDialog : public THelpDialog {
public:
    explicit TFaxSendPreferenceDialog(TWindow* parent);
    void CmEditButton(UINT id);

private:
    DECLARE_RESPONSE_TABLE(TFaxSendPreferenceDialog);
};

class TPhonebookOptionsDialog : public THelpDialog {
public:
    explicit TPhonebookOptionsDialog(TWindow* parent);
    void CmEditButton(UINT id);

private:
    DECLARE_RESPONSE_TABLE(TPhonebookOptionsDialog);
};

// Picks one of the 34 emulations into the caller's number; OK and a double-click take the
// selected row (nothing happens without one).
class TSelectEmulationDialog : public THelpDialog {
public:
    TSelectEmulationDialog(TWindow* parent, uint16_t* emulation);
    void SetupWindow() override;
    void CmOk();
    void EvListDblClk();

private:
    uint16_t* emulation_;
    TListBox* list_;
    DECLARE_RESPONSE_TABLE(TSelectEmulationDialog);
};

// Writes the settings file after an option dialog; a failed save is reported over the
// parent. True when it was saved.
bool SaveConfigReported(TWindow* parent);
