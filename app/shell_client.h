// What the shell asks of the window that shows the session in its frame. The program puts
// one there at start; without one the shell runs with an empty frame.
#pragma once
#include <cstdint>
#include <string>

class TShellClient {
public:
    virtual ~TShellClient() = default;
    // A key before any window sees it (WM_KEYDOWN, or WM_SYSKEYDOWN with sysKey); true
    // when the session took it.
    virtual bool ShellKeyDown(uint16_t vk, uint16_t keyFlags, bool sysKey) = 0;
    // The end of start-up: the modem's initialisation string, the device in the status bar.
    virtual void StartSession() {}
    // Another device or other line settings are in force; announce tells the user once
    // when its port did not open.
    virtual void DeviceChanged(bool /*announce*/) {}
    // The desktop options changed (pattern, wallpaper, font mode, bars).
    virtual void DesktopChanged() {}
    // No activity runs: commands that need a quiet line may go.
    virtual bool SessionIdle() { return true; }
    // A script named on the command line: run it (compiling it first when needed).
    virtual void RunScriptFile(const std::string& /*name*/) {}
    // A phonebook named on the command line becomes the program's phonebook. With a
    // selector, dialing starts: of entry n (from 1) or the entries whose fields hold the
    // text, or with group of the group of that name. A book that does not open or a group
    // that is not there is reported and nothing is dialed.
    virtual void DialFromCommandLine(const std::string& /*phonebook*/, const char* /*selector*/,
                                     bool /*group*/) {}
    // The phonebook window on the program's phonebook (the settings ask for it at start).
    virtual void OpenPhonebookWindow() {}
};

void SetShellClient(TShellClient* client);
TShellClient* ShellClient();
