// The splash window: the emblem, the name, the version and the notice, centred on the
// screen while the program starts.
#pragma once
#include "platform/ui/window.h"

class TLoadingBox : public TWindow {
public:
    TLoadingBox();
    void GetWindowClass(TWindowClass& wc) override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TLoadingBox"; }
};
