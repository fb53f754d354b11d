/*
 * Runs a dialing session as a state machine. Each RunStep handles at most one request from the
 * view, then runs the code for state_ once; timer, reader and sender are polled again on later
 * steps. An entry is loaded, its device initialised if it changes, its fax or script prepared, and
 * its number dialed. The answer leads to a connection or to a failed attempt, which picks the next
 * number or entry. Clean-up ends the run but leaves continuous_ alone, so CarrierLost can start
 * another run over the entries still tagged.
 */
#include "phonebook/dialer.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "app/activity_log.h"
#include "app/connection.h"
#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "app/utility.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_group.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"

namespace {

enum : uint16_t {
    kStrCancelled = 3040,
    kStrNoneTagged = 3041,
    kStrNotFaxDevice = 3042,
    kStrNoFaxRecord = 3043,
    kStrNoCompile = 3044,
    kStrNoRasterize = 3045,
    kStrNoFaxModem = 3046,
    kStrFaxModemInit = 3047,
    kStrTimeLimit = 3048,
    kStrDirect = 3049,
    kStrRedialInterrupt = 3050,
    kStrWaitingConnect = 3051,
    kStrNextEntry = 3052,
    kStrHalted = 3053,
    kStrUntagged = 3054,
    kStrStatusCaption = 552,
};

enum : int {
    kSoundConnect = 0,
    kSoundDialing = 1,
    kSoundFaxSent = 5,
    kSoundBusy = 8, // then no carrier, no dial tone, voice
};

// One shared object stands in when the caller passes no hooks, so hooks_ can be used without a
// null test.
TDialerHooks& DefaultHooks() {
    static TDialerHooks hooks;
    return hooks;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y));
           });
}

// An empty answer string matches nothing; find would otherwise report it in every line.
bool Contains(std::string_view line, std::string_view answer) {
    return !answer.empty() && line.find(answer) != std::string_view::npos;
}

// The text with its first %d replaced by the count.
std::string WithCount(std::string text, int count) {
    size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

// Looked up on each call, so the code after a device switch reads the settings of the new device.
TDevice& Device() {
    return Settings().CurrentDevice;
}

} // namespace

uint16_t& DialingActive() {
    static uint16_t active = 0;
    return active;
}

// The first match wins, in the order of the tests. The connect and no-connect texts may stand
// anywhere in the line, but the redial interrupt must be the whole line, compared without case.
// For a fax the device's own connect text is not consulted.
TModemAnswer ClassifyModemAnswer(std::string_view line, const TDevice& device, bool fax) {
    if (fax) {
        if (Contains(line, "+FCON") || Contains(line, "CONNECT"))
            return TModemAnswer::kConnect;
    } else if (Contains(line, FieldText(device.ConnectMessage))) {
        return TModemAnswer::kConnect;
    }
    if (Contains(line, FieldText(device.NoConnect1)))
        return TModemAnswer::kBusy;
    if (Contains(line, FieldText(device.NoConnect2)))
        return TModemAnswer::kNoCarrier;
    if (Contains(line, FieldText(device.NoConnect3)))
        return TModemAnswer::kNoDialTone;
    if (Contains(line, FieldText(device.NoConnect4)))
        return TModemAnswer::kVoice;
    std::string_view ring = FieldText(device.RedialInterrupt);
    if (!ring.empty() && SameIgnoringCase(line, ring))
        return TModemAnswer::kRing;
    return TModemAnswer::kOther;
}

// Reads the first run of digits: "CONNECT 57600/V34" gives 57600, and a line without digits gives
// 0.
int32_t ConnectSpeedOfLine(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && !std::isdigit(uint8_t(line[at])))
        ++at;
    int64_t value = 0;
    // Ten digits at most keep the sum well inside 64 bits; the result is then capped, so
    // 9999999999 becomes 2147483647.
    for (int n = 0; n < 10 && at < line.size() && std::isdigit(uint8_t(line[at])); ++n, ++at)
        value = value * 10 + (line[at] - '0');
    return int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// 115200 and 230400 do not fit in 16 bits and are mapped to their constants. Zero means that no
