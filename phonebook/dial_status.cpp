/*
 * Keeps a short list of text lines and paints them from the top in a small bold font. SetupWindow
 * measures the font and fixes how many lines fit; AddLine and ReplaceLastLine change the list and
 * repaint at once, and EvGetText hands the same lines out as one string.
 */
#include "phonebook/dial_status.h"

#include <algorithm>
#include <cstring>

// clang-format off
DEFINE_RESPONSE_TABLE1(TDialStatus, TWindow)
    EV_MESSAGE(WM_GETTEXT, EvGetText),
END_RESPONSE_TABLE;
// clang-format on

TDialStatus::TDialStatus(TWindow* parent, const TRect& rect) : TWindow(parent) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = rect.left;
    Attr.Y = rect.top;
    Attr.W = rect.Width();
    Attr.H = rect.Height();
}

TDialStatus::~TDialStatus() = default;

void TDialStatus::GetWindowClass(TWindowClass& wc) {
    TWindow::GetWindowClass(wc);
    wc.background = 0x80000000u | COLOR_WINDOW;
}

void TDialStatus::SetupWindow() {
    TWindow::SetupWindow();
    // A small bold face, one line of it per row.
    TFontSpec spec;
    spec.pointSize = 8;
    spec.weight = 700;
    font_ = std::make_unique<TFont>(spec);
    TBitmap probe(1, 1);
    TMemoryDC dc(probe);
    dc.SelectFont(*font_);
    // At least 1, because the capacity is a division by it: a client height of 50 with rows of 13
    // gives 3 lines.
    lineHeight_ = std::max(1, dc.GetTextMetrics().tmHeight);
    capacity_ = std::max(1, GetClientRect().Height() / lineHeight_);
    lines_.reserve(size_t(capacity_));
}

void TDialStatus::AddLine(const std::string& text) {
    if (int(lines_.size()) >= capacity_)
        lines_.erase(lines_.begin());
    lines_.push_back(text);
    Invalidate();
    UpdateWindow();
}

void TDialStatus::ReplaceLastLine(const std::string& text) {
    // With no line to replace the text is added, so back() is not called on an empty vector.
    if (lines_.empty()) {
        AddLine(text);
        return;
    }
    if (lines_.back() == text)
        return;
    lines_.back() = text;
    Invalidate();
    UpdateWindow();
}

void TDialStatus::Paint(TDC& dc, bool, TRect&) {
    const TRect client = GetClientRect();
    if (font_)
        dc.SelectFont(*font_);
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    for (size_t i = 0; i < lines_.size(); ++i) {
        const int y = int(i) * lineHeight_;
        // Each row is filled before its text is drawn, which wipes a longer text that stood there
        // before.
        dc.FillRect(TRect(0, y, client.right, y + lineHeight_), GetSysColor(COLOR_WINDOW));
        dc.TextOut(1, y, lines_[i]);
    }
    const int below = int(lines_.size()) * lineHeight_;
    if (below < client.bottom)
        dc.FillRect(TRect(0, below, client.right, client.bottom), GetSysColor(COLOR_WINDOW));
}

LRESULT TDialStatus::EvGetText(WPARAM size, LPARAM buffer) {
    if (!buffer || size == 0)
        return 0;
    std::string all;
    for (const std::string& line : lines_)
        all += line + "\n";
    // One byte is kept for the ending zero, which the result does not count: a size of 10 copies
    // at most 9 characters.
    const size_t n = std::min(all.size(), size_t(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), all.data(), n);
    reinterpret_cast<char*>(buffer)[n] = '\0';
    return LRESULT(n);
}
