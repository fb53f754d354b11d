// The dialer against a Hayes modem double on a pty standing in for COM1, stepped by the
// real session pump (the line's watches polled, a 20 ms timer round). The dialer goes by
// the modem's answers; the pty's carrier comes from the double's modem-line channel and
// matters where the device heeds it (carrier loss, continuous redial, hang-up). Also the
// modem answers and connect speeds as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/activity_log.h"
#include "app/connection.h"
#include "app/device_binding.h"
#include "app/settings.h"
#include "phonebook/dialer.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_group.h"
#include "platform/comm/comm_driver.h"
#include "platform/comm/exact_rate.h"
#include "platform/sys/host_files.h"
#include "platform/sys/io_watch.h"
#include "platform/sys/profile.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_numbers.h"
#include "terminal/session.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/scratch_dir.h"

namespace {

// What the dialer window would have shown, kept after the dialer lets its window go.
struct TShown {
    std::vector<std::string> lines;
    std::vector<std::string> numbers;
    std::vector<int> entries; // positions shown
    int windows = 0;
    // Requests to the dialer, raised by a test while its loop runs. The view clears cycle and
    // untag as it hands them over, but leaves cancel set. An untag of -1 stands for no request,
    // since 0 is a valid position.
    bool cancel = false;
    bool cycle = false;
    int untag = -1;
    // Joins the status lines for failure messages and for the password search. The numbers handed
    // to ShowNumber are kept apart and do not appear here.
    std::string All() const {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
};

// Holds only a reference to the fixture's TShown, so what it recorded can still be read after the
// dialer has destroyed the view. Data flows both ways: shown lines go in, and the requests a test
// has set come out.
class TRecordingView : public TDialerView {
public:
    explicit TRecordingView(TShown& shown) : shown_(shown) {}
    void ShowEntry(const TPhoneEntry& entry, int position) override {
        shown_.entries.push_back(position);
        // The entry also leaves a line among the status lines, which keeps its place in the order
        // of events. Count compares whole lines, so these do not disturb the counts of "Device" or
        // "Command" texts.
        shown_.lines.push_back(std::string("entry ") + entry.SYSTEMNAME);
    }
    void ShowNumber(const std::string& number) override { shown_.numbers.push_back(number); }
    void AddStatusLine(const std::string& text) override { shown_.lines.push_back(text); }
    void ReplaceStatusLine(const std::string& text) override {
        // Replaces whatever was added last, so a text overwritten in this way can no longer be
        // counted. With no line recorded yet the call leaves the record empty.
        if (!shown_.lines.empty())
            shown_.lines.back() = text;
    }
    // The exchange makes this a one-time request: the dialer sees true once, then false until a
    // test sets the flag again.
    bool TakeCycleRequest() override { return std::exchange(shown_.cycle, false); }
    int TakeUntagRequest() override { return std::exchange(shown_.untag, -1); }
    // Reading does not clear this one. A test that starts another run after a cancel has to reset
    // the flag itself.
    bool CancelRequested() override { return shown_.cancel; }

private:
    TShown& shown_;
};

class TRecordingHooks : public TDialerHooks {
public:
    explicit TRecordingHooks(TShown& shown) : shown_(shown) {}
    std::unique_ptr<TDialerView> CreateView(TDialer&, bool) override {
        // Counts the windows opened. Every view made here writes to the same TShown, so the
        // records of successive runs follow one another.
        ++shown_.windows;
        return std::make_unique<TRecordingView>(shown_);
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    const void* StartLogonScript(const std::string& path) override {
        started.push_back(path);
        // The address of a member serves as the script's identity. Tests compare this pointer with
        // the one the dialer later hands to DeleteRunningScriptIf; the number stored there plays
        // no part.
        return &script;
    }
    // Null is recorded too. It shows that the dialer made the call but had no script of its own to
    // name.
    void DeleteRunningScriptIf(const void* s) override { deleted.push_back(s); }
    void StartQuicklearn(const std::string& path) override { learned.push_back(path); }

    std::vector<std::string> boxes, started, learned;
    std::vector<const void*> deleted;
    int script = 0;

private:
    TShown& shown_;
};

// The session's window as far as the line goes: what it showed of the carrier. Its waits
// (a DTR drop, a break) let the far end run, as the program's own loop does.
class TLineHost : public TSessionHost {
public:
    explicit TLineHost(THayesModem& modem) : modem_(modem) {}
    void ShowOnline(bool online) override { shown.push_back(online); }
    // The requested time is ignored and nothing sleeps. One round of the double is enough for it
    // to notice a line that was switched before the wait, so a drop and its end arrive as two
    // events.
    void Delay(uint32_t) override { modem_.Service(); }
    std::vector<bool> shown;

private:
    THayesModem& modem_;
};

// Joins a modem double, a port on its pty, a session and a dialer that runs as a step of that
// session. A test scripts the modem's outcomes, starts a run and drives RunLoop, then compares
// what the modem heard with what the view and hooks recorded. Settings, port and dialing state are
// reached through global accessors, so SetUp and TearDown put them back for each test.
class DialerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        // These values go into the stored device before SelectCurrentDevice makes it the current
        // one. Tests that need other values change Settings().CurrentDevice afterwards.
        TDevice& d = Settings().Devices[0];
        d.IgnoreCarrier = 1;
        d.DteLocked = 0;
        d.DelayDuring = 5;
        d.DelayAfter = 0;
        ASSERT_TRUE(SaveConfig());
        // The profile has to name the pty for COM1 before the device is selected, because
        // selecting it opens the port.
        SetCommProfilePath(dir_.File("zvwin.ini"));
        WritePrivateProfileString("Ports", "COM1", modem_.DevicePath().c_str(),
                                  dir_.File("zvwin.ini").c_str());
        SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
        ASSERT_TRUE(CurrentPort());
        ASSERT_NE(CurrentPort()->PortType(), kPortNull) << PortOpenProblem();
        // The port raised DTR on the double's line channel at its open.
        for (int i = 0; i < 2000 && modem_.LineEvents().empty(); ++i) {
            // Up to 2000 rounds with a sleep of 1 ms each give the event about two seconds to
            // arrive. After that the loop gives up and the assertions below report the failure, so
            // the test does not hang.
            modem_.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(modem_.LinesConnected());
        ASSERT_FALSE(modem_.LineEvents().empty());
        EXPECT_TRUE(modem_.LineEvents().back().on);
        session_ = std::make_unique<TSession>(&host_);
        session_->PortChanged();
        session_->SetEmulation(kEmulationAnsi);
        session_->Emulation()->Create();
        // The dialer gets the address of the holder of the current port, not of the port object.
        // When an entry switches to another device and the holder gets a new port, the dialer
        // reaches the new one.
        dialer_ = std::make_unique<TDialer>(&CurrentPort(), &hooks_);
        session_->AddStep(dialer_.get(), kStepOrderDialer);
        ASSERT_EQ(book_.OpenPhoneBook(dir_.File("calls")), 1) << book_.ErrorText();
        // This state is global and would carry over from the previous test. For the entry and the
        // speed, -1 means that there is none yet; 0 would be a valid position.
        DialingActive() = 0;
        CurrentEntry() = -1;
        ConnectSpeed() = -1;
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so either object may be
        // missing. The step is taken out of the session before the dialer it points to is
        // destroyed, and the port is closed while the modem double still exists.
        if (session_ && dialer_)
            session_->RemoveStep(dialer_.get());
        dialer_.reset();
        session_.reset();
        CurrentPort().reset();
        book_.Close();
        DialingActive() = 0;
    }
    // Appends an entry and returns its position, which is the count before the insertion. An empty
    // string in numbers leaves that slot blank, so {"1000", "", "1002"} fills the first and third
    // slots. The list must not be longer than the entry's number slots.
    int AddEntry(const char* name, std::vector<std::string> numbers, int retries = 0) {
        TPhoneEntry e = DefaultPhoneEntry();
        std::snprintf(e.SYSTEMNAME, sizeof e.SYSTEMNAME, "%s", name);
        for (size_t i = 0; i < numbers.size(); ++i)
            std::snprintf(e.NUMBER[i], sizeof e.NUMBER[i], "%s", numbers[i].c_str());
        std::snprintf(e.DEVICE, sizeof e.DEVICE, "-Current-");
        // Every entry carries the same recognisable password, so a test can search the log, the
        // status lines and the sent bytes for it.
        std::snprintf(e.PASSWORD, sizeof e.PASSWORD, "s3cretpw");
        e.RETRIES = retries;
        // Differs from the ANSI emulation that SetUp starts, so a test can tell whether the
        // entry's own emulation was applied.
        e.EMULATION = int16_t(kEmulationVt100);
        int position = book_.Count();
        EXPECT_GE(book_.InsertEntry(e, position), 0);
        return position;
    }
    // The program's loop: the line's watches, the pump when asked, the timer's round,
    // the modem double; until the dialing ended or the time ran out.
    void RunDialer(int ms, const std::function<void()>& each = {}) {
        // The callback runs at the end of each round, before the check for the end of dialing. It
        // can therefore look at the state just reached and set a request that the next round takes
        // up. Running out of time is not reported here; callers check DialingActive() themselves.
        RunLoop(ms, [&] {
            if (each)
                each();
            return DialingActive() == 0;
        });
    }
    // The same loop until done holds (asked after each round) or the time ran out.
    void RunLoop(int ms, const std::function<bool()>& done) {
        auto start = std::chrono::steady_clock::now();
        auto lastTick = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
            // The double runs first, so that an answer it writes now can be picked up by the
            // watches and pumped through the session in the same round.
            modem_.Service();
            PollIoWatches(2);
            session_->PumpOnLine();
            auto now = std::chrono::steady_clock::now();
            if (now - lastTick >= std::chrono::milliseconds(20)) {
                // The next tick is counted from now, not from when this one was due. A round that
                // took 100 ms is followed by one timer round, not by five in a row.
                lastTick = now;
                session_->PumpOnTimer();
            }
            if (done())
                break;
        }
        // Lets the double take in what the last round sent, so that its records are complete when
        // the test reads them.
        modem_.Service();
    }
    void Dial() {
        ASSERT_TRUE(dialer_->StartDialing(&book_, &tags_));
        // StartDialing leaves this flag to its caller, and without it RunDialer would return after
        // its first round. Assertions in this helper end only the helper, not the test that called
        // it.
        DialingActive() = 1;
        RunDialer(15000);
        EXPECT_EQ(DialingActive(), 0) << shown_.All();
        EXPECT_EQ(dialer_->State(), kDialDone);
    }
    // Counts whole lines that are equal to the text, not lines that contain it. The two spaces in
    // "Device  : BUSY" therefore matter.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : shown_.lines)
            n += l == text;
        return n;
    }