// rate is known, and ParseConnectSpeed then leaves the port as it is.
uint16_t PortRateOfSpeed(int32_t speed) {
    if (speed > 0 && speed < CBR_110)
        return uint16_t(speed);
    if (speed == 115200)
        return CBR_115200;
    if (speed == 230400)
        return CBR_230400;
    return 0;
}

TDialer::TDialer(std::unique_ptr<TAbstractPort>* port, TDialerHooks* hooks)
    : port_(port), hooks_(hooks ? hooks : &DefaultHooks()), sender_(255) {}

TDialer::~TDialer() = default;

void TDialer::SetHooks(TDialerHooks* hooks) {
    hooks_ = hooks ? hooks : &DefaultHooks();
}

// port_ points at the owner's unique_ptr, not at the port, so a port that was replaced there is
// seen on the next call.
TAbstractPort* TDialer::Port() const {
    return port_ ? port_->get() : nullptr;
}

// Reader and sender are each given the port itself, so this must run again whenever the port may
// have been replaced.
void TDialer::PointAtPort() {
    reader_.SetPort(Port());
    sender_.SetPort(Port());
}

// Resets what belongs to one run and sets the first state. DialingActive is not raised here, and
// StepWanted looks at that flag alone.
void TDialer::Begin(bool manual) {
    PointAtPort();
    position_ = 0;
    timerLineShown_ = false;
    manual_ = manual;
    faxMode_ = false;
    faxSent_ = false;
    // A new run owns no logon script yet: the script that asked for it (perhaps the last
    // run's logon script) is not one this run may delete when a continuous dial resumes.
    logonScript_ = nullptr;
    state_ = kDialInit;
}

bool TDialer::StartDialing(TPhoneBook* book, TPhoneGroup* tags, int16_t* continuous) {
    if (Dialing() || !book || !tags)
        return false;
    book_ = book;
    tags_ = tags;
    Begin(false);
    // The dialer keeps its own copy of the flag, since a cancel, an interrupt or the end of the
    // list clears it for this run.
    continuous_ = tags->continuous;
    if (continuous)
        *continuous = continuous_;
    return true;
}

// The dialer works on its own copy of the entry and returns a pointer to it, or null while a run
// is going. Without a book and tags, the steps that untag or record a connect do nothing.
TPhoneEntry* TDialer::StartManualDial(const TPhoneEntry& entry) {
    if (Dialing())
        return nullptr;
    book_ = nullptr;
    tags_ = nullptr;
    Begin(true);
    continuous_ = 0;
    entry_ = entry;
    return &entry_;
}

TPhoneEntry* TDialer::StartManualFax(const TPhoneEntry& entry) {
    TPhoneEntry* copy = StartManualDial(entry);
    if (copy)
        faxMode_ = true;
    return copy;
}

// Starts again from kDialInit with the book and tags of the last run. A manual dial sets
// continuous_ to 0, so it is not resumed here.
void TDialer::ResumeAfterHangup() {
    // A run still going (its own line is down while it dials) is left alone.
    if (!continuous_ || Dialing())
        return;
    PointAtPort();
    manual_ = false;
    faxMode_ = false;
    // The logon script of the lost connection is handed to the hooks before its pointer is
    // forgotten, so that it does not run on into the next call.
    hooks_->DeleteRunningScriptIf(logonScript_);
    logonScript_ = nullptr;
    state_ = kDialInit;
    DialingActive() = 1;
}

// A position outside the table counts as 0 attempts, as does every position after StateCleanup has
// emptied it.
int32_t TDialer::Attempts(int position) const {
    return position >= 0 && size_t(position) < attempts_.size() ? attempts_[size_t(position)] : 0;
}

bool TDialer::StepWanted(TSession&) {
    return DialingActive() != 0;
}

