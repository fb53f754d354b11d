// Received bytes an engine reads from the port a block at a time, so that a packet costs
// one read and not one a byte. Whatever steps the engine must know they are there: the
// port's queue may be empty while a whole packet waits here.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TAbstractPort;

class TLineReadAhead {
public:
    bool Holds() const { return start_ < end_; }
    // The next byte: what was read ahead, else a new block of what the port has.
    bool Next(TAbstractPort& port, uint8_t& byte) {
        if (start_ == end_ && !Refill(port))
            return false;
        byte = bytes_[start_++];
        return true;
    }
    // Reads a new block; false when the port had nothing.
    bool Refill(TAbstractPort& port);
    // What was read and not used; empties it.
    std::string TakeRest();
    void Clear() { start_ = end_ = 0; }

private:
    static constexpr size_t kCapacity = 1024;
    std::array<uint8_t, kCapacity> bytes_{};
    size_t start_ = 0, end_ = 0;
};
