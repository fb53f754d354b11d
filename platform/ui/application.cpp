#include "platform/ui/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/host_widget.h"

namespace {

TApplication* gCurrent = nullptr;
uint64_t gSerial = 0;
std::vector<TMsgFilterProc> gFilterHooks;
int gArgc = 1;
char gArg0[] = "zvwin";
char* gArgv[] = {gArg0, nullptr};

} // namespace

// Sees every host event: key messages go through the application's hooks before their
// window, key state is recorded, and every event counts towards the next idle turn.
class TAppFilter : public QObject {
public:
    explicit TAppFilter(TApplication* app) : app_(app) {}
    bool eventFilter(QObject* obj, QEvent* e) override;
    TApplication* app_;
    QObject* idleTimer = nullptr;
    bool busy = false;
};

struct TApplication::THost {
    QApplication* owned = nullptr;
    TAppFilter* filter = nullptr;
    QTimer* idleTimer = nullptr;
    long idleCount = 0;
    bool idling = false;
    bool eventsSinceIdle = true;
    QMetaObject::Connection blockConnection;
};

namespace {

// Shift, Ctrl and Alt as the host's word on an input event has them: a release that never
// reached us (the window manager kept Alt+F4, the key went up over another window) would
// leave the key down, and every key after it would read as Alt+key. The key of the event
// itself keeps what its press or release says.
void FollowModifiers(Qt::KeyboardModifiers m, uint16_t eventKey) {
    const std::pair<uint16_t, Qt::KeyboardModifier> mods[] = {{VK_SHIFT, Qt::ShiftModifier},
                                                              {VK_CONTROL, Qt::ControlModifier},
                                                              {VK_MENU, Qt::AltModifier}};
    for (const auto& [vk, flag] : mods) {
        const bool down = m.testFlag(flag);
        if (vk != eventKey && (GetKeyState(vk) < 0) != down)
            RecordKeyState(vk, down);
    }
}

} // namespace

bool TAppFilter::eventFilter(QObject* obj, QEvent* e) {
    // Only the current application (the innermost, when a test makes one inside another)
    // looks at events.
    if (app_ != gCurrent)
        return false;
    TApplication::THost* h = app_->host_;
    if (obj != idleTimer && e->type() != QEvent::Timer)
        h->eventsSinceIdle = true;
    else if (e->type() == QEvent::Timer && obj != idleTimer)
        h->eventsSinceIdle = true;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        if (obj->isWidgetType())
            FollowModifiers(static_cast<QMouseEvent*>(e)->modifiers(), 0);
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w)
        return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const bool release = e->type() == QEvent::KeyRelease;
    const uint16_t vk = VirtualKeyOf(ke);
    FollowModifiers(ke->modifiers(), vk);
    if (vk)
        RecordKeyState(vk, !release);
    // Look at a key once: where the host delivers it first, the focus widget or, without
    // one, the window. Its trip up to the parents is not looked at again; an open menu
    // has its own keys.
    // A key sent to another window than the one with the focus starts at that window.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus && focus->window() == w->window() ? w == focus : w->isWindow();
    if (w->inherits("QMenu") || !first)
        return false;
    if (release || !vk || busy)
        return false;
    TMsg msg;
    // The window the message is for: the nearest window object around the focus.
    TWindow* target = TWindow::FromWidget(w);
    msg.hwnd = target ? target->GetHandle() : reinterpret_cast<HWND>(w);
    const bool sys = (ke->modifiers() & Qt::AltModifier) || vk == VK_F10;
    msg.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = vk;
    msg.lParam = KeyDataOf(ke, false);
    busy = true;
    bool consumed = false;
    if (QApplication::activeModalWidget()) {
        for (TMsgFilterProc p : std::vector<TMsgFilterProc>(gFilterHooks))
            consumed = p(MSGF_DIALOGBOX, msg) || consumed;
    } else {
        consumed = app_->ProcessAppMsg(msg);
    }
    busy = false;
    return consumed;
}

// Descriptor watches run from the Qt event loop while an application exists (io_watch_qt.cpp).
void AttachQtIoWatches();
void DetachQtIoWatches();

