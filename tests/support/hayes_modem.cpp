/*
 * Plays the modem on the master side of a pty. A reader thread only moves bytes, with their
 * arrival times, into arrived_ under mutex_; the call's state is worked on without a lock by the
 * thread that calls Service. Service runs the queued bytes through TakeByte, then reads the
 * modem-line channel, and last acts on what time alone brings: the end of an escape, a dial's
 * answer, a carrier drop. A dial command therefore only sets pending_ and answerAt_ and leaves the
 * answer to Service.
 */
#include "tests/support/hayes_modem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

// What the reader thread holds for Service at most; the line waits in the pty beyond it.
constexpr size_t kArrivalRoom = 4096;

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(uint8_t(c)));
    return s;
}

} // namespace

THayesModem::TOutcome THayesModem::Connect(int speed, const std::string& rest, int delayMs) {
    std::string line = "CONNECT";
    if (speed > 0)
        line.append(" ").append(std::to_string(speed));
    return {line + rest, true, delayMs};
}

THayesModem::THayesModem() {
    char name[256] = {};
    // slave_ stays open for the object's life: with no slave open, reads of the master fail on
    // Linux once the near end closes its port.
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    MakeRaw(master_);
    MakeRaw(slave_);
    // TakeArrivals reads until nothing is left, with mutex_ held; a blocking read would stop it
    // there, and Service with it.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    lineServer_ = ServeModemLineChannel(path_);
    if (lineServer_ < 0)
        throw std::runtime_error("the modem-line channel cannot be served");
    // Last, as the thread uses master_ at once and a throw above must not leave it running.
    reader_ = std::thread([this] { TakeArrivalsWhileRunning(); });
}

THayesModem::~THayesModem() {
    stop_ = true;
    // Joined before the closes, since the thread polls and reads master_ until it sees stop_.
    reader_.join();
    close(master_);
    close(slave_);
    for (int fd : {lineServer_, lineClient_})
        if (fd >= 0)
            close(fd);
    for (int fd : {programIn_[0], programIn_[1], programOut_[0], programOut_[1]})
        if (fd >= 0)
            close(fd);
}

