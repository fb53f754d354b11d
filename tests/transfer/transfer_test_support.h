// Helpers of the engine tests: frames of the Xmodem family, a scripted peer on the
// in-memory port, a status view with a Cancel button, and a host for the front end.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/transfer_status.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"
#include "transfer/abstract_protocol.h"
#include "transfer/block_check.h"
#include "transfer/transfer_front_end.h"

inline std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}
inline const std::string kAck = "\x06", kNak = "\x15", kEot = "\x04";
inline const std::string kAbortSequence = "\x18\x18\x18\x08\x08\x08";

// One block: header, number, complement, data padded with 0x1A, check.
inline std::string Frame(uint8_t number, std::string data, bool crc = true, size_t size = 128) {
    data.resize(size, '\x1A');
    std::string f;
    f += char(size == 1024 ? 0x02 : 0x01);
    f += char(number);
    f += char(255 - number);
    f += data;
    if (crc) {
        uint16_t c = Crc16Block(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        f += char(c >> 8);
        f += char(c & 0xFF);
    } else {
        uint8_t sum = 0;
        for (char ch : data)
            sum = uint8_t(sum + uint8_t(ch));
        f += char(sum);
    }
    return f;
}

// Runs steps until the protocol waits or finishes; true when it finished.
inline bool Steps(TAbstractProtocol& p) {
    for (int i = 0; i < 100; ++i) {
        if (p.RunProtocolStep())
            return true;
    }
    return false;
}

// One line of a peer script: the clock moves, the peer sends, the protocol steps, and
// what it sent meanwhile is compared ("*" accepts anything).
struct TPeerStep {
    uint32_t ticks;
    std::string peer;
    std::string expect;
};

// Plays the script; true when the protocol finished by its end.
inline bool PlayScript(TAbstractProtocol& p, TFakePort& port, TManualClock& clock,
                       const std::vector<TPeerStep>& script) {
    bool finished = false;
    for (size_t i = 0; i < script.size(); ++i) {
        const TPeerStep& s = script[i];
        clock.AdvanceTicks(s.ticks);
        if (!s.peer.empty())
            port.PeerSends(s.peer);
        finished = Steps(p);
        std::string sent = port.TakeSent();
        if (s.expect != "*") {
            EXPECT_EQ(testing::PrintToString(sent), testing::PrintToString(s.expect))
                << "step " << i;
        }
    }
    return finished;
}

class TFakeStatusView : public TProtocolStatusView {
public:
    explicit TFakeStatusView(bool* cancel = nullptr, int* updates = nullptr)
        : cancel_(cancel), updates_(updates) {}
    void UpdateStatusWindow(TAbstractProtocol&, bool, bool) override {
        if (updates_)
            ++*updates_;
    }
    bool IsCancelled() const override { return cancel_ && *cancel_; }

private:
    bool* cancel_;
    int* updates_;
};

struct TEventLog {
    static std::vector<int16_t>& Events() {
        static std::vector<int16_t> e;
        return e;
    }
    static void Record(TAbstractProtocol&, int16_t event) { Events().push_back(event); }
};

// The host of the front end in tests: starts the protocol at once and keeps it.
class TTestHost : public TTransferHost {
public:
    explicit TTestHost(TAbstractPort* port) : port_(port) { SetTransferHost(this); }
    ~TTestHost() override {
        SetTransferHost(nullptr);
        delete protocol;
    }
    TAbstractPort* Port() override { return port_; }
    bool StartProtocol(TAbstractProtocol* p, int16_t direction) override {
        if (protocol) {
            delete p;
            return false;
        }
        if (p->StartProtocol(direction) != 0) {
            delete p;
            return false;
        }
        protocol = p;
        return true;
    }
    int32_t ConnectSpeed() override { return connectSpeed; }
    void AddTransferCounts(uint16_t up, uint16_t down) override {
        uploads += up;
        downloads += down;
    }
    TAbstractProtocol* protocol = nullptr;
    int32_t connectSpeed = -1;
    int uploads = 0, downloads = 0;

private:
    TAbstractPort* port_;
};

// A whole file's bytes ("" when it cannot be read), and a file written with exactly these bytes.
inline std::string ReadAll(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

inline void WriteAll(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}
