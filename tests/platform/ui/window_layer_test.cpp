// The window layer: response tables, message delivery, keys, timers, idle work, frames,
// command enabling and routing, decorated layout, dialogs from templates and gadgets.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/gadgets.h"
#include "tests/support/manual_clock.h"
#include "tests/support/ui_test_support.h"

namespace {

// ---------------------------------------------------------------------------------------
// Response tables

class TBaseWin : public TWindow {
public:
    TBaseWin() : TWindow(nullptr) {}
    std::vector<std::string> log;
    void A() { log.push_back("base A"); }
    void Both() { log.push_back("base both"); }
    DECLARE_RESPONSE_TABLE(TBaseWin);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TBaseWin, TWindow)
    EV_COMMAND(1, A),
    EV_COMMAND(3, Both),
END_RESPONSE_TABLE;
// clang-format on

class TDerivedWin : public TBaseWin {
public:
    void B() { log.push_back("derived B"); }
    void Both() { log.push_back("derived both"); }
    void Changed() { log.push_back("edit changed"); }
    LRESULT User(WPARAM w, LPARAM l) {
        log.push_back("user " + std::to_string(w) + " " + std::to_string(l));
        return 42;
    }
    DECLARE_RESPONSE_TABLE(TDerivedWin);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TDerivedWin, TBaseWin)
    EV_COMMAND(2, B),
    EV_COMMAND(3, Both),
    EV_CHILD_NOTIFY(7, EN_CHANGE, Changed),
    EV_MESSAGE(WM_USER + 5, User),
END_RESPONSE_TABLE;
// clang-format on

TEST(ResponseTable, DerivedEntriesComeFirstAndBaseEntriesStillAnswer) {
    TDerivedWin w;
    struct Case {
        UINT id;
        uint16_t notify;
        const char* expected; // "" when nothing answers
    } cases[] = {
        {1, 0, "base A"},       // only the base has it
        {2, 0, "derived B"},    // only the derived class
        {3, 0, "derived both"}, // both: the derived one wins
        {4, 0, ""},             // nobody
        {2, 1, "derived B"},    // accelerators (notify 1) reach command entries
        {7, EN_CHANGE, "edit changed"},
        {7, EN_KILLFOCUS, ""}, // another notification of the same control
    };
    for (const Case& c : cases) {
        w.log.clear();
        w.SendMessage(WM_COMMAND, WPARAM(c.id), MakeCommandLParam(nullptr, c.notify));
        const std::string got = w.log.empty() ? "" : w.log.front();
        EXPECT_EQ(got, c.expected) << "command " << c.id << " notify " << c.notify;
    }
    EXPECT_EQ(w.SendMessage(WM_USER + 5, 9, 77), 42);
    EXPECT_EQ(w.log.back(), "user 9 77");
}

TEST(Messages, PostedMessagesArriveInOrderAfterTheLoopRuns) {
    TDerivedWin w;
    ASSERT_TRUE(w.Create());
    w.PostMessage(WM_USER + 5, 1, 10);
    w.PostMessage(WM_USER + 5, 2, 20);
    EXPECT_TRUE(w.log.empty());
    TestApp().PumpWaitingMessages();
    ASSERT_EQ(w.log.size(), 2u);
    EXPECT_EQ(w.log[0], "user 1 10");
    EXPECT_EQ(w.log[1], "user 2 20");
    w.Destroy();
}

// ---------------------------------------------------------------------------------------
// Keys

class TKeyWin : public TWindow {
public:
    TKeyWin() : TWindow(nullptr) {}
    struct Msg {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Msg> seen;
    LRESULT WindowProc(TMessage& m) override {
        if (m.msg == WM_KEYDOWN || m.msg == WM_SYSKEYDOWN || m.msg == WM_CHAR ||
            m.msg == WM_SYSCHAR)
            seen.push_back({m.msg, m.wParam, m.lParam});
        return TWindow::WindowProc(m);
    }
};

TEST(Keys, HostKeysBecomeKeyDownAndCharMessages) {
    struct Case {
        int qtKey;
        const char* text;
        int modifiers;
        UINT downMsg;
        WPARAM vk;
        bool extended;
        int ch; // -1: no character message
    } cases[] = {
        {Qt::Key_A, "a", 0, WM_KEYDOWN, 'A', false, 'a'},
        {Qt::Key_A, "A", Qt::ShiftModifier, WM_KEYDOWN, 'A', false, 'A'},
        {Qt::Key_A, "\x01", Qt::ControlModifier, WM_KEYDOWN, 'A', false, 1},
        {Qt::Key_Return, "\r", 0, WM_KEYDOWN, VK_RETURN, false, '\r'},
        {Qt::Key_Left, "", 0, WM_KEYDOWN, VK_LEFT, true, -1},
        {Qt::Key_F5, "", 0, WM_KEYDOWN, VK_F5, false, -1},
        {Qt::Key_Delete, "\x7f", 0, WM_KEYDOWN, VK_DELETE, true, -1},
        {Qt::Key_Eacute, "\xC3\xA9", 0, WM_KEYDOWN, 0, false,
         0xE9}, // é: no key code, character 0xE9
        {Qt::Key_X, "x", Qt::AltModifier, WM_SYSKEYDOWN, 'X', false, 'x'},
        {Qt::Key_8, "8", Qt::KeypadModifier, WM_KEYDOWN, VK_NUMPAD8, false, '8'},
    };
    TKeyWin w;
    w.Attr.W = 100, w.Attr.H = 100;
    ASSERT_TRUE(w.Create());
    for (const Case& c : cases) {
        w.seen.clear();
        PressKey(w, c.qtKey, c.text, c.modifiers);
        size_t i = 0;
        if (c.vk) {
            ASSERT_GT(w.seen.size(), i) << c.qtKey;
            EXPECT_EQ(w.seen[i].msg, c.downMsg) << c.qtKey;
            EXPECT_EQ(w.seen[i].wp, c.vk) << c.qtKey;
            EXPECT_EQ(bool(w.seen[i].lp & (1 << 24)), c.extended) << c.qtKey;
            EXPECT_EQ(w.seen[i].lp & 0xFFFF, 1) << "repeat count";
            ++i;
        }
        if (c.ch >= 0) {
            ASSERT_GT(w.seen.size(), i) << c.qtKey;
            EXPECT_EQ(w.seen[i].msg, c.downMsg == WM_SYSKEYDOWN ? UINT(WM_SYSCHAR) : UINT(WM_CHAR));
            EXPECT_EQ(w.seen[i].wp, WPARAM(c.ch)) << c.qtKey;
            ++i;
        }
        EXPECT_EQ(w.seen.size(), i) << c.qtKey;
    }
    w.Destroy();
}

TEST(Keys, KeyStateFollowsPressAndRelease) {
    TKeyWin w;
    ASSERT_TRUE(w.Create());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w.HostWidget(), &press);
    EXPECT_LT(GetKeyState(VK_F1), 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w.HostWidget(), &release);
    EXPECT_GE(GetKeyState(VK_F1), 0);
    w.Destroy();
}

// A Shift, Ctrl or Alt whose release never reached us (the window manager took Alt+F4, the
// key went up over another window) is up again at the next key or click that comes without
// it; one held when the focus came is down at the first that comes with it.
TEST(Keys, ModifierStateFollowsTheHostsWordOnEachKeyAndClick) {
    TKeyWin w;
    w.Attr.W = 100, w.Attr.H = 100;
    ASSERT_TRUE(w.Create());
    struct TCase {
        int qtKey;
        Qt::KeyboardModifier flag;
        uint16_t vk;
    };
    for (const TCase& c : {TCase{Qt::Key_Alt, Qt::AltModifier, VK_MENU},
                           TCase{Qt::Key_Control, Qt::ControlModifier, VK_CONTROL},
                           TCase{Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT}}) {
        SCOPED_TRACE(c.vk);
        QKeyEvent press(QEvent::KeyPress, c.qtKey, c.flag);
        QApplication::sendEvent(w.HostWidget(), &press);
        EXPECT_LT(GetKeyState(c.vk), 0);
        w.seen.clear();
        PressKey(w, Qt::Key_2, "2"); // no release of the modifier came
        EXPECT_GE(GetKeyState(c.vk), 0);
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen[0].msg, UINT(WM_KEYDOWN));
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, c.flag);
        QApplication::sendEvent(w.HostWidget(), &click);
        EXPECT_LT(GetKeyState(c.vk), 0) << "held when the click came";
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.HostWidget(), &up);
        EXPECT_GE(GetKeyState(c.vk), 0);
    }
    w.Destroy();
}

