#include "terminal/session.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "app/activity_log.h"
#include "app/connection.h"
#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "app/tick_timer.h"
#include "platform/sys/clock.h"
#include "platform/sys/host_files.h"
#include "platform/ui/printer_device.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_database.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/modem_strings.h"
#include "terminal/quicklearn.h"
#include "transfer/abstract_protocol.h"

namespace {

constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrInfo = 510;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrErrorCreating = 800;
constexpr uint16_t kStrErrorPrinter = 801;
constexpr uint16_t kStrUnableToOpenPort = 824;
constexpr uint16_t kStrOutgoingFull = 9400;
constexpr uint16_t kStrWriteFailed = 9401;
constexpr uint16_t kStrEmulationMissing = 9404;
constexpr uint16_t kStrLineWentAway = 9406;
constexpr uint16_t kStrLineLostPane = 9407;
constexpr uint16_t kStrUnableToOpenPortWhy = 9408;
constexpr uint16_t kStrPortDidNotOpen = 9409;

constexpr unsigned kBoxExclamation = 0x30;
constexpr unsigned kBoxInformation = 0x40;

std::string ClockText(std::time_t t) {
    char text[16];
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(text, sizeof text, "%H:%M:%S", &tm);
    return text;
}

std::string DurationText(int32_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return text;
}

std::string DeviceName() {
    const TDevice& d = Settings().CurrentDevice;
    return std::string(d.Name, strnlen(d.Name, sizeof d.Name));
}

} // namespace

TSessionHost& NullSessionHost() {
    static TSessionHost host;
    return host;
}

// The pump's own steps: a pending B+ start and the running transfer.
class TSession::TBuiltinStep : public TSessionStep {
public:
    using Wanted = bool (*)(TSession&);
    using Run = void (*)(TSession&);
    TBuiltinStep(const char* name, Wanted wanted, Run run)
        : name_(name), wanted_(wanted), run_(run) {}
    const char* StepName() const override { return name_; }
    bool StepWanted(TSession& s) override { return wanted_(s); }
    void RunStep(TSession& s) override { run_(s); }

private:
    const char* name_;
    Wanted wanted_;
    Run run_;
};

TSession::TSession(TSessionHost* host)
    : host_(host ? host : &NullSessionHost()), autoDownload_("\x18"
                                                             "B00") {
    receiveBuffer_.resize(kReceiveBlock);
    bplusStep_ = std::make_unique<TBuiltinStep>(
        "B+ start",
        [](TSession& s) {
            return s.bplusPending_ && EmulationSettings().EnquiryMode == kEnquiryCisBPlus;
        },
        [](TSession& s) { s.StepBPlus(); });
    transferStep_ = std::make_unique<TBuiltinStep>(
        "transfer", [](TSession& s) { return bool(s.transfer_); },
        [](TSession& s) { s.StepTransfer(); });
    AddStep(bplusStep_.get(), kStepOrderBPlus);
    AddStep(transferStep_.get(), kStepOrderTransfer);
    if (!TransferHost())
        SetTransferHost(this);
}

TSession::~TSession() {
    // The program is ending: what the buffer holds is written, and nothing is left to
    // report a failure to.
    if (echoAllocated_ && !echoBuffer_.empty()) {
        capture_.Write(echoBuffer_.data(), echoBuffer_.size());
        printer_.Write(echoBuffer_.data(), echoBuffer_.size());
    }
    capture_.Close();
    printer_.Close();
    emulationPrinter_.Close();
    transfer_.reset();
    if (TransferHost() == this)
        SetTransferHost(nullptr);
    SetPortActivityNotify(nullptr);
    if (watchedPort_ && CurrentPort().get() == watchedPort_)
        watchedPort_->SetActivityNotify(nullptr);
    emulation_.reset();
}

void TSession::SetHost(TSessionHost* host) {
    host_ = host ? host : &NullSessionHost();
}

// ---------------------------------------------------------------------------------------
// Steps

void TSession::AddStep(TSessionStep* step, int order) {
    RemoveStep(step);
    auto at = std::find_if(steps_.begin(), steps_.end(),
                           [order](const TStepEntry& e) { return e.order > order; });
    steps_.insert(at, {order, step});
}

void TSession::RemoveStep(TSessionStep* step) {
    steps_.erase(std::remove_if(steps_.begin(), steps_.end(),
                                [step](const TStepEntry& e) { return e.step == step; }),
                 steps_.end());
}

