/*
 * Binds one set of edit controls to the table cell of the selected number key, so a key switch
 * writes the controls back to the old cell before loading the new one. Unsaved work is tracked in
 * two places: the edits' own modify flags cover the key on display, and modified_ remembers
 * changes from keys shown earlier. Handlers that read or convert the edits first call
 * TWindow::CanClose, the validity test without the save question that the dialog's own CanClose
 * adds. The group box paints the mark around the current key by asking the dialog for the key and
 * its rectangle.
 */
#include "terminal/macro_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/bor_common_dialogs.h"
#include "app/res_strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dc.h"
#include "terminal/keyboard_dialogs.h"

namespace {

constexpr uint16_t kHelpContext = 535;
constexpr uint16_t kStrMacroFiles = 412;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrUntitled = 544;
constexpr uint16_t kStrTitled = 545;
constexpr uint16_t kStrLoadTitle = 546;
constexpr uint16_t kStrSaveTitle = 547;
constexpr uint16_t kStrModified = 571;
constexpr uint16_t kStrSaveChanges = 3055;
constexpr uint16_t kStrMacrosRepaired = 9008;
constexpr uint16_t kStrNotWritten = 9420;
constexpr uint16_t kStrNotRead = 9421;
constexpr uint16_t kStrTooLong = 9422;

// Index s pairs a text with its label, so slot 2 is text 103 and label 121; the loops below rely
// on the two arrays matching.
constexpr int kTextIds[4] = {101, 102, 103, 104};
constexpr int kLabelIds[4] = {119, 120, 121, 122};
constexpr int kGroupId = 200;
constexpr int kDefaultStatic = 109;

TOpenSaveDialog::TData MacroFileData() {
    TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY,
                                LoadResString(kStrMacroFiles), nullptr, nullptr, "mac");
    data.FileName = CurrentMacroFile();
    return data;
}

// Two names "A" and "B" give "A, B"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------

TMacroGroupBox::TMacroGroupBox(TMacroDialog* dialog, int id)
    : TGroupBox(dialog, id), dialog_(dialog) {}

void TMacroGroupBox::SetupWindow() {
    TGroupBox::SetupWindow();
    SetOwnPaint(true);
}

// The frame starts at half the title's height so that its top edge runs through the middle of the
// text: with text 16 pixels high, top is 8. An empty title is measured as "0" to keep that height
// from collapsing.
void TMacroGroupBox::Paint(TDC& dc, bool, TRect&) {
    const TRect r = GetClientRect();
    const std::string title = ::GetWindowText(GetHandle());
    const TSize text = dc.GetTextExtent(title.empty() ? "0" : title);
    const int top = text.cy / 2;
    // An etched frame with the title on it.
    dc.FrameRect(TRect(r.left, top, r.right - 1, r.bottom - 1), RGB(128, 128, 128));
    dc.FrameRect(TRect(r.left + 1, top + 1, r.right, r.bottom), RGB(255, 255, 255));
    // The opaque background blanks the frame line behind the title, so the frame has to be drawn
    // first.
    dc.SetBkColor(RGB(192, 192, 192));
    dc.SetBkMode(OPAQUE);
    dc.TextOut(8, 0, " " + title + " ");
    // The mark around the current key's button, in this frame's coordinates.
    if (dialog_->CurrentKey() < 0)
        return;
    // Both rectangles are in dialog coordinates, while painting is relative to this frame. With
    // the frame's left at 10 and a button's left at 40, the mark's left is 37 in the dialog and 27
    // here.
    const TRect own = GetChildRect(GetHandle());
    TRect mark = dialog_->MarkRect(dialog_->CurrentKey());
    mark = {mark.left - own.left, mark.top - own.top, mark.right - own.left, mark.bottom - own.top};
    // Without the null brush the rectangle would be filled rather than just outlined.
    dc.SelectNullBrush();
    dc.SelectPen(RGB(0, 0, 0));
    dc.Rectangle(mark);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TMacroDialog, TCloseDialog)
    EV_COMMAND_AND_ID(123, CmKey),
    EV_COMMAND_AND_ID(124, CmKey),
    EV_COMMAND_AND_ID(125, CmKey),
    EV_COMMAND_AND_ID(126, CmKey),
    EV_COMMAND_AND_ID(127, CmKey),
    EV_COMMAND_AND_ID(128, CmKey),
    EV_COMMAND_AND_ID(129, CmKey),
    EV_COMMAND_AND_ID(130, CmKey),
    EV_COMMAND_AND_ID(131, CmKey),
    EV_COMMAND_AND_ID(132, CmKey),
    EV_COMMAND_AND_ID(115, CmFormat),
    EV_COMMAND_AND_ID(116, CmFormat),
    EV_COMMAND_AND_ID(117, CmFormat),
    EV_COMMAND(107, CmNew),
    EV_COMMAND(105, CmLoad),
    EV_COMMAND(106, CmSave),
    EV_COMMAND(108, CmSetDefault),
    EV_COMMAND(10, CmClose),
