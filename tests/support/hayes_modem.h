// A Hayes modem double: the far end of a pty pair, answering as a modem in verbose mode.
// It echoes commands (until ATE0), answers OK, and answers each ATD with the next scripted
// outcome (CONNECT with a speed, BUSY, NO CARRIER, NO DIALTONE, VOICE, RING, or nothing at
// all); while it dials any byte from the line aborts the call with NO CARRIER. Every byte
// it receives is recorded. The test polls it (Service) from the loop that runs the
// program, so it needs no thread. A pty has no modem lines: the device is set to ignore
// carrier and the double only reports whether its call is up. Once online it can hand the
// line to a program (a file sender, say) on ptys of its own.
#pragma once
#include <chrono>
#include <deque>
#include <string>
#include <vector>

class THayesModem {
public:
    struct TOutcome {
        std::string answer; // the result line; empty: the modem stays silent
        bool connects = false;
        int delayMs = 0; // after the dial command's CR
    };
    static TOutcome Connect(int speed, const std::string& rest = {}, int delayMs = 0);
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
    // The far end ends the call (back to command mode).
    void HangUp() { online_ = false; }

    const std::string& Received() const { return received_; }
    // The numbers of the dial commands, in order (what followed ATD, ATDT or ATDP).
    const std::vector<std::string>& Dialed() const { return dialed_; }
    int Aborts() const { return aborts_; }
    bool Online() const { return online_; }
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
    void Command(const std::string& line);
    void Reply(const std::string& text);
    void Write(const std::string& bytes);
    void PassToProgram(const char* bytes, size_t n);

    int master_ = -1, slave_ = -1;
    std::string path_;
    std::deque<TOutcome> script_;
    std::string received_;
    std::string line_;
    std::vector<std::string> dialed_;
    bool echo_ = true;
    bool dialing_ = false;
    bool online_ = false;
    int aborts_ = 0;
    bool handOver_ = false;
    int programIn_[2] = {-1, -1}, programOut_[2] = {-1, -1}; // master, slave
    TOutcome pending_;
    std::chrono::steady_clock::time_point answerAt_;
};
