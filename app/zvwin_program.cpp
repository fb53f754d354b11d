#include "app/zvwin_program.h"

#include "platform/sys/resources.h"
#include "terminal/main_window.h"

extern const TResourceModule gZvwinResources;

TWindow* TZevlinProgram::MakeClientWindow() {
    return new TMainWindow;
}

int ZvwinMain(int argc, char** argv) {
    SetResourceModule(&gZvwinResources);
    TZevlinProgram app(argc, argv);
    return RunApplication(app);
}