END_RESPONSE_TABLE;
// clang-format on

TMacroDialog::TMacroDialog(TWindow* parent, TMacroKeyTable* table)
    : TCloseDialog(parent, 138, kHelpContext), table_(table) {
    // Creation order is the transfer order of one key's 296 bytes.
    for (int s = 0; s < 4; ++s) {
        texts_[s] = new TKeyAssignEdit(this, kTextIds[s], sizeof(TMacroKeyCell::Text));
        labels_[s] = new TEdit(this, kLabelIds[s], sizeof(TMacroKeyCell::Label));
    }
    group_ = new TMacroGroupBox(this, kGroupId);
}

void TMacroDialog::SetupWindow() {
    TCloseDialog::SetupWindow();
    // key_ is still -1 here, so the empty controls are not read back into the table.
    ShowKey(1);
    ShowCaption();
    ShowDefault();
    format_ = kCharacterFormat;
    CheckFormatButton();
}

TRect TMacroDialog::MarkRect(int key) const {
    TRect r = GetChildRect(GetDlgItem(kFirstKeyButton + key));
    return {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
}

void TMacroDialog::CheckFormatButton() {
    for (int id = kCharacterFormat; id < kCharacterFormat + 3; ++id)
        SendDlgItemMessage(id, BM_SETCHECK, id == format_ ? BST_CHECKED : BST_UNCHECKED);
}

void TMacroDialog::RedrawMark() {
    // The mark is painted by the group box, so moving it means repainting that window, once it has
    // a handle.
    if (group_->GetHandle())
        group_->Invalidate(true);
}

// The transfer buffer is the table cell itself, so reading the controls changes the live table at
// once. The read must come before the buffer is switched, or the old key's texts would land in the
// new key's cell.
void TMacroDialog::ShowKey(int key) {
    if (key_ >= 0)
        TransferData(tdGetData);
    key_ = int16_t(key);
    SetTransferBuffer(table_->Keys[key]);
    TransferData(tdSetData);
    RedrawMark();
}

void TMacroDialog::ShowCaption() {
    const std::string& name = CurrentMacroFile();
    if (name.empty())
        SetCaption(LoadResString(kStrUntitled));
    else
        SetCaption(FormatResString(kStrTitled, name).c_str());
}

void TMacroDialog::ShowDefault() {
    SetDlgItemText(kDefaultStatic, FieldString(Settings().Config.MacroFile).c_str());
}

// Looks only at the key on display; callers combine the result with modified_.
bool TMacroDialog::AnyEditChanged() {
    bool changed = false;
    for (int s = 0; s < 4; ++s)
        for (int id : {kTextIds[s], kLabelIds[s]})
            changed = SendDlgItemMessage(id, EM_GETMODIFY) != 0 || changed;
    return changed;
}

void TMacroDialog::ResetChangeMarks() {
    for (int s = 0; s < 4; ++s)
        for (int id : {kTextIds[s], kLabelIds[s]})
            SendDlgItemMessage(id, EM_SETMODIFY, 0);
    modified_ = 0;
}

void TMacroDialog::Refresh() {
    // Marks that no key is shown, so ShowKey skips its read-back; otherwise the old texts still in
    // the controls would overwrite the cell of the new table.
    key_ = -1;
    ShowKey(1);
    ResetChangeMarks();
}

void TMacroDialog::CmKey(UINT id) {
    if (!TWindow::CanClose())
        return;
    // Noted before the switch, because the edits are about to be refilled for another key and
    // their flags would no longer tell of this one. Button 126, for example, then shows key 3.
    if (AnyEditChanged())
        modified_ = 1;
    ShowKey(int(id) - kFirstKeyButton);
}

void TMacroDialog::CmFormat(UINT id) {
    if (!TWindow::CanClose()) {
        // The clicked button may already look checked, so the check goes back to the format still
        // in use.
        CheckFormatButton();
        return;
    }
    for (TKeyAssignEdit* e : texts_) {
        // Showing a text in another format is no change by the user.
        const bool changed = e->SendMessage(EM_GETMODIFY) != 0;
        // The button id becomes a format number from 0 to 2: button 116 gives 1.
        e->SetFormat(int(id) - kCharacterFormat);
        e->SendMessage(EM_SETMODIFY, changed ? 1 : 0);
    }
    format_ = int(id);
}

void TMacroDialog::CmNew() {
    NewMacroTable();
    ShowCaption();
    Refresh();
}

void TMacroDialog::CmLoad() {
    if (!CanClose())
        return;
    TOpenSaveDialog::TData data = MacroFileData();
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrLoadTitle))) != IDOK)
        return;
    // The name keeps its case: the file system tells names apart by it.
    std::vector<std::string> emptied;
    if (!LoadMacroFile(data.FileName, &emptied))
        ShowErrorBox(this, kStrNotRead, data.FileName);
    else if (!emptied.empty())
        ShowMessageBox(this,
                       FormatResString(kStrMacrosRepaired, data.FileName, Joined(emptied)).c_str(),
                       LoadResString(kStrWarning), MB_ICONEXCLAMATION);
    // Reached after a failed load too, so the caption and controls show whatever name and table
    // are now current.
    ShowCaption();
    Refresh();
}

