/*
 * Gives the program's dialogs their common behaviour: they centre themselves, answer a help
 * command and can be run modally in one call. Message boxes are built on the same base; their
 * style value picks a template and an icon, and the box then grows until its text fits. Help
 * requests go through a replaceable engine, with an owner window and engine that are shared by the
 * whole program.
 */
#include "app/dialog_base.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"

namespace {
TWindow* gHelpOwner = nullptr;
THelpEngine gHelpEngine = &WinHelp;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrHelpNotImplemented = 839;
constexpr uint16_t kStrHelpNotInstalled = 9001;
} // namespace

// Centres w by h over p, then moves the result back inside d. With d 800 wide, p at 700 with width
// 100 and w 200, left is 700 + (100 - 200) / 2 = 650; 650 + 200 passes 800, so it becomes 600.
TPoint CenteredPosition(const TRect& d, const TRect& p, int w, int h) {
    // Signed 16-bit arithmetic, as the positions were computed.
    int left = int16_t(p.left + (p.Width() - w) / 2);
    if (left < d.left)
        left = d.left;
    else if (left + w > d.right)
        left = d.right - w;
    int top = int16_t(p.top + (p.Height() - h) / 2);
    if (top < d.top)
        top = d.top;
    else if (top + h > d.bottom)
        top = d.bottom - h;
    return {left, top};
}

void CenterOverParent(TWindow& window) {
    const TRect d(0, 0, GetSystemMetricsScreenWidth(), GetSystemMetricsScreenHeight());
    TWindow* parent = window.Parent();
    // Without a parent that already has a window, the screen takes its place.
    const TRect p = parent && parent->IsCreated() ? parent->GetWindowRect() : d;
    const TRect own = window.GetWindowRect();
    const TPoint at = CenteredPosition(d, p, own.Width(), own.Height());
    window.MoveWindow(at.x, at.y, window.GetClientRect().Width(), window.GetClientRect().Height(),
                      true);
}