void THayesModem::HandLineToProgram() {
    for (int* pair : {programIn_, programOut_}) {
        if (pair[0] >= 0)
            continue;
        if (openpty(&pair[0], &pair[1], nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        MakeRaw(pair[0]);
        MakeRaw(pair[1]);
        fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    }
    handOver_ = true;
}

// Goes on after short writes and retries while the pty is full; another error drops the rest.
void THayesModem::PassToProgram(const char* bytes, size_t n) {
    for (size_t done = 0; done < n;) {
        ssize_t w = write(programIn_[0], bytes + done, n - done);
        if (w > 0)
            done += size_t(w);
        else if (w < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void THayesModem::Script(std::vector<TOutcome> outcomes) {
    for (TOutcome& o : outcomes)
        script_.push_back(std::move(o));
}

void THayesModem::Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void THayesModem::Reply(const std::string& text) {
    Write("\r\n" + text + "\r\n");
}

void THayesModem::TakeArrivals() {
    char buf[512];
    while (arrived_.size() < kArrivalRoom) {
        // The cap keeps the queue within kArrivalRoom: with 4000 bytes held, at most 96 are read.
        const ssize_t n = read(master_, buf, std::min(sizeof buf, kArrivalRoom - arrived_.size()));
        if (n <= 0)
            return;
        const TClock::time_point at = TClock::now();
        for (ssize_t i = 0; i < n; ++i)
            arrived_.push_back({buf[i], at});
    }
}

void THayesModem::TakeArrivalsWhileRunning() {
    while (!stop_) {
        bool room;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            TakeArrivals();
            room = arrived_.size() < kArrivalRoom;
        }
        // Waits without the lock, so that Service can get in; the 5 ms bound how long stop_ goes
        // unnoticed. With a full queue, unread bytes would make poll return at once, hence the
        // sleep.
        pollfd p{master_, POLLIN, 0};
        if (room)
            poll(&p, 1, 5);
        else
            usleep(1000); // until Service makes room
    }
}

void THayesModem::Service() {
    std::deque<TArrival> arrived;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TakeArrivals(); // what has come by now, too
        arrived.swap(arrived_);
    }
    for (const TArrival& a : arrived)
        TakeByte(a.byte, a.at);
    // After the bytes, so that a line change is placed after what was sent before it.
    ServiceLines();
    char buf[512];
    ssize_t n;
    if (online_ && !escaped_ && handOver_) {
        while ((n = read(programOut_[0], buf, sizeof buf)) > 0)
            Write(std::string(buf, size_t(n)));
    }
    const auto now = TClock::now();
    // Silence brings no byte to call TakeByte, so the escape's closing guard time is checked here
    // too.
    if (online_ && !escaped_)
        EndEscapeBy(now);
    // An empty answer leaves dialing_ set until a byte or a DTR drop ends the dial.
    if (dialing_ && !pending_.answer.empty() && now >= answerAt_) {
        dialing_ = false;
        Reply(pending_.answer);
        // For an answer that does not connect, this drops the carrier raised while dialing.
        SetOnline(pending_.connects);
        if (pending_.answer == "RING") {
            SendLine(kLineRing, true);
            SendLine(kLineRing, false);
        }
        dropPending_ = pending_.connects && pending_.dropAfterMs >= 0;
        // Read only with dropPending_ set, so the -1 of no drop has no effect; a dropAfterMs of 0
        // loses the carrier in this same call.
        dropAt_ = now + std::chrono::milliseconds(pending_.dropAfterMs);
    }
    if (dropPending_ && online_ && now >= dropAt_)
        LoseCarrier();
}

void THayesModem::TakeByte(char c, TClock::time_point at) {
    received_ += c;
    if (dialing_) {
        // A modem drops a call it is placing at the first byte from the line.
        dialing_ = false;
        // The aborting byte is used up: recorded in received_, but neither echoed nor kept for a
        // command. An LF after the dial's CR aborts too.
        ++aborts_;
        SetCarrier(false);
        Reply("NO CARRIER");
        return;
    }
    // Judged by the byte's arrival time: if the guard time had passed before it came, the byte is
    // the first of a command, hence the second test of escaped_.
    if (online_ && !escaped_)
        EndEscapeBy(at);
    if (online_ && !escaped_) {
        WatchForEscape(c, at);
        if (handOver_)
            PassToProgram(&c, 1);
        return;
    }
    if (echo_)
        Write(std::string(1, c));
    if (c == '\r') {
        Command(line_);
        line_.clear();
    } else if (c != '\n') {
        line_ += c;
    }
}

// With a guard of 1000 ms and data at 0, "+" at 1200, 1300 and 1400 count 1, 2 and 3. A fourth
// soon after, or another byte, sets the count to 0; a "+" after a full silence starts again at 1.
void THayesModem::WatchForEscape(char c, TClock::time_point at) {
    const bool silent = at - lastDataAt_ >= guard_;
    if (c == '+' && silent)
        pluses_ = 1;
    else if (c == '+' && pluses_ > 0 && pluses_ < 3)
        ++pluses_; // each within a guard time of the one before
    else
        pluses_ = 0;
    lastDataAt_ = at;
}

void THayesModem::EndEscapeBy(TClock::time_point at) {
    // With pluses at 1200, 1300 and 1400 and a guard of 1000 ms, the escape is complete from 2400
    // on. online_ and the carrier are left alone.
    if (pluses_ != 3 || at - lastDataAt_ < guard_)
        return;
    pluses_ = 0;
    escaped_ = true;
    ++escapes_;
    line_.clear();
    Reply("OK");
}

void THayesModem::LoseCarrier() {
    if (!online_)
        return;
    SetOnline(false);
    Reply("NO CARRIER");
}

void THayesModem::SetOnline(bool online) {
    online_ = online;
    escaped_ = false;
    pluses_ = 0;
    lastDataAt_ = TClock::now();
    if (!online)
        dropPending_ = false;
    SetCarrier(online);
}

// Reports changes only; a near end that connects later is told the state by ServiceLines.
void THayesModem::SetCarrier(bool on) {
    if (carrier_ == on)
        return;
    carrier_ = on;
    SendLine(kLineCarrier, on);
}

void THayesModem::SendLine(char line, bool on) {
    if (lineClient_ < 0)
        return;
    SendModemLineReport(lineClient_, line, on);
}

void THayesModem::ServiceLines() {
    // A port opened again connects anew; the newest connection is the near end.
    for (int fd;
         (fd = accept4(lineServer_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        if (lineClient_ >= 0)
            close(lineClient_);
        lineClient_ = fd;
        SendLine(kLineCarrier, carrier_);
    }
    while (lineClient_ >= 0) {
        uint8_t report[8];
        ssize_t n = recv(lineClient_, report, sizeof report, MSG_DONTWAIT);
        char line = 0;
        bool on = false;
        if (n > 0 && ParseModemLineReport(report, size_t(n), line, on)) {
            LineChanged(line, on);
            continue;
        }
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The port closed (having dropped DTR, as a serial line's close does).
        close(lineClient_);
        lineClient_ = -1;
    }
}

bool THayesModem::AwaitPortClose(int ms) {
    const auto end = TClock::now() + std::chrono::milliseconds(ms);
    for (Service(); LinesConnected() && TClock::now() < end; Service())
        usleep(1000);
    return !LinesConnected();
}

void THayesModem::LineChanged(char line, bool on) {
    // Service has taken the waiting bytes first: if "ATZ" and CR are all that came, the position
    // is 4.
    lineEvents_.push_back({line, on, received_.size()});
    if (line == kLineDtr && !on) {
        // A modem told to hang up on DTR: a call, or one being placed, ends.
        dialing_ = false;
        SetOnline(false);
    }
}

int THayesModem::DtrDrops() const {
    return int(std::count_if(lineEvents_.begin(), lineEvents_.end(),
                             [](const TLineEvent& e) { return e.line == kLineDtr && !e.on; }));
}

int THayesModem::Breaks() const {
    return int(std::count_if(lineEvents_.begin(), lineEvents_.end(),
                             [](const TLineEvent& e) { return e.line == kLineBreak && e.on; }));
}

void THayesModem::Command(const std::string& line) {
    std::string up = Upper(line);
    size_t at = up.find("AT");
    if (at == std::string::npos)
        return;
    std::string body = up.substr(at + 2);
    size_t d = body.find('D');
    if (d != std::string::npos) {
        // Cut from line, not from the upper-case copy, so the number keeps its case; the offsets
        // agree, as both have the same length. "ATX4DT123" has at 0 and d 2, so the cut starts at
        // 5: "T123", then "123".
        std::string number = line.substr(at + 2 + d + 1);
        if (!number.empty() &&
            (std::toupper(uint8_t(number[0])) == 'T' || std::toupper(uint8_t(number[0])) == 'P'))
            number.erase(0, 1);
        dialed_.push_back(number);
        pending_ = TOutcome{};
        if (!script_.empty()) {
            pending_ = script_.front();
            script_.pop_front();
        }
        dialing_ = true;
        if (pending_.carrierWhileDialing)
            SetCarrier(true);
        answerAt_ = TClock::now() + std::chrono::milliseconds(pending_.delayMs);
        // No OK here: Service sends the scripted answer, for a delay of 0 in the same call that
        // took the CR.
        return;
    }
    if (body.find("E0") != std::string::npos)
        echo_ = false;
    else if (body.find("E1") != std::string::npos)
        echo_ = true;
    if (body.find('H') != std::string::npos)
        SetOnline(false);
    Reply("OK");
}
