// The program's own dialog controls: they fit the class library's transfer mechanism to
// the program's records (32-bit numbers, 16-bit choices shared by several buttons, item
// numbers of combo boxes) and add a few behaviours of their own (a static that repaints
// only on change, a password field, OEM conversion of typed characters, a folder field
// that offers to create a missing folder).
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"

// A number edit: transfers a 32-bit signed integer, refused on OK outside min..max.
class TLongEdit : public TEdit {
public:
    TLongEdit(TWindow* parent, int id, unsigned textLen, int32_t min, int32_t max);
};

// One button of a group that shares one 16-bit choice: it writes its value when checked
// and is checked when the field holds its value. Only the last of the group advances the
// buffer, so the group occupies the one field.
class TEnumRadioButton : public TRadioButton {
public:
    TEnumRadioButton(TWindow* parent, int id, TGroupBox* group, uint16_t value,
                     uint16_t lastOfGroup);
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    uint16_t Value() const { return value_; }

private:
    uint16_t value_;
    uint16_t last_;
};

// A combo box that transfers its selected item number (16 bits). With no selection the
// field keeps its value: a field that indexes a table never receives -1.
class TValueComboBox : public TComboBox {
public:
    TValueComboBox(TWindow* parent, int id, unsigned textLen = 0);
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
};

// The 34 emulations by number.
class TEmulComboBox : public TValueComboBox {
public:
    using TValueComboBox::TValueComboBox;
    void SetupWindow() override;
};

// The 10 protocols by number.
class TProtoComboBox : public TValueComboBox {
public:
    using TValueComboBox::TValueComboBox;
    void SetupWindow() override;
};

// A static that is only told when its text changes, so frequent updates do not flicker.
class TSmartStatic : public TStatic {
public:
    TSmartStatic(TWindow* parent, int id, unsigned textLen);
    // 0 when the text is the one shown (nothing is done), else non-zero after showing it.
    // A longer text than textLen - 1 characters is cut to fit.
    int SetText(const char* text);

private:
    std::string shown_;
};

// A password field: shows one asterisk per character, focused or not; transfers the text.
class TPasswordEdit : public TEdit {
public:
    TPasswordEdit(TWindow* parent, int id, unsigned textLen);
    void SetupWindow() override;
    unsigned Transfer(void* buffer, TTransferDirection direction) override;

private:
    std::string text_;
};

// An edit that converts typed characters to the OEM set while the international-keys
// setting is on.
class TInternationalEdit : public TEdit {
public:
    TInternationalEdit(TWindow* parent, int id, unsigned textLen) : TEdit(parent, id, textLen) {}
    LRESULT EvChar(WPARAM key, LPARAM data);

private:
    DECLARE_RESPONSE_TABLE(TInternationalEdit);
};

// A folder field: transfers the folder without trailing separators, and on OK offers to
// create a folder that does not exist.
class TPathEdit : public TEdit {
public:
    TPathEdit(TWindow* parent, int id, unsigned textLen) : TEdit(parent, id, textLen) {}
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    bool CanClose() override;
    // The folder as the transfer reads it.
    std::string GetPath() const;
};

// A folder without its trailing separators; the root keeps its one.
std::string StripTrailingSeparators(std::string path);