    // The order of these members matters: in_ is built from dir_, host_ from modem_ and hooks_
    // from shown_, and members are initialised in the order in which they are declared.
    THayesModem modem_;
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
    TLineHost host_{modem_};
    std::unique_ptr<TSession> session_;
    TShown shown_;
    TRecordingHooks hooks_{shown_};
    std::unique_ptr<TDialer> dialer_;
    TPhoneBook book_;
    TPhoneGroup tags_;
};

TEST_F(DialerTest, AConnectionAppliesTheEntryAndIsReported) {
    AddEntry("First", {"5550001"});
    // Board stands at position 1 behind an untagged entry. A dialer that ignored the tags or mixed
    // up positions would dial 5550001 or report entry 0.
    int p = AddEntry("Board", {"5551234"});
    tags_.AddMember(p);
    modem_.Script({THayesModem::Connect(14400, "/ARQ")});
    ASSERT_TRUE(Log().Open(dir_.File("zvwin.log")));
    Dial();
    // The log is closed before it is read, so that everything written to it is in the file.
    Log().Close();
    std::string log;
    ASSERT_TRUE(hostfs::ReadWholeFile(dir_.File("zvwin.log"), log));
    EXPECT_NE(log.find("Board"), std::string::npos) << log;
    EXPECT_NE(log.find("CONNECT 14400/ARQ"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cretpw"), std::string::npos);

    EXPECT_EQ(modem_.Dialed(), std::vector<std::string>{"5551234"});
    EXPECT_NE(modem_.Received().find("ATDT5551234\r"), std::string::npos);
    EXPECT_TRUE(modem_.Online());
    EXPECT_EQ(shown_.windows, 1);
    EXPECT_EQ(shown_.entries, std::vector<int>{p});
    EXPECT_EQ(Count("Command : 5551234"), 1) << shown_.All();
    EXPECT_EQ(Count("Device  : CONNECT 14400/ARQ"), 1) << shown_.All();
    // The entry: counted, dated, current, its emulation running, untagged; the speed read.
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(p, e));
    EXPECT_EQ(int32_t{e.CONNECTS}, 1);
    EXPECT_GT(int32_t{e.LASTDATE}, 0);
    EXPECT_EQ(CurrentEntry(), p);
    EXPECT_EQ(session_->EmulationNumber(), kEmulationVt100);
    EXPECT_FALSE(tags_.IsMember(p));
    EXPECT_EQ(ConnectSpeed(), 14400);
    // The port follows the reported speed because SetUp left DteLocked at 0. The next check reads
    // the rate from the line's own descriptor, not from what the port object remembers.
    EXPECT_EQ(CurrentPort()->GetBaud(), 14400);
    EXPECT_EQ(GetExactRate(modem_.LineFd()), 14400u) << "the line itself runs at it";
    // The password is never on show.
    EXPECT_EQ(shown_.All().find("s3cretpw"), std::string::npos);
    EXPECT_EQ(modem_.Received().find("s3cretpw"), std::string::npos);
}

TEST_F(DialerTest, BusyIsRetriedThenConnectsAndALockedRateStays) {
    Settings().CurrentDevice.DteLocked = 1;
    // With the rate locked, the speed of the answer is still read (2400) but the port keeps the
    // rate noted here.
    uint16_t rate = CurrentPort()->GetBaud();
    int p = AddEntry("Board", {"5551234"}, 3);
    tags_.AddMember(p);
    modem_.Script({THayesModem::Busy(), THayesModem::Connect(2400)});
    Dial();
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"5551234", "5551234"}));
    EXPECT_EQ(Count("Device  : BUSY"), 1) << shown_.All();
    EXPECT_EQ(ConnectSpeed(), 2400);
    EXPECT_EQ(CurrentPort()->GetBaud(), rate);
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(p, e));
    EXPECT_EQ(int32_t{e.CONNECTS}, 1);
}

