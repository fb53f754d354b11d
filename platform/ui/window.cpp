/*
 * Runs Windows-style windows on Qt widgets: host events become messages, and the handle functions
 * near the end act on the widgets themselves. An event goes from THostWidget::event to
 * THostBridge::Event, which builds a message and passes it through Deliver to TWindow::WindowProc;
 * what no response table entry takes goes on to DefWindowProc. The shared flag gDefaultReached
 * records that nobody took a message, which is how the bridge knows to let Qt's own handling run.
 * A TWindow outlives its widget: Create makes and attaches one, Destroy sends WM_DESTROY and lets
 * it go, and in between the two find each other through host_ and the property zvWindow.
 */
#include "platform/ui/window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstring>

#include "platform/sys/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/dc.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/host_widget.h"

// ---------------------------------------------------------------------------------------
// Response tables

const TResponseEntry* TEventHandler::FindEntry(UINT, UINT, uint16_t) const {
    // The base has no table. A null entry means "not answered here" and sends the message on to
    // the default handling.
    return nullptr;
}

// A linear search in which the first match wins, so the order of a table matters. The table ends
// at the entry with a null dispatch; a null table finds nothing.
const TResponseEntry* TEventHandler::SearchEntries(const TResponseEntry* e, UINT msg, UINT id,
                                                   uint16_t notify) {
    for (; e && e->dispatch; ++e) {
        if (e->msg != msg)
            continue;
        // The id and the notify code count for the two command messages alone; other messages
        // match by number. An entry marked kAnyNotify takes codes 0 and 1 and a lookup for
        // kAnyNotify, while code 2 needs an entry that names 2.
        if (msg == WM_COMMAND || msg == WM_COMMAND_ENABLE) {
            if (e->id != id)
                continue;
            // Command entries answer menus, accelerators, gadgets and button clicks.
            if (e->notify == kAnyNotify ? (notify == kAnyNotify || notify <= 1)
                                        : e->notify == notify)
                return e;
            // The id fitted but the notify code did not: a later entry may have the same id with
            // the right code.
            continue;
        }
        return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Host conversions

QString AnsiToQString(const std::string& ansi) {
    return QString::fromStdString(AnsiToUtf8(ansi));
}
std::string QStringToAnsi(const QString& s) {
    return Utf8ToAnsi(s.toStdString());
}
// Code page 437 has one byte to a character, so each byte is converted alone. The cast to uint8_t
// keeps bytes from 0x80 up from turning negative where char is signed.
QString OemToQString(const std::string& oem) {
    QString s;
    for (char c : oem)
        s += QString::fromUcs4(std::u32string(1, Cp437ToUnicode(uint8_t(c))).data(), 1);
    return s;
}
// Goes by whole code points, not UTF-16 units, so a character outside the basic plane becomes one
// '?' instead of two.
std::string QStringToOem(const QString& s) {
    std::string out;
    for (char32_t u : s.toUcs4()) {
        const int c = UnicodeToCp437(u);
        out += char(c < 0 ? '?' : c);
    }
    return out;
}

// Resolves the two indirect forms before splitting. With the top bit set the low byte is a system
// colour index; with a high byte of 0x01 the low word is a palette index. Red sits in the lowest
// byte: 0x00C08040 gives r 64, g 128, b 192.
void ColorToRgb(TColorRef c, int& r, int& g, int& b) {
    if (c & 0x80000000u)
        c = GetSysColor(int(c & 0xFF));
    else if ((c >> 24) == 0x01)
        c = DefaultPaletteColor(int(c & 0xFFFF));
    r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
}

QColor ToQColor(TColorRef c) {
    int r, g, b;
    ColorToRgb(c, r, g, b);
    return QColor(r, g, b);
}

// The colours are fixed and do not follow the host's theme. An index not listed gets the light
// grey of button faces.
TColorRef GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_SCROLLBAR:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_ACTIVECAPTION:
        return RGB(0, 0, 128);
    case COLOR_BACKGROUND:
        return RGB(0, 128, 128);
    default:
        return RGB(192, 192, 192);
    }
}

// ---------------------------------------------------------------------------------------
// Keys

namespace {
// As the window system keeps it: bit 0x80 down, bit 0x01 toggled (for the lock keys, on).
uint8_t gKeys[256];

bool IsLockKey(int vk) {
    return vk == VK_NUMLOCK || vk == VK_CAPITAL || vk == VK_SCROLL;
}
} // namespace

// The down bit must be tested before it is written, since it tells a press from a repeat. Caps
// Lock from 0x00: the press gives 0x81, repeats leave 0x81, the release gives 0x01, and the next
// press gives 0x80.
void RecordKeyState(uint16_t vk, bool down) {
    uint8_t& k = gKeys[vk & 0xFF];
    // A press (not a repeat) of a lock key turns its lock over.
    if (down && !(k & 0x80) && IsLockKey(vk & 0xFF))
        k ^= 0x01;
    k = uint8_t((k & 0x01) | (down ? 0x80 : 0));
}

// Negative while the key is down, with bit 0 for the toggle: a stored 0x81 comes back as 0x8001.
// For a lock key the host's answer is also written back to gKeys, so asking can change the table.
int16_t GetKeyState(int vk) {
    uint8_t& k = gKeys[vk & 0xFF];
    // The lock lights are the keyboard's, which other programs turn too: the host's word
    // counts where it has one.
    if (bool on = false; IsLockKey(vk & 0xFF) && HostLockKeyState(vk & 0xFF, on))
        k = uint8_t((k & 0x80) | (on ? 0x01 : 0));
    return int16_t((k & 0x80 ? 0x8000 : 0) | (k & 0x01));
}

// Asks GetKeyState for each key instead of copying gKeys, so that the lock keys are brought up to
// date with the host first.
void GetKeyboardState(uint8_t state[256]) {
    for (int vk = 0; vk < 256; ++vk)
        state[vk] = uint8_t(GetKeyState(vk) < 0 ? 0x80 : 0) | uint8_t(GetKeyState(vk) & 0x01);
}

// Replaces the whole table, so the caller must supply all 256 bytes. For a lock key the host
// reports on, the toggle bit set here gives way to the host's at the next GetKeyState.
void SetKeyboardState(const uint8_t state[256]) {
    std::memcpy(gKeys, state, sizeof gKeys);
}