// ---------------------------------------------------------------------------------------
// Timers, waits, idle

class TTimerWin : public TWindow {
public:
    TTimerWin() : TWindow(nullptr) {}
    int ticks = 0;
    UINT lastId = 0;
    void EvTimer(UINT id) {
        ++ticks;
        lastId = id;
    }
    DECLARE_RESPONSE_TABLE(TTimerWin);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TTimerWin, TWindow)
    EV_WM_TIMER,
END_RESPONSE_TABLE;
// clang-format on

TEST(Timers, FireWithTheirIdInsideANestedWait) {
    TTimerWin w;
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.SetTimer(7, 1));
    // The wait keeps dispatching: the timer fires while it runs.
    for (int i = 0; i < 200 && w.ticks < 3; ++i)
        WaitDispatchingMessages(5);
    EXPECT_GE(w.ticks, 3);
    EXPECT_EQ(w.lastId, 7u);
    w.KillTimer(7);
    const int after = w.ticks;
    WaitDispatchingMessages(20);
    EXPECT_EQ(w.ticks, after);
    w.Destroy();
}

TEST(Waits, EndWhenTheClockHasMovedOn) {
    TManualClock clock(0, 1000);
    TTimerWin w;
    ASSERT_TRUE(w.Create());
    // Something in the loop moves the clock; the wait sees it and ends.
    w.SetTimer(1, 1);
    struct Mover : QObject {
        TManualClock* c;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Timer)
                c->AdvanceMs(100);
            return false;
        }
    } mover;
    mover.c = &clock;
    w.HostWidget()->installEventFilter(&mover);
    WaitDispatchingMessages(500);
    EXPECT_GE(clock.Milliseconds() - 1000, 500u);
    w.HostWidget()->removeEventFilter(&mover);
    w.Destroy();
}

