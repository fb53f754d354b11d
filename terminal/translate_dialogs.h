// "Emulation Translation Table": an emulation's incoming and outgoing translation tables
// side by side, each entry shown and typed as a character, a decimal or a hexadecimal
// value; "Edit Translation" changes one entry. The tables change only on OK.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"
#include "platform/ui/controls.h"

// One table as an owner-drawn list of its 256 entries: position, an arrow, value. The
// values live in the items until CopyToTable.
class TTranslateListBox : public TListBox {
public:
    TTranslateListBox(TWindow* parent, int id, uint8_t* table, bool incoming);
    void SetupWindow() override;
    void DrawItem(DRAWITEMSTRUCT& item) override;
    int Format() const { return format_; }
    // Repaints only when the format changes.
    void SetFormat(int format);
    uint8_t Value(int position) const { return uint8_t(GetItemData(position)); }
    // Edits the selected entry in "Edit Translation".
    void EditEntry();
    void CopyToTable();

private:
    uint8_t* table_;
    bool incoming_;
    int lineHeight_ = 0;
    int charWidth_ = 0;
    int format_ = 0;
};

class TTranslateDialog : public THelpDialog {
public:
    TTranslateDialog(TWindow* parent, uint8_t* incoming, uint8_t* outgoing);
    void SetupWindow() override;
    void CmOk();
    TTranslateListBox* Incoming() const { return incoming_; }
    TTranslateListBox* Outgoing() const { return outgoing_; }

private:
    void EvIncomingDblClk() { incoming_->EditEntry(); }
    void EvOutgoingDblClk() { outgoing_->EditEntry(); }
    void SetFormat(int format);
    void CmCharacter() { SetFormat(0); }
    void CmDecimal() { SetFormat(1); }
    void CmHex() { SetFormat(2); }
    TTranslateListBox* incoming_;
    TTranslateListBox* outgoing_;
    DECLARE_RESPONSE_TABLE(TTranslateDialog);
};

// "Edit Translation" (template 131 for the incoming table, 174 for the outgoing one):
// the position and its new value, in the list's format.
class TTranslateEntryDialog : public THelpDialog {
public:
    TTranslateEntryDialog(TWindow* parent, uint16_t templateId, int position, int16_t* value,
                          int format);
    void SetupWindow() override;
    void CmOk();

private:
    int position_;
    int16_t* value_;
    int format_;
    TEdit* positionEdit_;
    TEdit* valueEdit_;
    DECLARE_RESPONSE_TABLE(TTranslateEntryDialog);
};
