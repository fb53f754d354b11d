/*
 * Runs the dialogs that dial a typed number, send a fax to one, or edit the fax data of an entry.
 * The handlers that end a dialog transfer the controls first, check the stored fields second and
 * close last. Both fax dialogs take their shared controls, document check and font choice from a
 * common base whose transfer buffer is the fax record itself. The manual dialogs close when the
 * start callback reports success, so a failed start leaves the input on screen.
 */
#include "phonebook/manual_dial_dialogs.h"

#include <cstring>
#include <string>

#include "app/bor_common_dialogs.h"
#include "app/browse.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "phonebook/device_combo_box.h"
#include "platform/ui/controls.h"

namespace {
constexpr uint16_t kTemplateManualDial = 143, kTemplateManualFax = 164, kTemplateFaxInfo = 158;
constexpr int32_t kHelpManualDial = 536, kHelpManualFax = 538, kHelpFaxInfo = 526;
constexpr uint16_t kStrError = 502, kStrNoFaxDevice = 821, kStrNoDocument = 827, kStrNoNumber = 828,
                   kStrDocumentTitle = 548, kStrDocumentFilter = 417;
constexpr int kIdOkForAll = 105;

void Complain(TWindow* dialog, uint16_t message) {
    ShowMessageBox(dialog, LoadResString(message), LoadResString(kStrError),
                   MB_OK | MB_ICONEXCLAMATION);
}

// Clearing the whole field removes the rest of a longer earlier name, and copying at most size - 1
// characters keeps a terminating zero.
void StoreDevice(TPhoneEntry& entry, const std::string& device) {
    std::memset(entry.DEVICE, 0, sizeof entry.DEVICE);
    std::strncpy(entry.DEVICE, device.c_str(), sizeof entry.DEVICE - 1);
}

// The fax font as the font dialog takes it and back.
TFontSpec SpecOfFaxFont(const TFaxFont& font) {
    TFontSpec spec;
    spec.face = std::string(font.faceName, strnlen(font.faceName, sizeof font.faceName));
    // The font dialog gets a positive height, so the default -12 goes in as 12; StoreFaxFont puts
    // the minus back.
    spec.height = font.height < 0 ? -font.height : font.height;
    spec.weight = font.weight ? font.weight : 400;
    spec.italic = font.italic != 0;
    spec.underline = font.underline != 0;
    spec.oem = font.charSet == 255;
    return spec;
}

// Fields that TFontSpec does not carry over here, such as escapement and pitchAndFamily, keep
// their values. Width 0 leaves the choice of width to the Windows font mapper.
void StoreFaxFont(TFaxFont& font, const TFontSpec& spec) {
    font.height = int16_t(-spec.height);
    font.width = 0;
    font.weight = int16_t(spec.weight);
    font.italic = spec.italic;
    font.underline = spec.underline;
    font.charSet = spec.oem ? 255 : 0;
    std::memset(font.faceName, 0, sizeof font.faceName);
    std::strncpy(font.faceName, spec.face.c_str(), sizeof font.faceName - 1);
}
} // namespace

// --- Manual Dial -----------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TManualDialDialog, THelpDialog)
    EV_COMMAND(IDOK, CmDial),
END_RESPONSE_TABLE;
// clang-format on

TManualDialDialog::TManualDialDialog(TWindow* parent, TStartManualDial start)
    : THelpDialog(parent, kTemplateManualDial, kHelpManualDial), start_(std::move(start)) {
    new TEdit(this, 103, sizeof entry_.NUMBER[0]);
    device_ = new TDeviceComboBox(this, 104, false);
    SetTransferBuffer(entry_.NUMBER[0]);
}

void TManualDialDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    device_->SelectDevice(FieldString(Settings().Config.DefaultDevice).c_str());
}

// The number is tested in entry_, so the transfer has to come first. When start_ is empty or
// returns false, the dialog stays open.
void TManualDialDialog::CmDial() {
    TransferData(tdGetData);
    StoreDevice(entry_, device_->GetDevice());
    if (!entry_.NUMBER[0][0]) {
        Complain(this, kStrNoNumber);
        return;
    }
    if (start_ && start_(entry_))
        CloseWindow(IDOK);
}

// --- The fax data both fax dialogs edit --------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxDataDialog, THelpDialog)
    EV_COMMAND(106, CmBrowseDocument),
    EV_COMMAND(107, CmFont),
END_RESPONSE_TABLE;
// clang-format on