bool TSession::IsIdle() {
    if (suspended_)
        return false;
    for (const TStepEntry& e : std::vector<TStepEntry>(steps_))
        if (!e.step->FollowsTerminal() && e.step->KeepsBusy() && e.step->StepWanted(*this))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// The pump

void TSession::PumpOnTimer() {
    // Any run takes what the line brought: a request the host could not post is not kept.
    pumpRequested_ = false;
    Pump(true);
}

void TSession::PumpOnLine() {
    pumpRequested_ = false;
    Pump(false);
}

void TSession::Pump(bool timer) {
    if (timer)
        UpdateStatusBar();
    TAbstractPort* port = Port();
    if (!port)
        return;
    if (port != watchedPort_)
        WatchLine();
    port->Poll();
    CheckLine();
    // Reopening a lost line puts another port in place.
    port = Port();
    if (!port)
        return;
    if (suspended_)
        return;
    // A step that runs a message loop of its own brings the pump back here: then only the
    // status and the port's own work go on, so the line and the screen are the step's;
    // unless the step waits for the line in that loop: then the terminal runs, no step.
    if (stepping_) {
        if (stepLoops_ == 0 || loopTerminal_ || OwnStepWanted())
            return;
        moreToRead_ = false;
        loopTerminal_ = true;
        StepTerminal();
        loopTerminal_ = false;
    } else {
        moreToRead_ = false;
        stepping_ = true;
        RunOneStep();
        stepping_ = false;
    }
    if (!notices_.empty())
        host_->NoticesWaiting();
    // A full block may have left bytes in the receive queue: they are taken on the next
    // run, since the device may stay quiet meanwhile and its notifier would not come.
    if (moreToRead_ && Port() == port && !pumpRequested_) {
        pumpRequested_ = true;
        host_->RequestPump();
    }
    host_->SetPumpInterval(PumpInterval());
    if (timer)
        host_->AfterTick();
}

unsigned TSession::PumpInterval() {
    TAbstractPort* port = Port();
    bool busy = transfer_ || bplusPending_ || heldValid_ || !pendingPaste_.empty() ||
                (emulation_ && emulation_->OutgoingCount() > 0) ||
                (port && (port->InCount() > 0 || port->OutCount() > 0));
    for (size_t i = 0; i < steps_.size() && !busy; ++i)
        busy = steps_[i].step->StepWanted(*this);
    const uint32_t now = GetTickCount();
    if (busy)
        lastActivity_ = now;
    return now - lastActivity_ < kQuietAfter ? kPumpInterval : kQuietPumpInterval;
}

bool TSession::OwnStepWanted() {
    for (const TStepEntry& e : std::vector<TStepEntry>(steps_))
        if (!e.step->FollowsTerminal() && e.step->StepWanted(*this))
            return true;
    return false;
}

void TSession::RunOneStep() {
    for (const TStepEntry& e : std::vector<TStepEntry>(steps_)) {
        if (e.step->FollowsTerminal() || !e.step->StepWanted(*this))
            continue;
        TAbstractPort* port = Port();
        const uint32_t taken = port ? port->BytesTaken() : 0;
        e.step->RunStep(*this);
        // A step that read and left bytes queued (a protocol stops at the end of a packet)
        // goes on at once: the device may have nothing new to wake the pump, its bytes
        // being in the receive queue already, or held back by a full queue. One that read
        // nothing waits for the line or its timer.
        if (port && Port() == port && port->BytesTaken() != taken && port->InCount() > 0)
            moreToRead_ = true;
        return;
    }
    StepTerminal();
    for (const TStepEntry& e : std::vector<TStepEntry>(steps_))
        if (e.step->FollowsTerminal() && e.step->StepWanted(*this))
            e.step->RunStep(*this);
}

void TSession::StepBPlus() {
    TAbstractPort* port = Port();
    uint8_t b = 0;
    if (!port || !port->ByteReady() || !port->GetByte(&b)) {
        // The host never went on: the terminal gets the line back.
        if (!bplusWait_ || bplusWait_->Expired()) {
            bplusPending_ = false;
            RestoreLineFormat();
        }
        return;
    }
    bplusPending_ = false;
    if (b == 0x10) {
        StartBPlusTransfer(true);
    } else {
        RestoreLineFormat();
        ProcessReceivedBlock(&b, 1);
    }
}

void TSession::StepTransfer() {
    bool finished = transfer_->RunProtocolStep();
    if (finished && transfer_) {
        std::string left = transfer_->TakeLeftInput();
        transfer_.reset();
        RestoreLineFormat();
        // What the engine took past its session's end is the host's: the terminal shows it.
        if (!left.empty())
            ShowLineBytes(reinterpret_cast<uint8_t*>(left.data()), int(left.size()));
    } else if (transfer_ && transfer_->HoldsInput()) {
        moreToRead_ = true; // read ahead from the queue: the line may not wake the pump
    }
}

void TSession::StepTerminal() {
    TAbstractPort* port = Port();
    if (terminalHeld_ || scrollbackView_ || !emulation_)
        return;
    DrainOutgoing();
    if (port->ByteReady()) {
        int n = port->ReadBlock(receiveBuffer_.data(), int16_t(kReceiveBlock));
        moreToRead_ = n == kReceiveBlock;
        if (n > 0) {
            lastActivity_ = GetTickCount();
            ShowLineBytes(receiveBuffer_.data(), n);
        }
    }
    if (emulation_)
        emulation_->Update(false);
    // Pane 3: the running script's name (its step sets it), else the recording's script
    // while Quicklearn records.
    if (script_ && script_->ScriptRunning())
        return;
    const TQuicklearn* q = QuicklearnRecorder().get();
    host_->SetStatusPane(3, q ? std::string(">").append(hostfs::FileNamePart(q->FileName()))
                              : std::string());
}

void TSession::DrainOutgoing() {
    TAbstractPort* port = Port();
    if (!port || !emulation_)
        return;
    FeedPendingPaste();
    const bool nowhere = port->PortType() == kPortNull;
    const EmulationType& s = EmulationSettings();
    // What is queued now goes now; what the half-duplex echo makes the emulation answer
    // goes on the next run, so an answer that answers itself cannot hold the pump.
    size_t budget = size_t(std::max(0, emulation_->OutgoingCount())) + (heldValid_ ? 1 : 0) +
                    pendingPaste_.size();
    while (budget-- > 0) {
        uint8_t b = 0;
        if (heldValid_) {
            b = heldByte_;
        } else {
            if (!emulation_->TakeOutgoing(b)) {
                if (pendingPaste_.empty())
                    break;
                FeedPendingPaste();
                if (!emulation_->TakeOutgoing(b))
                    break;
            }
            b = s.OutgoingXlate[b];
        }
        // A full transmit queue keeps the byte for the next run instead of losing it; the
        // notifier brings the pump back when the queue has room.
        if (!nowhere && !port->PutByte(b)) {
            heldValid_ = true;
            heldByte_ = b;
            break;
        }
        heldValid_ = false;
        lastActivity_ = GetTickCount();
        if (Settings().CurrentDevice.Duplex == 0) {
            emulation_->ReceiveChar(b);
            emulation_->Update(true);
        }
    }
}

void TSession::ClearOutgoing() {
    heldValid_ = false;
    pendingPaste_.clear();
    if (emulation_)
        emulation_->FlushOutgoing();
}

void TSession::QueuePaste(const std::string& text) {
    // CR LF and a lone CR become CR; the rest goes as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        pendingPaste_.push_back(text[i]);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    FeedPendingPaste();
}

void TSession::FeedPendingPaste() {
    if (!emulation_ || pendingPaste_.empty())
        return;
    // The ring takes what it has room for; the rest waits for the pump to make room.
    size_t n =
        std::min<size_t>(pendingPaste_.size(), size_t(std::max(0, emulation_->OutgoingFree())));
    size_t i = 0;
    for (; i < n; ++i)
        if (!emulation_->SendByte(uint8_t(pendingPaste_[i])))
            break;
    pendingPaste_.erase(0, i);
}

// ---------------------------------------------------------------------------------------
// Received data

void TSession::ShowLineBytes(uint8_t* bytes, int count) {
    ProcessReceivedBlock(bytes, count);
    if (emulation_)
        emulation_->Update(true);
}

void TSession::ProcessReceivedBlock(uint8_t* bytes, int count) {
    const EmulationType& s = EmulationSettings();
    if (s.StripHighBit)
        for (int i = 0; i < count; ++i)
            bytes[i] &= 0x7F;
    const bool scriptRuns = script_ && script_->ScriptRunning();
    // With the script's host echo on, the bytes are the script's alone.
    if (!(scriptRuns && script_->HostEcho()))
        ShowReceivedBlock(bytes, count, scriptRuns);
    if (scriptRuns && count > 0)
        script_->ScriptReceived(bytes, count);
}

void TSession::ShowReceivedBlock(uint8_t* bytes, int count, bool scriptRuns) {
    const EmulationType& s = EmulationSettings();
    if (!emulation_)
        return;
    emulation_->Receive(bytes, size_t(std::max(count, 0)));
    TQuicklearn* recorder = QuicklearnRecorder().get();
    if (recorder && count > 0)
        recorder->Received(std::string_view(reinterpret_cast<const char*>(bytes), size_t(count)));
    // The automatic starts need their engines; without one the bytes are only shown. A
    // running script sees a Zmodem start itself.
    if (!scriptRuns && count > 0 && Settings().Config.ZmodemAutostart &&
        ProtocolAvailable(kProtoZmodem) &&
        autoDownload_.MatchIn(std::string_view(reinterpret_cast<const char*>(bytes),
                                               size_t(count))) != TStringMatcher::npos) {
        if (TQuicklearn* q = QuicklearnRecorder().get()) {
            q->WriteLine("WAITFOR \"%q\"", "\x18"
                                           "B00");
            q->WriteLine("DOWNLOAD \"\", Zmodem");
        }
        if (emulation_)
            emulation_->SendString("\b\b\b\b    \b\b\b\b", false);
        StartDownload(kProtoZmodem, Settings().Config.DownloadDir);
    }
    if (s.EnquiryMode == kEnquiryCisBPlus && count > 0 && bytes[count - 1] == 0x05 && emulation_ &&
        ProtocolAvailable(kProtoBPlus)) {
        SetTransferLineFormat(kProtoBPlus);
        if (TAbstractPort* port = Port())
            port->WriteString("\x10++\x10"
                              "0");
        bplusPending_ = true;
        bplusWait_ = std::make_unique<TTickTimer>(SecondsToTicks(10));
        emulation_->SendString("\b \b", false);
    }
}

// ---------------------------------------------------------------------------------------
// Transfers and the line format

TAbstractPort* TSession::Port() {
    return CurrentPort().get();
}

int32_t TSession::ConnectSpeed() {
    return ::ConnectSpeed();
}

bool TSession::StartProtocol(TAbstractProtocol* protocol, int16_t direction) {
    std::unique_ptr<TAbstractProtocol> p(protocol);
    if (transfer_ || !p)
        return false;
    SetTransferLineFormat(p->ProtocolNumber());
    if (p->StartProtocol(direction) != 0) {
        p.reset();
        RestoreLineFormat();
        return false;
    }
    transfer_ = std::move(p);
    // The first step goes at once: the peer may be waiting for us.
    if (!pumpRequested_) {
        pumpRequested_ = true;
        host_->RequestPump();
    }
    return true;
}

void TSession::SetTransferLineFormat(int protocol) {
    TAbstractPort* port = Port();
    if (!port)
        return;
    if (!(protocol == kProtoKermit && lineFormatSwitched_)) {
        uint16_t baud;
        uint8_t parity, dataBits, stopBits;
        port->GetLineParams(baud, parity, dataBits, stopBits);
        if (dataBits != 8) {
            savedDataBits_ = dataBits;
            savedParity_ = parity;
            port->SetLineParams(baud, 0, 8, stopBits);
            lineFormatSwitched_ = true;
        }
    }
    if (!xonXoffSuspended_ && protocol != kProtoAscii && port->XonXoffOn()) {
        port->DisableXonXoff();
        xonXoffSuspended_ = true;
    }
}

void TSession::RestoreLineFormat() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    if (lineFormatSwitched_) {
        uint16_t baud;
        uint8_t parity, dataBits, stopBits;
        port->GetLineParams(baud, parity, dataBits, stopBits);
        port->SetLineParams(baud, savedParity_, savedDataBits_, stopBits);
        lineFormatSwitched_ = false;
    }
    if (xonXoffSuspended_) {
        port->EnableXonXoff(kDeviceXoffLevel, kDeviceXonLimit);
        xonXoffSuspended_ = false;
    }
}

