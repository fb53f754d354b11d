// A scripted fax modem for the session engines: a table of steps, each the bytes the engine
// must have sent next (searched from where the last step matched) and the modem's answer.
// It runs inside the engines' waits: every turn moves the test clock one day tick, takes
// the steps whose bytes were sent and delivers their answers, a piece of chunk bytes a
// turn when chunk is set (split answers). A step with nothing to expect answers at once.
// Time always moves, so every wait of an engine ends.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "fax/fax_session.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"

namespace faxtest {

struct TModemStep {
    std::string expect;
    std::string reply;
};

class TScriptedFaxModem {
public:
    TScriptedFaxModem(TFakePort& port, TManualClock& clock, std::vector<TModemStep> steps = {},
                      size_t chunk = 0)
        : port_(port), clock_(clock), steps_(std::move(steps)), chunk_(chunk) {
        fax::SetFaxWaitHook([this] { Turn(); });
    }
    ~TScriptedFaxModem() { fax::SetFaxWaitHook(nullptr); }
    TScriptedFaxModem(const TScriptedFaxModem&) = delete;
    TScriptedFaxModem& operator=(const TScriptedFaxModem&) = delete;

    void Add(std::string expect, std::string reply) {
        steps_.push_back({std::move(expect), std::move(reply)});
    }
    void Add(const std::vector<TModemStep>& steps) {
        steps_.insert(steps_.end(), steps.begin(), steps.end());
    }
    // Runs a turn's work now: the steps already due answer.
    void Turn() {
        clock_.AdvanceTicks(1);
        ++turns_;
        const std::string& sent = port_.Sent();
        size_t at;
        while (next_ < steps_.size() &&
               (at = sent.find(steps_[next_].expect, from_)) != std::string::npos) {
            from_ = at + steps_[next_].expect.size();
            pending_ += steps_[next_].reply;
            ++next_;
        }
        if (pending_.empty())
            return;
        size_t n = chunk_ ? std::min(chunk_, pending_.size()) : pending_.size();
        port_.PeerSends(std::string_view(pending_).substr(0, n));
        pending_.erase(0, n);
    }

    bool Done() const { return next_ == steps_.size() && pending_.empty(); }
    size_t Matched() const { return next_; }
    // The first step not yet matched, for failure messages.
    std::string Waiting() const {
        return next_ < steps_.size() ? "step " + std::to_string(next_) + ": " + steps_[next_].expect
                                     : "all steps matched";
    }
    long Turns() const { return turns_; }

private:
    TFakePort& port_;
    TManualClock& clock_;
    std::vector<TModemStep> steps_;
    size_t chunk_;
    size_t next_ = 0;
    size_t from_ = 0;
    std::string pending_;
    long turns_ = 0;
};

// A modem answer line as modems send it.
inline std::string Answer(std::string_view text) {
    return "\r\n" + std::string(text) + "\r\n";
}

// Bytes with every DLE doubled and DLE ETX after them: a frame or a page on the wire.
inline std::string Escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        out.push_back(c);
        if (c == '\x10')
            out.push_back(c);
    }
    return out + "\x10\x03";
}

// A class 1 HDLC frame as the modem delivers it: address, control, FCF (X bit as given),
// information, two check octets, DLE ETX, then OK.
inline std::string DeliveredFrame(uint8_t fcf, std::string_view info, bool final) {
    std::string f = {'\xFF', char(final ? 0x13 : 0x03), char(fcf)};
    f.append(info);
    f += "\x5A\xA5";
    return Escaped(f) + Answer("OK");
}

// The frame bytes the engine sends (before escaping): address, control, FCF, information.
inline std::string SentFrame(uint8_t fcf, std::string_view info, bool final) {
    std::string f = {'\xFF', char(final ? 0x13 : 0x03), char(fcf)};
    f.append(info);
    return Escaped(f);
}

// Steps of the engine's destructor: hang up, data mode.
inline std::vector<TModemStep> HangupSteps() {
    return {{"ATH0\r", Answer("OK")}, {"AT+FCLASS=0\r", Answer("OK")}};
}

// What the status view was shown, in order.
class TRecordingStatus : public fax::TFaxStatusView {
public:
    struct TLog {
        std::vector<uint16_t> statuses;
        std::vector<std::string> remoteIds;
        std::vector<unsigned> pages;
        std::vector<std::string> speeds;
        std::string number, name;
        bool cancel = false;
        uint16_t cancelOn = 0; // a status at which Cancel is pressed
        bool deleted = false;
    };
    explicit TRecordingStatus(TLog& log) : log_(log) {}
    ~TRecordingStatus() override { log_.deleted = true; }
    void ShowStatus(uint16_t id) override {
        log_.statuses.push_back(id);
        if (log_.cancelOn && id == log_.cancelOn)
            log_.cancel = true;
    }
    void ShowRemoteId(std::string_view id) override { log_.remoteIds.emplace_back(id); }
    void ShowPage(unsigned page) override { log_.pages.push_back(page); }
    void ShowSpeed(const char* text) override { log_.speeds.emplace_back(text); }
    void ShowDestination(std::string_view number, std::string_view name) override {
        log_.number = number;
        log_.name = name;
    }
    bool CancelRequested() const override { return log_.cancel; }

private:
    TLog& log_;
};

} // namespace faxtest
