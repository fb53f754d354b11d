/*
 * Gives the screen trap its user interface, a save dialog for the file name and an error box, both
 * over the parent window given at construction.
 */
#include "rip/ui/rip_trap_dialogs.h"

#include "app/bor_common_dialogs.h"
#include "app/dialog_base.h"
#include "app/res_strings.h"

namespace rip {

namespace {
constexpr uint16_t kStrBmpFiles = 401;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrTrapGraphics = 517;
} // namespace

bool TRipTrapDialogs::AskTrapFile(std::string& name) {
    // OFN_NOCHANGEDIR keeps browsing from changing the current directory, on which relative paths
    // depend.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrBmpFiles));
    data.FileName = name;
    if (ExecDialog(new TBorFileSaveDialog(parent_, data, LoadResString(kStrTrapGraphics))) != IDOK)
        return false;
    // Written only after OK; a cancel leaves the caller's name as it was.
    name = data.FileName;
    return true;
}

void TRipTrapDialogs::ShowTrapError(const std::string& text) {
    ShowMessageBox(parent_, text.c_str(), LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace rip
