/*
 * Acts on windows, menus and dialogs as a user would and reads back what they show. Keys, clicks
 * and wheel turns go as Qt events to a window's host widget and are handled before the helper
 * returns; dialog controls are driven with Windows-style messages. A modal dialog holds up its
 * opener, so WhenModal has to be set up before the dialog opens, and its callback can then use the
 * dialog helpers.
 */
#include "tests/support/ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QMenu>

#include "platform/ui/application.h"
#include "platform/ui/frame_window.h"

void Settle() {
    if (TApplication* app = TApplication::Current())
        app->RunIdle();
}

void PressKey(TWindow& window, int qtKey, const std::string& text, int modifiers) {
    QWidget* target = window.HostWidget();
    if (!target)
        return;
    // A focused child gets the key, as it would from the keyboard; focus in another window does
    // not count.
    if (QWidget* f = QApplication::focusWidget(); f && (f == target || target->isAncestorOf(f)))
        target = f;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers),
                    QString::fromStdString(text));
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::KeyboardModifiers(modifiers),
                      QString::fromStdString(text));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void Click(TWindow& window, TPoint at) {
    if (QWidget* w = window.HostWidget())
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
}

void Wheel(TWindow& window, TPoint at, int turn) {
    QWidget* w = window.HostWidget();
    if (!w)
        return;
    const QPointF local(at.x, at.y);
    // turn is in eighths of a degree: 120 is one notch, away from the user when positive.
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, turn), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

bool GrabToPng(TWindow& window, const std::string& path) {
    QWidget* w = window.HostWidget();
    return w && w->grab().save(QString::fromStdString(path), "PNG");
}

std::string ScreenshotPath(const std::string& name) {
    // Under the build folder (tests may run in a scratch folder of their own).
    const char* dir = std::getenv("ZV_SCREENSHOTS");
    // A variable that is set but empty counts as unset.
    const std::string folder =
        dir && *dir ? dir : QDir::currentPath().toStdString() + "/screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    return folder + "/" + name + ".png";
}

// The timer fires inside the event loop the modal dialog runs. Until a dialog appears it keeps
// polling, so data must stay valid that long.
void WhenModal(void (*fn)(void*), void* data) {
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, data] {
        if (!QApplication::activeModalWidget())
            return;
        // Stopped before fn, which may run an event loop of its own and would be called again from
        // there. deleteLater, because the timer is still emitting.
        timer->stop();
        timer->deleteLater();
        fn(data);
    });
    timer->start();
}

HWND ActiveModalDialog() {
    return reinterpret_cast<HWND>(QApplication::activeModalWidget());
}

bool ChooseComboItem(HWND dialog, int id, const std::string& text) {
    HWND box = GetDlgItem(dialog, id);
    const int count = int(SendMessage(box, CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        char item[256] = {};
        SendMessage(box, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
        if (text == item) {
            SendMessage(box, CB_SETCURSEL, WPARAM(i));
            // CB_SETCURSEL does not notify the parent as a user's choice does, so the notification
            // is sent by hand.
            SendMessage(dialog, WM_COMMAND, WPARAM(id), MakeCommandLParam(box, CBN_SELCHANGE));
            return true;
        }
    }
    return false;
}

// The dialog gets the button's notification directly; whether the button is enabled is not looked
// at.
void ClickButton(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, WPARAM(id),
                MakeCommandLParam(GetDlgItem(dialog, id), BN_CLICKED));
}

// A letter comes with its lower-case text: 'C' is Qt::Key_A + 2 with "c". A key outside these
// cases goes out as 0 without text.
void PressVirtualKey(TWindow& window, uint16_t vk) {
    int key = 0;
    std::string text;
    if (vk >= VK_F1 && vk <= VK_F12)
        key = Qt::Key_F1 + (vk - VK_F1);
    else if (vk >= 'A' && vk <= 'Z')
        key = Qt::Key_A + (vk - 'A'), text = std::string(1, char(vk - 'A' + 'a'));
    else if (vk >= '0' && vk <= '9')
        key = Qt::Key_0 + (vk - '0'), text = std::string(1, char(vk));
    else if (vk == VK_RETURN)
        key = Qt::Key_Return, text = "\r";
    else if (vk == VK_ESCAPE)
        key = Qt::Key_Escape, text = "\x1b";
    else if (vk == VK_LEFT)
        key = Qt::Key_Left;
    else if (vk == VK_RIGHT)
        key = Qt::Key_Right;
    else if (vk == VK_UP)
        key = Qt::Key_Up;
    else if (vk == VK_DOWN)
        key = Qt::Key_Down;
    PressKey(window, key, text);
}

// False also when the frame has no such item.
bool MenuItemEnabled(TFrameWindow& frame, UINT id) {
    QAction* a = frame.MenuItem(id);
    return a && a->isEnabled();
}

bool MenuItemChecked(TFrameWindow& frame, UINT id) {
    QAction* a = frame.MenuItem(id);
    return a && a->isChecked();
}

std::string MenuItemText(TFrameWindow& frame, UINT id) {
    QAction* a = frame.MenuItem(id);
    return a ? a->text().toStdString() : std::string();
}

void PressF1OnMenuItem(TFrameWindow& frame, UINT id) {
    QAction* a = frame.MenuItem(id);
    if (!a)
        return;
    // Objects other than menus can hold the action too; the first menu found gets F1, with the
    // item made active as if pointed at.
    for (QObject* o : a->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (!menu)
            continue;
        menu->setActiveAction(a);
        QTest::keyPress(menu, Qt::Key_F1);
        QTest::keyRelease(menu, Qt::Key_F1);
        return;
    }
}

TColorRef PixelAt(TWindow& window, TPoint at) {
    QWidget* w = window.HostWidget();
    if (!w)
        return 0;
    const QColor c = w->grab().toImage().pixelColor(at.x, at.y);
    return RGB(c.red(), c.green(), c.blue());
}

std::vector<TWindow*> NewChildren(const TWindow& frame, const std::vector<TWindow*>& before) {
    std::vector<TWindow*> opened;
    for (TWindow* w : frame.Children())
        if (std::find(before.begin(), before.end(), w) == before.end())
            opened.push_back(w);
    return opened;
}

// Collects standard output until the command closes it; the exit status is dropped, and a failed
// popen gives an empty string.
std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Error messages are discarded, so a tool that cannot run reads as empty text.
std::string PdfText(const std::string& pdf) {
    return CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
}

int PdfPages(const std::string& pdf) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    // The 6 skips "Pages:" and atoi the blanks after it, so "Pages:   3" gives 3; without such a
    // line the result is -1.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}
