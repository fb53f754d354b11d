// "Revise Phonebook Entry": edits one entry for the Add, Insert and Revise commands of the
// phonebook window. The entry is the caller's copy; the caller writes it after OK. The
// password always shows masked.
#pragma once
#include <cstdint>
#include <string>

#include "app/dialog_base.h"
#include "phonebook/phone_book.h"

class TDeviceComboBox;
class TControl;
class TStatic;

class TPhoneEntryDialog : public THelpDialog {
public:
    // caption: null keeps the template's.
    TPhoneEntryDialog(TWindow* parent, TPhoneBook& book, TPhoneEntry& entry, const char* caption);
    ~TPhoneEntryDialog() override;
    void SetupWindow() override;
    void CmOk();
    void CmClearStatistics();
    void CmEditNotes();
    void CmEditScript();
    void CmEditMacros();
    void CmEditRipIcons();
    void CmChangeIcon();
    const char* GetClassName() override { return "TPhoneEntryDialog"; }

private:
    // Moves each control's value to or from its field of the entry.
    void TransferFields(TTransferDirection direction);
    void ShowStatistics();
    // Control 200 shows the icon; the one it showed is released.
    void ShowIcon(const TIconHandle& icon);
    // A file chosen for the edit, then opened in the text editor.
    void EditFile(int editId, uint16_t titleId, uint16_t filterId, const std::string& startFolder);

    TPhoneBook& book_;
    TPhoneEntry& entry_;
    const char* caption_;
    TDeviceComboBox* device_;
    struct TField {
        TControl* control;
        void* field;
    };
    TField fields_[17];
    int fieldCount_ = 0;
    int16_t iconId_;
    std::string iconFile_;
    uint16_t shownIcon_ = 0; // the icon control 200 shows, made by this dialog
    DECLARE_RESPONSE_TABLE(TPhoneEntryDialog);
};