// The session is kept because later states need it for the device switch, the emulation and
// delays. The flag drops to 0 on the step that reaches kDialDone, which stops StepWanted from
// asking for more.
void TDialer::RunStep(TSession& session) {
    session_ = &session;
    DialingActive() = uint16_t(DialStep());
}

void TDialer::CarrierLost(TSession& session) {
    session_ = &session;
    ResumeAfterHangup();
}

int TDialer::DialStep() {
    HandleRequest();
    RunState();
    return state_ == kDialDone ? 0 : 1;
}

void TDialer::HandleRequest() {
    if (!view_)
        return;
    // A cycle request moves on to the next try: it hangs up during the wait for an answer and cuts
    // the pause short. In other states it is taken and dropped.
    if (view_->TakeCycleRequest()) {
        if (state_ == kDialWaitConnect)
            HangUpThen("", kDialAttemptFailed);
        else if (state_ == kDialPauseBeforeNext)
            state_ = kDialLoadEntry;
        return;
    }
    if (view_->TakeExtendRequest()) {
        // The timer restarts with the time left plus 5, so 12 seconds left become 17.
        if (state_ == kDialWaitConnect)
            timer_.StartSeconds(timer_.RemainingSeconds() + 5);
        return;
    }
    int p = view_->TakeUntagRequest();
    if (p >= 0) {
        if (tags_ && tags_->IsMember(p)) {
            tags_->RemoveMember(p);
            view_->RefillList();
            // The call is broken off only if the untagged entry is the one being dialed. The range
            // test relies on the numeric order of the states from kDialDial to
            // kDialPauseBeforeNext.
            if (p == position_ && state_ >= kDialDial && state_ <= kDialPauseBeforeNext)
                HangUpThen(LoadResString(kStrUntagged), kDialAttemptFailed);
        }
        return;
    }
    // The hang-up states are left out so that a request that stays set does not restart the
    // hang-up on every step. It takes effect once the state that follows the hang-up is reached.
    if (view_->CancelRequested() && !(state_ >= kDialHangUp && state_ <= kDialHalted) &&
        state_ != kDialCleanup && state_ != kDialDone)
        HangUpThen(LoadResString(kStrCancelled), kDialCleanup);
}

