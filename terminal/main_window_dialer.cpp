// The terminal window's dialer: the one TDialer on the session's step list, its windows
// over this one, the script and Quicklearn services it asks for, the program's phonebook
// and the dial requests of the macro commands.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/dialog_base.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/transfer_status.h"
#include "app/utility.h"
#include "fax/document_rasterizer.h"
#include "fax/fax_call.h"
#include "fax/fax_dialogs.h"
#include "fax/fax_text_surface_host.h"
#include "phonebook/dialer.h"
#include "phonebook/dialer_window.h"
#include "phonebook/manual_dial_dialogs.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_window.h"
#include "phonebook/phone_window_dial.h"
#include "script/runtime/dial_builtins.h"
#include "script/runtime/script_window_host.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "terminal/script_session.h"
#include "transfer/transfer_front_end.h"

namespace {

constexpr uint16_t kStrError = 502, kStrNoFaxDeviceDefined = 822;
constexpr uint16_t kStrNoSuchGroup = 9840;

// The entry number (from 1) of a command-line selector, made 0-based; -1 for a text that
// is not a number.
long SelectorPosition(const char* selector) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(selector, &end, 10);
    if (end == selector || *end != '\0' || errno == ERANGE)
        return -1;
    return n - 1;
}

// A job's font as the rasteriser takes it.
fax::TFaxFontSpec FontSpecOf(const TFaxFont& f) {
    fax::TFaxFontSpec spec;
    spec.face = FieldString(f.faceName);
    spec.height = f.height;
    spec.width = f.width;
    spec.weight = f.weight;
    spec.italic = f.italic != 0;
    spec.underline = f.underline != 0;
    spec.charSet = f.charSet;
    return spec;
}

template <size_t N> void StoreField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The Dialer windows, with the terminal window's scripts and Quicklearn behind the logon,
// and the fax engines behind a fax entry: its job rasterised, then sent on the port.
class TMainDialerHooks : public TDialerWindowHooks {
public:
    explicit TMainDialerHooks(TMainWindow& w) : TDialerWindowHooks(&w), w_(w) {}

    // Through the window, which makes the new emulation's text window and shows it.
    bool SwitchEmulation(int number) override {
        w_.SetEmulation(number);
        return true;
    }

