/*
 * Builds the transfer option dialogs over the live settings record. Each constructor creates its
 * controls and then hands SetTransferBuffer the address of the first field they edit, so one
 * address serves the whole run of controls. The order of creation therefore has to follow the
 * order of the fields in the record, not the control ids. The general dialog opens the other three
 * as children, and they bind to the same record separately.
 */
#include "app/protocol_dialogs.h"

#include <string>

#include "app/dialog_controls.h"
#include "app/settings.h"

DEFINE_RESPONSE_TABLE1(TProtocolOptionsDialog, THelpDialog)
EV_COMMAND(101, CmZmodem), EV_COMMAND(102, CmKermit), EV_COMMAND(103, CmAscii), END_RESPONSE_TABLE;

TProtocolOptionsDialog::TProtocolOptionsDialog(TWindow* parent) : THelpDialog(parent, 107, 543) {
    // The ids jump from 107 to 109 and back to 108 because the controls follow the record: four
    // flags from OverwriteOld on, then the two batch date words as radio buttons.
    new TCheckBox(this, 107);
    new TCheckBox(this, 109);
    new TCheckBox(this, 108);
    new TCheckBox(this, 110);
    new TRadioButton(this, 105);
    new TRadioButton(this, 106);
    SetTransferBuffer(&Settings().Config.OverwriteOld);
}

// An inner dialog's OK writes its settings at once, whatever this dialog's result.
void TProtocolOptionsDialog::CmZmodem() {
    ExecDialog(new TZmodemOptionsDialog(this));
}
void TProtocolOptionsDialog::CmKermit() {
    ExecDialog(new TKermitOptionsDialog(this));
}
void TProtocolOptionsDialog::CmAscii() {
    ExecDialog(new TAsciiOptionsDialog(this));
}

// ---------------------------------------------------------------------------------------

TZmodemOptionsDialog::TZmodemOptionsDialog(TWindow* parent) : THelpDialog(parent, 121, 558) {
    new TRadioButton(this, 101);
    new TRadioButton(this, 102);
    new TCheckBox(this, 103);
    SetTransferBuffer(&Settings().Config.ZmodemCrc16);
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TKermitOptionsDialog, THelpDialog)
EV_COMMAND(112, CmDefault), END_RESPONSE_TABLE;

namespace {
// One Kermit number box. textLen is one more than the digits of max, which leaves room for the
// NUL: 5 for 1024, 3 for 31.
struct TKermitNumber {
    int id;
    unsigned textLen;
    int32_t max;
    int32_t defaultValue;
};
// In record order from KermitMaxPacket to KermitHibitPrefix. The defaults repeat those of
// SetDefaults in settings.cpp (35 is '#', 126 is '~', 89 is 'Y'), so change both together.
constexpr TKermitNumber kKermitNumbers[8] = {
    {101, 5, 1024, 1024}, {102, 3, 31, 4},   {103, 4, 255, 0},   {104, 4, 255, 0},
    {105, 4, 255, 13},    {106, 4, 255, 35}, {107, 4, 255, 126}, {108, 4, 255, 89},
};
} // namespace

TKermitOptionsDialog::TKermitOptionsDialog(TWindow* parent) : THelpDialog(parent, 122, 532) {
    // The numbers must be created before the radio buttons, since the three check words follow the
    // eight numbers in the record.
    for (int i = 0; i < 8; ++i)
        numbers_[i] = new TLongEdit(this, kKermitNumbers[i].id, kKermitNumbers[i].textLen, 0,
                                    kKermitNumbers[i].max);
    for (int i = 0; i < 3; ++i)
        checks_[i] = new TRadioButton(this, 109 + i);
    SetTransferBuffer(&Settings().Config.KermitMaxPacket);
}

void TKermitOptionsDialog::CmDefault() {
    for (int i = 0; i < 8; ++i)
        numbers_[i]->SetText(std::to_string(kKermitNumbers[i].defaultValue).c_str());
    // The other two are cleared explicitly so that exactly one word of the group ends up as 1.
    // RepairConfig treats any other combination as damage.
    checks_[0]->Uncheck();
    checks_[1]->Uncheck();
    checks_[2]->Check();
}

// ---------------------------------------------------------------------------------------

TAsciiOptionsDialog::TAsciiOptionsDialog(TWindow* parent) : THelpDialog(parent, 124, 507) {
    // Four choices of three buttons each: CR and LF handling of uploads, then of downloads.
    for (int group = 0; group < 4; ++group)
        for (int v = 0; v < 3; ++v)
            new TEnumRadioButton(this, 101 + group * 3 + v, nullptr, uint16_t(v), v == 2);
    // From here too the order is that of the record, which is why id 125 comes between 116 and
    // 113. The upper limits match those RepairConfig accepts.
    new TLongEdit(this, 117, 4, 0, 255);
    new TLongEdit(this, 118, 4, 0, 255);
    new TLongEdit(this, 119, 5, 0, 1000);
    new TLongEdit(this, 120, 5, 0, 1000);
    new TCheckBox(this, 116);
    new TCheckBox(this, 125);
    new TCheckBox(this, 113);
    new TCheckBox(this, 114);
    new TCheckBox(this, 115);
    new TLongEdit(this, 124, 4, 0, 999);
    new TCheckBox(this, 121);
    new TCheckBox(this, 122);
    new TCheckBox(this, 123);
    SetTransferBuffer(&Settings().Config.AsciiUploadCr);
}