void TDialer::RunState() {
    TAbstractPort* port = Port();
    switch (state_) {
    case kDialInit:
        StateInit();
        break;
    case kDialLoadEntry:
        StateLoadEntry();
        break;
    case kDialWaitInitSent:
        // The reply is awaited only after the whole init string has gone out, so the 4 seconds do
        // not include the sending time.
        if (sender_.Step() == kPutDone) {
            StartLine();
            timer_.StartSeconds(4);
            state_ = kDialWaitInitOk;
        }
        break;
    case kDialWaitInitOk:
        // A missing OK does not stop the run: after the timeout the entry is dialed anyway. Lines
        // other than the OK text are shown and the reader is started for the next one.
        if (timer_.Expired()) {
            state_ = kDialPrepareEntry;
        } else if (reader_.Poll() == kPutDone) {
            ShowDeviceLine(line_);
            std::string_view ok = FieldText(Device().OkMessage);
            if (SameIgnoringCase(line_, ok))
                state_ = kDialPrepareEntry;
            else
                StartLine();
        }
        break;
    case kDialPrepareEntry:
        StatePrepareEntry();
        break;
    case kDialStartRasterize:
        if (hooks_->StartRasterize(entry_)) {
            state_ = kDialRasterize;
        } else {
            ShowCommandLine(LoadResString(kStrNoRasterize));
            Untag();
            state_ = kDialAttemptFailed;
        }
        break;
    case kDialRasterize:
        if (hooks_->RasterizeSome())
            state_ = kDialInitFaxModem;
        break;
    case kDialInitFaxModem: {
        // Without a port the result is taken as 1, which shows the same message as a modem that
        // was not found; 2 has its own message.
        int found = port ? hooks_->InitFaxModem(*port) : 1;
        if (found == 0) {
            // Set from here on so that hang-up, timeout and clean-up know there is a fax session
            // to end.
            faxSession_ = true;
            state_ = kDialDial;
        } else {
            ShowCommandLine(LoadResString(found == 2 ? kStrFaxModemInit : kStrNoFaxModem));
            Untag();
            state_ = kDialAttemptFailed;
        }
        break;
    }
    case kDialDial:
        if (port) {
            // Old input must go before the command is sent, or a late reply to something earlier
            // could be read as the answer to this call.
            port->FlushInput();
            port->FlushOutput();
        }
        SendDialCommand(CurrentNumber());
        PlaySoundEvent(kSoundDialing, SND_ASYNC);
        state_ = kDialWaitDialSent;
        break;
    case kDialWaitDialSent:
        if (sender_.Step() == kPutDone)
            state_ = kDialStartWaitConnect;
        break;
    case kDialStartWaitConnect:
        // The connect time starts after the dial command is sent, and the line buffer is restarted
        // so that the first line read is a fresh one.
        timer_.StartSeconds(Device().DelayDuring);
        StartLine();
        state_ = kDialWaitConnect;
        break;
    case kDialWaitConnect:
        StateWaitConnect();
        break;
    case kDialAttemptFailed:
        StateAttemptFailed();
        break;
    case kDialPauseBeforeNext:
        // Late device lines are still shown during the pause, but they do not shorten it.
        if (reader_.Poll() == kPutDone) {
            ShowDeviceLine(line_);
            StartLine();
        }
        if (timer_.Expired())
            state_ = kDialLoadEntry;
        else
            ShowTimerLine(LoadResString(kStrNextEntry), timer_.RemainingSeconds());
        break;
    case kDialHangUp:
        // Hanging up takes three states: set the cancel string, send it, then wait for a reply
        // line or 3 seconds. A fax session is ended after that, and the run goes on at
        // resumeState_.
        sender_.SetString(FieldString(Device().CancelDial).c_str());
        state_ = kDialWaitCancelSent;
        break;
    case kDialWaitCancelSent:
        if (sender_.Step() == kPutDone) {
            timer_.StartSeconds(3);
            StartLine();
            state_ = kDialWaitAfterCancel;
        }
        break;
    case kDialWaitAfterCancel:
        if (reader_.Poll() == kPutDone || timer_.Expired()) {
            if (faxSession_) {
                hooks_->EndFaxSession();
                faxSession_ = false;
            }
            state_ = resumeState_;
        }
        break;
    case kDialHalted:
        if (view_)
            hooks_->MessageBox(LoadResString(kStrHalted), LoadResString(kStrStatusCaption));
        state_ = kDialCleanup;
        break;
    case kDialConnected:
        StateConnected();
        break;
    case kDialFaxConnected:
        StateFaxConnected();
        break;
    case kDialCleanup:
        StateCleanup();
        break;
    default:
        state_ = kDialDone;
        break;
    }
}

void TDialer::StateInit() {
    hooks_->StopQuicklearn();
    if (manual_) {
        attempts_.assign(1, 0);
    } else {
        // There is one counter for each phone book position, and at least one even for an empty
        // book.
        attempts_.assign(size_t(std::max<int>(book_->Count(), 1)), 0);
        int first = -1;
        for (int p = 0; p < book_->Count() && first < 0; ++p)
            if (tags_->IsMember(p))
                first = p;
        // With nothing tagged there is nothing to resume either, so continuous_ is cleared and the
        // run ends before a view is created.
        if (first < 0) {
            hooks_->MessageBox(LoadResString(kStrNoneTagged), LoadResString(kStrStatusCaption));
            continuous_ = 0;
            state_ = kDialCleanup;
            return;
        }
        position_ = int16_t(first);
    }
    view_ = hooks_->CreateView(*this, manual_);
    numberIndex_ = 0;
    state_ = kDialLoadEntry;
}