    bool LoadFaxJob(const TPhoneEntry& entry) override {
        loaded_ = 0;
        TPhoneBook* book = w_.OpenPhoneBook();
        TFaxDatabase* file = book ? book->FaxFile() : nullptr;
        if (!file || entry.FAXRECORD <= 0 || !file->Read(w_.FaxJob(), entry.FAXRECORD))
            return false;
        loaded_ = entry.FAXRECORD;
        return true;
    }
    bool FaxJobRasterized() override {
        const std::string raster = FieldString(w_.FaxJob().rasterFile);
        return IsSpooledFaxFile(raster);
    }
    bool StartRasterize(const TPhoneEntry& entry) override {
        TFaxSendRecord& job = w_.FaxJob();
        const TZevlinConfig& c = Settings().Config;
        fax::TFaxVariables vars;
        const std::string values[fax::TFaxVariables::kCount] = {FieldString(job.to),
                                                                FieldString(entry.SYSTEMNAME),
                                                                FieldString(entry.NUMBER[0]),
                                                                FieldString(job.from),
                                                                FieldString(c.FaxFrom),
                                                                FieldString(c.FaxNumber),
                                                                FieldString(job.subject),
                                                                FormatCurrentDate(DatePicture(0)),
                                                                FormatCurrentTime(TimePicture(1))};
        std::copy(std::begin(values), std::end(values), vars.values.begin());
        const std::string raster = NewSpooledFaxFile();
        if (raster.empty())
            return false;
        font_ = FontSpecOf(job.font);
        const std::string document = FieldString(job.document);
        rasterizer_ = std::make_unique<fax::TFaxRasterizer>(
            job.cover ? FieldString(job.coverFile) : std::string(), document, raster, vars, font_,
            job.fine != 0, surfaces_);
        StoreField(job.rasterFile, raster);
        // A phonebook entry's record keeps the name, so a later attempt sends it as it is.
        if (loaded_ && loaded_ == entry.FAXRECORD)
            if (TPhoneBook* book = w_.OpenPhoneBook(); book && book->FaxFile())
                book->FaxFile()->Write(job, loaded_);
        loaded_ = 0;
        meter_ = std::make_unique<TRasterStatusDialog>(&w_, document);
        if (meter_->Create())
            meter_->Show(SW_SHOW);
        else
            meter_.reset();
        return true;
    }
    bool RasterizeSome() override {
        if (!rasterizer_)
            return true;
        if (rasterizer_->Rasterize(10)) {
            if (meter_)
                meter_->SetPercent(rasterizer_->GetPercentDone());
            return false;
        }
        const bool failed = rasterizer_->Failed();
        const std::string error = rasterizer_->ErrorText();
        rasterizer_.reset();
        meter_.reset();
        if (failed) {
            // Nothing is left under the name: the send that follows fails as unsent.
            MessageBox(error, LoadResString(kStrError));
            StoreField(w_.FaxJob().rasterFile, std::string());
        }
        return true;
    }
    int InitFaxModem(TAbstractPort& port) override {
        const TFaxSendRecord& job = w_.FaxJob();
        const TZevlinConfig& c = Settings().Config;
        return call_.Prepare(port, FaxBaudOfDevice(), job.fine != 0, FieldText(c.FaxNumber),
                             Settings().CurrentDevice.XonXoff != 0);
    }
    bool SendFax(const std::string& number, const std::string& name) override {
        const std::string raster = FieldString(w_.FaxJob().rasterFile);
        if (!IsSpooledFaxFile(raster))
            return false;
        return call_.Send(fax::OpenFaxSendStatus(&w_), number, name, raster);
    }
    void EndFaxSession() override { call_.End(); }
    void DeleteRasterizedFile() override {
        TFaxSendRecord& job = w_.FaxJob();
        const std::string raster = FieldString(job.rasterFile);
        if (IsSpooledFaxFile(raster))
            std::remove(raster.c_str());
        StoreField(job.rasterFile, std::string());
    }

    void StopQuicklearn() override {
        if (QuicklearnRecorder())
            w_.ToggleQuicklearn("", true);
    }
    void StartQuicklearn(const std::string& scrPath) override {
        if (!QuicklearnRecorder())
            w_.ToggleQuicklearn(scrPath, true);
    }
    bool ScriptNeedsCompile(const std::string& name) override {
        return TMainWindow::ScriptNeedsCompile(name);
    }
    bool CompileScript(const std::string& name, bool showErrors) override {
        return w_.CompileScript(name, false, showErrors);
    }
    bool ScriptRunning() override { return w_.ScriptRunning(); }
    const void* StartLogonScript(const std::string& sccPath) override {
        TScriptSession& s = w_.Scripts();
        return s.Start(sccPath, false) ? s.Script() : nullptr;
    }
    void DeleteRunningScriptIf(const void* script) override {
        TScriptSession& s = w_.Scripts();
        if (script && s.Script() == script)
            s.Terminate();
    }

private:
    TMainWindow& w_;
    int32_t loaded_ = 0; // the fax record LoadFaxJob read, until the job is rasterised
    fax::TFaxFontSpec font_;
    fax::THostTextSurfaces surfaces_;
    std::unique_ptr<fax::TFaxRasterizer> rasterizer_;
    std::unique_ptr<TRasterStatusDialog> meter_;
    fax::TFaxCall call_;
};

// The phonebook window's Dial and the Manual Dial command: both dial through this window's
// dialer.
class TMainDialRequest : public TDialRequest {
public:
    explicit TMainDialRequest(TMainWindow& w) : w_(w) {}
    bool DialTagged(TWindow*, TPhoneBook& book) override { return w_.StartDialing(book); }
    bool ManualDial(TWindow* parent) override {
        TManualDialDialog dialog(parent,
                                 [this](const TPhoneEntry& e) { return w_.StartManualDial(e); });
        return dialog.Execute() == IDOK;
    }

private:
    TMainWindow& w_;
};

