// A child window whose contents are a grid of units larger than the window: it keeps the
// unit shown at the top-left corner, scrolls with scroll bars that belong to another
// window, and scrolls by itself while the left button is held outside its client area.
#pragma once
#include "platform/ui/window.h"

class TWindowScrollBar;

class TScrollWindow : public TWindow {
public:
    explicit TScrollWindow(TWindow* parent, const char* title = nullptr);
    ~TScrollWindow() override;

    void SetupWindow() override;
    void CleanupWindow() override;
    bool IdleAction(long idleCount) override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TScrollWindow"; }

    // Scroll codes SB_LINEUP ... SB_BOTTOM with the thumb position.
    virtual void HScroll(int code, int thumb);
    virtual void VScroll(int code, int thumb);
    // The mouse point in client pixels while the left button is held.
    virtual void AutoScroll(TPoint point);
    virtual void ScrollTo(TPoint position, bool force);
    virtual void ComputePageSize();
    virtual void UpdateScrollBars();

    // Places the attached bars along the right and bottom edges, each shown only when the
    // content (in pixels) does not fit beside the other; the room left for the content.
    TSize PlaceScrollBars(TSize content);
    // The room PlaceScrollBars would leave, the bars untouched.
    TSize RoomFor(TSize content) const;
    void SetRange(TPoint min, TPoint max);
    void SetRangeAndPosition(TPoint min, TPoint max, TPoint position);
    void SetUnits(TSize unit);
    void SetLineStep(TSize step) { lineStep_ = step; }
    void AttachScrollBars(TWindowScrollBar* horizontal, TWindowScrollBar* vertical);
    void EnableTracking(bool on) { trackingEnabled_ = on; }
    void SetThumbTracking(bool on) { thumbTracking_ = on; }

    TPoint Position() const { return position_; }
    TPoint RangeMin() const { return rangeMin_; }
    TPoint RangeMax() const { return rangeMax_; }
    TSize Unit() const { return unit_; }
    TSize PageSize() const { return page_; }
    TWindowScrollBar* HorizontalBar() const { return hBar_; }
    TWindowScrollBar* VerticalBar() const { return vBar_; }
    bool Tracking() const { return tracking_; }

    LRESULT EvHScroll(WPARAM code, LPARAM pos);
    LRESULT EvVScroll(WPARAM code, LPARAM pos);
    LRESULT EvSize(WPARAM type, LPARAM size);
    LRESULT EvLButtonDown(WPARAM keys, LPARAM point);
    LRESULT EvLButtonUp(WPARAM keys, LPARAM point);
    LRESULT EvMouseMove(WPARAM keys, LPARAM point);

protected:
    // Ends tracking (button released, window cleaned up).
    void StopTracking();
    static TPoint PointOf(LPARAM lp) { return {int16_t(LOWORD(lp)), int16_t(HIWORD(lp))}; }

    TPoint position_;
    bool trackingEnabled_ = true;
    bool thumbTracking_ = true;
    TPoint rangeMin_, rangeMax_;
    TSize unit_{1, 1};
    TSize lineStep_{1, 1};
    TSize page_{1, 1};
    TWindowScrollBar* hBar_ = nullptr;
    TWindowScrollBar* vBar_ = nullptr;
    bool tracking_ = false;
    TPoint lastMouse_;

    DECLARE_RESPONSE_TABLE(TScrollWindow);
};

// Windows that get idle time from the terminal window while they ask for it (the scroll
// windows while the mouse tracks). The terminal window installs the list.
struct TIdleWindowList {
    void (*add)(TWindow*) = nullptr;
    void (*remove)(TWindow*) = nullptr;
};
void SetIdleWindowList(TIdleWindowList list);