TEST(Waits, AQuitEndsTheWaitAndIsAskedForAgain) {
    TApplication app("quitting");
    TManualClock clock; // never moves: only the quit can end the wait
    QTimer::singleShot(0, [] { PostQuitMessage(3); });
    WaitDispatchingMessages(1000);
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(app.QuitCode(), 3);
}

class TIdleWin : public TWindow {
public:
    explicit TIdleWin(TWindow* parent) : TWindow(parent) {}
    std::vector<long> counts;
    bool IdleAction(long n) override {
        counts.push_back(n);
        return n < 2; // work for three turns
    }
};

TEST(Idle, IdleActionGetsGrowingCountsWhileItHasWork) {
    TFrameWindow frame(nullptr, "idle");
    auto* child = new TIdleWin(&frame);
    TApplication app("idle");
    app.SetMainWindow(&frame);
    ASSERT_TRUE(frame.Create());
    app.RunIdle();
    EXPECT_EQ(child->counts, (std::vector<long>{0, 1, 2}));
    app.SetMainWindow(nullptr);
    frame.Destroy();
}

// A child that asks the user before it may close; what its question does is the test's.
class TAskingWin : public TWindow {
public:
    TAskingWin(TWindow* parent, std::vector<int>& asked, int id)
        : TWindow(parent), asked_(asked), id_(id) {}
    bool CanClose() override {
        asked_.push_back(id_);
        if (onAsk)
            onAsk();
        return true;
    }
    std::function<void()> onAsk;

private:
    std::vector<int>& asked_;
    int id_;
};

TEST(Close, ChildrenAreAskedWhileTheirQuestionsComeAndGo) {
    TFrameWindow frame(nullptr, "close");
    std::vector<int> asked;
    auto* first = new TAskingWin(&frame, asked, 1);
    auto* second = new TAskingWin(&frame, asked, 2);
    auto* third = new TAskingWin(&frame, asked, 3);
    ASSERT_TRUE(frame.Create());
    // The first one's questions are windows of the same parent, more than its child list
    // had room for, gone again before the answer.
    first->onAsk = [&] {
        std::vector<TWindow*> boxes;
        for (int i = 0; i < 64; ++i) {
            boxes.push_back(new TWindow(&frame));
            ASSERT_TRUE(boxes.back()->Create());
        }
        for (TWindow* box : boxes) {
            box->Destroy();
            delete box;
        }
    };
    // The second one's question closes the third.
    second->onAsk = [&] {
        third->Destroy();
        delete third;
    };
    EXPECT_TRUE(frame.CanClose());
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    frame.Destroy();
}

