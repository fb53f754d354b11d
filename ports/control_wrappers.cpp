/*
 * Turns member calls into window messages sent through a virtual Send, and draws the percentage
 * meter. The meter sends to itself: its response table passes the message to a handler that stores
 * the value and invalidates, and Paint draws from the stored state. The tool classes first ask the
 * control for a tool's index by id, then send the request with that index. Constructors that take
 * a position fill a creation block and set positioned_, which Create reads later.
 */
#include "ports/control_wrappers.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/dc.h"

void RegisterControlClasses() {
    // The controls are this library's own classes: nothing to register with the host.
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TMeterControl, TControl)
EV_MESSAGE(kMsgMeterValue, EvMeterValue),
    EV_MESSAGE(kMsgMeterColor, EvMeterColor), END_RESPONSE_TABLE;

TMeterControl::TMeterControl(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

const char* TMeterControl::GetClassName() {
    RegisterControlClasses();
    return "rukMeterControl";
}

LRESULT TMeterControl::Send(UINT msg, WPARAM wp, LPARAM lp) {
    return SendMessage(msg, wp, lp);
}

// The value travels as 16 bits and EvMeterValue reads it back as signed: -5 is sent as 0xFFFB,
// read as -5 and clamped to 0, while 150 becomes 100.
LRESULT TMeterControl::SetMeterValue(int percent, uint8_t) {
    return Send(kMsgMeterValue, WPARAM(uint16_t(percent)), 0);
}

LRESULT TMeterControl::SetMeterColor(int part, int32_t color) {
    return Send(kMsgMeterColor, WPARAM(uint16_t(part)), LPARAM(color));
}

void TMeterControl::SetupWindow() {
    TControl::SetupWindow();
    SetOwnPaint(true);
}

LRESULT TMeterControl::EvMeterValue(WPARAM percent, LPARAM) {
    percent_ = std::clamp(int(int16_t(percent)), 0, 100);
    Invalidate(false);
    return 0;
}

// Part 0 is the filled bar; any other part number sets the background.
LRESULT TMeterControl::EvMeterColor(WPARAM part, LPARAM color) {
    if (part == 0)
        bar_ = TColorRef(color);
    else
        back_ = TColorRef(color);
    Invalidate(false);
    return 0;
}

// The two fills meet at one edge and cover the client area, so the old picture needs no erasing.
// Integer division rounds that edge down: a width of 150 at 33 percent fills 49 pixels.
void TMeterControl::Paint(TDC& dc, bool, TRect&) {
    const TRect r = GetClientRect();
    const int filled = r.left + (r.Width() * percent_) / 100;
    dc.FillRect(TRect(r.left, r.top, filled, r.bottom), bar_);
    dc.FillRect(TRect(filled, r.top, r.right, r.bottom), back_);
    dc.FrameRect(r, RGB(0, 0, 0));
    const std::string text = std::to_string(percent_) + "%";
    const TSize size = dc.GetTextExtent(text);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(128, 128, 128));
    dc.TextOut(r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2, text);
}

// ---------------------------------------------------------------------------------------

bool TToolControl::Create() {
    // A tool made at a position is a window of its own; one of a template binds to it.
    return positioned_ ? TWindow::Create() : TControl::Create();
}

LRESULT TToolControl::Send(UINT msg, WPARAM wp, LPARAM lp) {
    return SendMessage(msg, wp, lp);
}

