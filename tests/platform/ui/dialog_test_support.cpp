/*
 * Runs the dialog tests inside one application object and gives them helpers that act on live
 * widgets. The main function sets the resources and routes validator errors into a list before the
 * tests start. Message boxes are answered by a timer that waits for a modal window, records its
 * text and sends it the button's command. Both lists are shared by the whole program and keep
 * their entries until a test takes them.
 */
#include "tests/platform/ui/dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/validators.h"

extern const TResourceModule gZvwinResources;

namespace {
std::vector<std::string> gAnswered;
std::vector<std::string> gValidatorErrors;

void RecordValidatorError(TWindow*, const std::string& message) {
    gValidatorErrors.push_back(message);
}
} // namespace

void PumpEvents() {
    // Handling an event can post further ones, so a few rounds are made instead of one.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

std::string SaveScreenshot(TWindow& window, const std::string& name) {
    QWidget* w = window.HostWidget();
    if (!w)
        return {};
    const QString dir = QStringLiteral(ZV_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + QString::fromStdString(name) + ".png";
    w->ensurePolished();
    const QPixmap pm = w->grab();
    return !pm.isNull() && pm.save(path, "PNG") ? path.toStdString() : std::string();
}

namespace {
// Answers the modal box once it is up (it runs its own loop).
void AnswerWhenUp(int buttonId) {
    QWidget* modal = QApplication::activeModalWidget();
    TWindow* box = modal ? TWindow::FromWidget(modal) : nullptr;
    if (!box) {
        // Tries again every 5 ms for as long as no modal window is up, so an answer requested
        // without a box stays pending and goes to a later one.
        QTimer::singleShot(5, [buttonId] { AnswerWhenUp(buttonId); });
        return;
    }
    // The text is read first, because the command closes the box.
    gAnswered.push_back(GetWindowText(GetDlgItem(box->GetHandle(), 100)));
    box->SendMessage(WM_COMMAND, WPARAM(buttonId), 0);
}
} // namespace

void AnswerNextMessageBox(int buttonId) {
    // The timer fires from an event loop, including the box's own, so this must be called before
    // the code that opens the box.
    QTimer::singleShot(0, [buttonId] { AnswerWhenUp(buttonId); });
}

std::vector<std::string> TakeAnsweredMessages() {
    return std::exchange(gAnswered, {});
}

std::vector<std::string> TakeValidatorErrors() {
    return std::exchange(gValidatorErrors, {});
}

std::string DisplayedText(HWND control) {
    auto* e = qobject_cast<QLineEdit*>(reinterpret_cast<QWidget*>(control));
    return e ? QStringToAnsi(e->displayText()) : std::string();
}

void ClickButton(HWND button) {
    if (auto* b = qobject_cast<QAbstractButton*>(reinterpret_cast<QWidget*>(button)))
        b->click();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SetResourceModule(&gZvwinResources);
    TApplication app("ZevlinProDialogTest", argc, argv);
    SetValidatorErrorProc(RecordValidatorError);
    return RUN_ALL_TESTS();
}
