// TApplication: owns the host application, runs the start-up stages and the message loop
// with idle processing, and offers the nested loops and the message-filter hook.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/response_table.h"
#include "platform/ui/window.h"

class TFrameWindow;

// A message as the application's hooks see it, before any window handles it.
struct TMsg {
    HWND hwnd = nullptr; // the host window the message is for
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class TApplication : public TEventHandler {
public:
    // argc/argv are kept for the host application; name is the application's name.
    TApplication(const char* name, int argc = 0, char** argv = nullptr);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication* Current();

    // The stages, in this order: InitApplication, InitInstance (which calls InitMainWindow
    // and creates and shows the main window), the message loop, TermInstance.
    int Run();
    virtual void InitApplication() {}
    virtual void InitInstance();
    virtual void InitMainWindow();
    virtual int TermInstance(int status) { return status; }
    // Called while the loop has nothing to do, with a count that grows from 0 while it
    // returns true; by default gives the main window (and its children) their turn.
    virtual bool IdleAction(long idleCount);
    // Sees every key message before its window; true consumes it.
    virtual bool ProcessAppMsg(TMsg& msg);

    void SetMainWindow(TFrameWindow* window);
    TFrameWindow* GetMainWindow() const { return mainWindow_; }
    const std::string& GetName() const { return name_; }
    int argc() const { return argc_; }
    char** argv() const { return argv_; }

    // The show command the main window is shown with.
    int nCmdShow = SW_SHOWNORMAL;

    // Runs the message loop until PostQuitMessage; returns its exit code.
    int MessageLoop();
    // Handles what is waiting, without blocking. False once a quit was asked for.
    bool PumpWaitingMessages();
    // Runs idle processing until it reports no more work (tests call it to settle).
    void RunIdle();
    bool QuitRequested() const { return quitRequested_; }
    int QuitCode() const { return quitCode_; }

private:
    friend void PostQuitMessage(int);
    friend class TAppFilter;
    void Quit(int code);
    // Idle turns back to back within one wake of the loop, for at most this long (so that
    // input and timers wait no longer), then again on the loop's next trip.
    static constexpr int64_t kIdleWakeNanoseconds = 2'000'000;
    void RunIdleTurns();

    std::string name_;
    int argc_ = 0;
    char** argv_ = nullptr;
    TFrameWindow* mainWindow_ = nullptr;
    bool quitRequested_ = false;
    int quitCode_ = 0;
    struct THost;
    THost* host_ = nullptr;
    TApplication* previous_ = nullptr; // the application current before this one
    uint64_t serial_ = 0;              // tells a later application at the same address apart
};

// Ends the message loop (and every nested loop) with the code.
void PostQuitMessage(int code);

// The message-filter hook: called with MSGF_DIALOGBOX for key messages that arrive while
// a modal dialog runs (where ProcessAppMsg is not called). True consumes the message.
using TMsgFilterProc = bool (*)(int code, TMsg& msg);
void SetMsgFilterHook(TMsgFilterProc proc);
void RemoveMsgFilterHook(TMsgFilterProc proc);

// Runs the messages of the application while waiting: until the millisecond count has
// moved on by ms, or a quit was asked for (which is then asked for again, so the main
// loop still ends).
void WaitDispatchingMessages(uint32_t ms);
