// The program's own application: which windows zvwin makes at start. The shell's
// application object builds the frame; this one gives it the terminal window as client.
#pragma once
#include "app/zevlin_app.h"

class TZevlinProgram : public TZevlin {
public:
    using TZevlin::TZevlin;
    TWindow* MakeClientWindow() override;
    // The frame with the terminal window, and the macro bar at its foot.
    void InitMainWindow() override;
};

// Builds the program's application with its resources, runs it and returns its exit code.
int ZvwinMain(int argc, char** argv);
