// The dialer: dials the tagged entries of a phonebook in turn (with retries and alternate
// numbers) or one typed number, reads the modem's answers and, on a connection, applies
// the entry (statistics, emulation, macro keys, logon script, port speed). It is a polled
// state machine and a step of the session pump, which runs it while DialingActive is 1.
//
// What it shows goes to a TDialerView (the dialer window, or a test's recorder); the fax,
// script and Quicklearn services it calls go through TDialerHooks, whose defaults do
// nothing (a fax then fails as unrasterisable, a script needs no compiling and none is
// started).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tick_timer.h"
#include "phonebook/phone_entry.h"
#include "terminal/modem_strings.h"
#include "terminal/session.h"

class TAbstractPort;
class TPhoneBook;
class TDialer;
struct TDevice;
struct TPhoneGroup;

// 1 while the pump is to step the dialer; the pump stores the step's result in it.
uint16_t& DialingActive();

enum DialerState : int16_t {
    kDialInit = 0,
    kDialLoadEntry = 1,
    kDialWaitInitSent = 2,
    kDialWaitInitOk = 3,
    kDialPrepareEntry = 4,
    kDialStartRasterize = 5,
    kDialRasterize = 6,
    kDialInitFaxModem = 7,
    kDialDial = 8,
    kDialWaitDialSent = 9,
    kDialStartWaitConnect = 10,
    kDialWaitConnect = 11,
    kDialAttemptFailed = 12,
    kDialPauseBeforeNext = 13,
    kDialHangUp = 14,
    kDialWaitCancelSent = 15,
    kDialWaitAfterCancel = 16,
    kDialHalted = 17,
    kDialConnected = 18,
    kDialFaxConnected = 19,
    kDialCleanup = 20,
    kDialDone = 21,
};

// What a modem answer line means while waiting for a connection.
enum class TModemAnswer {
    kOther,      // none of the answers: read the next line
    kConnect,    // the connect answer (for a fax entry "+FCON" or "CONNECT")
    kBusy,       // sound 8
    kNoCarrier,  // sound 9
    kNoDialTone, // sound 10
    kVoice,      // sound 11
    kRing,       // an incoming call: dialing halts
};
// Tests in the dialer's order; substrings match case-sensitively, the ring answer only as
// the whole line ignoring case. An empty answer of the device matches nothing.
TModemAnswer ClassifyModemAnswer(std::string_view line, const TDevice& device, bool fax);

// The speed of a connect line: the first run of decimal digits (at most 10), 0 when there
// is none; a value beyond 32 bits stays at the largest 32-bit value.
int32_t ConnectSpeedOfLine(std::string_view line);
// The port's rate value for a speed: the speed itself when the rate field holds it, the
// rate code of 115200 and 230400; 0 (leave the rate) for any other speed.
uint16_t PortRateOfSpeed(int32_t speed);

// The dialer window as the dialer sees it. Each request is left by the window and taken by
// the dialer at its next step.
class TDialerView {
public:
    virtual ~TDialerView() = default;
    virtual void ShowEntry(const TPhoneEntry& entry, int position) = 0;
    virtual void ShowNumber(const std::string& number) = 0;
    virtual void AddStatusLine(const std::string& text) = 0;
    virtual void ReplaceStatusLine(const std::string& text) = 0;
    virtual void UpdateClock() {}
    // The dialing list is refilled from the tag set.
    virtual void RefillList() {}
    virtual bool TakeCycleRequest() { return false; }
    virtual bool TakeExtendRequest() { return false; }
    virtual int TakeUntagRequest() { return -1; }
    virtual bool CancelRequested() { return false; }
};

// Services later work supplies: fax sending, script compiling and starting, Quicklearn,
// the dialer window and message boxes. The defaults do nothing.
class TDialerHooks {
public:
    virtual ~TDialerHooks() = default;
    // The dialer window (manual: the Manual Dialer); null for none.
    virtual std::unique_ptr<TDialerView> CreateView(TDialer& /*dialer*/, bool /*manual*/) {
        return nullptr;
    }
    virtual void MessageBox(const std::string& /*text*/, const std::string& /*caption*/) {}
    virtual void PlaySound(int /*event*/) {}
    // The entry's emulation on CONNECT: false when the hooks leave it to the dialer, which
    // then switches the session's emulation itself (no window shows it).
    virtual bool SwitchEmulation(int /*number*/) { return false; }

    // Quicklearn: a running recording is stopped quietly before dialing; a connection
    // whose logon script does not exist starts a recording into that .scr file.
    virtual void StopQuicklearn() {}
    virtual void StartQuicklearn(const std::string& /*scrPath*/) {}

    // Logon scripts. Compile: true when it compiled (show errors: the editor may open).
    virtual bool ScriptNeedsCompile(const std::string& /*name*/) { return false; }
    virtual bool CompileScript(const std::string& /*name*/, bool /*showErrors*/) { return true; }
    virtual bool ScriptRunning() { return false; }
    // Makes a script on the compiled file the running one; the script's identity, null
    // when none was started.
    virtual const void* StartLogonScript(const std::string& /*sccPath*/) { return nullptr; }
    // Deletes the running script when it is the one given (the dialer's logon script).
    virtual void DeleteRunningScriptIf(const void* /*script*/) {}