// ---------------------------------------------------------------------------------------
// The line: the notifier, a line that goes away, reopening

void TSession::OnLineActivity() {
    if (pumpRequested_)
        return;
    pumpRequested_ = true;
    host_->RequestPump();
}

void TSession::WatchLine() {
    // Every port the device binding opens from now on calls back here too.
    SetPortActivityNotify([this] { OnLineActivity(); });
    TAbstractPort* port = Port();
    watchedPort_ = port;
    if (port)
        port->SetActivityNotify([this] { OnLineActivity(); });
}

void TSession::PortChanged() {
    watchedPort_ = nullptr;
    heldValid_ = false;
    lineLost_ = false;
    WatchLine();
}

void TSession::CheckLine() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    if (!lineLost_ && port->LineLost()) {
        lineLost_ = true;
        lastReopenTry_ = GetTickCount();
        Log().LogEvent(kLogStatus, FormatResString(kStrLineLostPane, DeviceName()));
        host_->SetStatusPane(0, FormatResString(kStrLineLostPane, DeviceName()));
        Notify({FormatResString(kStrLineWentAway, DeviceName()), LoadResString(kStrWarning),
                kBoxExclamation});
        UpdateStatusBar();
        return;
    }
    if (lineLost_ && GetTickCount() - lastReopenTry_ >= kReopenInterval) {
        lastReopenTry_ = GetTickCount();
        ReopenPort();
    }
}

