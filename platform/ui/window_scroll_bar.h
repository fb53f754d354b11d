// A scroll bar that is a child window of its own (not a dialog control): it reports the
// user's actions to its parent as WM_HSCROLL or WM_VSCROLL with the scroll code in wParam
// and the thumb position in the low word of lParam.
#pragma once
#include "platform/ui/window.h"

class TWindowScrollBar : public TWindow {
public:
    TWindowScrollBar(TWindow* parent, bool vertical);
    bool IsVertical() const { return vertical_; }
    void SetRange(int min, int max);
    void GetRange(int& min, int& max) const;
    int GetPosition() const;
    // Clamped into the range.
    void SetPosition(int pos);
    const char* GetClassName() override { return "TWindowScrollBar"; }

    // The width of a vertical bar (and the height of a horizontal one).
    static int Thickness();

protected:
    QWidget* CreateHost(QWidget* parentWidget) override;

private:
    bool vertical_;
    int min_ = 0, max_ = 0, pos_ = 0;
};
