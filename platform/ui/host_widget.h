// Inside the layer only: the host widgets of windows and the translation of host events
// into messages.
#pragma once
#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/ui/window.h"

// A message posted to a window, delivered through the host event queue.
class TPostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TPostedMessageEvent(UINT m, WPARAM w, LPARAM l)
        : QEvent(EventType()), msg(m), wParam(w), lParam(l) {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A list box widget of that LBS_ style, reporting to the window it lies in.
QWidget* MakeListWidget(QWidget* host, uint32_t style);

class THostBridge {
public:
    // Translates one host event for the window; true when the window handled it and
    // the host's own handling must not run.
    static bool Event(TWindow* window, QWidget* widget, QEvent* event);
    static void Detach(TWindow* window) { window->host_ = nullptr; }
    static TWindow* WindowOf(const QWidget* w);
};

// The host widget of an ordinary window.
class THostWidget : public QWidget {
public:
    THostWidget(TWindow* window, QWidget* parent, Qt::WindowFlags flags);
    ~THostWidget() override;
    TWindow* Window() const { return window_; }
    void Orphan() { window_ = nullptr; }
    bool hasBackground = true;
    TColorRef background = 0x80000000u | 5;

protected:
    bool event(QEvent* e) override;

private:
    TWindow* window_;
};

// The mouse pointer over a host widget (shapes as TWindowClass::cursor).
void SetHostCursor(QWidget* h, int shape);

// Whether a running modal dialog keeps input from this top-level window: a dialog with an
// owner blocks only the owner and the windows above it, as the window system disables just
// the owner; one without an owner blocks every other window.
bool BlockedByModal(QWidget* top);

// A press in the widget: its window becomes the active one and the widget, when it takes
// the focus from clicks, gets it.
void TakeFocusOnClick(QWidget* widget);
// Gives the keys back after a modal dialog or a menu: to the widget that had them, or else
// to the child of fallback's window that had the focus last (or that window itself).
void RestoreFocus(QWidget* previous, QWidget* fallback);

// Around a modal loop: remembers who has the keys and gives them back at the end, to the
// owner's window (the main window's when there is no owner) when that one has gone.
class TFocusKeeper {
public:
    explicit TFocusKeeper(QWidget* owner);
    ~TFocusKeeper();
    TFocusKeeper(const TFocusKeeper&) = delete;
    TFocusKeeper& operator=(const TFocusKeeper&) = delete;

private:
    QPointer<QWidget> previous_, owner_;
};

// Windows' virtual-key code and key data of a host key event.
uint16_t VirtualKeyOf(const class QKeyEvent* e);
LPARAM KeyDataOf(const class QKeyEvent* e, bool release);
// The WM_CHAR byte (Windows-1252) of a key event; -1 when it types nothing.
int AnsiCharOf(const class QKeyEvent* e);
// Records key state for GetKeyState.
void RecordKeyState(uint16_t vk, bool down);
// The lock state of a lock key (VK_NUMLOCK, VK_CAPITAL, VK_SCROLL) as the host's keyboard
// shows it; false when the host does not tell (no display, or one that keeps it to itself).
bool HostLockKeyState(int vk, bool& on);

// Host conversions.
QString AnsiToQString(const std::string& ansi);
std::string QStringToAnsi(const QString& s);
// Code-page-437 texts (of controls and device contexts with the OEM fixed font).
QString OemToQString(const std::string& oem);
std::string QStringToOem(const QString& s);
QColor ToQColor(TColorRef c);
