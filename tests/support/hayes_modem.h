// A Hayes modem double: the far end of a pty pair, answering as a modem in verbose mode.
// It echoes commands (until ATE0), answers OK, and answers each ATD with the next scripted
// outcome (CONNECT with a speed, BUSY, NO CARRIER, NO DIALTONE, VOICE, RING, or nothing at
// all); while it dials any byte from the line aborts the call with NO CARRIER. Online,
// "+++" between two guard times of silence returns it to command mode with OK, the call
// still up; "+++" without them is data. Every byte it receives is recorded. The test polls
// it (Service) from the loop that runs the program; a thread of its own only takes the
// bytes off the line as they come, so that their times are known while the program blocks
// (a hang-up string pausing around "+++"). A pty has no modem lines: the double serves the device's
// modem-line channel, raising carrier on CONNECT and dropping it on ATH, on a DTR drop (which
// ends a call or a dial) and when the far end hangs up; it records DTR drops and breaks
// among the bytes. Once online it can hand the line to a program (a file sender, say) on
// ptys of its own.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm/modem_line_channel.h"

class THayesModem {
public:
    struct TOutcome {
        std::string answer; // the result line; empty: the modem stays silent
        bool connects = false;
        int delayMs = 0; // after the dial command's CR
        // Carrier while the call is set up, dropped again with the answer.
        bool carrierWhileDialing = false;
        // A connection's carrier drops this long after CONNECT, with NO CARRIER; -1: never.
        int dropAfterMs = -1;
    };
    static TOutcome Connect(int speed, const std::string& rest = {}, int delayMs = 0);
    static TOutcome ConnectThenDrop(int speed, int dropAfterMs) {
        TOutcome o = Connect(speed);
        o.dropAfterMs = dropAfterMs;
        return o;
    }
    // The far modem answers but the handshake fails: carrier comes and goes, NO CARRIER.
    static TOutcome FailedHandshake(int delayMs) {
        TOutcome o = Answer("NO CARRIER", delayMs);
        o.carrierWhileDialing = true;
        return o;
    }
    static TOutcome Answer(const std::string& line, int delayMs = 0) {
        return {line, false, delayMs};
    }
    static TOutcome Busy() { return Answer("BUSY"); }
    static TOutcome NoCarrier() { return Answer("NO CARRIER"); }
    static TOutcome NoDialTone() { return Answer("NO DIALTONE"); }
    static TOutcome Voice() { return Answer("VOICE"); }
    static TOutcome Ring() { return Answer("RING"); }
    static TOutcome Silence() { return {}; }

    THayesModem();
    ~THayesModem();
    THayesModem(const THayesModem&) = delete;
    THayesModem& operator=(const THayesModem&) = delete;

    // The near end's path (what COM1 maps to).
    const std::string& DevicePath() const { return path_; }
    // Outcomes of the coming ATD commands, in order; with none left a dial stays silent.
    void Script(std::vector<TOutcome> outcomes);
    // Reads what the line sent and answers it; call often.
    void Service();
    // The silence an escape needs before and after "+++" (a Hayes modem's S12, 1 s).
    void SetGuardTime(std::chrono::milliseconds guard) { guard_ = guard; }
    // The far end ends the call (back to command mode), without a word.
    void HangUp() { SetOnline(false); }
    // The far end ends the call and the modem says so (NO CARRIER).
    void LoseCarrier();

    // A change of a line the near end drives, and how many bytes had come before it (the
    // bytes that had arrived when Service read the change: call Service between a write and
    // a line change that must come after it).
    struct TLineEvent {
        char line; // kLineDtr or kLineBreak
        bool on;
        size_t at;
    };
    const std::vector<TLineEvent>& LineEvents() const { return lineEvents_; }
    int DtrDrops() const;
    int Breaks() const;
    bool Carrier() const { return carrier_; }
    // The near end is connected to the modem-line channel.
    bool LinesConnected() const { return lineClient_ >= 0; }
    // Services the double until the near end's port has closed its channel, for at most ms;
    // whether it did.
    bool AwaitPortClose(int ms);

    const std::string& Received() const { return received_; }
    // The numbers of the dial commands, in order (what followed ATD, ATDT or ATDP).
    const std::vector<std::string>& Dialed() const { return dialed_; }
    int Aborts() const { return aborts_; }
    // A call is up (in data mode or, after an escape, in command mode).
    bool Online() const { return online_; }
    // The escape returned a call to command mode: what the line sends are commands.
    bool CommandMode() const { return online_ && escaped_; }
    int Escapes() const { return escapes_; }
    bool Dialing() const { return dialing_; }
    // The far end of the pty: the line settings of the near end read through it.
    int LineFd() const { return master_; }
    // From now on, while the call is up, the line is a program's: what the line sends goes
    // to the program's input, what the program writes goes out on the line (Service moves
    // both). Its stdin and stdout are these two pty slaves (apart, so that the terminal
    // flush of a program at its end cannot throw away its last output).
    void HandLineToProgram();
    int ProgramInput() const { return programIn_[1]; }
    int ProgramOutput() const { return programOut_[1]; }

private:
    using TClock = std::chrono::steady_clock;
    struct TArrival {
        char byte;
        TClock::time_point at;
    };
    // Moves what the line holds to arrived_ while it has room; mutex_ held.
    void TakeArrivals();
    void TakeArrivalsWhileRunning();
    void TakeByte(char c, TClock::time_point at);
    // Data mode: counts the escape's "+" and the silence around them.
    void WatchForEscape(char c, TClock::time_point at);
    // Command mode once "+++" has been followed by a guard time of silence up to at.
    void EndEscapeBy(TClock::time_point at);
    void Command(const std::string& line);
    void Reply(const std::string& text);
    void Write(const std::string& bytes);
    void PassToProgram(const char* bytes, size_t n);
    void ServiceLines();
    void LineChanged(char line, bool on);
    void SetOnline(bool online);
    void SetCarrier(bool on);
    void SendLine(char line, bool on);

    int master_ = -1, slave_ = -1;
    std::string path_;
    std::deque<TOutcome> script_;
    std::string received_;
    std::string line_;
    std::vector<std::string> dialed_;
    bool echo_ = true;
    bool dialing_ = false;
    bool online_ = false;
    bool escaped_ = false;
    int escapes_ = 0;
    int pluses_ = 0; // of an escape in the making
    TClock::time_point lastDataAt_;
    std::chrono::milliseconds guard_{1000};
    int aborts_ = 0;
    bool handOver_ = false;
    int programIn_[2] = {-1, -1}, programOut_[2] = {-1, -1}; // master, slave
    TOutcome pending_;
    TClock::time_point answerAt_;
    TClock::time_point dropAt_;
    bool dropPending_ = false;
    int lineServer_ = -1, lineClient_ = -1;
    bool carrier_ = false;
    std::vector<TLineEvent> lineEvents_;
    std::mutex mutex_;
    std::deque<TArrival> arrived_; // under mutex_
    std::atomic<bool> stop_{false};
    std::thread reader_;
};
