// The macro bar: a strip of buttons under the terminal that runs the macro keys with the
// mouse. A first button names the modifier set shown ("A", "AS", "AC", "ASC") and moves to
// the next one; the ten key buttons (1 to 9, then 0) carry the labels of that set and run
// their macro texts. The text runs from idle processing, once the button has finished its
// click and the terminal has the focus again.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/dc.h"
#include "platform/ui/window.h"

class TMacroBar;

// A key or set button of the bar, drawn by itself.
class TMacroButton : public TWindow {
public:
    TMacroButton(TMacroBar* bar, int id);
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TMacroButton"; }
    LRESULT EvLButtonDown(WPARAM, LPARAM);
    LRESULT EvLButtonUp(WPARAM, LPARAM);
    bool Pressed() const { return pressed_; }

private:
    TMacroBar* bar_;
    bool pressed_ = false;
    DECLARE_RESPONSE_TABLE(TMacroButton);
};

class TMacroBar : public TWindow {
public:
    enum { kSetButton = 100, kFirstKey = 101, kLastKey = 110, kHeight = 31 };
    // run gets the macro text of a clicked key (the terminal window's ExecuteMacroText).
    using TRunMacro = std::function<void(std::string_view text)>;
    TMacroBar(TWindow* parent, TRunMacro run);
    ~TMacroBar() override;

    void SetupWindow() override;
    bool IdleAction(long idleCount) override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TMacroBar"; }

    // Shows the current set's labels again (the macro table was loaded or edited).
    void UpdateLabels();
    int CurrentSet() const { return set_; }
    int SetWidth() const { return setWidth_; }
    // Button 100 to 110.
    TMacroButton* Button(int id) const { return buttons_[id - kSetButton]; }
    const TFont& Font() const { return *font_; }

    LRESULT EvSizeMsg(WPARAM, LPARAM);
    LRESULT EvCommand(UINT id, HWND hWndCtl, uint16_t notifyCode) override;

    // From the buttons.
    void ButtonPressed();
    void ButtonReleased();

private:
    void ShowSet();
    void Layout(int width);

    std::array<TMacroButton*, 11> buttons_{};
    std::unique_ptr<TFont> font_;
    bool clickPending_ = false;
    int setWidth_ = 0;
    int set_ = 0;
    int clickedKey_ = -1;
    TRunMacro run_;

    DECLARE_RESPONSE_TABLE(TMacroBar);
};

// The names of the modifier sets, as button 100 shows them.
const char* MacroSetName(int set);
// The key button's rectangle in a bar of the width (x, width); set width as measured.
struct TMacroButtonPlace {
    int x, width;
};
TMacroButtonPlace MacroKeyButtonPlace(int barWidth, int setWidth, int index);