TEST_F(DialerTest, AlternatesAreDialedInTurnAndTheNextEntryStartsAtItsPrimary) {
    // Three tries over its three numbers, then it is untagged; the next entry begins with
    // its primary number even though the first ended on an alternate.
    int a = AddEntry("Alpha", {"1000", "", "1002", "1003"}, 3);
    int b = AddEntry("Beta", {"2000", "2001"}, 0);
    tags_.AddMember(a);
    tags_.AddMember(b);
    // The empty second slot is skipped: 1000 gets no carrier, 1002 is busy and 1003 answers with
    // voice. That uses up Alpha's three tries, and the fourth outcome goes to Beta's 2000. Beta is
    // untagged too, but because it connected.
    modem_.Script({THayesModem::NoCarrier(), THayesModem::Busy(), THayesModem::Voice(),
                   THayesModem::Connect(9600)});
    Dial();
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"1000", "1002", "1003", "2000"}));
    EXPECT_FALSE(tags_.IsMember(a));
    EXPECT_FALSE(tags_.IsMember(b));
    EXPECT_EQ(CurrentEntry(), b);
    EXPECT_EQ(Count("Device  : VOICE"), 1) << shown_.All();
}

TEST_F(DialerTest, NoDialToneMovesOnAndTheLastFailureEnds) {
    int a = AddEntry("Alpha", {"1000"}, 1);
    int b = AddEntry("Beta", {"2000"}, 1);
    tags_.AddMember(a);
    tags_.AddMember(b);
    // Each entry allows one try, so one failure is enough to move on from it. After the second
    // there is no target left and the run ends without a current entry, having used a single
    // window for both.
    modem_.Script({THayesModem::NoDialTone(), THayesModem::NoDialTone()});
    Dial();
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"1000", "2000"}));
    EXPECT_EQ(Count("Device  : NO DIALTONE"), 2) << shown_.All();
    EXPECT_EQ(CurrentEntry(), -1);
    EXPECT_EQ(dialer_->Continuous(), 0);
    EXPECT_EQ(shown_.windows, 1);
}

