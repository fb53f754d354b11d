// The main frame: the terminal window as its client, the control bar at the top, the
// status bar with its four panes at the bottom, the main menu, and F1 help on the menu.
#pragma once
#include <string>

#include "app/help_frame.h"
#include "platform/ui/gadgets.h"

// The control bar: its idle-time command enabling can be held off while a macro bar
// button is down.
class TZevlinControlBar : public TControlBar {
public:
    explicit TZevlinControlBar(TWindow* parent);
    void SetIdleUpdate(bool update) { idleUpdate_ = update; }
    bool IdleAction(long idleCount) override;
    const char* GetClassName() override { return "TZevlinControlBar"; }

private:
    bool idleUpdate_ = true;
};

class TMainFrame : public TDecoratedHelpFrame {
public:
    // Control bar window id; status bar panes 1 to 4.
    enum { kControlBarId = 1001, kStatusBarId = 1002 };
    TMainFrame(const char* title, TWindow* client);

    void SetupWindow() override;
    const char* GetClassName() override { return "TMainFrame"; }
    void GetWindowClass(TWindowClass& wc) override;

    void ShowControlBar(bool show);
    void ShowMacroBar(bool show);
    bool ControlBarShown() const { return controlBarShown_; }
    bool MacroBarShown() const { return macroBarShown_; }
    // Puts back a caption saved while the frame was minimised.
    void RestoreCaption();

    TZevlinControlBar* ControlBar() const { return controlBar_; }
    TStatusBar* StatusBar() const { return statusBar_; }
    // The macro bar, once the terminal subsystem gives the frame one.
    void SetMacroBar(TWindow* bar);
    TWindow* MacroBar() const { return macroBar_; }

    // The menu commands with their help topics, as the frame's menu help uses them.
    static const TMenuHelpEntry* HelpTable();

    // --- The shell's menu commands: its dialogs, help, the log, the shell ----------------
    void CmShellToDos();
    void CmExit();
    void CmDeviceSelect();
    void CmPathOptions();
    void CmFileOptions();
    void CmProgramOptions();
    void CmPhonebookOptions();
    void CmDeviceOptions();
    void CmFaxOptions();
    void CmProtocolOptions();
    void CmSoundOptions();
    void CmDesktopOptions();
    void CmHelpContents();
    void CmHelpIndex();
    void CmHelpOnHelp();
    void CmCommandOverview();
    void CmAbout();
    // Enabled while the session is idle.
    void CeSessionIdle(TCommandEnabler& ce);

    void EvDestroy();
    void EvPaletteChanged(WPARAM window);
    LRESULT EvQueryNewPalette();
    void EvSysCommand(UINT cmd, LPARAM point);

private:
    TZevlinControlBar* controlBar_;
    TStatusBar* statusBar_;
    TWindow* macroBar_ = nullptr;
    bool controlBarShown_ = true;
    bool macroBarShown_ = true;
    bool captionSaved_ = false;
    std::string savedCaption_;

    DECLARE_RESPONSE_TABLE(TMainFrame);
};

// The program's main frame (null before it is made).
TMainFrame* MainFrame();
