// Splits received bytes of the terminals that use single-letter escape commands into
// control characters, printable characters and commands: a lead-in byte, a command byte
// and as many argument bytes as the emulation declared for that command (ESC Y row col
// takes two). Fed one byte at a time, so a command split across received blocks is still
// found; a lead-in always starts a new command, abandoning one in progress, unless the
// emulation takes it as data there (SetLeadInIsData); a command with no declared
// arguments, known or not, ends with its command byte.
#pragma once
#include <array>
#include <cstdint>
#include <span>

class TEscLetterTokenizer {
public:
    static constexpr int kMaxArgs = 4;

    enum class TKind : uint8_t {
        None,      // the byte belongs to a command not complete yet
        Control,   // a byte below 0x20 other than the lead-in
        Printable, // any other byte outside a command
        Command,   // command and args are set
    };

    struct TToken {
        TKind kind = TKind::None;
        uint8_t byte = 0; // the control or printable byte, or the command byte
        uint8_t argCount = 0;
        std::array<uint8_t, kMaxArgs> args{};
        std::span<const uint8_t> Args() const { return {args.data(), argCount}; }
    };

    // States: ground, after the lead-in, then one per argument still awaited.
    enum : int16_t { kGround = 0, kAfterLeadIn = 1, kFirstArg = 2 };

    explicit TEscLetterTokenizer(uint8_t leadIn = 0x1B) : leadIn_(leadIn) {}

    // The number of argument bytes that follow the command byte, at most kMaxArgs;
    // commands never declared take none.
    void SetArgCount(uint8_t command, int count);
    int ArgCount(uint8_t command) const { return argCounts_[command]; }

    // On: a lead-in after the lead-in or among the arguments is the command or argument
    // byte, as on terminals that read any byte of an address as a coordinate.
    void SetLeadInIsData(bool on) { leadInIsData_ = on; }

    TToken Feed(uint8_t byte);
    // Back to ground, dropping a command in progress.
    void Reset() { state_ = kGround; }
    // kGround, kAfterLeadIn, or kFirstArg + the index of the argument awaited.
    int16_t State() const { return state_; }

private:
    uint8_t leadIn_;
    int16_t state_ = kGround;
    bool leadInIsData_ = false;
    std::array<uint8_t, 256> argCounts_{};
    TToken pending_;
};
