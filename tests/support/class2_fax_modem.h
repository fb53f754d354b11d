// A class 2 fax modem double with a far fax machine behind it, on TFakePort and the test
// clock or on a pty pair. It interprets the AT commands it is sent and runs the far end
// itself: a call it places (ATD) takes the pages the program sends and keeps them; a call it
// answers (ATA) delivers the pages it holds, bit-reversed after +FBOR=1. Store and forward:
// the pages one session sent can be handed to the next.
#pragma once
#include <string>
#include <vector>

#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"

namespace faxtest {

class TClass2FaxModem {
public:
    // On the fake port: every wait of the engine turns the clock and serves.
    TClass2FaxModem(TFakePort& port, TManualClock& clock);
    // On a pty pair whose near end is DevicePath(): the test polls Serve from the loop that
    // runs the program.
    TClass2FaxModem();
    ~TClass2FaxModem();
    const std::string& DevicePath() const { return path_; }
    TClass2FaxModem(const TClass2FaxModem&) = delete;
    TClass2FaxModem& operator=(const TClass2FaxModem&) = delete;

    // One turn of the engine's waits: the clock moves a tick, the modem reads and answers.
    void Turn();
    // The modem reads and answers, the clock standing (for loops that run faster than the
    // program's own steps, whose timers would otherwise run out between two steps).
    void Serve();
    // Everything it was sent.
    const std::string& Received() const { return received_; }

    // The far machine: its identifier, what it offers (+FDIS / +FDCS values) and its pages
    // (phase C data as a page's bytes, without escapes).
    std::string farId = "5550100";
    std::string farCapabilities = "1,3,0,2,0,0,0,0";
    std::vector<std::string> pages;
    // A command starting so is answered ERROR (a fault to inject); empty for none.
    std::string refuse;

    std::string LocalId() const { return localId_; }
    bool ReversedOrder() const { return reversed_; }
    const std::vector<std::string>& Commands() const { return commands_; }

private:
    enum class TMode { kCommand, kPageIn, kAwaitDc2 };
    void Command(const std::string& line);
    void Reply(const std::string& text) { Write("\r\n" + text + "\r\n"); }
    void Write(const std::string& bytes);
    void Interpret(char c);
    void DeliverPage();

    TFakePort* port_ = nullptr;
    TManualClock* clock_ = nullptr;
    int master_ = -1, slave_ = -1;
    std::string path_;
    std::string pending_; // replies the pty had no room for yet
    std::string received_;
    size_t read_ = 0;
    std::string line_;
    TMode mode_ = TMode::kCommand;
    std::string page_;
    bool afterDle_ = false;
    std::string localId_;
    bool reversed_ = false;
    size_t nextPage_ = 0;
    std::vector<std::string> commands_;
};

} // namespace faxtest
