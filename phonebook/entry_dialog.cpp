/*
 * Edits one phonebook entry in a dialog. The constructor pairs most controls with a field of the
 * packed record, and one loop moves these values to the screen at setup and back on OK. The device
 * and the icon travel outside that table: the device goes by name through its combo box, the icon
 * waits in two members until OK. Clearing the statistics, by contrast, changes the record at once.
 */
#include "phonebook/entry_dialog.h"

#include <cstddef>
#include <cstring>

#include "app/browse.h"
#include "app/device_binding.h"
#include "app/dialog_controls.h"
#include "app/file_icon_dialog.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "phonebook/device_combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "viewers/text_windows.h"

namespace {
constexpr int32_t kHelpEntry = 545;
constexpr uint16_t kTemplateEntry = 120;
constexpr uint16_t kStrNotesTitle = 551, kStrNotesFilter = 414;
constexpr uint16_t kStrScriptTitle = 507, kStrScriptFilter = 403;
constexpr uint16_t kStrMacroTitle = 550, kStrMacroFilter = 412;
constexpr uint16_t kStrIconPathTitle = 549, kStrIconFilter = 413;
constexpr int kPrintLastDate = 14, kPrintLastTime = 15;
constexpr int kIconStatic = 200;
// A field of the packed record, as bytes.
void* FieldAt(TPhoneEntry& entry, size_t offset) {
    // Works on bytes because a numeric member of a packed record may lie at an address its type
    // does not allow; TransferFields copies the bytes instead of reading through a typed pointer.
    return reinterpret_cast<char*>(&entry) + offset;
}
} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneEntryDialog, THelpDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(120, CmClearStatistics),
    EV_COMMAND(140, CmEditNotes),
    EV_COMMAND(122, CmEditScript),
    EV_COMMAND(119, CmEditMacros),
    EV_COMMAND(115, CmEditRipIcons),
    EV_COMMAND(132, CmChangeIcon),
END_RESPONSE_TABLE;
// clang-format on

TPhoneEntryDialog::TPhoneEntryDialog(TWindow* parent, TPhoneBook& book, TPhoneEntry& entry,
                                     const char* caption)
    : THelpDialog(parent, kTemplateEntry, kHelpEntry), book_(book), entry_(entry),
      caption_(caption), iconId_(entry.ICONID), iconFile_(FieldString(entry.ICONFILE)) {
    // Pairs a control with the record field it edits. The order of these calls is the order of
    // validation and transfer, and fields_ must have room for the sixteen pairs added here.
    auto add = [this](TControl* c, void* field) { fields_[fieldCount_++] = {c, field}; };
    add(new TEdit(this, 101, sizeof entry.SYSTEMNAME), entry.SYSTEMNAME);
    // The fifth number's control id does not follow the first four, so the ids are listed instead
    // of computed.
    const int numberIds[5] = {102, 103, 104, 105, 118};
    for (int i = 0; i < 5; ++i)
        add(new TEdit(this, numberIds[i], sizeof entry.NUMBER[i]), entry.NUMBER[i]);
    add(new TEdit(this, 106, sizeof entry.USERID), entry.USERID);
    add(new TPasswordEdit(this, 107, sizeof entry.PASSWORD), entry.PASSWORD);
    add(new TEdit(this, 108, sizeof entry.MEMOFILE), entry.MEMOFILE);
    add(new TEdit(this, 110, sizeof entry.SCRIPTFILE), entry.SCRIPTFILE);
    add(new TEdit(this, 109, sizeof entry.MACROFILE), entry.MACROFILE);
    add(new TEdit(this, 123, sizeof entry.RIPICONDIR), entry.RIPICONDIR);
    // Kept out of the table: the device is chosen and read back as a name, by SelectDevice in
    // SetupWindow and GetDevice in CmOk.
    device_ = new TDeviceComboBox(this, 111, false);
    add(new TEmulComboBox(this, 112), FieldAt(entry, offsetof(TPhoneEntry, EMULATION)));
    add(new TProtoComboBox(this, 113), FieldAt(entry, offsetof(TPhoneEntry, PROTOCOL)));
    add(new TCheckBox(this, 114), FieldAt(entry, offsetof(TPhoneEntry, FAXONLY)));
    add(new TLongEdit(this, 121, 5, 0, 999), FieldAt(entry, offsetof(TPhoneEntry, RETRIES)));
}

void TPhoneEntryDialog::TransferFields(TTransferDirection direction) {
    // Packed fields go through an aligned copy.
    for (int i = 0; i < fieldCount_; ++i) {
        alignas(8) char buffer[kFieldTextSize] = {};
        // This call only asks for the size of the control's data. That size is then used to copy
        // to and from the record, so it has to match the paired field and fit in the buffer.
        const unsigned size = fields_[i].control->Transfer(buffer, tdSizeData);
        if (direction == tdSetData) {
            std::memcpy(buffer, fields_[i].field, size);
            fields_[i].control->Transfer(buffer, tdSetData);
        } else {
            // The buffer is filled with the present field value first, so bytes that the control
            // does not write keep their old content when the whole field is copied back.
            std::memcpy(buffer, fields_[i].field, size);
            fields_[i].control->Transfer(buffer, tdGetData);
            std::memcpy(fields_[i].field, buffer, size);
        }
    }
}

void TPhoneEntryDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    if (caption_)
        SetCaption(caption_);
    // Controls can be filled only after the base setup has created their windows.
    TransferFields(tdSetData);
    device_->SelectDevice(FieldString(entry_.DEVICE).c_str());
    ShowStatistics();
    ShowIcon(book_.EntryIcon(entry_));
}

