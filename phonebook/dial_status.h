// TDialStatus: the scrolling status lines of the dialer's dialog (and of the device-setup
// library's initialisation step, which carries its own build of it). It holds as many
// lines as fit in its height; a line added to a full window pushes the oldest out.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/window.h"

class TDialStatus : public TWindow {
public:
    // rect: the place in the parent's client area (over a static of the dialog's template).
    TDialStatus(TWindow* parent, const TRect& rect);
    ~TDialStatus() override;

    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TDialStatus"; }

    void AddLine(const std::string& text);
    // Replaces the last line when the text differs from it.
    void ReplaceLastLine(const std::string& text);

    int Capacity() const { return capacity_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // WM_GETTEXT: the lines, each ended by a new line (what a reader of the window sees).
    LRESULT EvGetText(WPARAM size, LPARAM buffer);

private:
    std::unique_ptr<TFont> font_;
    int lineHeight_ = 1;
    int capacity_ = 1;
    std::vector<std::string> lines_;
    DECLARE_RESPONSE_TABLE(TDialStatus);
};
