// The Fax menu of the terminal window: the receive log (301), automatic receive (302) and
// Receive (303); the receive log's step on the session pump; Hangup grey while a fax
// session shows its progress. The log's View and Print open the fax viewer and the printout.
#include "fax/fax_dialogs.h"
#include "fax/fax_page_data.h"
#include "fax/fax_viewer.h"
#include "terminal/main_window.h"

namespace {

// The viewer is a frame over this window, so it stays when the log closes.
class TMainFaxFileActions : public fax::TFaxFileActions {
public:
    explicit TMainFaxFileActions(TWindow* owner) : owner_(owner) {}
    void View(TWindow*, const std::string& path) override {
        auto* viewer = new fax::TFaxViewer(owner_, path);
        if (!viewer->Create()) {
            delete viewer;
            return;
        }
        viewer->Show(SW_SHOW);
    }
    bool Print(TWindow* parent, const std::string& path, const std::string& title) override {
        fax::TFaxData fax(path);
        return fax::PrintReceivedFax(parent, fax, title.c_str());
    }

private:
    TWindow* owner_;
};

} // namespace

void TMainWindow::CreateFaxSteps() {
    fax::InstallFaxMessagePump();
    faxFileActions_ = std::make_unique<TMainFaxFileActions>(this);
    fax::SetFaxFileActions(faxFileActions_.get());
    faxLogStep_ = std::make_unique<fax::TFaxReceiveLogStep>();
    session_.AddStep(faxLogStep_.get(), kStepOrderFaxReceiver);
}

void TMainWindow::DestroyFaxSteps() {
    session_.RemoveStep(faxLogStep_.get());
    faxLogStep_.reset();
    fax::SetFaxFileActions(nullptr);
    faxFileActions_.reset();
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
