// Command enabling: at idle time each menu item and tool-bar button asks, through an
// enabler carrying its command id, whether it is enabled, checked and what it reads.
#pragma once
#include <string>

#include "platform/ui/win_defs.h"

class TWindow;

class TCommandEnabler {
public:
    enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };
    // receiver: the window the request is addressed to (the frame for its menu and bars).
    TCommandEnabler(UINT id, TWindow* receiver = nullptr) : id_(id), receiver_(receiver) {}
    virtual ~TCommandEnabler() = default;

    UINT GetId() const { return id_; }
    TWindow* GetReceiver() const { return receiver_; }
    bool IsReceiver(const TWindow* w) const { return receiver_ == w; }

    virtual void Enable(bool enable = true) {
        enabled_ = enable;
        handled_ = true;
    }
    virtual void SetCheck(int state) {
        check_ = state;
        handled_ = true;
    }
    virtual void SetText(const char* text) {
        text_ = text ? text : "";
        hasText_ = true;
        handled_ = true;
    }

    bool GetHandled() const { return handled_; }
    void MarkHandled() { handled_ = true; }
    bool Enabled() const { return enabled_; }
    int Check() const { return check_; }
    bool HasText() const { return hasText_; }
    const std::string& Text() const { return text_; }

private:
    UINT id_;
    TWindow* receiver_;
    bool handled_ = false;
    bool enabled_ = true;
    int check_ = -1; // -1: nobody set it
    bool hasText_ = false;
    std::string text_;
};