TFaxDataDialog::TFaxDataDialog(TWindow* parent, uint16_t templateId, int32_t helpContext,
                               TFaxSendRecord& record)
    : THelpDialog(parent, templateId, helpContext), record_(record) {
    // In the record's order, so that the record is the transfer buffer.
    new TEdit(this, 101, sizeof record.to);
    // The ids run 101, 104, 103, 102 because creation order decides which field a control fills;
    // sorting these lines by id would mix up the fields and their sizes.
    new TEdit(this, 104, sizeof record.from);
    new TEdit(this, 103, sizeof record.subject);
    new TEdit(this, 102, sizeof record.document);
    new TCheckBox(this, 108);
    new TCheckBox(this, 109);
    SetTransferBuffer(static_cast<TFaxSendRecordBase*>(&record));
}

void TFaxDataDialog::CmBrowseDocument() {
    BrowseFile(this, 102, LoadResString(kStrDocumentTitle), LoadResString(kStrDocumentFilter));
}

void TFaxDataDialog::CmFont() {
    TChooseFontDialog::TData data;
    data.Flags = TChooseFontDialog::CF_SCREENFONTS | TChooseFontDialog::CF_FIXEDPITCHONLY;
    data.LogFont = SpecOfFaxFont(record_.font);
    // The font goes into the record at once, not with the transfer at OK, so cancelling the fax
    // dialog later does not take it back.
    if (TBorChooseFontDialog(this, data, nullptr).Execute() == IDOK)
        StoreFaxFont(record_.font, data.LogFont);
}

// Looks at the record and not at the edit, so callers must transfer the controls first.
bool TFaxDataDialog::HasDocument() {
    if (record_.document[0])
        return true;
    Complain(this, kStrNoDocument);
    return false;
}

// --- Manual Send Fax -------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TManualSendFaxDialog, TFaxDataDialog)
    EV_COMMAND(IDOK, CmSend),
END_RESPONSE_TABLE;
// clang-format on

TManualSendFaxDialog::TManualSendFaxDialog(TWindow* parent, TStartManualFax start)
    : TFaxDataDialog(parent, kTemplateManualFax, kHelpManualFax, job_), start_(std::move(start)) {
    const TZevlinConfig& config = Settings().Config;
    // The cover file has no control here, so the configured sheet is the one used; the cover box
    // starts ticked when that name is not empty.
    const std::string cover = FieldString(config.CoverSheetFile);
    std::strncpy(job_.coverFile, cover.c_str(), sizeof job_.coverFile - 1);
    job_.cover = !cover.empty();
    job_.fine = config.FaxResolutionFine != 0;
    number_ = new TEdit(this, 110, sizeof entry_.NUMBER[0]);
    // The number belongs to the entry, not to the fax record. Left in the transfer, it would use
    // the bytes after cover, where coverFile begins.
    number_->DisableTransfer();
    device_ = new TDeviceComboBox(this, 111, true);
}

void TManualSendFaxDialog::SetupWindow() {
    TFaxDataDialog::SetupWindow();
    device_->SelectDevice(FieldString(Settings().Config.DefaultDevice).c_str());
}

void TManualSendFaxDialog::CmSend() {
    TransferData(tdGetData);
    StoreDevice(entry_, device_->GetDevice());
    const std::string number = number_->GetText();
    std::memset(entry_.NUMBER[0], 0, sizeof entry_.NUMBER[0]);
    std::strncpy(entry_.NUMBER[0], number.c_str(), sizeof entry_.NUMBER[0] - 1);
    // Device, number and document are checked in this order, and the first that fails ends the
    // command; FAXONLY is set once all three have passed.
    if (!DeviceCanFax(entry_.DEVICE)) {
        Complain(this, kStrNoFaxDevice);
        return;
    }
    if (!entry_.NUMBER[0][0]) {
        Complain(this, kStrNoNumber);
        return;
    }
    if (!HasDocument())
        return;
    entry_.FAXONLY = 1;
    if (start_ && start_(entry_, job_))
        CloseWindow(IDOK);
}

// --- Fax information of a phonebook fax entry --------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxInfoDialog, TFaxDataDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(kIdOkForAll, CmOkForAll),
END_RESPONSE_TABLE;
// clang-format on

TFaxInfoDialog::TFaxInfoDialog(TWindow* parent, TFaxSendRecord& record, const char* caption)
    : TFaxDataDialog(parent, kTemplateFaxInfo, kHelpFaxInfo, record), caption_(caption) {}

void TFaxInfoDialog::SetupWindow() {
    TFaxDataDialog::SetupWindow();
    // The pointer is kept from the constructor until here, so the caller's text must live that
    // long.
    if (caption_)
        SetCaption(caption_);
}

void TFaxInfoDialog::CmOk() {
    TransferData(tdGetData);
    if (HasDocument())
        CloseWindow(IDOK);
}

// Ends with 105 so the caller can tell it from plain OK. As in CmOk, the record is already updated
// when a missing document keeps the dialog open.
void TFaxInfoDialog::CmOkForAll() {
    TransferData(tdGetData);
    if (HasDocument())
        CloseWindow(kIdOkForAll);
}
