// The RIPscrip picture on the screen: the emulation's 640 x 350 canvas shown through its
// colour table in the terminal window, in place of the text window, while emulation 12
// runs. It answers what the emulation asks of the program (TRipEnvironment): the icon
// folder, transfers, the dialogs, the pointer, the caret, holding the pump.
#pragma once
#include <memory>

#include "platform/ui/index_image_window.h"
#include "rip/rip_emulation.h"
#include "rip/rip_icon_files.h"
#include "rip/ui/rip_trap_dialogs.h"

class TMainWindow;
class TEmulation;

namespace rip {

class TRipWindow : public TIndexImageWindow, public TRipEnvironment {
public:
    TRipWindow(TMainWindow& main, TRipEmulation& emulation);
    ~TRipWindow() override;

    const char* GetClassName() override { return "TRipWindow"; }
    void SetupWindow() override;

    // The colour table the picture is shown through now (indices 0-31).
    std::vector<uint32_t> ColourTable() const;

    // --- TRipEnvironment -----------------------------------------------------------------
    // The connection's icon folder (its phonebook entry's), else the global one.
    std::string IconFolder() override;
    std::string ConnectionKey() override;
    void StartTransfer(bool upload, int protocol, const std::string& path) override;
    void ShowError(uint16_t stringId) override;
    bool AskValue(const std::string& question, std::string& answer, int width,
                  bool emptyAllowed) override;
    int AskPick(const std::string& question, const std::vector<std::string>& labels,
                bool noCancel) override;
    void PointerPosition(int& x, int& y) override;
    unsigned MouseButtons() override { return Buttons(); }
    void SetHold(bool held) override;
    void PlaySoundEvent(int event) override;
    // A Quicklearn recording running: the click's WAITFOR, then MOUSECLICK x, y.
    void RecordClick(int x, int y) override;
    void ShowCaret(bool shown, int x, int y, int w, int h) override;
    void PictureChanged() override;
    void PaletteChanged() override;
    bool TrapScreen(const TRipCanvas& canvas, const char* fileName) override;
    void PutPictureOnClipboard(const TRipCanvas& canvas) override;
    void Scroll(bool vertical, int code, int pos) override;

protected:
    void ButtonDown(TPoint p) override;
    void ButtonMove(TPoint p) override;
    void ButtonUp(TPoint p) override;

private:
    LRESULT EvFocus(WPARAM, LPARAM);
    LRESULT EvPalette(WPARAM, LPARAM);
    // The terminal window's scroll bars cover what of the picture the client cannot show.
    LRESULT EvSize(WPARAM, LPARAM);
    LRESULT EvBlur(WPARAM, LPARAM);
    // The emulation, while it is still there.
    TRipEmulation* Emulation() const;

    TMainWindow& main_;
    TRipEmulation* emulation_;
    std::weak_ptr<int> alive_;
    TRipIconFiles icons_;
    TRipTrapDialogs trap_;
    DECLARE_RESPONSE_TABLE(TRipWindow);
};

// The terminal window's maker of the picture view: a TRipWindow for a TRipEmulation.
TWindow* MakeRipPictureView(TMainWindow& main, TEmulation& emulation, TSize& size);
// Installs emulation 12 and its picture view (the executable, at start).
void InstallRipTerminal();

} // namespace rip