TPhoneEntryDialog::~TPhoneEntryDialog() {
    DestroyIcon(shownIcon_);
}

// Replaces the picture with an icon built from the image; an absent or null image gives handle 0,
// which leaves the static empty.
void TPhoneEntryDialog::ShowIcon(const TIconHandle& icon) {
    const HICON made = icon && !icon->IsNull()
                           ? CreateIconFromImage(icon->width, icon->height, icon->argb.data())
                           : 0;
    const HICON old = HICON(SendDlgItemMessage(kIconStatic, STM_GETICON, 0, 0));
    SendDlgItemMessage(kIconStatic, STM_SETICON, made, 0);
    // The old icon is destroyed only after the static has received the new one, so it never holds
    // a dead handle. The last one made is left to the destructor through shownIcon_.
    DestroyIcon(old);
    shownIcon_ = made;
}

void TPhoneEntryDialog::EditFile(int editId, uint16_t titleId, uint16_t filterId,
                                 const std::string& startFolder) {
    // A successful browse leaves the chosen path in the edit control, from which it is read again
    // below. The record itself gets the path only on OK. A cancelled browse opens no editor.
    if (!BrowseFile(this, editId, LoadResString(titleId), LoadResString(filterId), startFolder))
        return;
    // The editor outlives the dialog: it belongs to the program's frame.
    OpenEditor(MainFrame(), GetDlgItemText(editId), false);
}

// Runs at setup and again after clearing, so the screen follows the record. The counters are
// printed as unsigned 32-bit values.
void TPhoneEntryDialog::ShowStatistics() {
    char text[kFieldTextSize];
    PrintFieldText(entry_, text, kPrintLastDate);
    SetDlgItemText(131, text);
    PrintFieldText(entry_, text, kPrintLastTime);
    SetDlgItemText(130, text);
    SetDlgItemText(143, std::to_string(uint32_t(entry_.UPLOADS)).c_str());
    SetDlgItemText(142, std::to_string(uint32_t(entry_.DOWNLOADS)).c_str());
    SetDlgItemText(141, std::to_string(uint32_t(entry_.CONNECTS)).c_str());
}

void TPhoneEntryDialog::CmOk() {
    // Each control of the table is checked before anything is written, so a refused value leaves
    // the dialog open and the record as it was.
    for (int i = 0; i < fieldCount_; ++i)
        if (!fields_[i].control->CanClose())
            return;
    const std::string device = device_->GetDevice();
    // strncpy writes at most one byte less than the field, so the zero fill guarantees the
    // terminator in the last byte. A name exactly as long as the field loses its last character.
    std::memset(entry_.DEVICE, 0, sizeof entry_.DEVICE);
    std::strncpy(entry_.DEVICE, device.c_str(), sizeof entry_.DEVICE - 1);
    TransferFields(tdGetData);
    // The icon chosen in CmChangeIcon reaches the record only here; leaving the dialog another way
    // keeps the old one.
    entry_.ICONID = iconId_;
    std::memset(entry_.ICONFILE, 0, sizeof entry_.ICONFILE);
    std::strncpy(entry_.ICONFILE, iconFile_.c_str(), sizeof entry_.ICONFILE - 1);
    CloseWindow(IDOK);
}

void TPhoneEntryDialog::CmClearStatistics() {
    // -1 marks a cleared date or time; the dialer window leaves both blank for it. These writes go
    // straight into the record and do not wait for OK.
    entry_.LASTDATE = -1;
    entry_.LASTTIME = -1;
    entry_.UPLOADS = 0;
    entry_.DOWNLOADS = 0;
    entry_.CONNECTS = 0;
    ShowStatistics();
}

void TPhoneEntryDialog::CmEditNotes() {
    EditFile(108, kStrNotesTitle, kStrNotesFilter, {});
}

void TPhoneEntryDialog::CmEditScript() {
    // Browsing for a script starts in the configured script folder, whereas the notes pass no
    // start folder.
    EditFile(110, kStrScriptTitle, kStrScriptFilter, FieldString(Settings().Config.ScriptDir));
}

void TPhoneEntryDialog::CmEditMacros() {
    // Only picks a path: unlike notes and scripts, no editor is opened. The result can be ignored
    // because the edit control is read on OK.
    BrowseFile(this, 109, LoadResString(kStrMacroTitle), LoadResString(kStrMacroFilter));
}

void TPhoneEntryDialog::CmEditRipIcons() {
    BrowseDirectory(this, 123, LoadResString(kStrIconPathTitle));
}

void TPhoneEntryDialog::CmChangeIcon() {
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, LoadResString(kStrIconFilter));
    // Starts from the pending choice, not from the record, so a second change continues from the
    // first. The index goes through a local copy, and cancelling leaves both members untouched.
    data.FileName = iconFile_;
    int16_t index = iconId_;
    if (TFileIconDialog(this, data, &index).Execute() != IDOK)
        return;
    // A length equal to the field size is refused too, since the terminator needs one byte.
    if (data.FileName.size() >= sizeof entry_.ICONFILE)
        return; // a path the field cannot hold would name another file
    iconFile_ = data.FileName;
    iconId_ = index;
    // The resolved path serves only to load the picture; the path as chosen is what gets stored.
    // If nothing is found, the chosen path itself is tried.
    const std::string found = ResolveIconFile(iconFile_);
    ShowIcon(IconFromFile(found.empty() ? iconFile_ : found, iconId_));
}
