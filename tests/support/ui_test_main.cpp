// The main of window tests: one host application for the whole test program, with the
// program's resources.
#include <gtest/gtest.h>

#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "tests/support/ui_test_support.h"

extern const TResourceModule gZvwinResources;

namespace {
TApplication* gApp = nullptr;
}

TApplication& TestApp() {
    return *gApp;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SetResourceModule(&gZvwinResources);
    TApplication app("ZevlinProTest", argc, argv);
    gApp = &app;
    const int r = RUN_ALL_TESTS();
    gApp = nullptr;
    return r;
}