// What a script's phonebook, dialer and transfer built-ins act on: this window's phonebook
// and dialer and the transfer front end.
class TMainScriptDialServices : public TScriptDialServices {
public:
    explicit TMainScriptDialServices(TMainWindow& w) : w_(w) {}
    TPhoneBook* PhoneBook() override { return w_.OpenPhoneBook(); }
    bool StartDialing(TPhoneBook& book, TPhoneGroup& list) override {
        return w_.StartDialing(book, list);
    }
    bool StartManualDial(const TPhoneEntry& entry) override { return w_.StartManualDial(entry); }
    int EmulationNumber() override { return w_.GetEmulationNumber(); }
    int CurrentEntry() override { return ::CurrentEntry(); }
    bool StartDownload(int16_t protocol, const std::string& name) override {
        return ::StartDownload(protocol, name) == kStartRunning;
    }
    bool StartUpload(int16_t protocol, std::vector<std::string> files) override {
        return ::StartUpload(protocol, std::move(files)) == kStartRunning;
    }
    bool StartBPlus() override { return StartBPlusTransfer(false) == kStartRunning; }
    std::string DownloadFolder() override { return ::DownloadFolder(); }
    std::string UploadFolder() override { return ::UploadFolder(); }
    uint16_t TransferResult() override { return StatusCode(); }
    void SetTransferResult(uint16_t code) override { SetStatusCode(code); }

private:
    TMainWindow& w_;
};

} // namespace

void TMainWindow::CreateDialer() {
    dialerHooks_ = std::make_unique<TMainDialerHooks>(*this);
    dialer_ = std::make_unique<TDialer>(&CurrentPort(), dialerHooks_.get());
    dialer_->SetSession(&session_);
    session_.AddStep(dialer_.get(), kStepOrderDialer);
    dialRequest_ = std::make_unique<TMainDialRequest>(*this);
    SetDialRequest(dialRequest_.get());
    scriptDialServices_ = std::make_unique<TMainScriptDialServices>(*this);
    scriptDial_ = std::make_unique<TScriptDialBuiltins>(*scriptDialServices_);
    if (scriptWindow_)
        scriptWindow_->SetDialHost(scriptDial_.get());
}

void TMainWindow::DestroyDialer() {
    // A run still going ends with its window, while this one is still there.
    if (dialRequest_ && &DialRequest() == dialRequest_.get())
        SetDialRequest(nullptr);
    dialRequest_.reset();
    if (scriptWindow_)
        scriptWindow_->SetDialHost(nullptr);
    session_.RemoveStep(dialer_.get());
    dialer_.reset();
    DialingActive() = 0;
    if (phoneBook_ && ProgramPhoneBook() == phoneBook_.get())
        SetProgramPhoneBook(nullptr);
    phoneBook_.reset();
}

TPhoneBook& TMainWindow::ProgramBook() {
    if (!ProgramPhoneBook()) {
        phoneBook_ = std::make_unique<TPhoneBook>(DefaultEntryIcon());
        SetProgramPhoneBook(phoneBook_.get());
    }
    return *ProgramPhoneBook();
}

TPhoneBook* TMainWindow::OpenPhoneBook() {
    TPhoneBook* book = &ProgramBook();
    return OpenDefaultPhoneBook(*book) ? book : nullptr;
}

