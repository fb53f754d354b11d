// The macro keys, the macro bar and mapped key strings run through the macro commands; this
// is what those commands reach in the terminal window and the session.
#include <cstring>

#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "platform/ui/printer_device.h"
#include "ports/abstract_port.h"
#include "terminal/caret_notation.h"
#include "terminal/emulation_settings.h"
#include "terminal/macro_commands.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "transfer/transfer_front_end.h"
#include "viewers/picture_download_window.h"
#include "viewers/text_windows.h"

class TWindowMacroHost : public TMacroHost {
public:
    explicit TWindowMacroHost(TMainWindow& w) : w_(w) {}

    void SendText(std::string_view text) override {
        if (TEmulation* e = w_.Emulation())
            e->SendString(text, true);
    }
    void SendPieces(std::span<const TMacroPiece> pieces) override {
        for (const TMacroPiece& p : pieces) {
            // A recording keeps the script function that reads the entry's field, not the
            // secret: the value's bytes that follow are taken for it.
            TQuicklearn* q = QuicklearnRecorder().get();
            if (q && p.kind != TMacroPiece::EKind::Text)
                q->TypedField(p.kind == TMacroPiece::EKind::Password ? TQuicklearn::EField::Password
                                                                     : TQuicklearn::EField::UserId,
                              ExpandCaretNotation(p.text));
            SendText(p.text);
        }
    }
    bool IsIdle() override { return w_.IsIdle(); }
    void MenuCommand(int id) override {
        // As chosen from the menu: the frame routes it to whoever answers it.
        if (TMainFrame* f = MainFrame())
            f->SendMessage(WM_COMMAND, WPARAM(id), 0);
        else
            w_.SendMessage(WM_COMMAND, WPARAM(id), 0);
    }
    bool Toggle(TMacroToggle which) override {
        switch (which) {
        case TMacroToggle::AddLfToCr:
            return EmulationSettings().AddLfToCr != 0;
        case TMacroToggle::StripHighBit:
            return EmulationSettings().StripHighBit != 0;
        case TMacroToggle::Doorway:
            return w_.Session().DoorwayMode();
        case TMacroToggle::Duplex:
            return Settings().CurrentDevice.Duplex != 0;
        case TMacroToggle::ScrollbackRecord:
            return w_.ScrollbackRecord();
        case TMacroToggle::Printer:
            return w_.Printing();
        case TMacroToggle::Scrollback:
            return w_.ScrollbackViewOn();
        case TMacroToggle::SplitScreen:
            return w_.SplitScreen() != nullptr;
        case TMacroToggle::XonXoff: {
            TAbstractPort* p = w_.Port();
            return p && p->XonXoffOn();
        }
        }
        return false;
    }
    void SetToggle(TMacroToggle which, bool on) override {
        switch (which) {
        case TMacroToggle::AddLfToCr:
            EmulationSettings().AddLfToCr = on ? 1 : 0;
            w_.Session().EmulationSettingsChanged();
            break;
        case TMacroToggle::StripHighBit:
            if (Settings().CurrentDevice.DataBits)
                EmulationSettings().StripHighBit = on ? 1 : 0;
            break;
        case TMacroToggle::Doorway:
            w_.Session().SetDoorwayMode(on);
            break;
        case TMacroToggle::Duplex:
            Settings().CurrentDevice.Duplex = on ? 1 : 0;
            break;
        case TMacroToggle::ScrollbackRecord:
            if (w_.ScrollbackRecord() != on)
                w_.CmScrollbackRecord();
            break;
        case TMacroToggle::Printer:
            w_.SetPrinter(on);
            break;
        case TMacroToggle::Scrollback:
            w_.SetScrollbackMode(on);
            break;
        case TMacroToggle::SplitScreen:
            w_.SetSplitScreen(on);
            break;
        case TMacroToggle::XonXoff:
            if (TAbstractPort* p = w_.Port()) {
                if (on)
                    p->EnableXonXoff(kDeviceXoffLevel, kDeviceXonLimit);
                else
                    p->DisableXonXoff();
            }
            break;
        }
    }
    void SetCaptureFile(const std::string& name) override {
        w_.SetCaptureFile(name.empty() ? nullptr : name.c_str());
    }
    void SelectDevice(const std::string& name) override {
        SelectCurrentDevice(CurrentPort(), name.c_str(), true);
        w_.DeviceChanged(true);
    }
    TMacroLine WorkingLine() override {
        const TDevice& d = Settings().CurrentDevice;
        return {d.BaudIndex, d.Parity, d.DataBits, d.StopBits};
    }
    void SetWorkingLine(const TMacroLine& line) override {
        TDevice& d = Settings().CurrentDevice;
        d.BaudIndex = line.baudIndex;
        d.Parity = line.parity;
        d.DataBits = line.dataBits;
        d.StopBits = line.stopBits;
        if (TAbstractPort* p = w_.Port())
            ReconfigurePort(*p, d);
        w_.UpdateDeviceStatus();
    }
    void SetEmulation(int number) override { w_.SetEmulation(number); }
    void Exit() override {
        if (TWindow* frame = w_.Parent())
            frame->PostMessage(WM_CLOSE);
    }
    void OpenLog(const std::string& name) override {
        Log().Close();
        Log().Open(name);
    }
    void CloseLog() override { Log().Close(); }
    void StampLog(const std::string& text) override {
        if (Log().IsOpen())
            Log().WriteLine(text);
    }
    void StartDownload(int protocol, const std::string& name) override {
        ::StartDownload(int16_t(protocol), name);
    }
    void StartUpload(int protocol, const std::string& file) override {
        ::StartUpload(int16_t(protocol), {file});
    }
    void StartBPlus() override { ::StartBPlusTransfer(false); }
    void Quicklearn(const std::string& script) override {
        // A running recording stops (and is compiled); otherwise one starts into the script.
        w_.ToggleQuicklearn(QuicklearnRecorder() ? std::string() : script, false);
    }
    void CompileScript(const std::string& name) override { w_.CompileScript(name, false, true); }
    void RunScript(const std::string& name) override { w_.RunScript(name, nullptr, 1); }
    void DebugScript(const std::string& name) override { w_.RunScript(name, nullptr, 2); }
    void TrapScreen(const std::string& name) override {
        if (!w_.Emulation())
            return;
        if (name.empty())
            w_.AskTrapScreen();
        else
            w_.Emulation()->TrapScreen(name.c_str());
    }
    void RunShell(const std::string& command, const std::string& folder) override {
        StartShellCommand(command, folder);
    }
    void ViewFile(const std::string& name) override { OpenViewer(MainFrame(), name, false); }
    void EditFile(const std::string& name) override { OpenEditor(MainFrame(), name, false); }
    void ViewPictures(const std::string& text) override { OpenPictureViewer(MainFrame(), text); }
    bool Dial(TMacroDial how, const std::string& what) override {
        w_.DialFromMacro(how, what);
        return true;
    }
    void Unavailable(const TMacroCommand& command) override {
        std::string text = std::string("@")
                               .append(command.word)
                               .append(" needs ")
                               .append(command.missing ? command.missing : "?")
                               .append(", which this build does not have");
        if (TMainFrame* f = MainFrame(); f && f->StatusBar())
            f->StatusBar()->SetText(text.c_str());
    }
    std::string DownloadFolder() override { return ::DownloadFolder(); }

private:
    TMainWindow& w_;
};

void TMainWindow::RunMacro(std::string_view text) {
    if (!macroHost_)
        macroHost_ = std::make_unique<TWindowMacroHost>(*this);
    ExecuteMacroText(text, *macroHost_);
}

bool TMainWindow::RunMacroText(std::string_view text) {
    RunMacro(text);
    return true;
}
