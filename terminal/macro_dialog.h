// Macro Keys: edits the live macro-key table one number key at a time (the four texts and
// labels of its modifier sets), and creates, loads and saves macro-key files and picks the
// one loaded at start-up. Files change only through Load and Save.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"
#include "app/settings.h"
#include "platform/ui/controls.h"

class TKeyAssignEdit;
class TEdit;
class TMacroDialog;

// The "Number Keys" frame: draws itself and the mark around the current key's button.
class TMacroGroupBox : public TGroupBox {
public:
    TMacroGroupBox(TMacroDialog* dialog, int id);
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;

private:
    TMacroDialog* dialog_;
};

class TMacroDialog : public TCloseDialog {
public:
    static constexpr int kFirstKeyButton = 123; // "&0"; key k is 123 + k
    static constexpr int kCharacterFormat = 115;

    TMacroDialog(TWindow* parent, TMacroKeyTable* table);
    void SetupWindow() override;
    // Asks to save changes first; Cancel there (or in the save dialog) keeps the dialog.
    bool CanClose() override;

    int CurrentKey() const { return key_; }
    bool Modified() const { return modified_ != 0; }
    // The button of key k in dialog coordinates, grown by 3 pixels on every side.
    TRect MarkRect(int key) const;

    void CmKey(UINT id);
    void CmFormat(UINT id);
    void CmNew();
    void CmLoad();
    // True when the table was written to a file.
    bool CmSave();
    void CmSetDefault();
    void CmClose();

private:
    void ShowKey(int key);
    void ShowCaption();
    void ShowDefault();
    bool AnyEditChanged();
    void ResetChangeMarks();
    // After New or Load: key 1 shown afresh, nothing changed.
    void Refresh();
    void RedrawMark();
    void CheckFormatButton();

    TMacroKeyTable* table_;
    int16_t key_ = -1;
    int format_ = kCharacterFormat;
    int16_t modified_ = 0;
    TKeyAssignEdit* texts_[4] = {};
    TEdit* labels_[4] = {};
    TMacroGroupBox* group_;
    DECLARE_RESPONSE_TABLE(TMacroDialog);
};
