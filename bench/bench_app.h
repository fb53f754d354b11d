// The host application of the benchmarks that run the program's windows (offscreen, the
// program's resources), and the run's scratch folder, which also holds the settings file.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <cstdlib>

#include "app/settings.h"
#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "tests/support/scratch_dir.h"

extern const TResourceModule gZvwinResources;

inline TScratchDir& BenchDir() {
    static TScratchDir dir;
    return dir;
}

inline TApplication& BenchApp() {
    static TApplication& app = []() -> TApplication& {
        setenv("QT_QPA_PLATFORM", "offscreen", 0); // a window system is not needed
        SetResourceModule(&gZvwinResources);
        SetStartDir(BenchDir().Path());
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        return *new TApplication("bench", argc, argv);
    }();
    return app;
}

// The windows a run closed are deleted, as the running program's message loop deletes them:
// outside a loop they would pile up and slow every later turn of the loop.
inline void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