void TDialer::StateLoadEntry() {
    // A manual dial keeps the entry_ it was started with; there is no book to read from.
    if (!manual_)
        book_->GetEntry(position_, entry_);
    if (view_)
        view_->ShowEntry(entry_, position_);
    if (!NeedsDeviceSwitch()) {
        state_ = kDialPrepareEntry;
        return;
    }
    // The switch gets the owner's pointer and may put another port there, so the session is told
    // and reader and sender are pointed again before the init string is set.
    SelectCurrentDevice(*port_, entry_.DEVICE, false);
    if (session_) {
        session_->PortChanged();
        session_->UpdateDeviceStatus();
    }
    PointAtPort();
    if (TAbstractPort* port = Port()) {
        port->FlushInput();
        port->FlushOutput();
    }
    sender_.SetString(FieldString(Device().InitString).c_str());
    state_ = kDialWaitInitSent;
}

void TDialer::StatePrepareEntry() {
    if (entry_.FAXONLY) {
        if (!Device().FaxCapable) {
            ShowCommandLine(LoadResString(kStrNotFaxDevice));
            // Without its tag the entry is not picked again after the failed attempt. The other
            // preparation errors here do the same.
            Untag();
            state_ = kDialAttemptFailed;
            return;
        }
        // A manual fax skips the loading of a job. If the pages are already rasterized, the run
        // goes straight to the fax modem.
        if (!faxMode_ && !hooks_->LoadFaxJob(entry_)) {
            ShowCommandLine(LoadResString(kStrNoFaxRecord));
            Untag();
            state_ = kDialAttemptFailed;
            return;
        }
        state_ = hooks_->FaxJobRasterized() ? kDialInitFaxModem : kDialStartRasterize;
        return;
    }
    std::string script = FieldString(entry_.SCRIPTFILE);
    if (!script.empty()) {
        // A name with a slash or backslash is used as given; a bare name is looked for in the
        // script folder.
        std::string name = script.find_first_of("\\/") != std::string::npos
                               ? script
                               : hostfs::JoinPath(FieldString(Settings().Config.ScriptDir), script);
        const bool oneTagged = tags_ && CountBits(tags_->members, kMaxPhoneEntries) == 1;
        // Compiling comes before dialing, so a script that fails to compile costs no call. The
        // hook is also told whether this is the only tagged entry.
        if (hooks_->ScriptNeedsCompile(name) && !hooks_->CompileScript(name, oneTagged)) {
            ShowCommandLine(LoadResString(kStrNoCompile));
            Untag();
            state_ = kDialAttemptFailed;
            return;
        }
    }
    state_ = kDialDial;
}

void TDialer::StateWaitConnect() {
    if (timer_.Expired()) {
        if (faxSession_) {
            hooks_->EndFaxSession();
            faxSession_ = false;
        }
        // This text has no count to show. The last argument of the call below keeps continuous_,
        // so a timeout does not end continuous dialing.
        ShowTimerLine(LoadResString(kStrTimeLimit));
        // The modem is still dialing: the cancel string stops it before the next attempt.
        HangUpThen("", kDialAttemptFailed, false);
        return;
    }
    const bool fax = entry_.FAXONLY != 0;
    // A connect text of DIRECT means that no answer is awaited: the entry counts as connected at
    // once. Faxes do not take this way.
    if (!fax && SameIgnoringCase(FieldText(Device().ConnectMessage), "DIRECT")) {
        ShowDeviceLine(LoadResString(kStrDirect));
        state_ = kDialConnected;
        return;
    }
    if (reader_.Poll() != kPutDone) {
        TAbstractPort* port = Port();
        // The countdown is refreshed only while no byte is waiting, so reading an answer comes
        // before redrawing the time.
        if (!port || !port->ByteReady())
            ShowTimerLine(LoadResString(kStrWaitingConnect), timer_.RemainingSeconds());
        return;
    }
    ShowDeviceLine(line_);
    switch (TModemAnswer answer = ClassifyModemAnswer(line_, Device(), fax)) {
    case TModemAnswer::kConnect:
        state_ = fax ? kDialFaxConnected : kDialConnected;
        break;
    case TModemAnswer::kBusy:
    case TModemAnswer::kNoCarrier:
    case TModemAnswer::kNoDialTone:
    case TModemAnswer::kVoice:
        // Sounds 8 to 11 in the order of the answers.
        PlaySoundEvent(kSoundBusy + int(answer) - int(TModemAnswer::kBusy), SND_ASYNC);
        state_ = kDialAttemptFailed;
        break;
    case TModemAnswer::kRing:
        // A redial interrupt hangs up and then halts the whole run instead of trying the next
        // entry.
        HangUpThen(LoadResString(kStrRedialInterrupt), kDialHalted);
        break;
    case TModemAnswer::kOther:
        StartLine();
        break;
    }
}