// An idle action that keeps asking for more, each turn taking a little real time as a
// decoder's block does: a timer and an event it posts still run between its turns.
class TBusyIdleWin : public TWindow {
public:
    explicit TBusyIdleWin(TWindow* parent) : TWindow(parent) { running.start(); }
    QObject receiver;
    QEventLoop* loop = nullptr;
    QElapsedTimer running;
    int turns = 0, turnsAtTimer = -1, turnsAtPosted = -1, after = 0;
    std::vector<long> counts;
    bool IdleAction(long n) override {
        counts.push_back(n);
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 100'000) {
        }
        if (++turns == 2)
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        const bool more =
            turnsAtTimer >= 0 && turnsAtPosted >= 0 ? ++after < 3 : running.elapsed() < 3000;
        if (!more)
            loop->quit();
        return more;
    }
};

class TPostedEventSpy : public QObject {
public:
    explicit TPostedEventSpy(TBusyIdleWin* w) : w_(w) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &w_->receiver && e->type() == QEvent::User)
            w_->turnsAtPosted = w_->turns;
        return false;
    }
    TBusyIdleWin* w_;
};

TEST(Idle, TimersAndPostedEventsRunBetweenTurnsOfABusyIdleAction) {
    TFrameWindow frame(nullptr, "idle");
    auto* child = new TBusyIdleWin(&frame);
    TApplication app("idle");
    app.SetMainWindow(&frame);
    ASSERT_TRUE(frame.Create());
    TPostedEventSpy spy(child);
    child->receiver.installEventFilter(&spy);
    QEventLoop loop;
    child->loop = &loop;
    QTimer::singleShot(20, [child] { child->turnsAtTimer = child->turns; });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a watchdog
    loop.exec();
    // Both came while the action still asked for more, and it went on after them.
    ASSERT_GE(child->turnsAtTimer, 1);
    ASSERT_GE(child->turnsAtPosted, 2);
    EXPECT_LT(child->turnsAtTimer, child->turns - 2);
    EXPECT_LT(child->turnsAtPosted, child->turns - 2);
    EXPECT_LT(child->running.elapsed(), 3000);
    // One run of idle processing: the count grew from 0 without a new start.
    for (size_t i = 0; i < child->counts.size(); ++i)
        EXPECT_EQ(child->counts[i], long(i));
    app.SetMainWindow(nullptr);
    frame.Destroy();
}

// ---------------------------------------------------------------------------------------
// Frames: menu, command enabling and routing

class TClientWin : public TWindow {
public:
    TClientWin() : TWindow(nullptr) {}
    std::vector<UINT> got;
    void CmUpload() { got.push_back(101); }
    void CmDownload() { got.push_back(103); }
    void CeDownload(TCommandEnabler& ce) { ce.Enable(downloadEnabled); }
    void CeLog(TCommandEnabler& ce) { ce.SetCheck(TCommandEnabler::Checked); }
    void CmLog() {}
    bool downloadEnabled = false;
    DECLARE_RESPONSE_TABLE(TClientWin);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TClientWin, TWindow)
    EV_COMMAND(101, CmUpload),
    EV_COMMAND(103, CmDownload),
    EV_COMMAND_ENABLE(103, CeDownload),
    EV_COMMAND(107, CmLog),
    EV_COMMAND_ENABLE(107, CeLog),
END_RESPONSE_TABLE;
// clang-format on

class TTestFrame : public TFrameWindow {
public:
    TTestFrame(TWindow* client) : TFrameWindow(nullptr, "frame", client) { AssignMenu(100); }
    std::vector<UINT> got;
    void CmExit() { got.push_back(111); }
    void CmUpload() { got.push_back(101); }
    DECLARE_RESPONSE_TABLE(TTestFrame);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TTestFrame, TFrameWindow)
    EV_COMMAND(111, CmExit),
    EV_COMMAND(101, CmUpload),
END_RESPONSE_TABLE;
// clang-format on

