// The terminal window's side of scripts: whether a script needs compiling, the compile
// driver with its progress box, and the Compile command.
#include <cstdio>
#include <string>

#include "app/bor_common_dialogs.h"
#include "app/dialog_base.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/common_dialogs.h"
#include "script/script_image.h"
#include "terminal/compile_status_dialog.h"
#include "terminal/main_window.h"

namespace {

constexpr uint16_t kStrScriptFiles = 403;
constexpr uint16_t kStrQuestion = 506;
constexpr uint16_t kStrCompileScript = 508;
constexpr uint16_t kStrInfo = 510;
constexpr uint16_t kStrCompileError = 512;
constexpr uint16_t kStrCannotCompileNow = 808;
constexpr uint16_t kStrAbortCompile = 810;
constexpr uint16_t kStrErrorAt = 811;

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

bool TMainWindow::CompileScript(const std::string& name, bool debug, bool /*openEditor*/) {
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
        // No text editor in this program yet: the error names the file, line and column.
        char text[400];
        if (compiler)
            std::snprintf(text, sizeof text, LoadResString(kStrErrorAt), int(error.number),
                          error.message);
        else
            std::snprintf(text, sizeof text, LoadResString(kStrErrorAt), 0, scr.c_str());
        std::string shown = text;
        if (compiler && error.file[0])
            shown += "\n" + std::string(error.file) + " (" + std::to_string(error.line) + ", " +
                     std::to_string(error.column + 1) + ")";
        if (compiler)
            SCRIPTCOMPILERDONE(compiler);
        ShowMessageBox(this, shown.c_str(), LoadResString(kStrCompileError), MB_OK);
        return false;
    }
    SCRIPTCOMPILERDONE(compiler);
    return !aborted;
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