// The keypad is looked at first because Qt gives its keys the same codes as the main block and
// tells them apart by a modifier: 5 on the keypad is VK_NUMPAD0 + 5, 5 in the top row is '5'. A
// result of 0 means no virtual key, and Event then sends no key-down or key-up message.
uint16_t VirtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return uint16_t(VK_NUMPAD0 + (k - Qt::Key_0));
        switch (k) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Clear:
            return VK_CLEAR;
        // Keypad arrows, Home and the like, as they come with Num Lock off, go on to the common
        // mapping below. KeyDataOf keeps them apart from the separate keys by the extended bit.
        default:
            break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return uint16_t('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return uint16_t('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return uint16_t(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab, and the Shift state tells the
    // direction.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Clear:
        return VK_CLEAR;
    // The punctuation keys of a US keyboard, by their unshifted and shifted characters.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE;
    // Shifted digits of a US keyboard.
    case Qt::Key_Exclam:
        // Shift+1 arrives from Qt as the exclamation mark, but a virtual key names the key and not
        // its character, so it goes out as '1'.
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    default:
        return 0;
    }
}

// Packs the lParam of a key message: repeat count in the low word, scan code in bits 16 to 23,
// then extended (24), Alt (29), was down before (30) and release (31). Releasing a right arrow off
// the keypad, with native scan code 114, gives scan 0x6A and 0xC16A0001 in all.
LPARAM KeyDataOf(const QKeyEvent* e, bool release) {
    uint32_t data = 1; // repeat count
    // X keycodes of the PC keyboard are its scan codes plus 8.
    uint32_t scan = e->nativeScanCode() >= 8 ? (e->nativeScanCode() - 8) & 0xFF : 0;
    data |= scan << 16;
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    bool extended = false;
    // The extended bit separates keys that exist twice. For the navigation keys the copy off the
    // keypad is the extended one; for Enter and the slash it is the one on the keypad.
    switch (k) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        extended = !keypad;
        break;
    case Qt::Key_Enter:
    case Qt::Key_Slash:
        extended = keypad;
        break;
    default:
        break;
    }
    if (extended)
        data |= 1u << 24;
    if (e->modifiers() & Qt::AltModifier)
        data |= 1u << 29;
    // The bit says that the key was already down, which holds for a repeat and for a release
    // alike.
    if (e->isAutoRepeat() || release)
        data |= 1u << 30;
    if (release)
        data |= 1u << 31;
    return LPARAM(data);
}

// Gives the character that goes with a key press, or -1 when its text is empty. Event sends a
// character message for results of 0 and up. Just the first code point of the text counts.
int AnsiCharOf(const QKeyEvent* e) {
    const QString text = e->text();
    if (text.isEmpty())
        return -1;
    const char32_t u = text.toUcs4().value(0);
    if (u == 0x7F && e->key() == Qt::Key_Delete)
        return -1; // Delete is a key, not a character, as on the PC
    return UnicodeToAnsi(u);
}

// ---------------------------------------------------------------------------------------
// Host widget and event translation

QEvent::Type TPostedMessageEvent::EventType() {
    // The number is registered once, at the first call, and is known only at run time. It cannot
    // be a case label, so Event compares it in its default branch.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

THostWidget::THostWidget(TWindow* window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), window_(window) {}

// Reached with window_ still set when Qt deletes the widget first, for example along with its
// parent widget. The window must then be told, or its host_ would point to a dead widget.
THostWidget::~THostWidget() {
    if (window_)
        THostBridge::Detach(window_);
}

// The window sees an event before QWidget does. A false from the bridge means that QWidget's own
// handling still has to run.
bool THostWidget::event(QEvent* e) {
    if (window_ && THostBridge::Event(window_, this, e))
        return true;
    return QWidget::event(e);
}

// Climbs to the nearest widget that carries a window, so a plain control inside a window leads to
// the window around it. OwnWindow, in contrast, looks at the one widget only.
TWindow* THostBridge::WindowOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property("zvWindow");
        if (v.isValid())
            return static_cast<TWindow*>(v.value<void*>());
    }
    return nullptr;
}

namespace {

// Marks that a message reached the default procedure, so the host's own handling runs.
thread_local bool gDefaultReached = false;

// x goes into the low word and y into the high one, each as a signed 16-bit value, since a
// captured mouse can lie left of or above the widget: (-1, 5) becomes 0x0005FFFF.
LPARAM PointParam(QPoint p) {
    return MAKELPARAM(uint16_t(int16_t(p.x())), uint16_t(int16_t(p.y())));
}

// Builds the key flags of a mouse message: the left button with Control held gives 0x0009.
WPARAM MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    WPARAM k = 0;
    if (b & Qt::LeftButton)
        k |= 0x0001;
    if (b & Qt::RightButton)
        k |= 0x0002;
    if (m & Qt::ShiftModifier)
        k |= 0x0004;
    if (m & Qt::ControlModifier)
        k |= 0x0008;
    if (b & Qt::MiddleButton)
        k |= 0x0010;
    return k;
}

// Sends a message; tells whether a handler took it (the default procedure was not reached).
bool Deliver(TWindow* w, UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    // A handler may send messages of its own, which come through here again. Each call starts with
    // a cleared flag and puts the outer value back, so an inner message cannot change the answer
    // for the outer one.
    const bool saved = gDefaultReached;
    gDefaultReached = false;
    w->WindowProc(m);
    const bool handled = !gDefaultReached;
    gDefaultReached = saved;
    return handled;
}

} // namespace

// Tells whether the active modal dialog keeps input from the top-level window given. No dialog, no
// window, or the dialog itself all mean no.
bool BlockedByModal(QWidget* top) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !top || top == modal)
        return false;
    // A window above the dialog (a message box it opened, say) is not its to block.
    auto owner = [](QWidget* w) {
        return w->parentWidget() ? w->parentWidget()->window() : nullptr;
    };
    for (QWidget* w = top; w; w = owner(w))
        if (w == modal)
            return false;
    // A dialog that is not window-modal blocks everything that is not above it.
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    // A window-modal dialog blocks its chain of owners and the windows that hang from them. If
    // window A owns the dialog, A and a tool window owned by A are blocked, while an unrelated
    // window B is not.
    for (QWidget* w = top; w; w = owner(w))
        for (QWidget* m = owner(modal); m; m = owner(m))
            if (m == w)
                return true;
    return false;
}

