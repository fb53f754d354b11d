#include "terminal/macro_bar.h"

#include <algorithm>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"

namespace {

constexpr int kButtonTop = 3;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 10;

TZevlinControlBar* ToolBar() {
    return MainFrame() ? MainFrame()->ControlBar() : nullptr;
}

void SetToolBarIdleUpdate(bool on) {
    if (TZevlinControlBar* bar = ToolBar())
        bar->SetIdleUpdate(on);
}

// The key of button id 101 to 110 (110 is key 0).
int KeyOfButton(int id) {
    return id == TMacroBar::kLastKey ? 0 : id - TMacroBar::kSetButton;
}

} // namespace

const char* MacroSetName(int set) {
    static constexpr const char* kNames[] = {"A", "AS", "AC", "ASC"};
    return kNames[set & 3];
}

TMacroButtonPlace MacroKeyButtonPlace(int barWidth, int setWidth, int index) {
    int width = (barWidth - setWidth - 120) / 10;
    return {setWidth + 2 * kMargin + index * (width + kMargin), width};
}

// ---------------------------------------------------------------------------------------
// TMacroButton

// clang-format off
DEFINE_RESPONSE_TABLE1(TMacroButton, TWindow)
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDown),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
END_RESPONSE_TABLE;
// clang-format on

TMacroButton::TMacroButton(TMacroBar* bar, int id) : TWindow(bar), bar_(bar) {
    Attr.Id = id;
    Attr.H = 22;
}

void TMacroButton::Paint(TDC& dc, bool, TRect&) {
    TRect r = GetClientRect();
    dc.FillRect(r, GetSysColor(COLOR_BTNFACE));
    dc.FrameRect(r, RGB(0, 0, 0));
    TRect face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    dc.Draw3dEdge(face, !pressed_);
    dc.SelectFont(bar_->Font());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    std::string text = GetCaption();
    TSize size = dc.GetTextExtent(text);
    int shift = pressed_ ? 1 : 0;
    dc.TextOut((r.Width() - size.cx) / 2 + shift, (r.Height() - size.cy) / 2 + shift, text);
}

LRESULT TMacroButton::EvLButtonDown(WPARAM, LPARAM) {
    pressed_ = true;
    Invalidate(false);
    bar_->ButtonPressed();
    return 0;
}

LRESULT TMacroButton::EvLButtonUp(WPARAM, LPARAM point) {
    if (!pressed_)
        return 0;
    pressed_ = false;
    Invalidate(false);
    // A release outside the button is no click.
    int x = int16_t(LOWORD(point)), y = int16_t(HIWORD(point));
    TRect r = GetClientRect();
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
        bar_->SendMessage(WM_COMMAND, WPARAM(Attr.Id), MakeCommandLParam(GetHandle(), 0));
    bar_->ButtonReleased();
    return 0;
}

// ---------------------------------------------------------------------------------------
// TMacroBar

// clang-format off
DEFINE_RESPONSE_TABLE1(TMacroBar, TWindow)
    EV_MESSAGE(WM_SIZE, EvSizeMsg),
END_RESPONSE_TABLE;
// clang-format on

TMacroBar::TMacroBar(TWindow* parent, TRunMacro run) : TWindow(parent), run_(std::move(run)) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS;
    Attr.H = kHeight;
    TFontSpec spec;
    spec.face = "MS Sans Serif";
    spec.pointSize = 8;
    spec.weight = 700;
    font_ = std::make_unique<TFont>(spec);
    for (int i = 0; i < int(buttons_.size()); ++i)
        buttons_[i] = new TMacroButton(this, kSetButton + i);
}

TMacroBar::~TMacroBar() {
    SetMacroLabelsChangedHook(nullptr);
}

void TMacroBar::GetWindowClass(TWindowClass& wc) {
    TWindow::GetWindowClass(wc);
    wc.background = 0x80000000u | COLOR_BTNFACE;
}

void TMacroBar::SetupWindow() {
    TWindow::SetupWindow();
    TBitmap scratch(1, 1);
    TMemoryDC dc(scratch);
    dc.SelectFont(*font_);
    int widest = 0;
    for (int s = 0; s < 4; ++s)
        widest = std::max(widest, int(dc.GetTextExtent(MacroSetName(s)).cx));
    setWidth_ = widest + 2 * dc.GetTextMetrics().tmAveCharWidth;
    ShowSet();
    Layout(GetClientRect().Width());
    SetMacroLabelsChangedHook([this] { UpdateLabels(); });
}

void TMacroBar::UpdateLabels() {
    ShowSet();
}

void TMacroBar::ShowSet() {
    buttons_[0]->SetCaption(MacroSetName(set_));
    for (int id = kFirstKey; id <= kLastKey; ++id) {
        const TMacroKeyCell& cell = Settings().MacroKeys.Keys[KeyOfButton(id)][set_];
        Button(id)->SetCaption(std::string(FieldText(cell.Label)).c_str());
        Button(id)->Invalidate(false);
    }
    buttons_[0]->Invalidate(false);
}

void TMacroBar::Layout(int width) {
    buttons_[0]->MoveWindow(kMargin, kButtonTop, setWidth_, kButtonHeight);
    for (int i = 0; i < 10; ++i) {
        TMacroButtonPlace place = MacroKeyButtonPlace(width, setWidth_, i);
        buttons_[i + 1]->MoveWindow(place.x, kButtonTop, std::max(place.width, 0), kButtonHeight);
    }
}

LRESULT TMacroBar::EvSizeMsg(WPARAM, LPARAM size) {
    Layout(LOWORD(size));
    return 0;
}

LRESULT TMacroBar::EvCommand(UINT id, HWND hWndCtl, uint16_t notifyCode) {
    if (id == kSetButton) {
        set_ = (set_ + 1) % 4;
        ShowSet();
        return 0;
    }
    if (id >= kFirstKey && id <= kLastKey) {
        clickedKey_ = int(id);
        return 0;
    }
    return TWindow::EvCommand(id, hWndCtl, notifyCode);
}

void TMacroBar::ButtonPressed() {
    clickPending_ = false;
    SetToolBarIdleUpdate(false);
}

void TMacroBar::ButtonReleased() {
    clickPending_ = true;
}

bool TMacroBar::IdleAction(long idleCount) {
    if (clickPending_) {
        clickPending_ = false;
        if (TWindow* terminal = TerminalWindow())
            terminal->SetFocus();
        SetToolBarIdleUpdate(true);
        if (clickedKey_ >= 0) {
            const TMacroKeyCell& cell = Settings().MacroKeys.Keys[KeyOfButton(clickedKey_)][set_];
            clickedKey_ = -1;
            std::string text(FieldText(cell.Text));
            if (run_)
                run_(text);
        }
    }
    return TWindow::IdleAction(idleCount);
}
