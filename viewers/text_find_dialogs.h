// The find dialogs of the text viewer (109) and of the editor (117 find, 116 replace). They
// are modeless and owned by their window; each one's transfer buffer is its window's find
// settings, so a search runs with what the dialog showed when its button was pressed.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"

#pragma pack(push, 1)
struct TViewFindSettings {
    char text[81] = {};
    uint16_t forward = 1;
    uint16_t backward = 0;
    uint16_t caseSensitive = 0;
};

struct TEditFindSettings {
    char text[81] = {};
    uint16_t caseSensitive = 0;
    uint16_t wholeWords = 0;
    uint16_t forward = 1;
    uint16_t backward = 0;
    uint16_t global = 1;
    uint16_t selected = 0;
    uint16_t fromCursor = 1;
    uint16_t entireScope = 0;
    char replacement[81] = {};
};
#pragma pack(pop)

// What the dialogs ask of their window. The window keeps its dialog object while it lives:
// closing the dialog only destroys its window, and the next command makes it anew.
class TFindOwner {
public:
    virtual ~TFindOwner() = default;
    // Find Next (mode 0), Replace (1) or Replace All (2), with the settings just copied.
    virtual void FindFromDialog(int mode) = 0;
};

class TViewFindDialog : public THelpDialog {
public:
    TViewFindDialog(TWindow* parent, TFindOwner& owner, TViewFindSettings& settings);
    void SetupWindow() override;
    void CmFindNext();
    void CmClose();
    void TextChanged();
    const char* GetClassName() override { return "TViewFindDialog"; }

private:
    void UpdateButtons();
    TFindOwner& owner_;
    DECLARE_RESPONSE_TABLE(TViewFindDialog);
};

class TEditFindDialog : public THelpDialog {
public:
    // replace: the Replace Text layout with its replacement edit and buttons.
    TEditFindDialog(TWindow* parent, TFindOwner& owner, TEditFindSettings& settings, bool replace);
    void SetupWindow() override;
    bool ReplaceMode() const { return replace_; }
    // Copies the controls into the settings.
    void Store() { TransferData(tdGetData); }
    void CmFindNext();
    void CmReplace();
    void CmReplaceAll();
    void CmClose();
    void TextChanged();
    const char* GetClassName() override { return "TEditFindDialog"; }

private:
    void UpdateButtons();
    void Run(int mode);
    TFindOwner& owner_;
    bool replace_;
    DECLARE_RESPONSE_TABLE(TEditFindDialog);
};

// The message of a search that found nothing, or of the replacements made, over the window
// that asked, with the dialog (if any) disabled meanwhile and the focus given back after.
void ShowFindStatus(TWindow* over, TDialog* dialog, const char* text, uint16_t icon);
