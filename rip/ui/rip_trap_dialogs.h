// The window's side of the screen trap: the save dialog "Trap Graphics Screen" for BMP
// files and the "Error" box.
#pragma once
#include <string>

#include "rip/rip_bmp.h"

class TWindow;

namespace rip {

class TRipTrapDialogs : public TRipTrapHost {
public:
    explicit TRipTrapDialogs(TWindow* parent) : parent_(parent) {}
    bool AskTrapFile(std::string& name) override;
    void ShowTrapError(const std::string& text) override;

private:
    TWindow* parent_;
};

} // namespace rip