bool TMacroDialog::CmSave() {
    if (!TWindow::CanClose())
        return false;
    // Brings the displayed key's edits into the table before it is written. Cancelling the file
    // dialog leaves them in the table, with the change marks still set.
    TransferData(tdGetData);
    TOpenSaveDialog::TData data = MacroFileData();
    if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrSaveTitle))) != IDOK)
        return false;
    if (!SaveMacroFile(data.FileName)) {
        ShowErrorBox(this, kStrNotWritten, data.FileName);
        return false;
    }
    ShowCaption();
    ResetChangeMarks();
    return true;
}

void TMacroDialog::CmSetDefault() {
    const std::string& name = CurrentMacroFile();
    // A reference to the array keeps its size, so sizeof field is the capacity and not that of a
    // pointer.
    char(&field)[sizeof Settings().Config.MacroFile] = Settings().Config.MacroFile;
    // A name of exactly sizeof field characters is refused as well, since one byte must remain for
    // the terminating zero that the memset supplies.
    if (name.size() >= sizeof field) {
        // A cut name would name another file.
        char text[600];
        std::snprintf(text, sizeof text, LoadResString(kStrTooLong), name.c_str(),
                      int(sizeof field - 1));
        ShowMessageBox(this, text, LoadResString(kStrWarning), MB_ICONEXCLAMATION);
        return;
    }
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), name.size());
    ShowDefault();
}

void TMacroDialog::CmClose() {
    // A text that does not convert says so once, from the can-close test.
    if (TWindow::CanClose())
        TransferData(tdGetData);
    CloseWindow(10);
}

// Yes allows closing only if CmSave really wrote the file, so a cancelled or failed save keeps the
// dialog open.
bool TMacroDialog::CanClose() {
    if (!TWindow::CanClose())
        return false;
    if (AnyEditChanged())
        modified_ = 1;
    if (!modified_)
        return true;
    switch (ShowMessageBox(this, LoadResString(kStrSaveChanges), LoadResString(kStrModified),
                           MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return CmSave();
    // Answering No skips only the file: edits already transferred stay in the live table, and
    // modified_ stays set.
    default:
        return true;
    }
}