void TCenterDialog::SetupWindow() {
    TDialog::SetupWindow();
    CenterOverParent(*this);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(THelpDialog, TCenterDialog)
    EV_COMMAND(998, CmHelp),
END_RESPONSE_TABLE;
// clang-format on

void THelpDialog::CmHelp() {
    if (helpContext_ == -1)
        ShowMessageBox(this, LoadResString(kStrHelpNotImplemented), LoadResString(kStrError), 0);
    else
        ShowHelp(HELP_CONTEXT, uint32_t(helpContext_));
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TCloseDialog, THelpDialog)
    EV_COMMAND(10, CmClose),
END_RESPONSE_TABLE;
// clang-format on

// clang-format off
DEFINE_RESPONSE_TABLE1(TMessageBox, TCenterDialog)
    EV_COMMAND(IDYES, CmYes),
    EV_COMMAND(900, CmYesToAll),
    EV_COMMAND(IDNO, CmNo),
END_RESPONSE_TABLE;
// clang-format on

void TMessageBox::SetupWindow() {
    TCenterDialog::SetupWindow();
    SetCaption(caption_ ? caption_ : "");
    SetDlgItemText(100, message_ ? message_ : "");
    if (icon_) {
        SendDlgItemMessage(101, STM_SETICON, icon_, 0);
    } else if (HWND text = GetDlgItem(100), icon = GetDlgItem(101); text && icon) {
        // The message takes the icon's room: its left edge moves to the icon's, its right
        // edge stays.
        const TRect t = GetChildRect(text), i = GetChildRect(icon);
        ::MoveWindow(text, i.left, t.top, t.right - i.left, t.Height(), false);
    }
    // Comes last, since it measures the text in the control as set and placed above.
    FitText();
}

void TMessageBox::FitText() {
    HWND text = GetDlgItem(100);
    if (!text)
        return;
    // Wider first, up to lines of about 60 characters and the screen's width; then taller,
    // up to the screen's height. Growth goes in whole dialog units, as the templates do.
    const TRect t = GetChildRect(text), box = GetWindowRect();
    const int screenW = GetSystemMetricsScreenWidth(), screenH = GetSystemMetricsScreenHeight();
    // Allows the smaller of the reading width and what the screen has left, but never less than
    // the present width. A 200 pixel text in a 260 pixel box on an 800 pixel screen could reach
    // 200 + 800 - 260 = 740.
    const int maxW = std::max(t.Width(), std::min(DialogUnitsToPixels(kMaxTextWidthDu, 0).cx,
                                                  t.Width() + screenW - box.Width()));
    const int stepDu = 8;
    int dxDu = 0;
    // Widens in steps of 8 units while the text needs more height than it has. Pixels are
    // converted from the total each time, so rounding does not add up.
    while (TextHeightForWidth(100, t.Width() + DialogUnitsToPixels(dxDu, 0).cx) > t.Height() &&
           t.Width() + DialogUnitsToPixels(dxDu + stepDu, 0).cx <= maxW)
        dxDu += stepDu;
    const int dx = DialogUnitsToPixels(dxDu, 0).cx;
    // Measured again at the final width, as a wider text needs fewer lines.
    const int need = TextHeightForWidth(100, t.Width() + dx);
    int dyDu = 0;
    while (t.Height() + DialogUnitsToPixels(0, dyDu).cy < need &&
           box.Height() + DialogUnitsToPixels(0, dyDu + 1).cy <= screenH)
        ++dyDu;
    // Nothing grew, so the position from the base class's set-up still holds; otherwise the box
    // must be centred anew.
    if (dx == 0 && dyDu == 0)
        return;
    GrowAround(100, dx, DialogUnitsToPixels(0, dyDu).cy);
    CenterOverParent(*this);
}

// Only the low four bits choose the buttons: 0x34 gives 4 and template 170, while its 0x30 part is
// left to MessageBoxIcon. Unlisted values, 0 included, get template 169.
uint16_t MessageBoxTemplate(uint16_t style) {
    switch (style & 0x0F) {
    case 1:
        return 176;
    case 3:
        return 171;
    case 4:
        return 170;
    case 6:
        return 168;
    case 7:
        return 175;
    default:
        return 169;
    }
}

HICON MessageBoxIcon(uint16_t style) {
    switch (style & 0xF0) {
    case 0x10:
        return LoadIcon(IDI_HAND);
    case 0x20:
        return LoadIcon(IDI_QUESTION);
    case 0x30:
        return LoadIcon(IDI_EXCLAMATION);
    case 0x40:
        return LoadIcon(IDI_ASTERISK);
    // With no icon, TMessageBox lets the text take over the icon's room.
    default:
        return 0;
    }
}

int ShowMessageBox(TWindow* parent, const char* text, const char* caption, uint16_t style) {
    return ExecDialog(
        new TMessageBox(parent, text, caption, MessageBoxIcon(style), MessageBoxTemplate(style)));
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
void ShowErrorBox(TWindow* owner, uint16_t textId, const std::string& arg) {
    const std::string text = FormatResString(textId, arg, std::strerror(errno));
    ShowMessageBox(owner, text.c_str(), LoadResString(502), MB_ICONEXCLAMATION);
}

// Takes ownership: the dialog must come from new and is gone on return, so results have to reach
// the caller through the return value or a transfer buffer. A null dialog gives -1.
int ExecDialog(TDialog* dialog) {
    if (!dialog)
        return -1;
    const int r = dialog->Execute();
    delete dialog;
    return r;
}

void SetHelpOwner(TWindow* owner) {
    gHelpOwner = owner;
}
TWindow* HelpOwner() {
    return gHelpOwner;
}

void ShowHelp(UINT command, uint32_t data) {
    const std::string path = hostfs::JoinPath(StartDir(), "zvwin.hlp");
    // Nonzero from the engine means the help was shown; otherwise the user is told which file was
    // tried.
    if (gHelpEngine(gHelpOwner, path, command, data))
        return;
    char text[300];
    std::snprintf(text, sizeof text, LoadResString(kStrHelpNotInstalled), path.c_str());
    ShowMessageBox(gHelpOwner, text, LoadResString(kStrError), 0x40);
}

void SetHelpEngine(THelpEngine engine) {
    // Null brings back WinHelp, so gHelpEngine can be called without a check.
    gHelpEngine = engine ? engine : &WinHelp;
}

void DelayWithMessages(uint32_t ms) {
    WaitDispatchingMessages(ms);
}
