// The window side of a running script: its dialogs and message boxes, the main frame's
// place and size, the items of its dialogs' lists, sounds, and the viewers and editor,
// which the program hands in as hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "script/runtime/script_dialog.h"
#include "script/runtime/script_host.h"

class TWindow;

class TScriptWindowHost : public TScriptHost {
public:
    struct THooks {
        std::function<TWindow*()> frame; // the main frame: the window built-ins act on it
        std::function<void(const std::string&)> editFile, viewFile, viewPictures;
        // The terminal window's scrollback view and split-screen line (on or off).
        std::function<void(bool)> scrollbackView, splitScreen;
        // The terminal window's switch that keeps the lines scrolled off the screen.
        std::function<bool()> scrollbackRecord;
        std::function<void(bool)> setScrollbackRecord;
    };
    explicit TScriptWindowHost(THooks hooks);

    bool RunDialog(TScriptExecutor& x, std::string_view block, int32_t record,
                   int32_t& result) override {
        return dialogs_.Run(x, block, record, result);
    }
    void DialogHandlerDone(int32_t result) override { dialogs_.RoutineDone(result); }
    bool CallBuiltin(TScriptExecutor& x, int16_t number) override;
    // SCROLLBACKRECORD, when the window gives its switch.
    int16_t* Switch(int16_t number) override;
    void SwitchChanged(int16_t number) override;
    // The phonebook, dialer and transfer built-ins (null: not available).
    void SetDialHost(TScriptHost* host) { dial_ = host; }
    uint16_t TransferResult() override { return dial_ ? dial_->TransferResult() : 0; }
    TScriptDialogs& Dialogs() { return dialogs_; }

private:
    THooks hooks_;
    TScriptDialogs dialogs_;
    TScriptHost* dial_ = nullptr;
    int16_t cell_ = 0; // the switch being read or set
};
