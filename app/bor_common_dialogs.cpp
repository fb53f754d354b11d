/*
 * Gives the toolkit's open, save and font dialogs the program's templates, centres each over its
 * parent once the base class has set it up, and answers commands 1038 and 998 with a help page.
 * The open and save dialogs share help context 501, while the font dialog uses 550. A separate
 * child window class leaves its own area undrawn.
 */
#include "app/bor_common_dialogs.h"

namespace {
constexpr uint16_t kHelpFileDialog = 501;
constexpr uint16_t kHelpFontDialog = 550;
} // namespace

DEFINE_RESPONSE_TABLE1(TBorFileOpenDialog, TFileOpenDialog)
EV_COMMAND(1038, CmHelp), EV_COMMAND(998, CmHelp), END_RESPONSE_TABLE;

// The template is an argument of the base constructor, so data.Flags must already be final when
// the dialog is constructed. Template 119 with OFN_ALLOWMULTISELECT set becomes 166; without the
// flag it stays 119, and any other templateId passes through unchanged.
TBorFileOpenDialog::TBorFileOpenDialog(TWindow* parent, TData& data, const char* title,
                                       uint16_t templateId)
    : TFileOpenDialog(parent, data,
                      templateId == 119 && (data.Flags & OFN_ALLOWMULTISELECT) ? 166 : templateId,
                      title) {}

void TBorFileOpenDialog::SetupWindow() {
    TFileOpenDialog::SetupWindow();
    CenterOverParent(*this);
}

void TBorFileOpenDialog::CmHelp() {
    ShowHelp(HELP_CONTEXT, kHelpFileDialog);
}

DEFINE_RESPONSE_TABLE1(TBorFileSaveDialog, TFileSaveDialog)
EV_COMMAND(1038, CmHelp), EV_COMMAND(998, CmHelp), END_RESPONSE_TABLE;

TBorFileSaveDialog::TBorFileSaveDialog(TWindow* parent, TData& data, const char* title)
    : TFileSaveDialog(parent, data, 119, title) {}

void TBorFileSaveDialog::SetupWindow() {
    TFileSaveDialog::SetupWindow();
    CenterOverParent(*this);
}

void TBorFileSaveDialog::CmHelp() {
    ShowHelp(HELP_CONTEXT, kHelpFileDialog);
}

DEFINE_RESPONSE_TABLE1(TBorChooseFontDialog, TChooseFontDialog)
EV_COMMAND(1038, CmHelp), EV_COMMAND(998, CmHelp), END_RESPONSE_TABLE;

TBorChooseFontDialog::TBorChooseFontDialog(TWindow* parent, TData& data, const char* title)
    : TChooseFontDialog(parent, data, 118, title) {}

void TBorChooseFontDialog::SetupWindow() {
    TChooseFontDialog::SetupWindow();
    CenterOverParent(*this);
}

void TBorChooseFontDialog::CmHelp() {
    ShowHelp(HELP_CONTEXT, kHelpFontDialog);
}

DEFINE_RESPONSE_TABLE1(TCommonSeeThru, TWindow)
EV_WM_ERASEBKGND, EV_WM_PAINT, END_RESPONSE_TABLE;

TCommonSeeThru::TCommonSeeThru(TWindow* parent, int id) : TWindow(parent) {
    Attr.Id = id;
    // WS_VISIBLE is left out, so the window is created hidden and depends on SetupWindow to show
    // it.
    Attr.Style = WS_CHILD;
}

void TCommonSeeThru::SetupWindow() {
    TWindow::SetupWindow();
    Show(SW_SHOW);
}

void TCommonSeeThru::GetWindowClass(TWindowClass& wc) {
    wc.hasBackground = false;
}
