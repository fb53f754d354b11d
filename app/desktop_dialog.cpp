/*
 * Edits the desktop settings in place, with a live sample of the chosen pattern and colours.
 * Patterns are read from an INI file into a vector whose order matches the list, so a list
 * position is also an index into the vector. The three combos invalidate the sample, which asks
 * the dialog for its current pattern and colours when it paints. On transfer out, the sample also
 * supplies the pattern's rows, so the settings hold the bits as well as the item number.
 */
#include "app/desktop_dialog.h"

#include <cstring>

#include "app/color_combo.h"
#include "app/dialog_controls.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/profile.h"
#include "platform/ui/dc.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/pattern_brush.h"

namespace {
constexpr uint16_t kStrSelectWallpaper = 500;
constexpr uint16_t kStrBmpFilter = 401;
} // namespace

// The pattern sample: paints the selected pattern in the selected colours and moves the
// pattern's rows out of the dialog (16 bytes); writing into it does nothing.
class TDesktopSample : public TStatic {
public:
    TDesktopSample(TDesktopDialog* dlg, int id) : TStatic(dlg, id), dlg_(dlg) {
        EnableTransfer();
        SetOwnPaint(true);
    }
    unsigned Transfer(void* buffer, TTransferDirection dir) override {
        // Without a selected pattern (no patterns at all) the rows stay as they are.
        if (dir == tdGetData)
            if (const TDesktopDialog::TPattern* p = dlg_->SelectedPattern())
                std::memcpy(buffer, p->rows, sizeof p->rows);
        // The 16 bytes are counted for every direction and also when no pattern is selected;
        // otherwise the fields after the rows would be read and written at the wrong place.
        return 8 * sizeof(uint16_t);
    }
    void Paint(TDC& dc, bool, TRect&) override {
        const TRect r = GetClientRect();
        if (const TDesktopDialog::TPattern* p = dlg_->SelectedPattern())
            FillPattern(dc, r, p->rows, dlg_->Foreground(), dlg_->Background());
        else
            dc.FillRect(r, RGB(128, 128, 128));
    }

private:
    TDesktopDialog* dlg_;
};

std::vector<TDesktopDialog::TPattern> ReadDesktopPatterns(const std::string& iniFile) {
    std::vector<TDesktopDialog::TPattern> out;
    for (const std::string& key : ProfileSectionKeys(iniFile, "Patterns")) {
        const std::string value = ReadProfileString(iniFile, "Patterns", key);
        // Skipping a key here keeps it out of the list as well, so item numbers count only the
        // patterns that have a value.
        if (value.empty())
            continue;
        // The key becomes the name shown in the list, and the rows start as zeros until the value
        // is parsed into them.
        TDesktopDialog::TPattern p{key, {}};
        ParseDesktopPattern(value, p.rows);
        out.push_back(std::move(p));
    }
    return out;
}

DEFINE_RESPONSE_TABLE1(TDesktopDialog, THelpDialog)
EV_COMMAND(104, CmEditWallpaper), EV_CHILD_NOTIFY(101, CBN_SELCHANGE, EvSampleChange),
    EV_CHILD_NOTIFY(110, CBN_SELCHANGE, EvSampleChange),
    EV_CHILD_NOTIFY(111, CBN_SELCHANGE, EvSampleChange), END_RESPONSE_TABLE;

TDesktopDialog::TDesktopDialog(TWindow* parent) : THelpDialog(parent, 151, 508) {
    // The order in which the controls are created follows the fields from Config.DesktopPattern
    // onwards, so adding, removing or moving a control here means changing the settings layout to
    // match.
    patternList_ = new TValueComboBox(this, 101);
    foreground_ = new TColorCombo(this, 110);
    background_ = new TColorCombo(this, 111);
    sample_ = new TDesktopSample(this, 102);
    new TEdit(this, 103, 80);
    // Radio buttons come in groups whose values count from 0, and only the last button of a group
    // passes 1 as its final argument: 109, 105 and 106 stand for 0, 1 and 2.
    new TEnumRadioButton(this, 109, nullptr, 0, 0);
    new TEnumRadioButton(this, 105, nullptr, 1, 0);
    new TEnumRadioButton(this, 106, nullptr, 2, 1);
    new TCheckBox(this, 107);
    new TCheckBox(this, 108);
    new TEnumRadioButton(this, 112, nullptr, 0, 0);
    new TEnumRadioButton(this, 113, nullptr, 1, 1);
    new TEnumRadioButton(this, 117, nullptr, 0, 0);
    new TEnumRadioButton(this, 118, nullptr, 1, 1);
    new TEnumRadioButton(this, 114, nullptr, 0, 0);
    new TEnumRadioButton(this, 115, nullptr, 1, 0);
    new TEnumRadioButton(this, 116, nullptr, 2, 1);
    new TCheckBox(this, 119);
    // The buffer is the settings block itself, not a copy, so a transfer out of the dialog changes
    // the program's settings directly.
    SetTransferBuffer(&Settings().Config.DesktopPattern);
}

void TDesktopDialog::SetupWindow() {
    // The list is filled before the settings are moved in, so that the stored item number
    // selects its pattern.
    patterns_ = ReadDesktopPatterns(DesktopPatternFile());
    for (const TPattern& p : patterns_)
        patternList_->AddString(p.name.c_str());
    THelpDialog::SetupWindow();
}

const TDesktopDialog::TPattern* TDesktopDialog::SelectedPattern() const {
    const int sel = patternList_->GetSelIndex();
    // The pointer leads into patterns_ and is good only until that vector is filled again, so
    // callers use it at once and do not keep it. A selection of -1, or one beyond the vector,
    // gives nullptr.
    return sel >= 0 && size_t(sel) < patterns_.size() ? &patterns_[size_t(sel)] : nullptr;
}

TColorRef TDesktopDialog::Foreground() const {
    return foreground_->GetColor();
}
TColorRef TDesktopDialog::Background() const {
    return background_->GetColor();
}

void TDesktopDialog::EvSampleChange() {
    sample_->Invalidate(true);
}

void TDesktopDialog::CmEditWallpaper() {
    std::string path = GetDlgItemText(103);
    // The path is held to 79 characters, which leaves room for a NUL in the 80 given to edit 103.
    if (path.size() > 79)
        path.resize(79);
    const std::string title = LoadResString(kStrSelectWallpaper);
    if (!ChooseExistingFile(this, title, LoadResString(kStrBmpFilter), path))
        return;
    // The host's path keeps its case: a changed case would name another file.
    SetDlgItemText(103, path.c_str());
    // Picking a file while button 109 (value 0) is checked moves the choice to 105 (value 1); if
    // another button is checked, the choice stays. BM_SETCHECK does not clear the other buttons of
    // a group, so 109 is unchecked explicitly.
    if (SendDlgItemMessage(109, BM_GETCHECK) == BST_CHECKED) {
        SendDlgItemMessage(109, BM_SETCHECK, BST_UNCHECKED);
        SendDlgItemMessage(105, BM_SETCHECK, BST_CHECKED);
    }
}
