// Gadget windows: the control bar of bitmap buttons and separators, and the status bar
// with its message pane and text panes. The layer draws them itself in the look of the
// grey desktop of the system's time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/window.h"

class TGadgetWindow;

class TGadget {
public:
    explicit TGadget(int id = 0) : id_(id) {}
    virtual ~TGadget() = default;
    int GetId() const { return id_; }
    const TRect& GetBounds() const { return bounds_; }
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // The size the gadget asks for in the window's layout.
    virtual TSize GetDesiredSize(TGadgetWindow& w) = 0;
    // Stretching gadgets take the room left over.
    virtual bool Stretches() const { return false; }
    virtual void Paint(TGadgetWindow& w, TDC& dc) = 0;
    virtual void CommandEnable() {}
    virtual void LButtonDown(TPoint) {}
    virtual void LButtonUp(TPoint) {}
    virtual void MouseMove(TPoint) {}

protected:
    friend class TGadgetWindow;
    void Invalidate();
    TGadgetWindow* window_ = nullptr;
    TRect bounds_;
    int id_;
    bool enabled_ = true;
};

class TSeparatorGadget : public TGadget {
public:
    explicit TSeparatorGadget(int size = 6) : size_(size) {}
    TSize GetDesiredSize(TGadgetWindow&) override { return {size_, 0}; }
    void Paint(TGadgetWindow&, TDC&) override {}

private:
    int size_;
};

// A bitmap button that sends its command to the frame when clicked; command enabling
// greys it, and a check state shows it pressed.
class TButtonGadget : public TGadget {
public:
    TButtonGadget(uint16_t bitmapId, UINT commandId);
    void SetBitmap(uint16_t bitmapId);
    uint16_t GetBitmapId() const { return bitmapId_; }
    void SetCommand(UINT commandId) { id_ = int(commandId); }
    bool IsPressed() const { return pressed_ || checked_; }
    bool IsChecked() const { return checked_; }
    TSize GetDesiredSize(TGadgetWindow& w) override;
    void Paint(TGadgetWindow& w, TDC& dc) override;
    void CommandEnable() override;
    void LButtonDown(TPoint p) override;
    void LButtonUp(TPoint p) override;
    void MouseMove(TPoint p) override;

private:
    uint16_t bitmapId_;
    TBitmap bitmap_;
    bool pressed_ = false;
    bool tracking_ = false;
    bool checked_ = false;
};

// A recessed pane of text; numChars sets its width in average characters of the
// window's font (0 for a pane that stretches).
class TTextGadget : public TGadget {
public:
    TTextGadget(int id, int numChars, bool stretches = false);
    void SetText(const std::string& ansiText);
    const std::string& GetText() const { return text_; }
    TSize GetDesiredSize(TGadgetWindow& w) override;
    bool Stretches() const override { return stretches_; }
    void Paint(TGadgetWindow& w, TDC& dc) override;

private:
    int numChars_;
    bool stretches_;
    std::string text_;
    int minWidth_ = 0; // the widest text shown so far, in pixels
};

class TGadgetWindow : public TWindow {
public:
    TGadgetWindow(TWindow* parent, int fontPointSize);
    ~TGadgetWindow() override;
    // Takes ownership.
    void Insert(TGadget* gadget);
    TGadget* GadgetWithId(int id) const;
    const std::vector<std::unique_ptr<TGadget>>& Gadgets() const { return gadgets_; }
    const TFont& GadgetFont() const { return *font_; }
    // Lays the gadgets out again after a change of size or contents.
    void LayoutGadgets();
    void InvalidateGadget(TGadget& g);
    // Command enabling of the gadgets (the library's idle work of a gadget window).
    void UpdateGadgets();
    bool IdleAction(long idleCount) override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    LRESULT WindowProc(TMessage& msg) override;
    const char* GetClassName() override { return "TGadgetWindow"; }
    void GetWindowClass(TWindowClass& wc) override;
    void SetupWindow() override;

protected:
    virtual int DesiredHeight();
    virtual TRect GadgetArea() const;
    virtual void PaintBackground(TDC& dc);
    QWidget* CreateHost(QWidget* parentWidget) override;
    int margin_ = 2;
    int spacing_ = 0;

private:
    static constexpr uint32_t kIdleGadgetInterval = 250;
    std::vector<std::unique_ptr<TGadget>> gadgets_;
    std::unique_ptr<TFont> font_;
    TGadget* capture_ = nullptr;
    uint32_t lastGadgetUpdate_ = 0;
};

class TControlBar : public TGadgetWindow {
public:
    explicit TControlBar(TWindow* parent, int fontPointSize = 10);
    const char* GetClassName() override { return "TControlBar"; }

protected:
    void PaintBackground(TDC& dc) override;
};

class TStatusBar : public TGadgetWindow {
public:
    explicit TStatusBar(TWindow* parent, int fontPointSize = 10);
    // The message pane (pane 0).
    void SetText(const std::string& ansiText);
    std::string GetText() const;
    TTextGadget* Pane(int index) const;
    const char* GetClassName() override { return "TStatusBar"; }

protected:
    void PaintBackground(TDC& dc) override;
};
