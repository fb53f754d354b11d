// TWindow: the system's window object. It owns one host widget that turns the host's
// events into Win16-style messages and hands them to the window's message procedure:
// the class's response table, then its base classes' tables, then the default handling.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/command_enabler.h"
#include "platform/ui/geometry.h"
#include "platform/ui/response_table.h"
#include "platform/ui/win_defs.h"

class QWidget;
class TApplication;
class TDC;
class TModule;

// A window handle: opaque to the system's code (inside the layer it is the host widget).
struct HWND__;
using HWND = HWND__*;

// The position a window is created with; CW_USEDEFAULT leaves it to the window system.
inline constexpr int CW_USEDEFAULT = int(0x80000000);

struct TWindowAttr {
    uint32_t Style = WS_CHILD | WS_VISIBLE;
    uint32_t ExStyle = 0;
    int X = CW_USEDEFAULT, Y = CW_USEDEFAULT, W = CW_USEDEFAULT, H = CW_USEDEFAULT;
    int Id = 0;
};

// What GetWindowClass may change about the window's class.
struct TWindowClass {
    bool hasBackground = true;
    TColorRef background = 0x80000000u | 5; // COLOR_WINDOW by default
    int cursor = 0;                         // 0 arrow, 1 wait, 2 I-beam, 3 cross
};

// System colours (GetSysColor indices), as background values with the high bit set.
enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENU = 4,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
};
TColorRef GetSysColor(int index);

class TWindow : public TEventHandler {
public:
    explicit TWindow(TWindow* parent, const char* title = nullptr);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    TWindowAttr Attr;

    // Creates the host window (and the windows of the children constructed before),
    // then runs SetupWindow. False when it cannot be created.
    virtual bool Create();
    bool IsCreated() const { return host_ != nullptr; }
    HWND GetHandle() const { return reinterpret_cast<HWND>(host_); }
    operator HWND() const { return GetHandle(); }

    // Virtual operations named as the system's code uses them.
    virtual void SetupWindow();
    virtual void CleanupWindow();
    virtual bool CanClose();
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    virtual bool IdleAction(long idleCount);
    virtual const char* GetClassName() { return "TWindow"; }
    virtual void GetWindowClass(TWindowClass& wc);
    virtual LRESULT WindowProc(TMessage& msg);
    virtual LRESULT EvCommand(UINT id, HWND hWndCtl, uint16_t notifyCode);
    virtual void EvCommandEnable(TCommandEnabler& ce);

    // Messages.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The handling a message gets when no table entry answers it; a handler that wants
    // the default behaviour as well calls it.
    LRESULT DefWindowProc(TMessage& msg);

    // Family.
    TWindow* Parent() const { return parent_; }
    void SetParent(TWindow* parent);
    const std::vector<TWindow*>& Children() const { return children_; }
    TWindow* ChildWithId(int id) const;
    TApplication* GetApplication() const;
    // Whether w is this window or lies below it.
    bool IsSelfOrDescendant(const TWindow* w) const;

    // Window state and geometry (top-level windows: the frame's outer position).
    void Show(int cmdShow);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetCaption(const char* title);
    std::string GetCaption() const;
    TRect GetWindowRect() const;
    TRect GetClientRect() const;
    // The normal (not maximised, not minimised) outer rectangle of a top-level window.
    TRect GetNormalRect() const;
    void MoveWindow(int x, int y, int w, int h, bool repaint = true);
    // The largest size the user can give the window (for a top-level one, without the
    // window manager's frame); 0 x 0 lifts the limit.
    void SetMaximumSize(TSize size);
    void Invalidate(bool erase = true);
    // Repaints only that part of the client area.
    void InvalidateRect(const TRect& r);
    void UpdateWindow();
    void SetFocus();
    bool HasFocus() const;
    // Whether the window's table answers key messages (a click then gives it the focus,
    // as it does to a window created with WS_TABSTOP).
    bool HandlesKeys() const;

    // Timers: WM_TIMER with the id, also inside nested message loops.
    bool SetTimer(UINT id, UINT milliseconds);
    void KillTimer(UINT id);

    // Asks the window to close (CanClose decides); CloseWindow on the main window ends
    // the message loop.
    virtual void CloseWindow(int retVal = 0);
    // Destroys the host window (WM_DESTROY first, then CleanupWindow), keeping the object.
    virtual void Destroy(int retVal = 0);