TEST(Frame, CommandEnablingGreysWhatNobodyHandles) {
    auto* client = new TClientWin;
    TTestFrame frame(client);
    ASSERT_TRUE(frame.Create());
    frame.UpdateMenuItems();
    struct Case {
        UINT id;
        bool enabled;
    } cases[] = {
        {101, true},  // the client handles it
        {103, false}, // the client's enabler says no
        {111, true},  // only the frame handles it
        {104, false}, // nobody handles it
        {805, false},
    };
    for (const Case& c : cases) {
        QAction* a = frame.MenuItem(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.id;
    }
    EXPECT_TRUE(frame.MenuItem(107)->isChecked());
    client->downloadEnabled = true;
    frame.UpdateMenuItems();
    EXPECT_TRUE(frame.MenuItem(103)->isEnabled());
    frame.Destroy();
}

TEST(Frame, MenuCommandsGoToTheClientFirstThenTheFrame) {
    auto* client = new TClientWin;
    TTestFrame frame(client);
    ASSERT_TRUE(frame.Create());
    frame.MenuItem(101)->trigger(); // both handle it: the client is asked first
    frame.MenuItem(111)->trigger(); // only the frame
    EXPECT_EQ(client->got, (std::vector<UINT>{101}));
    EXPECT_EQ(frame.got, (std::vector<UINT>{111}));
    frame.Destroy();
}

TEST(Frame, MenuFromResourcesKeepsTextsAndShortcuts) {
    TTestFrame frame(new TClientWin);
    ASSERT_TRUE(frame.Create());
    ASSERT_NE(frame.MenuItem(901), nullptr);
    EXPECT_EQ(frame.MenuItem(901)->text().toStdString(), "&Copy\tCtrl+Insert");
    EXPECT_EQ(frame.MenuItem(406)->text().toStdString(), "Full &Duplex ");
    const QList<QAction*> top = frame.MenuBar()->actions();
    ASSERT_EQ(top.size(), 9);
    EXPECT_EQ(top[0]->text().toStdString(), "&File");
    EXPECT_EQ(top[8]->text().toStdString(), "&Help");
    frame.Destroy();
}

// ---------------------------------------------------------------------------------------
// Decorated frame layout

TEST(DecoratedFrame, TopBarsAboveTheClientAndLaterBottomBarsNearerIt) {
    auto* client = new TWindow(nullptr);
    TDecoratedFrame frame(nullptr, "layout", client);
    auto* top = new TControlBar(&frame);
    top->Insert(new TButtonGadget(136, 201));
    auto* bottom1 = new TStatusBar(&frame);
    auto* bottom2 = new TStatusBar(&frame);
    frame.Insert(*top, TDecoratedFrame::Top);
    frame.Insert(*bottom1, TDecoratedFrame::Bottom);
    frame.Insert(*bottom2, TDecoratedFrame::Bottom);
    frame.Attr.W = 600, frame.Attr.H = 400;
    ASSERT_TRUE(frame.Create());
    frame.Show(SW_SHOW);
    Settle();
    auto y = [](TWindow* w) { return w->HostWidget()->geometry().top(); };
    EXPECT_LT(y(top), y(client));
    EXPECT_LT(y(client), y(bottom2));
    EXPECT_LT(y(bottom2), y(bottom1));
    EXPECT_EQ(client->HostWidget()->width(), frame.HostWidget()->width());
    frame.ShowDecoration(*top, false);
    Settle();
    EXPECT_FALSE(top->IsWindowVisible());
    EXPECT_LE(y(client), 1);
    frame.Destroy();
}

// ---------------------------------------------------------------------------------------
// Dialogs from templates

TEST(Dialog, ControlsComeFromTheTemplateInDialogUnits) {
    TDialog dlg(nullptr, 171); // Yes, No, Cancel
    ASSERT_TRUE(dlg.Create());
    for (int id : {100, 101, int(IDYES), int(IDNO), int(IDCANCEL)})
        EXPECT_NE(dlg.GetDlgItem(id), nullptr) << id;
    EXPECT_EQ(dlg.GetDlgItem(IDOK), nullptr);
    EXPECT_EQ(dlg.GetDlgItemText(IDYES), "&Yes");
    const TSize px = dlg.DialogUnitsToPixels(200, 70);
    EXPECT_EQ(dlg.GetClientRect().Width(), px.cx);
    EXPECT_EQ(dlg.GetClientRect().Height(), px.cy);
    // Texts travel as Windows-1252 bytes.
    dlg.SetDlgItemText(100, "Caf\xE9");
    EXPECT_EQ(dlg.GetDlgItemText(100), "Caf\xE9");
    dlg.Destroy();
}

TEST(Dialog, ExecuteReturnsTheIdThatEndedIt) {
    for (int id : {int(IDYES), int(IDNO), int(IDCANCEL)}) {
        TDialog dlg(nullptr, 171);
        WhenModal(
            [](void* p) {
                SendMessage(ActiveModalDialog(), WM_COMMAND, WPARAM(*static_cast<int*>(p)),
                            MakeCommandLParam(nullptr, 0));
            },
            &id);
        // Yes and No have no handler in a plain dialog: only Cancel ends it; close it then.
        if (id != IDCANCEL) {
            WhenModal([](void*) { SendMessage(ActiveModalDialog(), WM_COMMAND, IDCANCEL, 0); },
                      nullptr);
        }
        EXPECT_EQ(dlg.Execute(), IDCANCEL);
    }
    TDialog ok(nullptr, 169);
    WhenModal([](void*) { SendMessage(ActiveModalDialog(), WM_COMMAND, IDOK, 0); }, nullptr);
    EXPECT_EQ(ok.Execute(), IDOK);
    TDialog missing(nullptr, 1);
    EXPECT_EQ(missing.Execute(), -1);
}

// ---------------------------------------------------------------------------------------
// Gadgets

class TBarParent : public TWindow {
public:
    TBarParent() : TWindow(nullptr) {}
    std::vector<UINT> got;
    bool enabled = true;
    void Cm() { got.push_back(201); }
    void Ce(TCommandEnabler& ce) { ce.Enable(enabled); }
    DECLARE_RESPONSE_TABLE(TBarParent);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TBarParent, TWindow)
    EV_COMMAND(201, Cm),
    EV_COMMAND_ENABLE(201, Ce),
END_RESPONSE_TABLE;
// clang-format on

TEST(Gadgets, AButtonSendsItsCommandUnlessCommandEnablingGreysIt) {
    TBarParent parent;
    parent.Attr.W = 300, parent.Attr.H = 100;
    auto* bar = new TControlBar(&parent);
    auto* button = new TButtonGadget(136, 201);
    bar->Insert(button);
    ASSERT_TRUE(parent.Create());
    parent.Show(SW_SHOW);
    Settle();
    const TRect r = button->GetBounds();
    ASSERT_FALSE(r.IsEmpty());
    const TPoint mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Click(*bar, mid);
    EXPECT_EQ(parent.got.size(), 1u);
    parent.enabled = false;
    bar->UpdateGadgets();
    EXPECT_FALSE(button->GetEnabled());
    Click(*bar, mid);
    EXPECT_EQ(parent.got.size(), 1u);
    parent.Destroy();
}

TEST(Gadgets, StatusBarPanesAreAsWideAsTheirCharacters) {
    TWindow parent(nullptr);
    parent.Attr.W = 800, parent.Attr.H = 100;
    auto* bar = new TStatusBar(&parent);
    bar->Insert(new TTextGadget(101, 13));
    bar->Insert(new TTextGadget(102, 4));
    ASSERT_TRUE(parent.Create());
    bar->MoveWindow(0, 0, 800, 30);
    bar->LayoutGadgets();
    const int w13 = bar->GadgetWithId(101)->GetBounds().Width();
    const int w4 = bar->GadgetWithId(102)->GetBounds().Width();
    // Each pane is its characters plus the same border: 13 - 4 characters apart.
    EXPECT_GT(w13, w4);
    EXPECT_GT(bar->Pane(0)->GetBounds().Width(), w13); // the message pane takes the rest
    bar->SetText("Ready");
    EXPECT_EQ(bar->GetText(), "Ready");
    // A text wider than its four characters widens its pane instead of being cut.
    auto* pane = static_cast<TTextGadget*>(bar->GadgetWithId(102));
    const int before = pane->GetBounds().Width();
    pane->SetText("Offline and waiting");
    EXPECT_GT(pane->GetBounds().Width(), before);
    EXPECT_GT(bar->Pane(0)->GetBounds().Width(), 0);
    parent.Destroy();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Focus

namespace {

// A terminal-like client: takes the focus (WS_TABSTOP) and records the characters it gets.
class TTypingWin : public TWindow {
public:
    explicit TTypingWin(TWindow* parent = nullptr, uint32_t style = WS_TABSTOP) : TWindow(parent) {
        Attr.Style |= style;
    }
    std::string typed;
    LRESULT EvChar(WPARAM ch, LPARAM) {
        typed += char(ch);
        return 0;
    }
    DECLARE_RESPONSE_TABLE(TTypingWin);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TTypingWin, TWindow)
    EV_MESSAGE(WM_CHAR, EvChar),
END_RESPONSE_TABLE;
// clang-format on

// A frame whose F1 on an open menu says, in a message box, that there is no help.
class THelpFrame : public TFrameWindow {
public:
    explicit THelpFrame(TWindow* client) : TFrameWindow(nullptr, "focus", client) {
        AssignMenu(100);
        Attr.W = 500, Attr.H = 300;
    }
    int boxes = 0;
    LRESULT EvEnterIdle(WPARAM source, LPARAM) {
        if (source == MSGF_MENU && GetKeyState(VK_F1) < 0) {
            ++boxes;
            WhenModal([](void*) { ::PostMessage(ActiveModalDialog(), WM_COMMAND, IDOK, 0); },
                      nullptr);
            TDialog(this, 169).Execute();
        }
        return 0;
    }
    DECLARE_RESPONSE_TABLE(THelpFrame);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(THelpFrame, TFrameWindow)
    EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle),
END_RESPONSE_TABLE;
// clang-format on

// Types a character as the host delivers it: to the window, which hands it to its focus.
void TypeInto(TWindow& topLevel, char ch) {
    QTest::keyClick(topLevel.HostWidget()->windowHandle(), Qt::Key(Qt::Key_A + (ch - 'a')),
                    Qt::NoModifier);
}

QMenu* PopupOf(TFrameWindow& frame, UINT id) {
    for (QObject* o : frame.MenuItem(id)->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o))
            return m;
    return nullptr;
}

void CloseByOk(void*) {
    PostMessage(ActiveModalDialog(), WM_COMMAND, IDOK, 0);
}

// A shown frame whose client has the keys.
class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Create());
        frame.Show(SW_SHOW);
        client->SetFocus();
        Settle();
        ASSERT_TRUE(client->HasFocus());
    }
    void TearDown() override { frame.Destroy(); }
    TTypingWin* client = new TTypingWin;
    THelpFrame frame{client};
};

} // namespace

