// A running script on the session: the script's step in the pump (its slice after the
// terminal), the host that carries out its terminal, port and session built-ins, the end of
// a script (its error box, or its CHAIN successor), and the typed keys and received blocks
// it is handed while it runs. One script runs at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "script/runtime/script_executor.h"
#include "terminal/session.h"

class TScriptSession : public TSessionStep, public TSessionScript, public TScriptHost {
public:
    // What a window does for a script beyond the session; every one has a headless default.
    struct TWindowHooks {
        std::function<void(int)> setEmulation;         // default: the session's
        std::function<void()> resetEmulation;          // default: the emulation's Reset
        std::function<bool(const std::string&)> shell; // empty text: a terminal emulator
        std::function<void()> quit;
        std::function<void()> hangup;
        std::function<void()> deviceChanged; // default: the session's
    };

    explicit TScriptSession(TSession& session);
    ~TScriptSession() override;
    TScriptSession(const TScriptSession&) = delete;
    TScriptSession& operator=(const TScriptSession&) = delete;

    void SetWindowHooks(TWindowHooks hooks) { hooks_ = std::move(hooks); }
    // The window side of the script's host: its dialogs and the built-ins of windows that
    // the session does not carry out (null: none, they stop the script as not available).
    void SetWindowHost(TScriptHost* host) { windowHost_ = host; }

    // Starts the compiled image. userStarted: the user asked for it (a menu, the command
    // line, a macro); only such scripts and their CHAIN successors may start programs.
    // False when it does not run (no image, or one that needs recompiling); the pump still
    // removes it on its next turn.
    // A debugger given goes to the executor, which owns it.
    bool Start(const std::string& sccPath, bool userStarted,
               std::unique_ptr<TScriptDebugger> debugger = nullptr);
    // Ends the running script (the user terminated it): no box, no CHAIN. At once, or, from
    // inside one of its built-ins, once that has returned.
    void Terminate();
    TScriptExecutor* Script() const { return script_.get(); }
    bool UserStarted() const { return userStarted_; }

    // The keyboard while a script runs: true when the script took the character or key.
    bool TypedChar(uint8_t c);
    bool KeyDown(uint16_t virtualKey, uint16_t keyFlags);

    // --- TSessionStep ---------------------------------------------------------------------
    const char* StepName() const override { return "script"; }
    bool StepWanted(TSession&) override { return script_ != nullptr; }
    void RunStep(TSession& session) override;
    bool FollowsTerminal() const override { return true; }
    bool KeepsBusy() const override { return false; }

    // --- TSessionScript -------------------------------------------------------------------
    bool ScriptRunning() const override { return script_ && script_->IsRunning(); }
    bool HostEcho() const override { return hostEcho_ != 0; }
    void ScriptReceived(const uint8_t* bytes, int count) override;

    // --- TScriptHost ----------------------------------------------------------------------
    std::unique_ptr<TAbsFile> MakeConsoleChannel(TScriptExecutor& x) override;
    std::unique_ptr<TAbsFile> MakeCommChannel(TScriptExecutor& x) override;
    bool CallBuiltin(TScriptExecutor& x, int16_t number) override;
    int16_t* Switch(int16_t number) override;
    void SwitchChanged(int16_t number) override;
    int CursorColumn() override;
    bool Carrier() override;
    void Beep() override { session_.Beep(); }
    void QuitProgram() override;
    void SendToRemote(std::string_view bytes) override;
    void ReportNeedsRecompile(const std::string& path) override;
    bool LibraryAllowed(const std::string& library) override;
    uint16_t TransferResult() override { return windowHost_ ? windowHost_->TransferResult() : 0; }
    bool RunDialog(TScriptExecutor& x, std::string_view block, int32_t record,
                   int32_t& result) override;
    void DialogHandlerDone(int32_t result) override {
        if (windowHost_)
            windowHost_->DialogHandlerDone(result);
    }

    // Where a CHAIN name leads: the name with extension "scc" when that exists, else the same
    // in the script folder; empty when neither exists.
    static std::string ChainTarget(const std::string& name, const std::string& scriptFolder);

private:
    void Finish();
    bool Shell(TScriptExecutor& x, const std::string& command);

    TSession& session_;
    TWindowHooks hooks_;
    TScriptHost* windowHost_ = nullptr;
    std::unique_ptr<TScriptExecutor> script_;
    bool userStarted_ = false;
    bool terminate_ = false;
    int16_t hostEcho_ = 0;
    int16_t timeout_ = 0;
    int16_t cell_ = 0; // the switch being read or set
};