    // The library's handling of the cracked messages; handlers in derived classes call
    // them to get it in addition to their own.
    void EvDestroy();
    void EvClose();
    void EvSize(UINT sizeType, TSize size);
    void EvTimer(UINT timerId);
    void EvSysCommand(UINT cmdType, LPARAM point);
    void EvPaint();
    // Fills the update area with the class background; the DC comes in lParam.
    bool EvEraseBkgnd(TDC* dc);

    // Files dropped on a window created with WS_EX_ACCEPTFILES: their full paths.
    virtual void DropFiles(const std::vector<std::string>& paths);
    // The shape of the mouse pointer over the window (as TWindowClass::cursor).
    void SetCursorShape(int shape);

    // Translation of host events into messages (for the layer's host widgets).
    QWidget* HostWidget() const { return host_; }
    static TWindow* FromHandle(HWND h);
    static TWindow* FromWidget(const QWidget* w);

protected:
    // Makes the host widget; derived classes of the layer make their own kinds.
    virtual QWidget* CreateHost(QWidget* parentWidget);
    // Between the creation of the children's windows and SetupWindow.
    virtual void AfterChildrenCreated() {}
    // Attaches an existing host widget (dialog controls from a template).
    void AttachHost(QWidget* host);
    QWidget* ParentWidget() const;
    std::string title_;

private:
    friend class THostBridge;
    void CreateChildren();
    void DetachHost();

    TWindow* parent_ = nullptr;
    std::vector<TWindow*> children_;
    QWidget* host_ = nullptr;
    bool iconic_ = false;
    std::map<UINT, int> timers_; // window timer id -> host timer id
};

// WM_COMMAND carries the id in wParam and the control handle and notification code in
// lParam (the code in the top 16 bits; host pointers fit the low 48).
inline LPARAM MakeCommandLParam(HWND ctl, uint16_t notify) {
    return LPARAM((uintptr_t(ctl) & 0xFFFFFFFFFFFFull) | (uintptr_t(notify) << 48));
}
inline HWND CommandControl(LPARAM lp) {
    return HWND(uintptr_t(lp) & 0xFFFFFFFFFFFFull);
}
inline uint16_t CommandNotify(LPARAM lp) {
    return uint16_t(uintptr_t(lp) >> 48);
}

// Deletes the window object once the message loop has finished what it is doing (a window
// that ends itself from its own handler).
void DeleteWindowLater(TWindow* window);

// The window system's free functions on handles (host widgets of windows and controls).
LRESULT SendMessage(HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
void PostMessage(HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
HWND GetParent(HWND h);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND h);
void SetWindowText(HWND h, const char* text);
std::string GetWindowText(HWND h);
void MoveWindow(HWND h, int x, int y, int w, int h2, bool repaint);
TRect GetWindowRect(HWND h); // screen coordinates
TRect GetClientRect(HWND h);
// A child window's rectangle in its parent's client coordinates.
TRect GetChildRect(HWND h);
bool ShowWindow(HWND h, int cmdShow);
bool IsWindowVisible(HWND h);
bool EnableWindow(HWND h, bool enable);
bool IsWindowEnabled(HWND h);
HWND GetFocus();
HWND GetDesktopWindow();
// Where the mouse pointer is, in screen coordinates.
TPoint GetCursorPos();
int GetSystemMetricsScreenWidth();
int GetSystemMetricsScreenHeight();
// The width in pixels of a text in the control's own font.
int GetControlTextWidth(HWND h, const std::string& ansiText);

// Files dropped from the desktop: a window that accepts them gets WM_DROPFILES with a drop
// handle in wParam. DragQueryFile with index 0xFFFF gives the number of files, else copies
// the path of that file (host bytes) into the buffer and gives its length; a path that does
// not fit gives 0 and copies nothing. DragFinish frees the handle.
using HDROP = uint16_t;
void DragAcceptFiles(HWND h, bool accept);
unsigned DragQueryFile(HDROP drop, unsigned index, char* buffer, unsigned size);
void DragFinish(HDROP drop);
// Whether the key is down now (negative) as the layer saw the host's key events; bit 0
// set when it is toggled (a lock key that is on: the host's lock state where it tells,
// else the presses the layer saw).
int16_t GetKeyState(int virtualKey);
// The state of all 256 keys, 0x80 down and 0x01 toggled; setting it sets what the layer
// counts from (the host's lock lights still win where the host tells them).
void GetKeyboardState(uint8_t state[256]);
void SetKeyboardState(const uint8_t state[256]);