TEST_F(FocusTest, EveryDialogGivesTheFocusBackWhenItCloses) {
    enum Owner { None, Client, Frame };
    for (Owner owner : {None, Client, Frame}) {
        SCOPED_TRACE(int(owner));
        client->typed.clear();
        TWindow* parent = owner == None ? nullptr : owner == Client ? (TWindow*)client : &frame;
        WhenModal(CloseByOk, nullptr);
        EXPECT_EQ(TDialog(parent, 169).Execute(), IDOK);
        Settle();
        EXPECT_TRUE(client->HasFocus());
        TypeInto(frame, 'k');
        EXPECT_EQ(client->typed, "k");
    }
}

TEST_F(FocusTest, F1OnAnOpenMenuThenAMessageBoxLeavesTheKeysWithTheClient) {
    QMenu* file = PopupOf(frame, 101);
    ASSERT_NE(file, nullptr);
    file->popup(frame.HostWidget()->mapToGlobal(QPoint(10, 10)));
    Settle();
    file->setActiveAction(frame.MenuItem(101));
    QTest::keyClick(file, Qt::Key_F1);
    Settle();
    EXPECT_EQ(frame.boxes, 1);
    if (file->isVisible())
        QTest::keyClick(file, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(file->isVisible());
    EXPECT_TRUE(client->HasFocus());
    TypeInto(frame, 'x');
    EXPECT_EQ(client->typed, "x");
}

// A dialog is modal to its owner only: another frame of the owner (a viewer the dialog
// opened) still takes its keys while the dialog runs, the owner does not.
TEST_F(FocusTest, ADialogBlocksOnlyItsOwnerWhileAnotherFrameKeepsTheKeys) {
    auto* otherClient = new TTypingWin;
    TFrameWindow other(&frame, "other", otherClient);
    other.Attr.W = 300, other.Attr.H = 200;
    ASSERT_TRUE(other.Create());
    other.Show(SW_SHOW);
    struct TScene {
        THelpFrame* owner;
        TFrameWindow* other;
        TTypingWin* otherClient;
    } scene{&frame, &other, otherClient};
    WhenModal(
        [](void* p) {
            auto* s = static_cast<TScene*>(p);
            s->otherClient->SetFocus();
            Settle();
            TypeInto(*s->other, 'v');
            TypeInto(*s->owner, 'o');
            Settle();
            PostMessage(ActiveModalDialog(), WM_COMMAND, IDOK, 0);
        },
        &scene);
    EXPECT_EQ(TDialog(&frame, 169).Execute(), IDOK);
    EXPECT_EQ(otherClient->typed, "v");
    EXPECT_EQ(client->typed, "") << "the owner is blocked while its dialog runs";
    other.Destroy();
}

// A modeless dialog given the focus hands it to its first control, so that typing goes
// into the text to find; after the keys were elsewhere, back to the control that had them.
TEST_F(FocusTest, AModelessDialogGivenTheFocusHandsItToItsControl) {
    TDialog dialog(&frame, 116); // Replace Text: two edits, then the options
    ASSERT_TRUE(dialog.Create());
    dialog.Show(SW_SHOW);
    dialog.SetFocus();
    Settle();
    TypeInto(dialog, 's');
    TypeInto(dialog, 'a');
    EXPECT_EQ(dialog.GetDlgItemText(100), "sa");
    reinterpret_cast<QWidget*>(dialog.GetDlgItem(101))->setFocus();
    client->SetFocus();
    Settle();
    ASSERT_TRUE(client->HasFocus());
    dialog.SetFocus();
    Settle();
    TypeInto(dialog, 'w');
    EXPECT_EQ(dialog.GetDlgItemText(101), "w");
    EXPECT_EQ(dialog.GetDlgItemText(100), "sa");
    EXPECT_EQ(client->typed, "");
    dialog.Destroy();
}

// A dialog's title bar has the boxes its style asks for, and no others.
TEST(DialogFrame, TheTitleBarHasTheBoxesOfTheStyle) {
    struct TCase {
        uint32_t style;
        bool close, minimize, maximize;
    };
    const TCase cases[] = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, true, false, false},
        {WS_POPUP | WS_CAPTION, false, false, false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true, true, false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.style);
        TDialogDescription d;
        d.style = c.style, d.cx = 100, d.cy = 40, d.caption = "boxes";
        TDialog dialog(nullptr, d);
        ASSERT_TRUE(dialog.Create());
        const Qt::WindowFlags flags = dialog.HostWidget()->windowFlags();
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        dialog.Destroy();
    }
}

