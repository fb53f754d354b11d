// The terminal window's side of scripts: whether a script needs compiling, the compile
// driver with its progress box, running a script (Execute, Host Mode, the command line, a
// macro), and the Compile command.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/bor_common_dialogs.h"
#include "app/dialog_base.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/gadgets.h"
#include "script/runtime/script_debugger_window.h"
#include "script/runtime/script_window_host.h"
#include "script/script_image.h"
#include "terminal/compile_status_dialog.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "terminal/script_session.h"
#include "viewers/picture_download_window.h"
#include "viewers/text_windows.h"

namespace {

constexpr uint16_t kStrScriptFiles = 403;
constexpr uint16_t kStrRunnableScripts = 404;
constexpr uint16_t kStrExecuteScript = 505;
constexpr uint16_t kStrTerminateScript = 802;
constexpr uint16_t kStrCannotRunHost = 803;
constexpr uint16_t kStrHostWhileRunning = 804;
constexpr uint16_t kStrUnableToExecute = 807;
constexpr uint16_t kStrCannotRunNow = 809;
constexpr uint16_t kStrQuestion = 506;
constexpr uint16_t kStrCompileScript = 508;
constexpr uint16_t kStrDebugScript = 509;
constexpr uint16_t kStrInfo = 510;
constexpr uint16_t kStrCompileError = 512;
constexpr uint16_t kStrCannotCompileNow = 808;
constexpr uint16_t kStrAbortCompile = 810;
constexpr uint16_t kStrErrorAt = 811;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrQuicklearnScript = 511;
constexpr uint16_t kStrErrorCreating = 800;
constexpr uint16_t kStrOverwrite = 805;
constexpr uint16_t kStrQuicklearnCreated = 900;
constexpr uint16_t kStrWriteFailed = 9401;
constexpr uint16_t kBitmapExecute = 143;
constexpr uint16_t kBitmapQuicklearn = 161;

} // namespace

bool TMainWindow::ScriptNeedsCompile(const std::string& name) {
    // The case of the name is kept; the stamps compare to the nanosecond.
    const hostfs::TFileStamp source = hostfs::FileStamp(hostfs::ForceExtension(name, "scr"));
    const hostfs::TFileStamp image = hostfs::FileStamp(hostfs::ForceExtension(name, "scc"));
    if (!source.exists)
        return false;
    if (!image.exists || image.size == 0)
        return true;
    return source.modifiedNs > image.modifiedNs;
}

bool TMainWindow::CompileScript(const std::string& name, bool debug, bool openEditor) {
    if (compileBusy_)
        return false;
    const std::string scr = hostfs::ForceExtension(name, "scr");
    const std::string scc = hostfs::ForceExtension(name, "scc");
    const std::string scd = hostfs::ForceExtension(name, "scd");
    TWindow* owner = Parent() ? Parent() : this;
    auto* box = new TStatusDialog(owner);
    box->Create();
    box->Show(SW_SHOW);
    std::weak_ptr<int> alive = alive_;
    TCompilerProgress progress{};
    void* compiler =
        SCRIPTCOMPILERINIT(&progress, scr.c_str(), scc.c_str(), debug ? scd.c_str() : nullptr);
    compileBusy_ = true;
    bool aborted = false;
    while (compiler && SCRIPTCOMPILERPROCESS(compiler, &progress)) {
        if ((progress.linesProcessed & 15) == 0)
            box->ShowProgress(progress);
        // The program goes on meanwhile: the pump, the line, the box's Cancel.
        TApplication* app = GetApplication();
        if (app && !app->PumpWaitingMessages())
            break;
        if (alive.expired())
            return false;
        if (box->AbortRequested()) {
            if (ShowMessageBox(box, LoadResString(kStrAbortCompile), LoadResString(kStrQuestion),
                               MB_YESNO) == IDYES) {
                aborted = true;
                break;
            }
            box->ClearAbort();
        }
    }
    compileBusy_ = false;
    TCompilerError error{};
    const bool failed = !compiler || SCRIPTCOMPILERGETERROR(compiler, &error) != 0;
    box->Destroy();
    delete box;
    if (failed) {
        char text[400];
        if (compiler)
            std::snprintf(text, sizeof text, LoadResString(kStrErrorAt), int(error.number),
                          error.message);
        else
            std::snprintf(text, sizeof text, LoadResString(kStrErrorAt), 0, scr.c_str());
        std::string shown = text;
        // The editor opens at the error; an outside editor gets no caret.
        TWindow* editor = nullptr;
        if (compiler && openEditor && error.file[0])
            editor = OpenEditorAt(error.file, error.line, error.column + 1);
        if (compiler)
            SCRIPTCOMPILERDONE(compiler);
        ShowMessageBox(this, shown.c_str(), LoadResString(kStrCompileError), MB_OK);
        if (editor)
            editor->SetFocus();
        return false;
    }
    SCRIPTCOMPILERDONE(compiler);
    return !aborted;
}