bool TSession::ReopenPort() {
    if (transfer_)
        return false;
    if (!ReopenCurrentPort())
        return false;
    PortChanged();
    UpdateDeviceStatus();
    UpdateStatusBar();
    return true;
}

// ---------------------------------------------------------------------------------------
// Status

void TSession::UpdateStatusBar() {
    if (!connectTimer_)
        connectTimer_ = std::make_unique<TTickTimer>(0);
    TAbstractPort* port = Port();
    // A device that ignores carrier (a direct line, a pty) counts as on line while its port
    // is open and its line is there.
    const bool ignore = Settings().CurrentDevice.IgnoreCarrier != 0;
    const bool open = port && port->PortType() != kPortNull && !lineLost_;
    int carrier = open && (ignore || port->GetDCD()) ? 1 : 0;
    if (carrier != lastCarrier_) {
        if (carrier) {
            connectTimer_->Start(0);
            if (IsIdle())
                Log().LogEvent(kLogManualConnect);
            host_->SetStatusPane(2, "Online");
            host_->ShowOnline(true);
        } else {
            host_->SetStatusPane(2, "Offline");
            if (lastCarrier_ != -1) {
                Log().LogEvent(kLogDisconnect);
                Log().LogEvent(kLogConnectTime, DurationText(connectTimer_->ElapsedSeconds()));
                PlaySoundEvent(7, SND_ASYNC);
            }
            host_->ShowOnline(false);
        }
        lastCarrier_ = carrier;
        if (!carrier) {
            // A copy: a step may leave the list when told.
            const std::vector<TStepEntry> steps = steps_;
            for (const TStepEntry& e : steps)
                e.step->CarrierLost(*this);
        }
        lastShownSeconds_ = -1;
        lastClock_.clear();
    }
    if (carrier) {
        int32_t s = connectTimer_->ElapsedSeconds();
        if (s != lastShownSeconds_) {
            host_->SetStatusPane(4, DurationText(s));
            lastShownSeconds_ = s;
        }
    } else {
        CurrentEntryPosition() = -1;
        // The clock text only when the second changed: the pump asks fifty times a second.
        const std::time_t t = std::time(nullptr);
        if (t != lastClockTime_ || lastClock_.empty()) {
            lastClockTime_ = t;
            std::string now = ClockText(t);
            if (now != lastClock_) {
                host_->SetStatusPane(4, now);
                lastClock_ = now;
            }
        }
    }
}

