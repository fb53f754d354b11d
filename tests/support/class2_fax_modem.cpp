/*
 * Runs the modem as a byte-driven state machine. Serve collects newly arrived bytes from the fake
 * port or the pty and feeds them to Interpret, whose mode decides whether a byte belongs to a
 * command line, to a page, or is the DC2 that starts a delivery. Command answers finished lines
 * and switches the mode after CONNECT. Sent and delivered pages share one list, which nextPage_
 * walks forward.
 */
#include "tests/support/class2_fax_modem.h"

#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "fax/class2_fax.h"
#include "tests/support/fax_modem_script.h"

namespace faxtest {
namespace {

std::string ReversedBits(std::string s) {
    fax::ReverseBits(std::span(reinterpret_cast<uint8_t*>(s.data()), s.size()));
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

TClass2FaxModem::TClass2FaxModem(TFakePort& port, TManualClock& clock)
    : port_(&port), clock_(&clock) {
    // The hook keeps this pointer, so the object must stay in place until the destructor clears
    // it.
    fax::SetFaxWaitHook([this] { Turn(); });
}

TClass2FaxModem::TClass2FaxModem() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Raw mode stops the terminal layer from echoing, holding input for a newline or turning the
    // CR that ends a command into LF.
    for (int fd : {master_, slave_}) {
        termios t{};
        if (tcgetattr(fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
    }
    // Without O_NONBLOCK the read loop in Serve would hang once the line is empty.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
}

TClass2FaxModem::~TClass2FaxModem() {
    if (port_)
        fax::SetFaxWaitHook(nullptr);
    for (int fd : {master_, slave_})
        if (fd >= 0)
            close(fd);
}

void TClass2FaxModem::Turn() {
    if (clock_)
        clock_->AdvanceTicks(1);
    Serve();
}

void TClass2FaxModem::Write(const std::string& bytes) {
    if (port_) {
        port_->PeerSends(bytes);
        return;
    }
    // New bytes queue behind unsent ones to keep their order; Serve's empty Write retries the
    // rest.
    pending_ += bytes;
    while (!pending_.empty()) {
        const ssize_t w = write(master_, pending_.data(), pending_.size());
        if (w <= 0)
            return;
        pending_.erase(0, size_t(w));
    }
}

void TClass2FaxModem::Serve() {
    const size_t from = received_.size();
    if (port_) {
        // read_ is a position in Sent(), so emptying that string with TakeSent between turns
        // breaks it: append throws when the position lies past the end.
        received_.append(port_->Sent(), read_);
        read_ = port_->Sent().size();
    } else {
        Write({});
        char buf[4096];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0)
            received_.append(buf, size_t(n));
    }
    for (size_t i = from; i < received_.size(); ++i)
        Interpret(received_[i]);
}

void TClass2FaxModem::Interpret(char c) {
    switch (mode_) {
    case TMode::kPageIn:
        // The flag outlives a call, so a pair split between two reads still decodes: 41 10 10 42
        // 10 03 gives the page 41 10 42.
        if (afterDle_) {
            afterDle_ = false;
            if (c == '\x03') {
                mode_ = TMode::kCommand;
                Reply("OK");
            } else if (c == '\x10') {
                page_.push_back(c);
            }
        } else if (c == '\x10') {
            afterDle_ = true;
        } else {
            page_.push_back(c);
        }
        break;
    case TMode::kAwaitDc2:
        if (c == '\x12') {
            mode_ = TMode::kCommand;
            DeliverPage();
        }
        break;
    case TMode::kCommand:
        if (c == '\r') {
            if (!line_.empty())
                Command(line_);
            line_.clear();
        } else if (c != '\n') {
            line_.push_back(c);
        }
        break;
    }
}

void TClass2FaxModem::DeliverPage() {
    const std::string& page = pages[nextPage_++];
    const bool last = nextPage_ == pages.size();
    // Bits are reversed before escaping because reversal can create a DLE: 08 becomes 10 and must
    // be doubled.
    Write(Escaped(reversed_ ? ReversedBits(page) : page));
    Reply("+FPTS:1");
    Reply(last ? "+FET:2" : "+FET:0");
    Reply("OK");
}

void TClass2FaxModem::Command(const std::string& line) {
    commands_.push_back(line);
    if (!refuse.empty() && StartsWith(line, refuse.c_str())) {
        Reply("ERROR");
        return;
    }
    if (line == "AT+FCLASS=?") {
        Reply("0,1,2");
        Reply("OK");
    } else if (StartsWith(line, "AT+FLID=\"")) {
        // The prefix with its quote is 9 characters and the closing quote one more: AT+FLID="123"
        // has 13, leaving 3.
        localId_ = line.substr(9, line.size() - 10);
        Reply("OK");
    } else if (StartsWith(line, "AT+FCR=1;+FBOR=1")) {
        reversed_ = true;
        Reply("OK");
    } else if (StartsWith(line, "ATD")) {
        Reply("+FCON");
        Reply("+FCSI:\"" + farId + "\"");
        Reply("+FDIS:" + farCapabilities);
        Reply("OK");
    } else if (line == "ATA") {
        Reply("+FCON");
        Reply("+FTSI:\"" + farId + "\"");
        Reply("+FDCS:" + farCapabilities);
        Reply("OK");
    } else if (line == "AT+FDT") {
        Reply("+FDCS:" + farCapabilities);
        Reply("CONNECT");
        mode_ = TMode::kPageIn;
        page_.clear();
    } else if (StartsWith(line, "AT+FET=")) {
        // The page is stored only here, not at its DLE ETX, and a later AT+FDR can deliver it.
        pages.push_back(page_);
        Reply("+FPTS:1");
        if (line == "AT+FET=2")
            Reply("+FHNG:0");
        Reply("OK");
    } else if (line == "AT+FDR") {
        if (nextPage_ < pages.size()) {
            Reply("+FCFR");
            Reply("CONNECT");
            mode_ = TMode::kAwaitDc2;
        } else {
            Reply("+FHNG:0");
            Reply("OK");
        }
    } else if (StartsWith(line, "AT")) {
        Reply("OK");
    } else {
        Reply("ERROR");
    }
}

} // namespace faxtest