TEST_F(DialerTest, ATimeOutSendsTheCancelStringBeforeTheNextTry) {
    // Shortens the wait for an answer so that two silent dials fit well within the time Dial
    // allows.
    Settings().CurrentDevice.DelayDuring = 1;
    int p = AddEntry("Slow", {"5550000"}, 2);
    tags_.AddMember(p);
    modem_.Script({THayesModem::Silence(), THayesModem::Silence()});
    Dial();
    EXPECT_EQ(modem_.Dialed().size(), 2u);
    // Each silent dial was stopped by the cancel string (the modem aborts at its first byte).
    EXPECT_EQ(modem_.Aborts(), 2);
    EXPECT_GE(Count("Timer   : No connection in specified time limit."), 1) << shown_.All();
    // The first carriage return ends the dial command. The two that follow directly show that the
    // cancel string was sent with nothing in between.
    EXPECT_NE(modem_.Received().find("ATDT5550000\r\r\r"), std::string::npos);
    EXPECT_FALSE(tags_.IsMember(p));
}

TEST_F(DialerTest, ATypedNumberGoesOutWithItsLetterPrefixAndConnectsManually) {
    // The letter a in front of a number selects the first prefix, so "a5551234" is dialed as
    // "9,5551234". The retry after BUSY has to expand it in the same way.
    std::snprintf(Settings().CurrentDevice.Prefixes[0], 31, "9,");
    TPhoneEntry e;
    std::snprintf(e.NUMBER[0], sizeof e.NUMBER[0], "a5551234");
    std::snprintf(e.DEVICE, sizeof e.DEVICE, "-Current-");
    modem_.Script({THayesModem::Busy(), THayesModem::Connect(28800)});
    // A pointer comes back when the run has started. The second call below gets null because a run
    // is already active, and it must not disturb that run.
    ASSERT_NE(dialer_->StartManualDial(e), nullptr);
    DialingActive() = 1;
    EXPECT_EQ(dialer_->StartManualDial(e), nullptr) << "a second run while dialing";
    RunDialer(15000);
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"9,5551234", "9,5551234"}));
    EXPECT_EQ(CurrentEntry(), -1);
    EXPECT_EQ(ConnectSpeed(), 28800);
    EXPECT_EQ(session_->EmulationNumber(), kEmulationAnsi) << "a manual call keeps the emulation";
}

// A backquoted number, and any number when the prefix is a DTR drop or a break, goes out
// without the prefix: only the number and the suffix, a DTR drop or a break before it.
TEST_F(DialerTest, NumbersThatGoOutWithoutThePrefix) {
    const struct {
        const char* prefix;
        const char* number;
        char line; // the line the prefix changes first, 0 for none
    } cases[] = {{"ATDT", "`5551234", 0},
                 {"dtr", "5551234", kLineDtr},
                 {"BREAK", "5551234", kLineBreak},
                 {"dtr", "`5551234", 0}};
    Settings().CurrentDevice.DtrDelay = 10;
    Settings().CurrentDevice.BreakLength = 10;
    for (const auto& c : cases) {
        // The double's records grow over all four cases, so each case notes where its own events
        // and bytes begin.
        const size_t eventsBefore = modem_.LineEvents().size();
        std::snprintf(Settings().CurrentDevice.DialPrefix, 15, "%s", c.prefix);
        TPhoneEntry e;
        std::snprintf(e.NUMBER[0], sizeof e.NUMBER[0], "%s", c.number);
        std::snprintf(e.DEVICE, sizeof e.DEVICE, "-Current-");
        // The previous case ended by setting this flag, and the view does not clear it. Left set,
        // it would cancel this case at once.
        shown_.cancel = false;
        const size_t before = modem_.Received().size();
        ASSERT_NE(dialer_->StartManualDial(e), nullptr) << c.number;
        DialingActive() = 1;
        // Not a command the modem knows: a manual dial would go on until cancelled.
        RunDialer(15000, [&] {
            if (modem_.Received().find("5551234\r", before) != std::string::npos)
                shown_.cancel = true;
        });
        EXPECT_EQ(DialingActive(), 0) << c.number;
        const std::string sent = modem_.Received().substr(before);
        // A reverse search from position 0 can match only at the very start. The check thus proves
        // that no prefix and no other byte went out before the number.
        EXPECT_EQ(sent.rfind("5551234\r", 0), 0u) << c.prefix << ": " << sent;
        EXPECT_TRUE(modem_.Dialed().empty()) << c.prefix;
        EXPECT_EQ(ConnectSpeed(), -1) << "no connect was read";
        // The prefix's line goes off and on again before the number's first byte.
        const std::vector<THayesModem::TLineEvent> events(
            modem_.LineEvents().begin() + long(eventsBefore), modem_.LineEvents().end());
        // No line change is expected for a backquoted number, even when the prefix is a DTR drop:
        // the backquote turns off the whole prefix, not just its text.
        if (!c.line) {
            EXPECT_TRUE(events.empty()) << c.prefix << " " << c.number;
            continue;
        }
        ASSERT_EQ(events.size(), 2u) << c.prefix;
        const bool dtr = c.line == kLineDtr;
        EXPECT_EQ(events[0].line, c.line);
        // The two lines change in opposite directions. DTR goes off and then on again, while a
        // break goes on and then off.
        EXPECT_EQ(events[0].on, !dtr) << "a DTR drop, or a break set";
        EXPECT_EQ(events[1].line, c.line);
        EXPECT_EQ(events[1].on, dtr);
        // An event's position is the number of bytes the modem had received by then. Both being
        // equal to the mark means that the drop or break was over before the first byte of the
        // number arrived.
        EXPECT_EQ(events[0].at, before) << c.prefix;
        EXPECT_EQ(events[1].at, before) << c.prefix;
    }
    // Totals over all four cases: one drop and one break, so the backquoted case with the dtr
    // prefix added none.
    EXPECT_EQ(modem_.DtrDrops(), 1);
    EXPECT_EQ(modem_.Breaks(), 1);
}