TEST(Focus, AClickGivesTheFocusToAWindowThatTakesIt) {
    auto* client = new TWindow(nullptr);
    auto* terminal = new TTypingWin(client);
    terminal->Attr.X = 0, terminal->Attr.Y = 0, terminal->Attr.W = 200, terminal->Attr.H = 100;
    auto* keys = new TTypingWin(client, 0); // no WS_TABSTOP, but it handles keys
    keys->Attr.X = 0, keys->Attr.Y = 120, keys->Attr.W = 200, keys->Attr.H = 50;
    auto* plain = new TWindow(client); // neither: a click leaves the focus where it is
    plain->Attr.X = 250, plain->Attr.Y = 0, plain->Attr.W = 100, plain->Attr.H = 100;
    THelpFrame frame(client);
    ASSERT_TRUE(frame.Create());
    frame.Show(SW_SHOW);
    Settle();
    Click(*terminal, TPoint(20, 20));
    EXPECT_TRUE(terminal->HasFocus());
    Click(*plain, TPoint(20, 20));
    EXPECT_TRUE(terminal->HasFocus());
    Click(*keys, TPoint(20, 20));
    EXPECT_TRUE(keys->HasFocus());
    TypeInto(frame, 'q');
    EXPECT_EQ(keys->typed, "q");
    // After a dialog that took the focus away, a click still brings it back.
    WhenModal(CloseByOk, nullptr);
    TDialog(&frame, 169).Execute();
    Settle();
    EXPECT_TRUE(keys->HasFocus());
    Click(*terminal, TPoint(20, 20));
    EXPECT_TRUE(terminal->HasFocus());
    TypeInto(frame, 'w');
    EXPECT_EQ(terminal->typed, "w");
    frame.Destroy();
}