TApplication::TApplication(const char* name, int argc, char** argv)
    : name_(name ? name : ""), argc_(argc), argv_(argv), host_(new THost), previous_(gCurrent) {
    gCurrent = this;
    serial_ = ++gSerial;
    if (!qApp) {
        if (argc > 0 && argv)
            gArgc = 1, gArgv[0] = argv[0];
        host_->owned = new QApplication(gArgc, gArgv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (!name_.empty())
        QApplication::setApplicationName(QString::fromStdString(name_));
    host_->filter = new TAppFilter(this);
    qApp->installEventFilter(host_->filter);
    AttachQtIoWatches();
    host_->idleTimer = new QTimer;
    host_->idleTimer->setSingleShot(true);
    host_->idleTimer->setInterval(0);
    host_->filter->idleTimer = host_->idleTimer;
    QObject::connect(host_->idleTimer, &QTimer::timeout, [this] { RunIdleTurns(); });
    // When the loop is about to wait and something happened since the last idle turn,
    // idle processing starts again from count 0. The first turns run at once, so that a
    // timer tick costs one trip through the loop, not two; once a wake's time is used up,
    // the next turns wait for a zero-time timer so that events keep their place.
    host_->blockConnection = QObject::connect(QAbstractEventDispatcher::instance(),
                                              &QAbstractEventDispatcher::aboutToBlock, [this] {
                                                  THost* h = host_;
                                                  if (h->idling || !h->eventsSinceIdle)
                                                      return;
                                                  h->idling = true;
                                                  h->idleCount = 0;
                                                  RunIdleTurns();
                                              });
}

TApplication::~TApplication() {
    DetachQtIoWatches();
    QObject::disconnect(host_->blockConnection);
    qApp->removeEventFilter(host_->filter);
    delete host_->filter;
    delete host_->idleTimer;
    if (host_->owned) {
        // Windows deleted later must not outlive the host application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete host_->owned;
    }
    delete host_;
    if (gCurrent == this)
        gCurrent = previous_;
}

TApplication* TApplication::Current() {
    return gCurrent;
}

void TApplication::SetMainWindow(TFrameWindow* window) {
    mainWindow_ = window;
}

int TApplication::Run() {
    InitApplication();
    InitInstance();
    int status = quitRequested_ ? quitCode_ : MessageLoop();
    return TermInstance(status);
}

void TApplication::InitMainWindow() {}

void TApplication::InitInstance() {
    InitMainWindow();
    if (mainWindow_) {
        mainWindow_->Create();
        mainWindow_->Show(nCmdShow);
    }
}

bool TApplication::IdleAction(long idleCount) {
    return mainWindow_ && mainWindow_->IsCreated() ? mainWindow_->IdleAction(idleCount) : false;
}

void TApplication::RunIdleTurns() {
    THost* h = host_;
    // Turns follow each other without a trip through the loop while the idle action asks
    // for more, as long as the queue would wait: the host's real clock bounds them, since
    // a test's clock may stand still.
    QElapsedTimer wake;
    wake.start();
    while (IdleAction(h->idleCount++)) {
        if (quitRequested_ || wake.nsecsElapsed() >= kIdleWakeNanoseconds) {
            h->idleTimer->start();
            return;
        }
    }
    h->idling = false;
    h->eventsSinceIdle = false;
}

bool TApplication::ProcessAppMsg(TMsg&) {
    return false;
}

int TApplication::MessageLoop() {
    if (quitRequested_)
        return quitCode_;
    const int r = QApplication::exec();
    return quitRequested_ ? quitCode_ : r;
}

bool TApplication::PumpWaitingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !quitRequested_;
}

void TApplication::RunIdle() {
    PumpWaitingMessages();
    for (long n = 0; n < 1000 && IdleAction(n); ++n)
        PumpWaitingMessages();
    PumpWaitingMessages();
}

void TApplication::Quit(int code) {
    quitRequested_ = true;
    quitCode_ = code;
    QCoreApplication::exit(code);
}

void PostQuitMessage(int code) {
    if (!gCurrent)
        return;
    TApplication* app = gCurrent;
    app->quitRequested_ = true;
    app->quitCode_ = code;
    const uint64_t serial = app->serial_;
    QTimer::singleShot(0, qApp, [serial, code] {
        if (gCurrent && gCurrent->serial_ == serial)
            gCurrent->Quit(code);
    });
}

void SetMsgFilterHook(TMsgFilterProc proc) {
    if (proc && std::find(gFilterHooks.begin(), gFilterHooks.end(), proc) == gFilterHooks.end())
        gFilterHooks.push_back(proc);
}

void RemoveMsgFilterHook(TMsgFilterProc proc) {
    gFilterHooks.erase(std::remove(gFilterHooks.begin(), gFilterHooks.end(), proc),
                       gFilterHooks.end());
}

void WaitDispatchingMessages(uint32_t ms) {
    const uint32_t start = GetTickCount();
    // Wake at least every few milliseconds to look at the clock, which tests may move.
    QTimer tick;
    tick.start(5);
    QEventLoop loop;
    while (uint32_t(GetTickCount() - start) < ms) {
        if (gCurrent && gCurrent->QuitRequested()) {
            PostQuitMessage(gCurrent->QuitCode());
            return;
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}