void TSession::UpdateDeviceStatus() {
    TAbstractPort* port = Port();
    if (!port || port->PortType() == kPortNull) {
        const std::string why = PortOpenProblem();
        host_->SetStatusPane(0, why.empty() ? std::string(LoadResString(kStrUnableToOpenPort))
                                            : FormatResString(kStrUnableToOpenPortWhy, why));
        return;
    }
    if (lineLost_) {
        host_->SetStatusPane(0, FormatResString(kStrLineLostPane, DeviceName()));
        return;
    }
    const TDevice& d = Settings().CurrentDevice;
    const unsigned baud = d.BaudIndex, parity = d.Parity;
    char text[96];
    std::snprintf(text, sizeof text, "%s (%s %c%c%c)", DeviceName().c_str(),
                  LoadResString(uint16_t(150 + (baud <= 10 ? baud : 3))), d.DataBits ? '8' : '7',
                  LoadResString(uint16_t(175 + (parity <= 4 ? parity : 0)))[0],
                  d.StopBits ? '2' : '1');
    host_->SetStatusPane(0, text);
}

void TSession::AnnouncePortProblem() {
    TAbstractPort* port = Port();
    const std::string why = PortOpenProblem();
    if (port && port->PortType() == kPortNull && !why.empty())
        Notify({FormatResString(kStrPortDidNotOpen, DeviceName(), why), LoadResString(kStrWarning),
                kBoxExclamation});
}