// Event calls this before it delivers the press, so the handler already runs with the focus moved.
void TakeFocusOnClick(QWidget* widget) {
    // Without a window manager nobody else activates the window that was clicked.
    if (!widget->isActiveWindow() && !QApplication::activePopupWidget() &&
        !BlockedByModal(widget->window()))
        widget->activateWindow();
    // A press a child did not take travels on to its parents: those leave the focus where
    // the child put it.
    QWidget* focus = QApplication::focusWidget();
    if ((widget->focusPolicy() & Qt::ClickFocus) && !(focus && widget->isAncestorOf(focus)))
        widget->setFocus(Qt::MouseFocusReason);
}

// Puts the focus back after a dialog or the like. The previous widget is preferred if it can still
// be seen and used; otherwise the fallback's window chooses. Either argument may be null, and with
// no target nothing happens.
void RestoreFocus(QWidget* previous, QWidget* fallback) {
    QWidget* target =
        previous && previous->isVisible() && previous->isEnabled() ? previous : nullptr;
    if (!target && fallback && fallback->isVisible()) {
        // The owner's window and the child of it that had the focus last.
        QWidget* top = fallback->window();
        target = top->focusWidget() ? top->focusWidget() : top;
    }
    if (!target)
        return;
    QWidget* top = target->window();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top)
        return; // an outer modal dialog keeps the keys
    // The window is activated before the focus is set, because Qt gives the focus to a widget of
    // an inactive window only once that window becomes active.
    if (!top->isActiveWindow())
        top->activateWindow();
    if (QApplication::focusWidget() != target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

// Notes the focus at construction and gives it back in the destructor, so it must be made before
// the thing that takes the focus is shown, and must live until that is gone.
TFocusKeeper::TFocusKeeper(QWidget* owner) : previous_(QApplication::focusWidget()), owner_(owner) {
    // With no owner given, the main window's widget serves as the fallback; without an application
    // or a main window there is none.
    if (!owner_) {
        TApplication* app = TApplication::Current();
        TFrameWindow* main = app ? app->GetMainWindow() : nullptr;
        owner_ = main ? main->HostWidget() : nullptr;
    }
}

TFocusKeeper::~TFocusKeeper() {
    RestoreFocus(previous_, owner_);
}

// The shape is an index: 0 arrow, 1 wait, 2 text beam, 3 cross. Numbers outside that range give
// the arrow.
void SetHostCursor(QWidget* h, int shape) {
    static const Qt::CursorShape kShapes[] = {Qt::ArrowCursor, Qt::WaitCursor, Qt::IBeamCursor,
                                              Qt::CrossCursor};
    h->setCursor(kShapes[shape >= 0 && shape < 4 ? shape : 0]);
}

namespace {

// The paths of drops not yet finished, by handle (1 up; 0 is no drop).
std::map<HDROP, std::vector<std::string>>& Drops() {
    // An entry stays until DragFinish is called for its handle, so a handler that takes
    // WM_DROPFILES has to finish the drop.
    static std::map<HDROP, std::vector<std::string>> drops;
    return drops;
}

// Leaves out URLs that are not local files. A drag of web links alone therefore gives an empty
// list, and the drag cases in Event turn it down.
std::vector<std::string> DroppedPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime)
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        // Host paths are bytes: the local encoding, not the window system's character set.
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

// Hands out the lowest free handle: with 1 and 3 in use the next is 2. The search stops at 0xFFFF,
// and if that one is taken too the result is 0, which Event treats as a drop without a handle.
HDROP NewDrop(std::vector<std::string> paths) {
    auto& drops = Drops();
    HDROP h = 1;
    while (drops.count(h) && h != 0xFFFF)
        ++h;
    if (drops.count(h))
        return 0;
    drops[h] = std::move(paths);
    return h;
}

} // namespace