TEST_F(DialerTest, CancelWhileWaitingHangsUpAndEnds) {
    int p = AddEntry("Board", {"5551234"});
    tags_.AddMember(p);
    modem_.Script({THayesModem::Silence()});
    ASSERT_TRUE(dialer_->StartDialing(&book_, &tags_));
    DialingActive() = 1;
    RunDialer(15000, [&] {
        // Waits for both ends: the modem has taken the dial command and the dialer has reached its
        // wait for an answer. An earlier cancel would leave the modem no dial to abort.
        if (modem_.Dialing() && dialer_->State() == kDialWaitConnect)
            shown_.cancel = true;
    });
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(modem_.Aborts(), 1);
    EXPECT_EQ(Count("Command : Dialing cancelled by user"), 1) << shown_.All();
    EXPECT_TRUE(tags_.IsMember(p)) << "a cancelled entry stays tagged";
    EXPECT_EQ(modem_.Dialed().size(), 1u);
}

TEST_F(DialerTest, ARingHaltsDialingAndUntaggingTheCurrentEntryMovesOn) {
    int a = AddEntry("Alpha", {"1000"});
    int b = AddEntry("Beta", {"2000"});
    tags_.AddMember(a);
    tags_.AddMember(b);
    modem_.Script({THayesModem::Silence(), THayesModem::Ring()});
    ASSERT_TRUE(dialer_->StartDialing(&book_, &tags_));
    DialingActive() = 1;
    RunDialer(15000, [&] {
        // The request is limited to the first dial, while Alpha is being called. Beta's dial then
        // follows and gets the RING, which halts the run and leaves Beta tagged.
        if (modem_.Dialing() && modem_.Dialed().size() == 1 && dialer_->State() == kDialWaitConnect)
            shown_.untag = a;
    });
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"1000", "2000"}));
    EXPECT_EQ(Count("Command : Current entry has been untagged"), 1) << shown_.All();
    EXPECT_EQ(Count("Command : Redial interrupt detected. Dialing halted."), 1) << shown_.All();
    ASSERT_EQ(hooks_.boxes.size(), 1u);
    EXPECT_EQ(hooks_.boxes[0], "Status: Dialing halted.");
    EXPECT_FALSE(tags_.IsMember(a));
    EXPECT_TRUE(tags_.IsMember(b));
}

TEST_F(DialerTest, NothingTaggedEndsAtOnce) {
    AddEntry("Alpha", {"1000"});
    // StartDialing succeeds even with nothing tagged. The run finds out in its first steps and
    // ends with a message box, before any window is opened.
    Dial();
    ASSERT_EQ(hooks_.boxes.size(), 1u);
    EXPECT_EQ(hooks_.boxes[0], "Status: No entries tagged.");
    EXPECT_TRUE(modem_.Dialed().empty());
    EXPECT_EQ(shown_.windows, 0);
}

TEST_F(DialerTest, AContinuousRunStartsAgainAndDeletesOnlyItsOwnScript) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("scripts")));
    std::snprintf(Settings().Config.ScriptDir, sizeof Settings().Config.ScriptDir, "%s",
                  dir_.File("scripts").c_str());
    // The file only has to exist. The entry names "logon" without a directory or extension, and
    // the dialer has to find logon.scc in the script directory; the hook records the path and runs
    // nothing.
    std::ofstream(dir_.File("scripts/logon.scc")) << "x";
    int a = AddEntry("Alpha", {"1000"});
    int b = AddEntry("Beta", {"2000"});
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(a, e));
    std::snprintf(e.SCRIPTFILE, sizeof e.SCRIPTFILE, "logon");
    ASSERT_TRUE(book_.PutEntry(a, e));
    ASSERT_TRUE(book_.GetEntry(b, e));
    std::snprintf(e.SCRIPTFILE, sizeof e.SCRIPTFILE, "learnme");
    ASSERT_TRUE(book_.PutEntry(b, e));
    tags_.AddMember(a);
    tags_.AddMember(b);
    tags_.continuous = 1;
    modem_.Script({THayesModem::Connect(9600), THayesModem::Connect(9600)});
    Dial();
    // Alpha's connection ends the first run and starts its script. The run stays marked as
    // continuous, which lets ResumeAfterHangup pick it up later.
    ASSERT_EQ(hooks_.started.size(), 1u);
    EXPECT_EQ(hooks_.started[0], dir_.File("scripts/logon.scc"));
    EXPECT_EQ(dialer_->Continuous(), 1);
    EXPECT_TRUE(hooks_.deleted.empty());

    // The carrier drops: the still-tagged entry is dialed; the script deleted is ours.
    modem_.HangUp();
    dialer_->ResumeAfterHangup();
    // Unlike StartDialing, resuming sets the flag itself. The script started for Alpha is deleted
    // in the same call, before the next dial.
    EXPECT_EQ(DialingActive(), 1);
    ASSERT_EQ(hooks_.deleted.size(), 1u);
    EXPECT_EQ(hooks_.deleted[0], &hooks_.script);
    RunDialer(15000);
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"1000", "2000"}));
    EXPECT_EQ(CurrentEntry(), b);
    // No script of that name: a recording starts into it.
    ASSERT_EQ(hooks_.learned.size(), 1u);
    EXPECT_EQ(hooks_.learned[0], dir_.File("scripts/learnme.scr"));
    // Nothing tagged is left: a further drop finds nothing to dial.
    modem_.HangUp();
    dialer_->ResumeAfterHangup();
    EXPECT_EQ(hooks_.deleted.back(), nullptr) << "a recording is no script of ours";
    RunDialer(5000);
    EXPECT_EQ(DialingActive(), 0);
    ASSERT_EQ(hooks_.boxes.size(), 1u);
    EXPECT_EQ(hooks_.boxes[0], "Status: No entries tagged.");
    EXPECT_EQ(modem_.Dialed().size(), 2u);
}