void TMainWindow::DialFromCommandLine(const std::string& phonebook, const char* selector,
                                      bool group) {
    TWindow* parent = MainFrame() ? static_cast<TWindow*>(MainFrame()) : this;
    TPhoneBook& book = ProgramBook();
    if (!book.OpenPhoneBook(phonebook)) {
        ReportPhoneBookOpenFailure(parent, book);
        return;
    }
    if (!selector)
        return;
    TPhoneGroup& tags = book.TagSet();
    if (group) {
        if (!book.Groups().GetGroup(selector, tags)) {
            char text[512];
            std::snprintf(text, sizeof text, LoadResString(kStrNoSuchGroup), selector,
                          book.FileName().c_str());
            ShowMessageBox(parent, text, LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    } else if (const long n = SelectorPosition(selector); n >= 0 && n < book.Count()) {
        tags.ClearMembers();
        tags.AddMember(int(n));
    } else {
        book.TagMatching(tags, selector);
    }
    // What start-up queued for the modem (its initialisation) goes out before the dial.
    session_.DrainOutgoing();
    StartDialing(book);
}

void TMainWindow::AddTransferCounts(uint16_t uploads, uint16_t downloads) {
    TPhoneBook* book = ProgramPhoneBook();
    if (!book || !book->IsOpen() || CurrentEntry() == -1 ||
        book->AddTransferCounts(uploads, downloads) || !book->WriteFailed())
        return;
    session_.Notify({book->ErrorText(), LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION});
}

bool TMainWindow::StartDialing(TPhoneBook& book) {
    TPhoneGroup& tags = book.TagSet();
    if (!dialer_->StartDialing(&book, &tags, &tags.continuous))
        return false;
    DialingActive() = 1;
    return true;
}

bool TMainWindow::StartDialing(TPhoneBook& book, TPhoneGroup& list) {
    if (!dialer_->StartDialing(&book, &list))
        return false;
    DialingActive() = 1;
    return true;
}

bool TMainWindow::StartManualFax(const TPhoneEntry& entry, const TFaxSendRecord& job) {
    faxJob_ = job;
    if (!dialer_->StartManualFax(entry))
        return false;
    DialingActive() = 1;
    return true;
}

void TMainWindow::CmFaxSend() {
    TWindow* parent = MainFrame() ? static_cast<TWindow*>(MainFrame()) : this;
    const bool faxDevice = std::any_of(std::begin(Settings().Devices), std::end(Settings().Devices),
                                       [](const TDevice& d) { return d.FaxCapable != 0; });
    if (!faxDevice) {
        ShowMessageBox(parent, LoadResString(kStrNoFaxDeviceDefined), LoadResString(kStrError), 0);
        return;
    }
    TManualSendFaxDialog(parent, [this](const TPhoneEntry& e, const TFaxSendRecord& job) {
        return StartManualFax(e, job);
    }).Execute();
}

bool TMainWindow::StartManualDial(const TPhoneEntry& entry) {
    if (!dialer_->StartManualDial(entry))
        return false;
    DialingActive() = 1;
    return true;
}

void TMainWindow::DialFromMacro(TMacroDial how, const std::string& what) {
    if (dialer_->Dialing())
        return;
    if (how == TMacroDial::Manual) {
        // A passing entry: the number, the emulation running now, the device in use.
        TPhoneEntry entry{};
        const std::string number = what.substr(0, sizeof entry.SYSTEMNAME - 1);
        std::memcpy(entry.SYSTEMNAME, number.data(), number.size());
        const size_t dialed = std::min(number.size(), sizeof entry.NUMBER[0] - 1);
        std::memcpy(entry.NUMBER[0], number.data(), dialed);
        entry.EMULATION = int16_t(GetEmulationNumber());
        std::strcpy(entry.DEVICE, "-Current-");
        StartManualDial(entry);
        return;
    }
    TPhoneBook* book = OpenPhoneBook();
    if (!book)
        return;
    TPhoneGroup& tags = book->TagSet();
    switch (how) {
    case TMacroDial::Entry: {
        const long n = std::strtol(what.c_str(), nullptr, 10);
        if (n < 1 || n > book->Count())
            return;
        tags.ClearMembers();
        tags.AddMember(int(n - 1));
        break;
    }
    case TMacroDial::Group:
        if (!book->Groups().GetGroup(what, tags))
            return;
        break;
    case TMacroDial::Search:
        book->TagMatching(tags, what.c_str());
        break;
    case TMacroDial::Manual:
        return;
    }
    StartDialing(*book);
}