// A fax that was sent also comes through here, to move on to the next target. The counter goes up
// first because NextDialTarget compares it with RETRIES. A manual run tries again after the pause
// unless its fax was sent.
void TDialer::StateAttemptFailed() {
    size_t slot = manual_ ? 0 : size_t(position_);
    if (slot < attempts_.size())
        ++attempts_[slot];
    if ((manual_ && !faxSent_) || (!manual_ && NextDialTarget())) {
        StartLine();
        timer_.StartSeconds(Device().DelayAfter);
        state_ = kDialPauseBeforeNext;
    } else {
        continuous_ = 0;
        state_ = kDialCleanup;
    }
}

void TDialer::RecordConnect() {
    if (manual_ || !book_)
        return;
    ++entry_.CONNECTS;
    TDateTime now = Now();
    entry_.LASTDATE = now.date;
    entry_.LASTTIME = now.time;
    // Writes the whole copy back, so the count and date reach the book along with the entry's
    // other fields.
    book_->PutEntry(position_, entry_);
}

void TDialer::StateConnected() {
    if (manual_)
        Log().LogEvent(kLogManualConnect);
    else
        Log().LogEvent(kLogConnectTo, FieldText(entry_.SYSTEMNAME), std::string_view(line_));
    PlaySoundEvent(kSoundConnect, SND_ASYNC);
    RecordConnect();
    // -1 marks a connection that belongs to no phone book entry.
    CurrentEntry() = manual_ ? -1 : position_;
    // The hook has the first chance to change the emulation; the session does it only when the
    // hook returns false.
    if (!manual_ && !hooks_->SwitchEmulation(entry_.EMULATION) && session_) {
        session_->SetEmulation(entry_.EMULATION);
        if (session_->Emulation())
            session_->Emulation()->Create();
    }
    std::string macro = FieldString(entry_.MACROFILE);
    if (!macro.empty() && hostfs::FileExists(macro))
        LoadMacroFile(macro);
    ApplyLogonScript();
    ParseConnectSpeed(line_);
    Untag();
    // A data connection skips StateAttemptFailed, so continuous_ survives and the remaining tagged
    // entries can be dialed after the carrier is lost.
    state_ = kDialCleanup;
}

void TDialer::ApplyLogonScript() {
    std::string script = FieldString(entry_.SCRIPTFILE);
    if (script.empty() || hooks_->ScriptRunning())
        return;
    const bool plain = script.find_first_of("\\/") == std::string::npos;
    const std::string folder = FieldString(Settings().Config.ScriptDir);
    // Tries the name as given with the new extension, then, for a bare name, the script folder.
    // For "bbs" and "scc" that is bbs.scc, then bbs.scc in the folder.
    auto find = [&](std::string_view ext) -> std::string {
        std::string given = hostfs::ForceExtension(script, ext);
        if (hostfs::FileExists(given))
            return given;
        if (plain) {
            std::string inFolder = hostfs::JoinPath(folder, given);
            if (hostfs::FileExists(inFolder))
                return inFolder;
        }
        return {};
    };
    if (std::string scc = find("scc"); !scc.empty()) {
        // Kept so that ResumeAfterHangup can name this script when the line drops.
        logonScript_ = hooks_->StartLogonScript(scc);
        return;
    }
    std::string scr = find("scr");
    // Quicklearn starts only when neither an scc nor an scr file was found, and it gets the path
    // where the new scr belongs.
    if (scr.empty()) {
        scr = hostfs::ForceExtension(script, "scr");
        if (plain && !folder.empty())
            scr = hostfs::JoinPath(folder, scr);
        hooks_->StartQuicklearn(scr);
    }
}

