// The application object: start-up (settings, log, the main frame and its client), the
// key routing before any window sees a key, idle work and the end of the program.
#pragma once
#include <cstdint>
#include <memory>

#include "app/connection.h"
#include "platform/ui/application.h"

class TLoadingBox;
class TWindow;

class TZevlin : public TApplication {
public:
    TZevlin(int argc, char** argv);
    ~TZevlin() override;

    void InitApplication() override;
    void InitMainWindow() override;
    void InitInstance() override;
    int TermInstance(int status) override;
    bool IdleAction(long idleCount) override;
    bool ProcessAppMsg(TMsg& msg) override;

    // The frame's client; the program's own application makes the terminal window.
    virtual TWindow* MakeClientWindow();

    // The splash window, destroyed at the first idle moment.
    void SetSplash(TLoadingBox* splash) { splash_ = splash; }

private:
    // The file and selector given on the command line.
    void RunCommandLine();
    TLoadingBox* splash_ = nullptr;
};

// The splash window shown while the program starts.
class TLoadingBox;
TLoadingBox* CreateLoadingBox();
void DestroyLoadingBox(TLoadingBox* box);

// Shows the splash window, runs the application and returns its exit code.
int RunApplication(TZevlin& app);
