// The Fax menu of the terminal window: the receive log (301), automatic receive (302) and
// Receive (303); the receive log's step on the session pump; Hangup grey while a fax
// session shows its progress.
#include "fax/fax_dialogs.h"
#include "terminal/main_window.h"

void TMainWindow::CreateFaxSteps() {
    fax::InstallFaxMessagePump();
    faxLogStep_ = std::make_unique<fax::TFaxReceiveLogStep>();
    session_.AddStep(faxLogStep_.get(), kStepOrderFaxReceiver);
}

void TMainWindow::DestroyFaxSteps() {
    session_.RemoveStep(faxLogStep_.get());
    faxLogStep_.reset();
    fax::SetFaxWaitHook(nullptr);
}

void TMainWindow::CmFaxReceiveLog() {
    fax::RunFaxReceiveLog(this, false);
}

void TMainWindow::CmFaxAutoReceive() {
    fax::RunFaxReceiveLog(this, true);
}

void TMainWindow::CmFaxReceive() {
    fax::ReceiveFaxCommand(this, session_);
}

void TMainWindow::CeHangup(TCommandEnabler& ce) {
    ce.Enable(fax::CurrentFaxStatus() == nullptr);
}