void TDialer::ParseConnectSpeed(std::string_view line) {
    int32_t speed = ConnectSpeedOfLine(line);
    TAbstractPort* port = Port();
    // With a locked port rate the port keeps its speed, but the connect speed is still recorded
    // below.
    if (!Device().DteLocked && port) {
        if (uint16_t rate = PortRateOfSpeed(speed))
            port->SetBaud(rate);
    }
    ConnectSpeed() = speed;
}

void TDialer::StateFaxConnected() {
    // This stores the copy in entry_, so it has to come before RemoveEntryFax changes the stored
    // entry.
    RecordConnect();
    std::string number = manual_ ? FieldString(entry_.NUMBER[0]) : CurrentNumber();
    // If sending fails, the tag and the rasterized file stay, so the entry can be tried again
    // within its retries.
    if (hooks_->SendFax(number, FieldString(entry_.SYSTEMNAME))) {
        hooks_->DeleteRasterizedFile();
        if (manual_) {
            faxSent_ = true;
        } else {
            if (book_)
                book_->RemoveEntryFax(position_);
            Untag();
        }
        PlaySoundEvent(kSoundFaxSent, SND_ASYNC);
    }
    hooks_->EndFaxSession();
    faxSession_ = false;
    state_ = kDialAttemptFailed;
}

void TDialer::StateCleanup() {
    // Only an unsent manual fax has its rasterized file deleted here; a sent one was dealt with in
    // StateFaxConnected.
    if (faxMode_ && !faxSent_)
        hooks_->DeleteRasterizedFile();
    attempts_.clear();
    if (faxSession_) {
        hooks_->EndFaxSession();
        faxSession_ = false;
    }
    view_.reset();
    state_ = kDialDone;
}

// Builds prefix, number and suffix into one command. With prefix "ATDT" and "9," stored for letter
// A, the number "A5551234" becomes "ATDT9,5551234" plus the suffix.
void TDialer::SendDialCommand(const std::string& number) {
    if (view_)
        view_->ShowNumber(number);
    ShowCommandLine(number);
    const TDevice& device = Device();
    TAbstractPort* port = Port();
    std::string command;
    // A leading backquote leaves out the prefix, including the line signal that a BREAK or DTR
    // prefix stands for. Backquotes are not sent.
    if (number.empty() || number[0] != '`') {
        std::string_view prefix = FieldText(device.DialPrefix);
        auto wait = [&](int32_t ms) {
            if (session_ && ms > 0)
                session_->Host().Delay(uint32_t(ms));
        };
        if (SameIgnoringCase(prefix, "BREAK")) {
            if (port) {
                port->SetCommBreak();
                wait(device.BreakLength);
                port->ClearCommBreak();
            }
        } else if (SameIgnoringCase(prefix, "DTR")) {
            if (port) {
                port->SetDTR(false);
                wait(device.DtrDelay);
                port->SetDTR(true);
            }
        } else {
            command = prefix;
        }
    }
    std::string_view suffix = FieldText(device.DialSuffix);
    // Room for the suffix is set aside first, so the command stays within the 255 given to
    // sender_. With a suffix of one character the rest may take 254.
    const size_t limit = 255 - suffix.size();
    for (char c : number) {
        char up = char(std::toupper(uint8_t(c)));
        if (up >= 'A' && up <= 'J') {
            std::string_view letter = FieldText(device.Prefixes[up - 'A']);
            // A letter's text goes in whole or not at all; it is not cut at the limit.
            if (command.size() + letter.size() < limit)
                command += letter;
        } else if (c != '`' && command.size() < limit) {
            command += c;
        }
    }
    command += suffix;
    sender_.SetString(command.c_str());
}

