/*
 * Adds the terminal to the shell's start-up: the RIP terminal and the received-picture view are
 * installed before the terminal window is made, and the macro bar once the frame exists.
 */
#include "app/zvwin_program.h"

#include "app/main_frame.h"
#include "platform/sys/resources.h"
#include "rip/ui/rip_window.h"
#include "terminal/macro_bar.h"
#include "terminal/main_window.h"
#include "transfer/abstract_protocol.h"
#include "viewers/picture_download_window.h"

extern const TResourceModule gZvwinResources;

TWindow* TZevlinProgram::MakeClientWindow() {
    rip::InstallRipTerminal();
    SetPictureFeedFactory(&MakeReceivedPictureView);
    return new TMainWindow;
}

void TZevlinProgram::InitMainWindow() {
    TZevlin::InitMainWindow();
    if (TMainFrame* frame = MainFrame())
        frame->SetMacroBar(new TMacroBar(frame, [](std::string_view text) {
            // Looked up at each call, so a macro is dropped if the window is gone.
            if (TMainWindow* w = MainWindow())
                w->RunMacro(text);
        }));
}

int ZvwinMain(int argc, char** argv) {
    // Set first, since start-up messages come from these resources.
    SetResourceModule(&gZvwinResources);
    TZevlinProgram app(argc, argv);
    return RunApplication(app);
}
