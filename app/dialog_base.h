// The dialog bases every dialog of the program is built on, the message box, and the
// helpers that run dialogs, open help and wait while messages keep flowing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

// Centres itself over its parent when it is set up.
class TCenterDialog : public TDialog {
public:
    TCenterDialog(TWindow* parent, uint16_t resId) : TDialog(parent, resId) {}
    void SetupWindow() override;
};

// A centred dialog with a help context; its Help button (and F1) is command 998.
class THelpDialog : public TCenterDialog {
public:
    THelpDialog(TWindow* parent, uint16_t resId, int32_t helpContext)
        : TCenterDialog(parent, resId), helpContext_(helpContext) {}
    int32_t HelpContext() const { return helpContext_; }
    void CmHelp();

private:
    int32_t helpContext_;
    DECLARE_RESPONSE_TABLE(THelpDialog);
};

// A help dialog whose Close button (command 10) ends it with 10.
class TCloseDialog : public THelpDialog {
public:
    using THelpDialog::THelpDialog;
    void CmClose() { CloseWindow(10); }

private:
    DECLARE_RESPONSE_TABLE(TCloseDialog);
};

// A centred message with a system icon and one of the button templates.
class TMessageBox : public TCenterDialog {
public:
    TMessageBox(TWindow* parent, const char* message, const char* caption, HICON icon,
                uint16_t templateId)
        : TCenterDialog(parent, templateId), caption_(caption), message_(message), icon_(icon) {}
    void SetupWindow() override;
    void CmYes() { CloseWindow(IDYES); }
    void CmYesToAll() { CloseWindow(900); }
    void CmNo() { CloseWindow(IDNO); }
    // The widest a message's lines grow to, in dialog units.
    static constexpr int kMaxTextWidthDu = 280;

private:
    // Grows the box until the static shows the whole message.
    void FitText();
    const char* caption_;
    const char* message_;
    HICON icon_;
    DECLARE_RESPONSE_TABLE(TMessageBox);
};

// The button template and the icon of a message-box style.
uint16_t MessageBoxTemplate(uint16_t style);
HICON MessageBoxIcon(uint16_t style);
// Shows a message box; returns the id of the button that closed it (1 OK, 2 Cancel,
// 6 Yes, 7 No or Hangup, 900 Yes To All).
int ShowMessageBox(TWindow* parent, const char* text, const char* caption, uint16_t style);
// An error box (caption "Error") with the text of string textId, its %s codes taking arg
// and then the text of errno.
void ShowErrorBox(TWindow* owner, uint16_t textId, const std::string& arg = {});

// Runs a new dialog object modally, deletes it and returns the id that ended it.
int ExecDialog(TDialog* dialog);

// Centres any window over its parent (or the screen), keeping it on the screen.
void CenterOverParent(TWindow& window);
// The rule behind it: where a window of size w x h goes over parent P on screen D.
TPoint CenteredPosition(const TRect& screen, const TRect& parent, int w, int h);

// Opens the help file zvwin.hlp of the start directory at a topic; says so when help is
// not installed.
void ShowHelp(UINT command, uint32_t data);
// The help engine ShowHelp calls (the host's by default); tests put their own in its place.
// It returns false when it could not show the help file.
using THelpEngine = bool (*)(TWindow* owner, const std::string& helpFile, UINT command,
                             uint32_t data);
void SetHelpEngine(THelpEngine engine);
// The window that owns help and top-level message boxes (the terminal's main window once
// it exists, else the main frame).
void SetHelpOwner(TWindow* owner);
TWindow* HelpOwner();

// Waits the time while keeping the program responsive; a quit asked for meanwhile ends the
// wait at once and is asked for again.
void DelayWithMessages(uint32_t milliseconds);