// ---------------------------------------------------------------------------------------
// The emulation

void TSession::RetireEmulation() {
    std::erase_if(retiredEmulations_,
                  [](const std::unique_ptr<TEmulation>& e) { return !e->Retire(); });
    if (emulation_ && emulation_->Retire()) {
        emulation_->SetView(nullptr);
        retiredEmulations_.push_back(std::move(emulation_));
    }
    emulation_.reset();
}

bool TSession::SetEmulation(int number) {
    RetireEmulation();
    emulationPrinterFailed_ = false;
    scrollbackView_ = false;
    ClearOutgoing();
    LoadEmulationSettings(number, EmulationSettings());
    bool built = true;
    emulation_ = CreateEmulation(this, number, nullptr);
    runningNumber_ = number;
    if (!emulation_) {
        // An emulation this program does not have yet: the teletype shows the session, with
        // the settings of the one asked for.
        emulation_ = CreateEmulation(this, kEmulationTty, nullptr);
        runningNumber_ = kEmulationTty;
        built = false;
        const TEmulationInfo* info = FindEmulationInfo(number);
        Notify({FormatResString(kStrEmulationMissing, info ? info->displayName : "?"),
                LoadResString(kStrInfo), kBoxInformation});
    }
    emulation_->SetOptions(CurrentEmulationOptions());
    emulationNumber_ = number;
    return built;
}

void TSession::EmulationSettingsChanged() {
    if (emulation_)
        emulation_->SetOptions(CurrentEmulationOptions());
}

// ---------------------------------------------------------------------------------------
// Capture and printer echo

void TSession::ReportWriteError(const std::string& name) {
    Notify({FormatResString(kStrWriteFailed, name, std::strerror(errno)), LoadResString(kStrError),
            kBoxExclamation});
}

bool TSession::WriteEcho(TEchoOutput& out) {
    if (!out.IsOpen() || out.Failed())
        return true;
    if (out.Write(echoBuffer_.data(), echoBuffer_.size()) && out.Flush())
        return true;
    // Reported once; the output is closed so that nothing more is lost silently.
    const int error = errno;
    std::string name = out.Name();
    out.Close();
    ReleaseEchoBuffer();
    errno = error;
    ReportWriteError(name);
    return false;
}

void TSession::FlushEchoBuffer() {
    if (!echoAllocated_ || echoBuffer_.empty())
        return;
    WriteEcho(capture_);
    WriteEcho(printer_);
    echoBuffer_.clear();
}

void TSession::AcquireEchoBuffer() {
    FlushEchoBuffer();
    if (echoUsers_ == 0) {
        echoBuffer_.clear();
        echoBuffer_.reserve(kEchoBufferSize);
        echoAllocated_ = true;
    }
    ++echoUsers_;
}

void TSession::ReleaseEchoBuffer() {
    if (echoUsers_ <= 0)
        return;
    FlushEchoBuffer();
    if (--echoUsers_ == 0) {
        echoAllocated_ = false;
        echoBuffer_.clear();
    }
}

void TSession::CaptureChar(uint8_t c) {
    if (!echoAllocated_)
        return;
    if (c == 8 && !echoBuffer_.empty()) {
        echoBuffer_.pop_back();
        return;
    }
    echoBuffer_.push_back(c);
    if (int(echoBuffer_.size()) >= kEchoBufferSize)
        FlushEchoBuffer();
}