void TDialer::HangUpThen(const std::string& text, int16_t resume, bool clearContinuous) {
    ShowCommandLine(text);
    // Only records where to go on; the cancel string is sent in later steps, so the caller should
    // return after this without setting state_.
    resumeState_ = resume;
    state_ = kDialHangUp;
    if (clearContinuous)
        continuous_ = 0;
}

bool TDialer::NeedsDeviceSwitch() const {
    std::string_view device = FieldText(entry_.DEVICE);
    std::string_view current = FieldText(Device().Name);
    if (SameIgnoringCase(device, "-Current-"))
        return false;
    // The default token is compared through the configured default device, so no switch happens if
    // that device is already current.
    if (SameIgnoringCase(device, "-Default-"))
        return !SameIgnoringCase(FieldText(Settings().Config.DefaultDevice), current);
    return !SameIgnoringCase(device, current);
}

bool TDialer::NextDialTarget() {
    if (tags_->IsMember(position_)) {
        // Attempts are counted per entry, not per number, so alternate numbers use up retries too.
        // With RETRIES at 3 the third failed attempt removes the tag; 0 sets no limit.
        if (entry_.RETRIES != 0 && Attempts(position_) >= entry_.RETRIES) {
            Untag();
        } else if (NextAlternateNumber() >= 0) {
            return true;
        }
    }
    // Whichever entry comes next starts at its primary number.
    numberIndex_ = 0;
    return NextTaggedEntry() >= 0;
}

// Skips empty numbers and gives -1 after the last. With only numbers 0 and 3 filled in, the index
// goes from 0 to 3 and then to -1.
int TDialer::NextAlternateNumber() {
    do
        ++numberIndex_;
    while (numberIndex_ <= 4 && FieldText(entry_.NUMBER[numberIndex_]).empty());
    if (numberIndex_ > 4)
        numberIndex_ = -1;
    return numberIndex_;
}

int TDialer::NextTaggedEntry() {
    const int count = book_ ? book_->Count() : 0;
    // Starts behind the current position and wraps round: with 5 entries at position 3 the order
    // is 4, 0, 1, 2, 3. The current entry comes last, so a single tagged entry is dialed again.
    for (int k = 1; k <= count; ++k) {
        int p = (position_ + k) % count;
        if (tags_->IsMember(p)) {
            position_ = int16_t(p);
            return p;
        }
    }
    return -1;
}

void TDialer::Untag() {
    if (!tags_)
        return;
    tags_->RemoveMember(position_);
    if (view_)
        view_->RefillList();
}

void TDialer::StartLine() {
    reader_.Start(line_, sizeof line_);
}

std::string TDialer::CurrentNumber() const {
    // The clamp keeps an index of -1, left by NextAlternateNumber, from reading outside the array.
    int i = std::clamp<int>(numberIndex_, 0, kPhoneNumbers - 1);
    return FieldString(entry_.NUMBER[i]);
}

void TDialer::ShowDeviceLine(const std::string& text) {
    if (text.empty())
        return;
    // The next timer line must be added below this one instead of replacing it.
    timerLineShown_ = false;
    if (view_)
        view_->AddStatusLine("Device  : " + text);
}

void TDialer::ShowCommandLine(const std::string& text) {
    // Cleared even for an empty text, so a hang-up without a message still makes the next
    // countdown start on a new line.
    timerLineShown_ = false;
    if (!text.empty() && view_)
        view_->AddStatusLine("Command : " + text);
}

void TDialer::ShowTimerLine(const std::string& text, int count) {
    if (text.empty()) {
        timerLineShown_ = false;
        return;
    }
    // A negative count leaves the text as it is, without filling in a number.
    std::string line = "Timer   : " + (count >= 0 ? WithCount(text, count) : text);
    if (view_) {
        // Successive timer lines overwrite each other, so a countdown takes up one line instead of
        // pushing the others out.
        if (timerLineShown_)
            view_->ReplaceStatusLine(line);
        else
            view_->AddStatusLine(line);
        view_->UpdateClock();
    }
    timerLineShown_ = true;
}
