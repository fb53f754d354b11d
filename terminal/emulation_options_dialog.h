// "Emulation Options": the settings record of each emulation, one at a time, edited in
// zvwin.emu; the emulation the program starts with; the translation, font, colour and
// keyboard dialogs of the record shown. Close brings the running emulation up to date.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"
#include "terminal/emulation_database.h"
#include "terminal/emulation_settings.h"

class TEmulComboBox;

class TEmulationOptionsDialog : public THelpDialog {
public:
    explicit TEmulationOptionsDialog(TWindow* parent);
    void SetupWindow() override;
    int ShownNumber() const { return shown_; }
    const EmulationType& Record() const { return record_; }
    bool KeepAddLf() const { return keepAddLf_; }
    bool KeepStripBit() const { return keepStripBit_; }

private:
    void EvEmulationChange();
    void CmTranslate();
    void CmFont();
    void CmColor();
    void CmKeyboard();
    void CmSetDefault();
    // The program-wide options of the ANSI emulation (the RIPscrip ones come with it).
    void CmOptions();
    void EvAddLfClicked();
    void EvStripBitClicked();
    void CmClose();
    // Options... is shown for ANSI and RIPscrip; Font... and Color... are off for RIPscrip.
    void ApplyControlRules(int number);
    void Load(int number, EmulationType& record);
    // Reads a record into the edited one and its loaded copy.
    void Show(int number);
    // Writes the edited record under the shown number when it differs from the loaded
    // copy; a failed write is reported.
    void WriteIfChanged();
    void ShowDefaultName();
    int RunningNumber() const;
    EmulationType record_{};
    EmulationType loaded_{};
    TEmulationDatabase db_;
    bool dbOpen_ = false;
    int16_t shown_ = 0;
    bool keepAddLf_ = true;
    bool keepStripBit_ = true;
    TEmulComboBox* combo_;
    DECLARE_RESPONSE_TABLE(TEmulationOptionsDialog);
};