TEchoOutput* TSession::EmulationPrinter() {
    if (printer_.IsOpen())
        return &printer_;
    if (!emulationPrinter_.IsOpen() && !emulationPrinterFailed_ &&
        !emulationPrinter_.Open(FieldString(Settings().Config.PrintFile), "wb", host_->Printer()))
        emulationPrinterFailed_ = true; // its output is dropped
    return emulationPrinter_.IsOpen() ? &emulationPrinter_ : nullptr;
}

void TSession::PrintByte(uint8_t byte) {
    TEchoOutput* out = EmulationPrinter();
    if (!out || out->Write(&byte, 1))
        return;
    const int error = errno;
    std::string name = out->Name();
    if (out == &printer_)
        SetPrinter(false);
    else
        out->Close();
    emulationPrinterFailed_ = true;
    errno = error;
    ReportWriteError(name);
}

bool TSession::SetCaptureFile(const char* name) {
    if (capture_.IsOpen()) {
        ReleaseEchoBuffer();
        if (capture_.IsOpen()) {
            std::string n = capture_.Name();
            if (!capture_.Close())
                ReportWriteError(n);
        }
    }
    if (name && *name) {
        if (!capture_.Open(name, "ab"))
            return false;
        std::string banner = DateTimeBanner();
        if (!capture_.Write(banner.data(), banner.size()) || !capture_.Flush()) {
            capture_.Close();
            return false;
        }
        AcquireEchoBuffer();
    }
    return true;
}

bool TSession::SetPrinter(bool on) {
    if (!on && printer_.IsOpen()) {
        ReleaseEchoBuffer();
        std::string n = printer_.Name();
        if (printer_.IsOpen() && !printer_.Close()) {
            if (printer_.Reason().empty())
                ReportWriteError(n);
            else
                ReportPrinterProblem(printer_);
        }
    } else if (on && !printer_.IsOpen()) {
        if (!printer_.Open(FieldString(Settings().Config.PrintFile), "wb", host_->Printer())) {
            ReportPrinterProblem(printer_);
            return false;
        }
        AcquireEchoBuffer();
    }
    return true;
}

void TSession::ReportPrinterProblem(const TEchoOutput& out) {
    if (!IsPrinterDevice(out.Name())) {
        TrapScreenFailed(out.Name());
        return;
    }
    if (out.Reason().empty())
        return; // the user cancelled the print dialog
    Notify({std::string(LoadResString(kStrErrorPrinter)) + "\n" + out.Reason(),
            LoadResString(kStrError), kBoxExclamation});
}

void TSession::TrapScreenFailed(const std::string& name) {
    Notify({FormatResString(kStrErrorCreating, name, std::strerror(errno)),
            LoadResString(kStrError), kBoxExclamation});
}

void TSession::RecordTypedChar(uint8_t byte) {
    if (TQuicklearn* q = QuicklearnRecorder().get())
        q->TypedChar(byte);
}

void TSession::OutgoingFull() {
    // Once per filling: the ring says so again only after it has drained.
    host_->Beep();
    Notify({LoadResString(kStrOutgoingFull), LoadResString(kStrWarning), kBoxExclamation});
}

// ---------------------------------------------------------------------------------------
// Device commands

void TSession::Hangup() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    const TDevice& d = Settings().CurrentDevice;
    if (std::strcmp(d.HangupString, "DTR") == 0) {
        port->SetDTR(false);
        const int32_t delay = d.DtrDelay;
        host_->Delay(uint32_t(delay > 0 ? delay : 0));
        if (Port() == port)
            port->SetDTR(true);
    } else if (std::strcmp(d.HangupString, "BREAK") == 0) {
        SendBreak();
    } else {
        SendModemString(port, d.HangupString);
    }
}

void TSession::SendBreak() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    port->SetCommBreak();
    const int32_t length = Settings().CurrentDevice.BreakLength;
    host_->Delay(uint32_t(length > 0 ? length : 0));
    if (Port() == port)
        port->ClearCommBreak();
}

// ---------------------------------------------------------------------------------------
// Notices

void TSession::Notify(TSessionNotice notice) {
    notices_.push_back(std::move(notice));
    if (!stepping_)
        host_->NoticesWaiting();
}

std::vector<TSessionNotice> TSession::TakeNotices() {
    std::vector<TSessionNotice> out;
    out.swap(notices_);
    return out;
}