// Translates one host event. True means the event is used up; false lets the widget go on with
// Qt's own handling, which for keys and the mouse means offering the event to the parent.
bool THostBridge::Event(TWindow* w, QWidget* widget, QEvent* e) {
    switch (e->type()) {
    case QEvent::Paint:
        Deliver(w, WM_PAINT, 0, 0);
        return true;
    case QEvent::Resize: {
        auto* re = static_cast<QResizeEvent*>(e);
        // The size types are those of WM_SIZE: 2 maximised, 1 minimised, 0 otherwise. The new
        // width is in the low word and the height in the high one, so 800 by 600 is 0x02580320.
        WPARAM type = widget->isMaximized() ? 2 : (widget->isMinimized() ? 1 : 0);
        return Deliver(w, WM_SIZE, type,
                       MAKELPARAM(uint16_t(re->size().width()), uint16_t(re->size().height())));
    }
    case QEvent::Close:
        // The window decides through its own close handling; the host never closes itself.
        e->ignore();
        Deliver(w, WM_CLOSE, 0, 0);
        return true;
    case QEvent::WindowStateChange: {
        const bool wasIconic =
            static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized;
        // The host has already changed state when this arrives. For the length of the message
        // iconic_ holds the old state, so a WM_SYSCOMMAND handler that asks IsIconic learns what
        // the window was: on restoring a minimised window it is true during SC_RESTORE and false
        // afterwards.
        w->iconic_ = wasIconic;
        WPARAM cmd = widget->isMinimized() ? SC_MINIMIZE
                                           : (widget->isMaximized() ? SC_MAXIMIZE : SC_RESTORE);
        Deliver(w, WM_SYSCOMMAND, cmd, 0);
        w->iconic_ = widget->isMinimized();
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool release = e->type() == QEvent::KeyRelease;
        const uint16_t vk = VirtualKeyOf(ke);
        // Alt held, or F10 by itself, makes it a system key, and the character that follows is
        // then sent as WM_SYSCHAR.
        const bool sys = (ke->modifiers() & Qt::AltModifier) || vk == VK_F10;
        UINT msg = release ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
        // A key without a virtual code sends no key message, but a press can still send its
        // character below, so letters outside A to Z get through.
        bool handled = vk ? Deliver(w, msg, vk, KeyDataOf(ke, release)) : false;
        if (!release) {
            // The character is sent even when the key message was handled: Deliver stands first in
            // the "or", so it runs whatever handled holds. One taker of the two is enough to use
            // up the event.
            int ch = AnsiCharOf(ke);
            if (ch >= 0)
                handled =
                    Deliver(w, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), KeyDataOf(ke, false)) ||
                    handled;
        }
        return handled;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        UINT msg = WM_MOUSEMOVE;
        const bool press = e->type() == QEvent::MouseButtonPress;
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        if (e->type() != QEvent::MouseMove) {
            switch (me->button()) {
            case Qt::LeftButton:
                msg = dbl ? WM_LBUTTONDBLCLK : (press ? WM_LBUTTONDOWN : WM_LBUTTONUP);
                break;
            case Qt::RightButton:
                msg = dbl ? WM_RBUTTONDBLCLK : (press ? WM_RBUTTONDOWN : WM_RBUTTONUP);
                break;
            case Qt::MiddleButton:
                // The second press of a middle double click goes out as an ordinary press.
                msg = press || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                break;
            default:
                return false;
            }
            if (press || dbl)
                TakeFocusOnClick(widget);
        }
        // Qt's buttons() gives what is still held after the event, so WM_LBUTTONUP arrives without
        // the flag of the left button.
        return Deliver(w, msg, MouseKeys(me->buttons(), me->modifiers()),
                       PointParam(me->position().toPoint()));
    }
    case QEvent::Wheel: {
        // The host measures the turn in eighths of a degree, 120 a notch, as WHEEL_DELTA.
        auto* we = static_cast<QWheelEvent*>(e);
        const int turn = std::clamp(we->angleDelta().y(), -32768, 32767);
        // A purely sideways turn has no vertical part and is left to the host.
        if (turn == 0)
            return false;
        if (!Deliver(w, WM_MOUSEWHEEL, WPARAM(int16_t(turn)), PointParam(we->position().toPoint())))
            return false; // on to the parent, as the host passes an unused turn
        we->accept();
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDropEvent*>(e);
        // Refusing here, for a widget that takes no drops or for a drag without local files, lets
        // the host offer the drag to a parent.
        if (!widget->acceptDrops() || DroppedPaths(de->mimeData()).empty())
            return false;
        de->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        std::vector<std::string> paths = DroppedPaths(de->mimeData());
        if (!widget->acceptDrops() || paths.empty())
            return false;
        de->acceptProposedAction();
        // A window without a WM_DROPFILES handler takes the paths through DropFiles.
        const std::vector<std::string> kept = paths;
        // The handle now belongs to the handler, which must call DragFinish. If no handle was free
        // or nobody took the message, the entry is removed here and the copy kept above goes to
        // DropFiles. Finishing handle 0 removes nothing.
        HDROP drop = NewDrop(std::move(paths));
        if (!drop || !Deliver(w, WM_DROPFILES, drop, 0)) {
            DragFinish(drop);
            w->DropFiles(kept);
        }
        return true;
    }
    case QEvent::FocusIn:
        // The result is ignored and false returned, because Qt must do its own part of a focus
        // change whatever the handler did.
        Deliver(w, WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        Deliver(w, WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::Timer: {
        const int hostId = static_cast<QTimerEvent*>(e)->timerId();
        // timers_ maps the window's timer ids to the host's, and the event brings the host's, so
        // the map is searched by value.
        for (auto& [id, hid] : w->timers_) {
            if (hid == hostId) {
                // Must return straight after the message: the handler may call SetTimer or
                // KillTimer, which changes the map this loop is walking.
                Deliver(w, WM_TIMER, WPARAM(id), 0);
                return true;
            }
        }
        return false;
    }
    default:
        if (e->type() == TPostedMessageEvent::EventType()) {
            auto* pe = static_cast<TPostedMessageEvent*>(e);
            Deliver(w, pe->msg, pe->wParam, pe->lParam);
            return true;
        }
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// TWindow

TWindow::TWindow(TWindow* parent, const char* title) : title_(title ? title : "") {
    // Joining the parent's list is what makes the parent create this window in CreateChildren and
    // delete it in its destructor. No widget exists until Create.
    if (parent)
        SetParent(parent);
}

// Deletes the children and lets go of the widget, but sends no WM_DESTROY and does not call
// CleanupWindow from here; Destroy does that and has to come first where it matters.
TWindow::~TWindow() {
    // Children are owned by their parent, as in the class library.
    while (!children_.empty()) {
        TWindow* c = children_.back();
        children_.pop_back();
        // The child is already off the list, and with parent_ cleared its destructor does not go
        // looking for itself there. The loop reads the list afresh each time round, so it stands
        // up to changes made by a child's destructor.
        c->parent_ = nullptr;
        delete c;
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    DetachHost();
}

// Separates the window from its widget without ending the window's life. Does nothing when there
// is no widget.
void TWindow::DetachHost() {
    if (!host_)
        return;
    QWidget* h = host_;
    // Cleared first, so that whatever the calls below set off finds a window without a widget.
    host_ = nullptr;
    if (auto* hw = dynamic_cast<THostWidget*>(h))
        hw->Orphan();
    h->setProperty("zvWindow", QVariant());
    h->hide();
    // Deletion waits for the event loop, since the widget may be in the middle of handling the
    // very event that closed the window.
    h->deleteLater();
}

// Moves the window from one parent's list to the other's; with null nobody owns it any more, and
// the caller must delete it.
void TWindow::SetParent(TWindow* parent) {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    // The widget moves along only for child windows when both widgets exist. Qt hides a widget
    // whose parent changes, so it has to be shown again.
    if (host_ && parent_ && parent_->host_ && (Attr.Style & WS_CHILD))
        host_->setParent(parent_->host_);
}

// Looks at direct children only, in the order they were added. With a duplicate id the first one
// is found.
TWindow* TWindow::ChildWithId(int id) const {
    for (TWindow* c : children_)
        if (c->Attr.Id == id)
            return c;
    return nullptr;
}

TApplication* TWindow::GetApplication() const {
    return TApplication::Current();
}

// A window counts as its own descendant; null gives false.
bool TWindow::IsSelfOrDescendant(const TWindow* w) const {
    for (; w; w = w->parent_)
        if (w == this)
            return true;
    return false;
}

QWidget* TWindow::ParentWidget() const {
    return parent_ ? parent_->host_ : nullptr;
}

// Makes a widget inside the parent's only for WS_CHILD with a parent widget at hand. Otherwise it
// is a top-level window, without a frame if it is a popup with no caption.
QWidget* TWindow::CreateHost(QWidget* parentWidget) {
    Qt::WindowFlags flags = Qt::Widget;
    if (!(Attr.Style & WS_CHILD) || !parentWidget) {
        flags = (Attr.Style & WS_POPUP) && !(Attr.Style & WS_CAPTION)
                    ? Qt::Window | Qt::FramelessWindowHint
                    : Qt::Window;
    }
    auto* h = new THostWidget(this, parentWidget, flags);
    // The class details come from GetWindowClass, which a derived window fills in; the base leaves
    // the defaults of TWindowClass.
    TWindowClass wc;
    GetWindowClass(wc);
    h->hasBackground = wc.hasBackground;
    h->background = wc.background;
    // Without a background nothing is erased in EvEraseBkgnd either: the window undertakes to
    // paint all its pixels, and Qt need not clear them first.
    h->setAttribute(Qt::WA_OpaquePaintEvent, !wc.hasBackground);
    // Windows that take the focus get it from a click, as the window system gives it. (For
    // a top-level window the bit of WS_TABSTOP is WS_MAXIMIZEBOX.)
    if (((Attr.Style & WS_CHILD) && (Attr.Style & WS_TABSTOP)) || HandlesKeys())
        h->setFocusPolicy(Qt::ClickFocus);
    if (wc.cursor)
        SetHostCursor(h, wc.cursor);
    if (Attr.ExStyle & WS_EX_ACCEPTFILES)
        h->setAcceptDrops(true);
    return h;
}

void TWindow::SetCursorShape(int shape) {
    if (host_)
        SetHostCursor(host_, shape);
}

// Called with the paths of a drop when no handler took WM_DROPFILES. The base ignores them.
void TWindow::DropFiles(const std::vector<std::string>&) {}

TPoint GetCursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

// The property is the way back from widget to window, used by WindowOf and OwnWindow. It works on
// a widget of whatever class, not just THostWidget.
void TWindow::AttachHost(QWidget* host) {
    host_ = host;
    host_->setProperty("zvWindow", QVariant::fromValue<void*>(this));
}

// Builds the widget and then the children's. The order matters: the widget is attached before
// WM_CREATE so handlers can use it, and SetupWindow comes after the children so it can reach their
// widgets. A second call while the widget exists does nothing and succeeds.
bool TWindow::Create() {
    if (host_)
        return true;
    QWidget* pw = ParentWidget();
    QWidget* h = CreateHost(pw);
    if (!h)
        return false;
    AttachHost(h);
    if (!title_.empty())
        h->setWindowTitle(AnsiToQString(title_));
    const bool topLevel = h->isWindow();
    // A size counts only if both parts are given, and so does a position; negative sizes become 0.
    if (Attr.W != CW_USEDEFAULT && Attr.H != CW_USEDEFAULT)
        h->resize(std::max(Attr.W, 0), std::max(Attr.H, 0));
    if (Attr.X != CW_USEDEFAULT && Attr.Y != CW_USEDEFAULT)
        h->move(Attr.X, Attr.Y);
    else if (topLevel && Attr.W == CW_USEDEFAULT) {
        // The window system's default size for a window that did not ask for one.
        QRect s = QGuiApplication::primaryScreen()
                      ? QGuiApplication::primaryScreen()->availableGeometry()
                      : QRect(0, 0, 1024, 768);
        // Three quarters of the free screen area: 1024 by 768 gives 768 by 576.
        h->resize(s.width() * 3 / 4, s.height() * 3 / 4);
    }
    if (Attr.Style & WS_DISABLED)
        h->setEnabled(false);
    // The answer is not looked at, so a WM_CREATE handler cannot stop the creation.
    Deliver(this, WM_CREATE, 0, 0);
    CreateChildren();
    AfterChildrenCreated();
    SetupWindow();
    // A top-level window stays hidden even with WS_VISIBLE, until somebody calls Show.
    if ((Attr.Style & WS_VISIBLE) && !topLevel)
        h->show();
    return true;
}

void TWindow::CreateChildren() {
    // Walks a copy, because the creation of one child may add others and so move the list's
    // storage. Children that already have a widget are passed over.
    const std::vector<TWindow*> kids = children_;
    for (TWindow* c : kids)
        if (!c->host_)
            c->Create();
}

void TWindow::SetupWindow() {}
void TWindow::CleanupWindow() {}

bool TWindow::CanClose() {
    // A child may ask the user first: the box it shows joins these children, and a child
    // may go while the box runs.
    const std::vector<TWindow*> kids = children_;
    // Membership is tested before the child is touched, since a pointer in the copy may be to a
    // deleted window. The first refusal ends the round; children without a widget are not asked.
    for (TWindow* c : kids)
        if (std::find(children_.begin(), children_.end(), c) != children_.end() && c->host_ &&
            !c->CanClose())
            return false;
    return true;
}

void TWindow::Paint(TDC&, bool, TRect&) {}
// True if some child wants more idle time. The call stands before "|| more" so that a yes from one
// child does not keep the next from its turn.
bool TWindow::IdleAction(long idleCount) {
    bool more = false;
    const std::vector<TWindow*> kids = children_;
    for (TWindow* c : kids)
        if (c->host_)
            more = c->IdleAction(idleCount) || more;
    return more;
}

void TWindow::GetWindowClass(TWindowClass&) {}

// The entry to a window's handling. Commands are taken apart and go to EvCommand or
// EvCommandEnable; other messages are looked up by number, and what the table lacks goes to
// DefWindowProc.
LRESULT TWindow::WindowProc(TMessage& m) {
    if (m.msg == WM_COMMAND)
        return EvCommand(m.wParam, CommandControl(m.lParam), CommandNotify(m.lParam));
    if (m.msg == WM_COMMAND_ENABLE) {
        // For this message lParam is the address of the sender's enabler, which has to live until
        // the call returns.
        EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(m.lParam));
        return 0;
    }
    if (const TResponseEntry* e = FindEntry(m.msg, 0, 0)) {
        m.result = e->dispatch(this, m);
        return m.result;
    }
    return DefWindowProc(m);
}

// The messages listed have real default behaviour and so count as handled. For the rest the flag
// is raised, which Deliver reports as "not taken".
LRESULT TWindow::DefWindowProc(TMessage& m) {
    switch (m.msg) {
    case WM_PAINT:
        EvPaint();
        return 0;
    case WM_ERASEBKGND:
        return EvEraseBkgnd(reinterpret_cast<TDC*>(m.lParam));
    case WM_CLOSE:
        EvClose();
        return 0;
    case WM_DESTROY:
        EvDestroy();
        return 0;
    default:
        gDefaultReached = true;
        return 0;
    }
}

// The notify code serves only to choose the entry; the handler's message carries the id alone. A
// command nobody answers raises the same flag as DefWindowProc.
LRESULT TWindow::EvCommand(UINT id, HWND, uint16_t notify) {
    if (const TResponseEntry* e = FindEntry(WM_COMMAND, id, notify)) {
        TMessage m{WM_COMMAND, WPARAM(id), 0, 0};
        return e->dispatch(this, m);
    }
    gDefaultReached = true;
    return 0;
}

// Without an entry the enabler is left as it came, and its sender decides what that means.
void TWindow::EvCommandEnable(TCommandEnabler& ce) {
    if (const TResponseEntry* e = FindEntry(WM_COMMAND_ENABLE, ce.GetId(), kAnyNotify)) {
        TMessage m{WM_COMMAND_ENABLE, WPARAM(ce.GetId()), LPARAM(&ce), 0};
        e->dispatch(this, m);
    }
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    // The flag is put back so that a message sent from inside a handler does not make the message
    // being handled look untaken. It is not cleared first, as nothing here reads it.
    const bool saved = gDefaultReached;
    LRESULT r = WindowProc(m);
    gDefaultReached = saved;
    return r;
}

// The event joins Qt's queue, which owns it from then on, and comes back through the last branch
// of THostBridge::Event. A pointer in lp must still hold by then. Without a widget the message is
// dropped.
void TWindow::PostMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (host_)
        QCoreApplication::postEvent(host_, new TPostedMessageEvent(msg, wp, lp));
}

void TWindow::Show(int cmd) {
    if (!host_)
        return;
    switch (cmd) {
    case SW_HIDE:
        host_->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        host_->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        host_->showMaximized();
        break;
    case SW_RESTORE:
        host_->showNormal();
        break;
    default:
        // SW_SHOWNORMAL restores a minimised or maximised window; a window first shown with
        // the maximise style starts maximised.
        if (host_->isWindow() && (Attr.Style & WS_MAXIMIZE) && cmd == SW_SHOWNORMAL &&
            !host_->isVisible())
            host_->showMaximized();
        else if (cmd == SW_SHOWNORMAL && (host_->isMinimized() || host_->isMaximized()))
            host_->showNormal();
        else
            host_->show();
        break;
    }
    // Showing a top-level window activates it unless the command says not to (without a
    // window manager nothing else would).
    if (host_->isWindow() && cmd != SW_HIDE && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA &&
        cmd != SW_SHOWMINNOACTIVE && cmd != SW_SHOWMINIMIZED && cmd != SW_MINIMIZE &&
        !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
        host_->activateWindow();
}

bool TWindow::IsWindowVisible() const {
    return host_ && host_->isVisible();
}
// Reads iconic_ and not the widget, so that during a state change it can still give the state
// before.
bool TWindow::IsIconic() const {
    return host_ && iconic_;
}
bool TWindow::IsZoomed() const {
    return host_ && host_->isMaximized();
}
void TWindow::EnableWindow(bool enable) {
    if (host_)
        host_->setEnabled(enable);
}
bool TWindow::IsWindowEnabled() const {
    return host_ && host_->isEnabled();
}

void TWindow::SetCaption(const char* title) {
    title_ = title ? title : "";
    if (host_)
        host_->setWindowTitle(AnsiToQString(title_));
}

// The widget's title counts while there is one, and title_ before creation and after Destroy.
std::string TWindow::GetCaption() const {
    return host_ ? QStringToAnsi(host_->windowTitle()) : title_;
}

// In screen coordinates, with the frame for a top-level window. Right and bottom lie just past the
// last pixel, so they are worked out from the width: left 10 and width 100 give 110, where
// QRect::right() would say 109.
TRect TWindow::GetWindowRect() const {
    if (!host_)
        return {};
    QRect r = host_->isWindow() ? host_->frameGeometry()
                                : QRect(host_->mapToGlobal(QPoint(0, 0)), host_->size());
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TRect TWindow::GetClientRect() const {
    if (!host_)
        return {};
    return {0, 0, host_->width(), host_->height()};
}

// The place a minimised or maximised window goes back to, or the present one otherwise. For a
// window in its normal state the position includes the frame, so passing the result to MoveWindow
// puts it back in place and does not shift it by the frame's thickness.
TRect TWindow::GetNormalRect() const {
    if (!host_)
        return {};
    QRect g = host_->isWindow() && (host_->isMaximized() || host_->isMinimized())
                  ? host_->normalGeometry()
                  : host_->geometry();
    // The host may have no normal geometry to tell; the current one then stands in.
    if (g.isEmpty())
        g = host_->geometry();
    // Outer position (as a move() takes it) with the host size.
    QPoint pos = host_->isWindow() && !host_->isMaximized() && !host_->isMinimized() ? host_->pos()
                                                                                     : g.topLeft();
    return {pos.x(), pos.y(), pos.x() + g.width(), pos.y() + g.height()};
}

void TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
    if (!host_)
        return;
    host_->move(x, y);
    host_->resize(std::max(w, 0), std::max(h, 0));
    if (repaint)
        host_->update();
}

// A zero or negative part lifts the limit in both directions.
void TWindow::SetMaximumSize(TSize size) {
    if (!host_)
        return;
    if (size.cx <= 0 || size.cy <= 0)
        host_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        host_->setMaximumSize(size.cx, size.cy);
}

// Only asks for a repaint, which comes later from the event loop. The argument is unused, as
// EvPaint sends WM_ERASEBKGND each time.
void TWindow::Invalidate(bool) {
    if (host_)
        host_->update();
}

void TWindow::InvalidateRect(const TRect& r) {
    if (host_ && !r.IsEmpty())
        host_->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

// Paints at once instead of waiting for the event loop. It must not be called while painting,
// since repaint() would enter the paint handling again.
void TWindow::UpdateWindow() {
    if (host_)
        host_->repaint();
}

void TWindow::SetFocus() {
    if (!host_)
        return;
    // The focus of an inactive window's child activates that window, as the window system
    // does it.
    QWidget* top = host_->window();
    if (top->isVisible() && !top->isActiveWindow() && !QApplication::activePopupWidget() &&
        !BlockedByModal(top))
        top->activateWindow();
    // A dialog hands the focus on to the control that last had it, or to its first one
    // that takes it, as the dialog manager does: the dialog itself takes no keys.
    if (qobject_cast<QDialog*>(host_)) {
        QWidget* to = host_->focusWidget();
        // The remembered control serves only if it lies in the dialog and is enabled; otherwise
        // the search begins at the start of the focus chain.
        if (!to || to == host_ || !host_->isAncestorOf(to) || !to->isEnabled())
            to = host_->nextInFocusChain();
        // Passes over controls that Tab would not stop at. The chain is a ring, so the walk ends
        // at the dialog itself if nothing fits, and the dialog then takes the focus below.
        while (to && to != host_ && host_->isAncestorOf(to) &&
               (!(to->focusPolicy() & Qt::TabFocus) || !to->isEnabled() || !to->isVisibleTo(host_)))
            to = to->nextInFocusChain();
        if (to && to != host_ && host_->isAncestorOf(to)) {
            to->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    host_->setFocus(Qt::OtherFocusReason);
}

bool TWindow::HasFocus() const {
    return host_ && host_->hasFocus();
}

// CreateHost asks this to decide on click focus: a window that answers keys must be able to get
// them. Entries for key releases alone do not count.
bool TWindow::HandlesKeys() const {
    for (UINT m : {WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR})
        if (FindEntry(m, 0, 0))
            return true;
    return false;
}

bool TWindow::SetTimer(UINT id, UINT ms) {
    if (!host_)
        return false;
    // An id names one timer at a time. Without this the old host timer would run on with no entry
    // to stop it by.
    KillTimer(id);
    int hid = host_->startTimer(int(ms), Qt::PreciseTimer);
    if (!hid)
        return false;
    timers_[id] = hid;
    return true;
}

void TWindow::KillTimer(UINT id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (host_)
        host_->killTimer(it->second);
    timers_.erase(it);
}

// The deletion runs once control is back in the event loop, so a window can ask for it from within
// its own handler. Nobody else may delete the window in the meantime.
void DeleteWindowLater(TWindow* window) {
    QTimer::singleShot(0, qApp, [window] { delete window; });
}

// The polite way out: CanClose may refuse. Destroy does not ask.
void TWindow::CloseWindow(int retVal) {
    if (CanClose())
        Destroy(retVal);
}

// Takes down the widget but not the TWindow, which can be created again. A second call finds no
// widget and does nothing.
void TWindow::Destroy(int) {
    if (!host_)
        return;
    // Children first see their own WM_DESTROY, as the window system does it.
    for (TWindow* c : std::vector<TWindow*>(children_))
        c->Destroy();
    // Sent, like the cleanup after it, while the widget is still attached, so handlers can read
    // sizes and texts for the last time.
    SendMessage(WM_DESTROY);
    CleanupWindow();
    // killTimer wants the host's ids. The map is emptied as well, because those ids mean nothing
    // to a later widget.
    for (auto& [id, hid] : timers_)
        host_->killTimer(hid);
    timers_.clear();
    DetachHost();
}

void TWindow::EvDestroy() {}
void TWindow::EvClose() {
    CloseWindow();
}
void TWindow::EvSize(UINT, TSize) {}
void TWindow::EvTimer(UINT) {}
void TWindow::EvSysCommand(UINT, LPARAM) {}

// Background first, then the contents, on the same device context. The erase goes out as a message
// so that a table entry for WM_ERASEBKGND can replace EvEraseBkgnd.
void TWindow::EvPaint() {
    TPaintDC dc(*this);
    TRect r = dc.PaintRect();
    SendMessage(WM_ERASEBKGND, 0, LPARAM(&dc));
    Paint(dc, true, r);
}

// In a paint only the part to be painted is filled; with another device context it is the whole
// client area. Answers true even if there was no background to fill.
bool TWindow::EvEraseBkgnd(TDC* dc) {
    auto* h = dynamic_cast<THostWidget*>(host_);
    if (dc && h && h->hasBackground) {
        auto* pdc = dynamic_cast<TPaintDC*>(dc);
        const TRect r = pdc ? pdc->PaintRect() : GetClientRect();
        dc->FillRect(r, h->background);
    }
    return true;
}

TWindow* TWindow::FromHandle(HWND h) {
    return THostBridge::WindowOf(reinterpret_cast<QWidget*>(h));
}
TWindow* TWindow::FromWidget(const QWidget* w) {
    return THostBridge::WindowOf(w);
}

// ---------------------------------------------------------------------------------------
// Free functions on handles

namespace {
// A handle is the widget's address under another type, so it holds good only as long as the widget
// lives.
QWidget* W(HWND h) {
    return reinterpret_cast<QWidget*>(h);
}
// Does not climb to the parents: for a plain control the result is null, and its messages are not
// given by mistake to the window around it.
TWindow* OwnWindow(HWND h) {
    QWidget* w = W(h);
    if (!w)
        return nullptr;
    QVariant v = w->property("zvWindow");
    return v.isValid() ? static_cast<TWindow*>(v.value<void*>()) : nullptr;
}
} // namespace

LRESULT ControlMessage(QWidget* control, UINT msg, WPARAM wp, LPARAM lp); // controls.cpp

// Asks the window first, if the widget has one, and hands what it left to the default on to
// ControlMessage. Here the flag is cleared beforehand because it decides between the two.
LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!h)
        return 0;
    if (TWindow* w = OwnWindow(h)) {
        TMessage m{msg, wp, lp, 0};
        const bool saved = gDefaultReached;
        gDefaultReached = false;
        LRESULT r = w->WindowProc(m);
        const bool reachedDefault = gDefaultReached;
        gDefaultReached = saved;
        if (!reachedDefault)
            return r;
    }
    return ControlMessage(W(h), msg, wp, lp);
}

// As in the method, the message waits in Qt's queue, so whatever lp points to must last until
// then.
void PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h)
        QCoreApplication::postEvent(W(h), new TPostedMessageEvent(msg, wp, lp));
}

HWND GetParent(HWND h) {
    return h ? reinterpret_cast<HWND>(W(h)->parentWidget()) : nullptr;
}

// Searches the widgets at all depths below the dialog, not just its direct children, for the id
// kept in the property zvCtrlId.
HWND GetDlgItem(HWND dialog, int id) {
    if (!dialog)
        return nullptr;
    for (QWidget* c : W(dialog)->findChildren<QWidget*>()) {
        QVariant v = c->property("zvCtrlId");
        if (v.isValid() && v.toInt() == id)
            return reinterpret_cast<HWND>(c);
    }
    return nullptr;
}

// 0 stands both for no id and for an id of 0.
int GetDlgCtrlID(HWND h) {
    if (!h)
        return 0;
    QVariant v = W(h)->property("zvCtrlId");
    return v.isValid() ? v.toInt() : 0;
}

void SetWindowText(HWND h, const char* text) {
    SendMessage(h, WM_SETTEXT, 0, LPARAM(text ? text : ""));
}

std::string GetWindowText(HWND h) {
    char buf[1024];
    // Emptied first, so that a null handle, or a widget that writes nothing, gives an empty
    // string.
    buf[0] = '\0';
    SendMessage(h, WM_GETTEXT, sizeof buf, LPARAM(buf));
    return buf;
}

void MoveWindow(HWND h, int x, int y, int w, int hh, bool repaint) {
    if (!h)
        return;
    // Equal minimum and maximum sizes mark a window of fixed size, which would hold setGeometry to
    // the old one. The limits are moved first: a dialog fixed at 300 by 200 can so become 400 by
    // 250.
    QWidget* widget = W(h);
    // A dialog keeps the size it is given, as its template's size before.
    if (widget->isWindow() && widget->minimumSize() == widget->maximumSize())
        widget->setFixedSize(std::max(w, 0), std::max(hh, 0));
    widget->setGeometry(x, y, std::max(w, 0), std::max(hh, 0));
    if (repaint)
        W(h)->update();
}

TRect GetWindowRect(HWND h) {
    if (!h)
        return {};
    QWidget* w = W(h);
    QRect r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Relative to the parent widget, the same terms in which MoveWindow takes a child's place.
TRect GetChildRect(HWND h) {
    if (!h)
        return {};
    const QRect g = W(h)->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

TRect GetClientRect(HWND h) {
    if (!h)
        return TRect();
    // A list or an edit of many lines: the inside, without its frame and scroll bars.
    // Measured from its own size, which holds before it is first shown.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(W(h))) {
        QRect r = area->contentsRect();
        // isVisibleTo asks whether the bar would show if the area did, and sizeHint gives its
        // width without a layout, so both work on a hidden control. An inside of 200 with a bar of
        // 16 leaves 184.
        if (QScrollBar* v = area->verticalScrollBar(); v && v->isVisibleTo(area))
            r.setWidth(r.width() - v->sizeHint().width());
        if (QScrollBar* b = area->horizontalScrollBar(); b && b->isVisibleTo(area))
            r.setHeight(r.height() - b->sizeHint().height());
        return TRect(0, 0, std::max(r.width(), 0), std::max(r.height(), 0));
    }
    return TRect(0, 0, W(h)->width(), W(h)->height());
}

// Returns whether the window was visible before the call. A plain control knows only shown and
// hidden, so each command but SW_HIDE shows it.
bool ShowWindow(HWND h, int cmd) {
    if (!h)
        return false;
    const bool was = W(h)->isVisible();
    if (TWindow* w = OwnWindow(h))
        w->Show(cmd);
    else
        W(h)->setVisible(cmd != SW_HIDE);
    return was;
}

bool IsWindowVisible(HWND h) {
    return h && W(h)->isVisible();
}
// Returns whether the window was disabled before, not whether the call worked.
bool EnableWindow(HWND h, bool enable) {
    if (!h)
        return false;
    const bool was = !W(h)->isEnabled();
    W(h)->setEnabled(enable);
    return was;
}
bool IsWindowEnabled(HWND h) {
    return h && W(h)->isEnabled();
}
HWND GetFocus() {
    return reinterpret_cast<HWND>(QApplication::focusWidget());
}
// The desktop is the null handle, for which the functions here do nothing or return an empty
// result.
HWND GetDesktopWindow() {
    return nullptr;
}

// Without a screen the width is taken as 1024, and the height further down as 768.
int GetSystemMetricsScreenWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}
// Measured in pixels with the control's own font, after conversion to the host's text.
int GetControlTextWidth(HWND h, const std::string& ansiText) {
    return h ? QFontMetrics(W(h)->font()).horizontalAdvance(AnsiToQString(ansiText)) : 0;
}

void DragAcceptFiles(HWND h, bool accept) {
    if (h)
        W(h)->setAcceptDrops(accept);
}

// Index 0xFFFF asks for the number of paths and a null buffer for the length of one, without its
// terminator. A path that does not fit is not cut short but gives 0: 12 bytes need a size of at
// least 13. An unknown handle or index also gives 0.
unsigned DragQueryFile(HDROP drop, unsigned index, char* buffer, unsigned size) {
    auto it = Drops().find(drop);
    if (it == Drops().end())
        return 0;
    if (index == 0xFFFF)
        return unsigned(it->second.size());
    if (index >= it->second.size())
        return 0;
    const std::string& path = it->second[index];
    if (!buffer)
        return unsigned(path.size());
    if (path.size() >= size)
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return unsigned(path.size());
}

// Frees the paths, after which NewDrop may give the same handle to another drop. An unknown handle
// changes nothing.
void DragFinish(HDROP drop) {
    Drops().erase(drop);
}

int GetSystemMetricsScreenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}
