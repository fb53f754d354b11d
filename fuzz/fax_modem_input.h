// Fuzz input as a fax modem's side of a call: the bytes arrive a piece at each wait of the
// engine while the test clock moves, so every session the input drives comes to an end.
#pragma once
#include <cstdint>
#include <string_view>

#include "fax/fax_session.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"

class TFuzzFaxModem {
public:
    TFuzzFaxModem(const uint8_t* data, size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {
        fax::SetFaxWaitHook([this] {
            clock_.AdvanceTicks(1);
            // Pieces of 1 to 64 bytes, their sizes taken from the input itself.
            if (rest_.empty())
                return;
            size_t n = 1 + size_t(uint8_t(rest_.front())) % 64;
            n = n < rest_.size() ? n : rest_.size();
            port.PeerSends(rest_.substr(0, n));
            rest_.remove_prefix(n);
        });
    }
    ~TFuzzFaxModem() { fax::SetFaxWaitHook(nullptr); }
    TFuzzFaxModem(const TFuzzFaxModem&) = delete;
    TFuzzFaxModem& operator=(const TFuzzFaxModem&) = delete;

    TManualClock clock_;
    TFakePort port;

private:
    std::string_view rest_;
};
