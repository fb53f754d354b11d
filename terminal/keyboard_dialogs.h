// The key map of an emulation: "Emulation Keyboard Mapping" shows a 101-key or an 84-key
// keyboard made of buttons, a click on a key (or the key itself) opens "Key Assignment"
// with the key's four texts, and "Keyboard Mapping Options" sets how F10 and Num Lock
// work and how the picture takes keys.
#pragma once
#include <cstdint>
#include <string>

#include "app/dialog_base.h"
#include "app/dialog_controls.h"
#include "terminal/emulation_settings.h"

class TKeyboardDialog;

// A key of the picture: it shows its key when it gets the focus, and with key selection
// "Keystroke" it hands every key to the picture (F10 whatever the selection).
class TKeyButton : public TButton {
public:
    TKeyButton(TKeyboardDialog* parent, int id);
    LRESULT EvKeyDown(WPARAM vk, LPARAM data);
    LRESULT EvSysKeyDown(WPARAM vk, LPARAM data);
    LRESULT EvGetDlgCode(WPARAM, LPARAM);
    LRESULT EvSetFocus(WPARAM, LPARAM);

protected:
    TKeyboardDialog* keyboard_;

private:
    DECLARE_RESPONSE_TABLE(TKeyButton);
};

// A cursor key: while owner-drawn it draws a button face with an arrow.
class TArrowKeyButton : public TKeyButton {
public:
    enum TDirection : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
    TArrowKeyButton(TKeyboardDialog* parent, int id, int direction);
    // Switches between the arrow and the button's own label (skipped when already so).
    void SetOwnerDrawn(bool on);
    bool IsOwnerDrawn() const { return ownerDrawn_; }
    void DrawItem(DRAWITEMSTRUCT& item) override;

private:
    int direction_;
    bool ownerDrawn_ = false;
};

class TKeyboardDialog : public THelpDialog {
public:
    // Results besides 10 (Close): the keyboard type changed, show that picture next.
    enum : int { kShow101Keys = 200, kShow84Keys = 201 };
    TKeyboardDialog(TWindow* parent, uint16_t templateId, EmulationType* record);
    void SetupWindow() override;
    LRESULT EvCommand(UINT id, HWND ctl, uint16_t notify) override;
    // A key pressed while the picture has the keyboard.
    void KeyPressed(uint16_t vk, bool extended);
    // The key index a picture button stands for now; -1 for none.
    int KeyIndexOf(int id) const;
    void ShowKey(int id);
    bool KeypadDigits() const { return digits_; }

protected:
    TArrowKeyButton* keypadArrows_[4] = {}; // the keypad's 2, 4, 6 and 8

private:
    LRESULT EvKeyDownMsg(WPARAM vk, LPARAM data);
    void KeyClicked(int id);
    void OpenAssignment(int keyIndex);
    void SetKeypadDigits(bool digits);
    void ShowOptions();
    void CmOptions();
    void CmClose() { CloseWindow(10); }
    EmulationType* record_;
    bool digits_ = true;
    DECLARE_RESPONSE_TABLE(TKeyboardDialog);
};

class T101KeyboardDialog : public TKeyboardDialog {
public:
    T101KeyboardDialog(TWindow* parent, EmulationType* record);
    void SetupWindow() override;

private:
    TArrowKeyButton* grayArrows_[4];
};

class T84KeyboardDialog : public TKeyboardDialog {
public:
    T84KeyboardDialog(TWindow* parent, EmulationType* record);
};

// An edit of one key text: the stored caret text itself, or its bytes in decimal or
// hexadecimal; transfers the stored text (capacity bytes with its NUL).
class TKeyAssignEdit : public TInternationalEdit {
public:
    TKeyAssignEdit(TWindow* parent, int id, unsigned capacity);
    void SetupWindow() override;
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    bool CanClose() override;
    // Shows the text in another format; false (nothing changes) when it does not convert.
    bool SetFormat(int format);
    int Format() const { return format_; }
    // The stored text of what is shown; false when it does not convert, after selecting
    // the token in error and saying so.
    bool GetStoredText(std::string& stored);
    void SetStoredText(const std::string& stored);

private:
    void ApplyFormat();
    unsigned capacity_;
    int format_ = 0;
};

class TKeyAssignDialog : public THelpDialog {
public:
    // keyTexts: the key's four texts of kKeyStringSize bytes (normal, Shift, Ctrl,
    // Ctrl+Shift), changed only on OK.
    TKeyAssignDialog(TWindow* parent, const std::string& caption, char* keyTexts);
    void SetupWindow() override;
    TKeyAssignEdit* Edit(int shiftState) const { return edits_[shiftState]; }

private:
    void EvFormat(int id);
    void CmCharacter() { EvFormat(105); }
    void CmDecimal() { EvFormat(106); }
    void CmHex() { EvFormat(107); }
    std::string caption_;
    TKeyAssignEdit* edits_[kKeyShiftStates];
    int formatButton_ = 105;
    DECLARE_RESPONSE_TABLE(TKeyAssignDialog);
};

// The four keyboard words of a record (F10 mapped, F10 menu, Num Lock mapped, Num Lock
// keypad toggle) and the settings' key selection and keyboard type.
class TKeyboardOptionsDialog : public THelpDialog {
public:
    TKeyboardOptionsDialog(TWindow* parent, int16_t* keyboardWords);
    void SetupWindow() override;
    void CmOk();

private:
    DECLARE_RESPONSE_TABLE(TKeyboardOptionsDialog);
};