    // Fax. LoadFaxJob reads the entry's fax-send record (FAXRECORD) unless the job was
    // given (manual fax); FaxJobRasterized: the job names a rasterised file that exists.
    virtual bool LoadFaxJob(const TPhoneEntry& /*entry*/) { return false; }
    virtual bool FaxJobRasterized() { return false; }
    // Makes the rasteriser (and its status dialog); false when it could not.
    virtual bool StartRasterize(const TPhoneEntry& /*entry*/) { return false; }
    // Renders up to ten lines; true at the end (rasteriser and dialog gone).
    virtual bool RasterizeSome() { return true; }
    // Detects the fax modem and runs its send initialisation: 0 ready, 1 none found,
    // 2 the initialisation failed.
    virtual int InitFaxModem(TAbstractPort& /*port*/) { return 1; }
    // Sends the rasterised file to the destination; true when it was sent.
    virtual bool SendFax(const std::string& /*number*/, const std::string& /*name*/) {
        return false;
    }
    virtual void EndFaxSession() {}
    // Deletes the rasterised file of the job (a manual fax never sent, or one sent).
    virtual void DeleteRasterizedFile() {}
};

class TDialer : public TSessionStep {
public:
    // port: the program's current-port pointer.
    explicit TDialer(std::unique_ptr<TAbstractPort>* port, TDialerHooks* hooks = nullptr);
    ~TDialer() override;
    TDialer(const TDialer&) = delete;
    TDialer& operator=(const TDialer&) = delete;

    void SetHooks(TDialerHooks* hooks);
    // The session whose emulation a connection switches (and whose host waits a DTR drop).
    void SetSession(TSession* session) { session_ = session; }

    // Starts dialing the tagged entries; the tag set's continuous flag. False (nothing
    // started) while a run is going.
    bool StartDialing(TPhoneBook* book, TPhoneGroup* tags, int16_t* continuous = nullptr);
    // Starts dialing the entry's first number; the dialer's copy, null while a run is going.
    TPhoneEntry* StartManualDial(const TPhoneEntry& entry);
    TPhoneEntry* StartManualFax(const TPhoneEntry& entry);
    // The carrier dropped: in continuous mode dialing starts again over the still-tagged
    // entries, and the logon script this dialer started (only that one) is deleted.
    void ResumeAfterHangup();
    // One step; 1 while dialing goes on, 0 once it is done.
    int DialStep();
    // A run is going (Manual Dial and the commands that move positions stay off).
    bool Dialing() const { return DialingActive() != 0 && state_ != kDialDone; }

    int16_t State() const { return state_; }
    int16_t Position() const { return position_; }
    int16_t NumberIndex() const { return numberIndex_; }
    int16_t Continuous() const { return continuous_; }
    const TPhoneEntry& Entry() const { return entry_; }
    int32_t Attempts(int position) const;
    TDialerView* View() const { return view_.get(); }
    TPhoneBook* Book() const { return book_; }
    TPhoneGroup* Tags() const { return tags_; }

    // TSessionStep
    const char* StepName() const override { return "dialer"; }
    bool StepWanted(TSession& session) override;
    void RunStep(TSession& session) override;
    void CarrierLost(TSession& session) override;

private:
    void Begin(bool manual);
    void PointAtPort();
    TAbstractPort* Port() const;
    void HandleRequest();
    void RunState();
    void StateInit();
    void StateLoadEntry();
    void StatePrepareEntry();
    void StateWaitConnect();
    void StateAttemptFailed();
    void StateConnected();
    void StateFaxConnected();
    void StateCleanup();
    void ApplyLogonScript();
    void SendDialCommand(const std::string& number);
    void ParseConnectSpeed(std::string_view line);
    void HangUpThen(const std::string& text, int16_t resume, bool clearContinuous = true);
    bool NeedsDeviceSwitch() const;
    bool NextDialTarget();
    int NextAlternateNumber();
    int NextTaggedEntry();
    void Untag();
    void RecordConnect();
    void StartLine();
    void ShowDeviceLine(const std::string& text);
    void ShowCommandLine(const std::string& text);
    void ShowTimerLine(const std::string& text, int count = -1);
    std::string CurrentNumber() const;

    std::unique_ptr<TAbstractPort>* port_;
    TDialerHooks* hooks_;
    TSession* session_ = nullptr;
    int16_t continuous_ = 0;
    TPhoneBook* book_ = nullptr;
    TPhoneGroup* tags_ = nullptr;
    std::vector<int32_t> attempts_;
    int16_t state_ = kDialDone;
    TTickTimer timer_;
    TPortLineReader reader_;
    char line_[41] = {};
    TPutString sender_;
    TPhoneEntry entry_;
    int16_t resumeState_ = kDialCleanup;
    std::unique_ptr<TDialerView> view_;
    int16_t position_ = 0;
    int16_t numberIndex_ = 0;
    bool timerLineShown_ = false;
    bool manual_ = false;
    bool faxMode_ = false;
    bool faxSent_ = false;
    bool faxSession_ = false;
    const void* logonScript_ = nullptr;
};