// The logon script of one run starts a continuous run of its own (a script's dial list):
// when that run resumes after a drop, the script that asked for it is not deleted.
TEST_F(DialerTest, AContinuousRunLeavesTheScriptThatStartedIt) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("scripts")));
    std::snprintf(Settings().Config.ScriptDir, sizeof Settings().Config.ScriptDir, "%s",
                  dir_.File("scripts").c_str());
    std::ofstream(dir_.File("scripts/logon.scc")) << "x";
    int a = AddEntry("Alpha", {"1000"});
    int b = AddEntry("Beta", {"2000"});
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(a, e));
    std::snprintf(e.SCRIPTFILE, sizeof e.SCRIPTFILE, "logon");
    ASSERT_TRUE(book_.PutEntry(a, e));
    tags_.AddMember(a);
    // The first connection belongs to the run that starts the logon script, the second to the list
    // dialed on that script's behalf.
    modem_.Script(
        {THayesModem::Connect(9600), THayesModem::Connect(9600), THayesModem::Connect(9600)});
    Dial();
    ASSERT_EQ(hooks_.started.size(), 1u); // the logon script runs

    // The line of the first run is down again when the script dials.
    modem_.HangUp();
    TPhoneGroup list;
    list.AddMember(b);
    list.continuous = 1;
    ASSERT_TRUE(dialer_->StartDialing(&book_, &list));
    DialingActive() = 1;
    RunDialer(15000);
    ASSERT_EQ(DialingActive(), 0);
    modem_.HangUp();
    dialer_->ResumeAfterHangup();
    EXPECT_EQ(DialingActive(), 1);
    ASSERT_FALSE(hooks_.deleted.empty());
    // Beta has no script, so the second run started none. Null shows that the dialer forgot the
    // first run's script when the new run began and did not delete it on resuming.
    EXPECT_EQ(hooks_.deleted.back(), nullptr) << "the script that dialed was deleted";
}

// The line's own carrier, heeded, from here on: the session sees it and tells the dialer.
class DialerCarrierTest : public DialerTest {
protected:
    void SetUp() override {
        DialerTest::SetUp();
        Settings().CurrentDevice.IgnoreCarrier = 0;
        // One timer round lets the session take up the carrier setting just changed. Whatever it
        // reports is then discarded, so that the tests see only later changes.
        session_->PumpOnTimer();
        host_.shown.clear();
    }
};

// A connection of a continuous run that drops starts the run again over the entries still
// tagged; carrier that comes and goes while that run dials is no connection and starts no
// second run.
TEST_F(DialerCarrierTest, AContinuousRunRedialsWhenTheCarrierDrops) {
    int a = AddEntry("Alpha", {"1000"});
    int b = AddEntry("Beta", {"2000"}, 3);
    tags_.AddMember(a);
    tags_.AddMember(b);
    tags_.continuous = 1;
    // Alpha connects and loses its carrier after 300 ms, which resumes the run. Beta's first try
    // then ends in a failed handshake and its second connects at 4800, giving the numbers 1000,
    // 2000, 2000.
    modem_.Script({THayesModem::ConnectThenDrop(9600, 300), THayesModem::FailedHandshake(100),
                   THayesModem::Connect(4800)});
    Dial();
    EXPECT_EQ(CurrentEntry(), a);
    EXPECT_TRUE(modem_.Online());
    // Dial has returned at the connection, so this loop waits for the opposite: the loss of
    // carrier that makes dialing active again.
    RunLoop(5000, [] { return DialingActive() != 0; });
    ASSERT_EQ(DialingActive(), 1) << "the carrier loss resumed dialing";
    EXPECT_FALSE(modem_.Carrier());
    RunDialer(15000);
    EXPECT_EQ(DialingActive(), 0) << shown_.All();
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"1000", "2000", "2000"}));
    EXPECT_EQ(Count("Device  : NO CARRIER"), 1) << shown_.All();
    EXPECT_EQ(CurrentEntry(), b);
    EXPECT_EQ(ConnectSpeed(), 4800);
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(b, e));
    EXPECT_EQ(int32_t{e.CONNECTS}, 1);
    RunLoop(300, [] { return DialingActive() != 0; });
    EXPECT_EQ(DialingActive(), 0) << "the connection stands: nothing dials";
    // On line, off line; the carrier of the failed handshake; on line again.
    EXPECT_EQ(host_.shown, (std::vector<bool>{true, false, true, false, true}));
}

