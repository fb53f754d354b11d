// Actions on the next modal window of a script (a dialog or a box) once its loop runs, and
// letting the timers of those loops run, for the Qt offscreen tests.
#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>

#include "platform/ui/win_defs.h"
#include "tests/support/ui_test_support.h"

using TModalAction = std::function<void(HWND)>;

inline void OnModal(TModalAction action) {
    auto* held = new TModalAction(std::move(action));
    WhenModal(
        [](void* p) {
            std::unique_ptr<TModalAction> a(static_cast<TModalAction*>(p));
            (*a)(ActiveModalDialog());
        },
        held);
}

// Lets timers (the pump's, a dialog's routines) run until done says so, for at most
// limitMs milliseconds.
inline bool SettleUntil(const std::function<bool()>& done, int limitMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        Settle();
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::msleep(1);
    }
    return done();
}