bool TMainWindow::ScriptRunning() const {
    return scripts_->Script() != nullptr;
}

void TMainWindow::RunScript(const std::string& name, const char* title, int mode) {
    if (ScriptRunning()) {
        ShowMessageBox(this, LoadResString(mode == 0 ? kStrCannotCompileNow : kStrCannotRunNow),
                       LoadResString(kStrInfo), MB_OK);
        return;
    }
    std::string path = name;
    if (path.empty()) {
        TOpenSaveDialog::TData data(
            OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
            LoadResString(mode == 0 ? kStrScriptFiles : kStrRunnableScripts), nullptr,
            FieldString(Settings().Config.ScriptDir).c_str(), "scr");
        if (ExecDialog(new TBorFileOpenDialog(this, data, title)) != IDOK)
            return;
        path = data.FileName;
    }
    if (mode == 0) {
        CompileScript(path, false, true);
        return;
    }
    if (mode == 2 ? !CompileScript(path, true, true)
                  : ScriptNeedsCompile(path) && !CompileScript(path, false, true))
        return;
    // The compile's message loop may have let another script start meanwhile.
    if (ScriptRunning())
        return;
    // The name keeps its case; only the extension is the compiled image's.
    const std::string image = hostfs::ForceExtension(path, "scc");
    std::unique_ptr<TScriptDebugger> debugger;
    if (mode == 2) {
        auto* frame = new TScriptDebuggerWindow(MainFrame(), hostfs::ForceExtension(path, "scd"));
        frame->Create();
        debugger.reset(frame);
    }
    if (!scripts_->Start(image, true, std::move(debugger)))
        ShowMessageBox(this, FormatResString(kStrUnableToExecute, image).c_str(),
                       LoadResString(kStrError), MB_OK);
}

void TMainWindow::CmExecuteScript() {
    if (ScriptRunning()) {
        if (ShowMessageBox(this, LoadResString(kStrTerminateScript), LoadResString(kStrQuestion),
                           MB_YESNO) == IDYES)
            scripts_->Terminate();
        return;
    }
    RunScript("", LoadResString(kStrExecuteScript), 1);
}

void TMainWindow::CmDebugScript() {
    RunScript("", LoadResString(kStrDebugScript), 2);
}

void TMainWindow::CeExecuteScript(TCommandEnabler& ce) {
    // Not while a compile runs its own message loop: the script could be the one compiled.
    ce.Enable(IsIdle() && !compileBusy_);
    ce.SetCheck(ScriptRunning() ? 1 : 0);
}

void TMainWindow::CmHostScript() {
    if (ScriptRunning()) {
        ShowMessageBox(this, LoadResString(kStrHostWhileRunning), LoadResString(kStrInfo), MB_OK);
        return;
    }
    const std::string folder = FieldString(Settings().Config.ScriptDir);
    const std::string name =
        folder.empty() ? std::string("host") : hostfs::JoinPath(folder, "host");
    if (ScriptNeedsCompile(name) && !CompileScript(name, false, true))
        return;
    if (ScriptRunning())
        return;
    if (!scripts_->Start(name + ".scc", true))
        ShowMessageBox(this, LoadResString(kStrCannotRunHost), LoadResString(kStrError), MB_OK);
}

void TMainWindow::CeNotCompiling(TCommandEnabler& ce) {
    ce.Enable(!compileBusy_);
}