// Outside continuous mode a call that drops is seen by the session and nothing redials.
TEST_F(DialerCarrierTest, ACallThatDropsIsSeenAndNothingRedials) {
    int a = AddEntry("Alpha", {"1000"});
    int b = AddEntry("Beta", {"2000"});
    tags_.AddMember(a);
    tags_.AddMember(b);
    modem_.Script({THayesModem::ConnectThenDrop(9600, 200)});
    Dial();
    RunLoop(2000, [&] { return host_.shown.size() >= 2; });
    EXPECT_EQ(host_.shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(modem_.Online());
    // The condition describes what must not happen, so the loop normally runs for its full 300 ms
    // and gives a wrong redial time to show itself.
    RunLoop(300, [] { return DialingActive() != 0; });
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(modem_.Dialed(), std::vector<std::string>{"1000"});
    EXPECT_TRUE(tags_.IsMember(b));
}

// Carrier during the dial that goes again is no connection: the attempt fails on the
// modem's answer or the time-out, and the retry connects; every wait ends.
TEST_F(DialerCarrierTest, CarrierLossDuringADialIsNoConnection) {
    Settings().CurrentDevice.DelayDuring = 1;
    THayesModem::TOutcome silent = THayesModem::Silence();
    silent.carrierWhileDialing = true;
    const struct {
        const char* name;
        THayesModem::TOutcome fault;
        const char* line;
        int aborts;
    } cases[] = {
        {"handshake", THayesModem::FailedHandshake(200), "Device  : NO CARRIER", 0},
        {"silence", silent, "Timer   : No connection in specified time limit.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case appends its own entry, so the connect count checked below starts at zero. Two
        // tries are just enough for the fault and the connection after it.
        int p = AddEntry(c.name, {"3000"}, 2);
        tags_.AddMember(p);
        shown_.lines.clear();
        host_.shown.clear();
        const size_t dialed = modem_.Dialed().size();
        const int aborts = modem_.Aborts();
        ConnectSpeed() = -1;
        modem_.Script({c.fault, THayesModem::Connect(2400)});
        auto start = std::chrono::steady_clock::now();
        Dial();
        // The bound lies below the 15 seconds Dial allows, so a wait that ended only with the
        // loop's own limit is caught here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_GE(Count(c.line), 1) << shown_.All();
        EXPECT_EQ(modem_.Dialed().size(), dialed + 2);
        EXPECT_EQ(modem_.Aborts(), aborts + c.aborts);
        EXPECT_EQ(ConnectSpeed(), 2400);
        TPhoneEntry e;
        ASSERT_TRUE(book_.GetEntry(p, e));
        EXPECT_EQ(int32_t{e.CONNECTS}, 1) << "one connection, the retry's";
        RunLoop(500, [&] { return host_.shown.size() >= 3; });
        EXPECT_EQ(host_.shown, (std::vector<bool>{true, false, true}));
        // Ends the call and waits for the fourth change, so that the next case starts off line and
        // no late report lands in its cleared record.
        modem_.HangUp();
        RunLoop(500, [&] { return host_.shown.size() >= 4; });
    }
}

// The session's hang-up drops DTR: the modem ends the call, the line goes off line and no
// byte goes out.
TEST_F(DialerCarrierTest, TheHangUpDropsDtrAndEndsTheCall) {
    Settings().CurrentDevice.DtrDelay = 10;
    // The rest of the test depends on this default: with another hang-up string, bytes would be
    // sent and DTR might stay up.
    ASSERT_EQ(std::string(Settings().CurrentDevice.HangupString), "DTR");
    int p = AddEntry("Board", {"5551234"});
    tags_.AddMember(p);
    modem_.Script({THayesModem::Connect(9600)});
    Dial();
    ASSERT_TRUE(modem_.Online());
    // The session has to have noticed the carrier before the hang-up, or the later change to off
    // line could not be told from never having been on.
    RunLoop(1000, [&] { return !host_.shown.empty(); });
    ASSERT_EQ(host_.shown, std::vector<bool>{true});
    const size_t heard = modem_.Received().size();
    const size_t events = modem_.LineEvents().size();
    session_->Hangup();
    RunLoop(1000, [&] { return host_.shown.size() >= 2; });
    EXPECT_EQ(host_.shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(modem_.Online());
    EXPECT_EQ(modem_.DtrDrops(), 1);
    ASSERT_EQ(modem_.LineEvents().size(), events + 2);
    EXPECT_FALSE(modem_.LineEvents()[events].on);
    EXPECT_TRUE(modem_.LineEvents()[events + 1].on) << "DTR up again after the drop";
    EXPECT_EQ(modem_.Received().size(), heard) << "a DTR hang-up sends no bytes";
}

TEST_F(DialerTest, CycleDuringThePauseDialsTheNextTargetAtOnce) {
    // Longer than the 15 seconds the loop allows. If the request were missed, the run would still
    // be pausing at the end and 2000 would not have been dialed.
    Settings().CurrentDevice.DelayAfter = 60;
    int a = AddEntry("Alpha", {"1000"});
    int b = AddEntry("Beta", {"2000"});
    tags_.AddMember(a);
    tags_.AddMember(b);
    modem_.Script({THayesModem::Busy(), THayesModem::Connect(9600)});
    ASSERT_TRUE(dialer_->StartDialing(&book_, &tags_));
    DialingActive() = 1;
    auto start = std::chrono::steady_clock::now();
    RunDialer(15000, [&] {
        if (dialer_->State() == kDialPauseBeforeNext)
            shown_.cycle = true;
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "no 60 s pause";
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"1000", "2000"}));
    EXPECT_EQ(CurrentEntry(), b);
}

TEST_F(DialerTest, AnEntryOnAnotherDeviceSwitchesAndInitialisesItFirst) {
    THayesModem second;
    TDevice& d = Settings().Devices[1];
    // Copying the first device gives the second one the same strings and short delays; only its
    // name and port differ.
    d = Settings().Devices[0];
    std::snprintf(d.Name, sizeof d.Name, "Second");
    d.Port = 1;
    WritePrivateProfileString("Ports", "COM2", second.DevicePath().c_str(),
                              dir_.File("zvwin.ini").c_str());
    int p = AddEntry("Elsewhere", {"7000"});
    TPhoneEntry e;
    ASSERT_TRUE(book_.GetEntry(p, e));
    // Written in lower case while the device is called "Second", so the lookup must ignore case.
    std::snprintf(e.DEVICE, sizeof e.DEVICE, "second");
    ASSERT_TRUE(book_.PutEntry(p, e));
    tags_.AddMember(p);
    second.Script({THayesModem::Connect(4800)});
    ASSERT_TRUE(dialer_->StartDialing(&book_, &tags_));
    DialingActive() = 1;
    // The loop serves only the fixture's modem, so the callback has to keep the second one
    // running. Without it, that modem would answer neither the initialisation nor the dial.
    RunDialer(15000, [&] { second.Service(); });
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(std::string(Settings().CurrentDevice.Name), "Second");
    // The initialisation must be the very first thing the new device receives, ahead of the dial
    // command.
    EXPECT_EQ(second.Received().rfind("ATZ\r", 0), 0u) << second.Received();
    EXPECT_EQ(second.Dialed(), std::vector<std::string>{"7000"});
    EXPECT_TRUE(modem_.Dialed().empty());
    EXPECT_EQ(Count("Device  : OK"), 1) << shown_.All();
    EXPECT_EQ(ConnectSpeed(), 4800);
}

// A fax entry goes through the fax services; without them it fails as a prepared attempt
// does: shown, untagged, never dialed.
TEST_F(DialerTest, AFaxEntryWithoutItsServicesIsUntaggedUndialed) {
    const struct {
        uint16_t faxClass;
        const char* line;
    } cases[] = {{0, "Command : Not a fax device"},
                 {2, "Command : Unable to load fax database entry"}};
    for (const auto& c : cases) {
        // Class 0 is turned away as no fax device. Class 2 gets past that check and then fails for
        // lack of the fax database entry.
        Settings().CurrentDevice.FaxCapable = c.faxClass;
        int p = AddEntry("Fax", {"5559999"});
        TPhoneEntry e;
        ASSERT_TRUE(book_.GetEntry(p, e));
        e.FAXONLY = 1;
        ASSERT_TRUE(book_.PutEntry(p, e));
        tags_.AddMember(p);
        shown_.lines.clear();
        Dial();
        EXPECT_EQ(Count(c.line), 1) << shown_.All();
        EXPECT_FALSE(tags_.IsMember(p));
    }
    EXPECT_TRUE(modem_.Dialed().empty());
}

// --- Tables --------------------------------------------------------------------------------

TEST(DialerAnswers, ConnectSpeeds) {
    // The speed is the first run of digits, so "1200/75" gives 1200, and a line without digits
    // gives 0. At most ten digits are read: 12345678901234 becomes 1234567890, while 9999999999
    // exceeds the 32-bit limit of 2147483647 and is held at it.
    const struct {
        const char* line;
        int32_t speed;
    } cases[] = {
        {"CONNECT 14400/ARQ", 14400},
        {"CONNECT", 0},
        {"", 0},
        {"CONNECT 115200", 115200},
        {"CONNECT 1200/75 V23", 1200},
        {"CONNECT 12345678901234", 1234567890},                      // ten digits at most
        {"CONNECT 9999999999", std::numeric_limits<int32_t>::max()}, // no overflow
        {"CONNECT 00002400", 2400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectSpeedOfLine(c.line), c.speed) << c.line;
}

TEST(DialerAnswers, PortRates) {
    EXPECT_EQ(PortRateOfSpeed(14400), 14400);
    EXPECT_EQ(PortRateOfSpeed(57600), 57600);
    // 115200 does not fit in 16 bits: cut to its low half it would be 115200 - 65536 = 49664,
    // which is not the rate asked for.
    EXPECT_EQ(PortRateOfSpeed(115200), CBR_115200) << "the full rate, not its low 16 bits";
    EXPECT_EQ(PortRateOfSpeed(230400), CBR_230400);
    EXPECT_EQ(PortRateOfSpeed(0), 0);
    EXPECT_EQ(PortRateOfSpeed(76800), 0) << "a rate the port cannot take leaves it";
}

TEST(DialerAnswers, ModemAnswers) {
    ResetSettings();
    SetDefaultConfig();
    // The answer texts come from the default device, so the table below checks those defaults
    // together with the matching rules.
    const TDevice d = Settings().Devices[0];
    using A = TModemAnswer;
    // The fax flag decides whether "+FCON" counts as a connection. RING is compared as a whole
    // line, which is why "RINGING" is no ring, although the other answers may appear anywhere in a
    // line.
    const struct {
        const char* line;
        bool fax;
        A answer;
    } cases[] = {
        {"CONNECT 2400", false, A::kConnect},
        {"connect 2400", false, A::kOther}, // answers are case-sensitive substrings
        {"+FCON", true, A::kConnect},
        {"+FCON", false, A::kOther},
        {"BUSY", false, A::kBusy},
        {"NO CARRIER", false, A::kNoCarrier},
        {"NO DIALTONE", false, A::kNoDialTone},
        {"VOICE", false, A::kVoice},
        {"RING", false, A::kRing},
        {"ring", false, A::kRing}, // the ring answer: the whole line, any case
        {"RINGING", false, A::kOther},
        {"", false, A::kOther},
        {"ATDT5551234", false, A::kOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyModemAnswer(c.line, d, c.fax), c.answer) << c.line;

    // Empty answers of the device match nothing, an empty line above all.
    TDevice empty{};
    for (const char* line : {"", "CONNECT 2400", "RING", "BUSY"})
        EXPECT_EQ(ClassifyModemAnswer(line, empty, false), A::kOther) << line;
}

} // namespace