// Sends two messages: the first gets the index for the id, the second selects it. The index is cut
// to 16 bits, so a result of -1 would become 0xFFFF and act as Unselect.
LRESULT TToolControl::Select(int toolId) {
    return Send(kMsgToolSelect, WPARAM(uint16_t(IdToIndex(toolId))), 0);
}
LRESULT TToolControl::Unselect() {
    return Send(kMsgToolSelect, 0xFFFF, 0);
}
LRESULT TToolControl::GetSelection() {
    return Send(kMsgToolGetSelection, 0, 0);
}
LRESULT TToolControl::IdToIndex(int toolId) {
    return Send(kMsgToolIdToIndex, WPARAM(uint16_t(toolId)), 0);
}
LRESULT TToolControl::IndexToId(int index) {
    return Send(kMsgToolIndexToId, WPARAM(uint16_t(index)), 0);
}
LRESULT TToolControl::GetToolCount() {
    return Send(kMsgToolCount, 0, 0);
}
LRESULT TToolControl::Hide(int toolId, bool hide) {
    return Send(kMsgToolHide, WPARAM(uint16_t(IdToIndex(toolId))), hide);
}
// 0xFFFF takes the place of an index, and the zero flag is what Hide sends to show a tool again.
LRESULT TToolControl::UnhideAll() {
    return Send(kMsgToolHide, 0xFFFF, 0);
}
LRESULT TToolControl::IsHidden(int toolId) {
    return Send(kMsgToolIsHidden, WPARAM(uint16_t(IdToIndex(toolId))), 0);
}
LRESULT TToolControl::Protect(int toolId, bool protect) {
    return Send(kMsgToolProtect, WPARAM(uint16_t(IdToIndex(toolId))), protect);
}
LRESULT TToolControl::IsProtected(int toolId) {
    return Send(kMsgToolIsProtected, WPARAM(uint16_t(IdToIndex(toolId))), 0);
}
LRESULT TToolControl::SetBackgroundBrush(uintptr_t brush) {
    return Send(kMsgToolBackground, WPARAM(brush), 0);
}

// ---------------------------------------------------------------------------------------

TToolbox::TToolbox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                   uint32_t style, const uint8_t options[4], int count, const uint16_t* ids)
    : TToolControl(parent, id) {
    positioned_ = true;
    title_ = title ? title : "";
    Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h, Attr.Style = style;
    // The block has 120 id places, so a larger count is cut and a negative one becomes 0; ids must
    // hold at least n values. With null ids the count is kept and the ids stay zero.
    const int n = std::clamp(count, 0, 120);
    block_.Count = uint8_t(n);
    if (options)
        std::memcpy(block_.Options, options, 4);
    if (ids && n)
        std::memcpy(block_.Ids, ids, size_t(n) * sizeof(uint16_t));
}

TToolbox::TToolbox(TWindow* parent, int resourceId) : TToolControl(parent, resourceId) {}

const char* TToolbox::GetClassName() {
    RegisterControlClasses();
    return "rukToolbox";
}
LRESULT TToolbox::Resize(int width, int height) {
    return Send(kMsgToolResize, WPARAM(uint16_t(width)), LPARAM(height));
}
LRESULT TToolbox::AutoResize() {
    return Send(kMsgToolAutoResize, 0, 0);
}

TToolbar::TToolbar(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style,
                   uint32_t value, const uint8_t options[4], int count, const uint8_t (*tools)[6])
    : TToolControl(parent, id) {
    positioned_ = true;
    Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h, Attr.Style = style;
    // The block has room for 40 tools of 6 bytes, 240 bytes in all; the caller's array must hold
    // at least n rows.
    const int n = std::clamp(count, 0, 40);
    block_.Count = uint8_t(n);
    if (options)
        std::memcpy(block_.Options, options, 4);
    block_.Value = value;
    if (tools && n)
        std::memcpy(block_.Tools, tools, size_t(n) * 6);
}

TToolbar::TToolbar(TWindow* parent, int resourceId) : TToolControl(parent, resourceId) {}

const char* TToolbar::GetClassName() {
    RegisterControlClasses();
    return "rukToolbar";
}
LRESULT TToolbar::GetSecStyle() {
    return Send(kMsgBarGetSecStyle, 0, 0);
}
LRESULT TToolbar::SetSecStyle(uint32_t style) {
    return Send(kMsgBarSetSecStyle, 0, LPARAM(style));
}
LRESULT TToolbar::AutoAlign() {
    return Send(kMsgBarAutoAlign, 0, 0);
}