void TMainWindow::CmCompileScript() {
    if (compileBusy_) {
        ShowMessageBox(this, LoadResString(kStrCannotCompileNow), LoadResString(kStrInfo), MB_OK);
        return;
    }
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrScriptFiles),
                                nullptr, FieldString(Settings().Config.ScriptDir).c_str(), "scr");
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrCompileScript))) != IDOK)
        return;
    CompileScript(data.FileName, false, true);
}

void TMainWindow::MakeScriptWindowHost() {
    TScriptWindowHost::THooks hooks;
    hooks.frame = [] { return static_cast<TWindow*>(MainFrame()); };
    hooks.editFile = [](const std::string& f) { OpenEditor(MainFrame(), f, false); };
    hooks.viewFile = [](const std::string& f) { OpenViewer(MainFrame(), f, false); };
    hooks.viewPictures = [](const std::string& f) { OpenPictureViewer(MainFrame(), f); };
    hooks.scrollbackView = [this](bool on) { SetScrollbackMode(on); };
    hooks.splitScreen = [this](bool on) { SetSplitScreen(on); };
    hooks.scrollbackRecord = [this] { return scrollbackRecord_; };
    hooks.setScrollbackRecord = [this](bool on) {
        if (on != scrollbackRecord_)
            CmScrollbackRecord();
    };
    scriptWindow_ = std::make_unique<TScriptWindowHost>(std::move(hooks));
    scripts_->SetWindowHost(scriptWindow_.get());
}

void TMainWindow::ShowScriptButton(bool recording) {
    TMainFrame* frame = MainFrame();
    if (!frame || !frame->ControlBar())
        return;
    TGadget* g = frame->ControlBar()->GadgetWithId(recording ? 601 : 602);
    if (auto* b = dynamic_cast<TButtonGadget*>(g)) {
        b->SetCommand(recording ? 602 : 601);
        b->SetBitmap(recording ? kBitmapQuicklearn : kBitmapExecute);
        frame->ControlBar()->LayoutGadgets();
    }
}

void TMainWindow::ToggleQuicklearn(const std::string& name, bool quiet) {
    if (QuicklearnRecorder()) {
        std::unique_ptr<TQuicklearn> q = std::move(QuicklearnRecorder());
        const std::string file = q->FileName();
        const bool written = q->Close();
        const int error = q->ErrorNumber();
        q.reset();
        ShowScriptButton(false);
        if (!written) {
            // An incomplete recording is not compiled: the user is told what was lost.
            ShowMessageBox(this,
                           FormatResString(kStrWriteFailed, file, std::strerror(error)).c_str(),
                           LoadResString(kStrError), MB_ICONEXCLAMATION);
        } else if (CompileScript(file, false, true) && !quiet) {
            ShowMessageBox(this, LoadResString(kStrQuicklearnCreated), LoadResString(kStrInfo),
                           MB_OK);
        }
        if (name.empty())
            return;
    }
    std::string path = name;
    if (path.empty()) {
        TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                    LoadResString(kStrScriptFiles), nullptr,
                                    FieldString(Settings().Config.ScriptDir).c_str(), "scr");
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrQuicklearnScript))) !=
            IDOK)
            return;
        path = data.FileName;
    }
    // The name keeps its case; only the extension is the script's.
    path = hostfs::ForceExtension(path, "scr");
    if (hostfs::FileExists(path) &&
        ShowMessageBox(this, FormatResString(kStrOverwrite, path).c_str(),
                       LoadResString(kStrQuestion), MB_OKCANCEL) != IDOK)
        return;
    auto q = std::make_unique<TQuicklearn>(path);
    if (!q->IsOpen()) {
        ShowMessageBox(this, FormatResString(kStrErrorCreating, path).c_str(),
                       LoadResString(kStrError), MB_OK);
        return;
    }
    QuicklearnRecorder() = std::move(q);
    ShowScriptButton(true);
}

void TMainWindow::CmQuicklearn() {
    ToggleQuicklearn("", false);
}

void TMainWindow::CeQuicklearn(TCommandEnabler& ce) {
    ce.SetCheck(QuicklearnRecorder() ? 1 : 0);
}
