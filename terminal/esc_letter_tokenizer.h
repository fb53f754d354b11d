// Splits received bytes of the terminals that use single-letter escape commands into
// control characters, printable characters and commands: a lead-in byte, a command byte
// and as many argument bytes as the emulation declared for that command (ESC Y row col
// takes two). Fed one byte at a time, so a command split across received blocks is still
// found; a lead-in always starts a new command, abandoning one in progress, unless the
// emulation takes it as data there (SetLeadInIsData); a command with no declared
// arguments, known or not, ends with its command byte.
//
// Some terminals want more: a second lead-in (the Hazeltine's tilde and ESC), control bytes
// that take argument bytes of their own (a Data General address is DLE col row), and
// arguments taken raw, a lead-in among them being an argument like any other byte (an
// address byte may equal the lead-in).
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
        Command,   // command and args are set; leadIn or control tells how it began
    };

    struct TToken {
        TKind kind = TKind::None;
        uint8_t byte = 0; // the control or printable byte, or the command byte
        // The lead-in that began the command, unless it is a control with arguments.
        uint8_t leadIn = 0;
        bool control = false; // a control byte (byte) with its arguments
        uint8_t argCount = 0;
        std::array<uint8_t, kMaxArgs> args{};
        std::span<const uint8_t> Args() const { return {args.data(), argCount}; }
    };

    // States: ground, after the lead-in, then one per argument still awaited.
    enum : int16_t { kGround = 0, kAfterLeadIn = 1, kFirstArg = 2 };

    explicit TEscLetterTokenizer(uint8_t leadIn = 0x1B) { leadIns_[leadIn] = true; }

    // A further byte that begins a command as the first one does.
    void AddLeadIn(uint8_t leadIn) { leadIns_[leadIn] = true; }
    // A control byte (below 0x20, not a lead-in) followed by count argument bytes, at most
    // kMaxArgs: it comes out as a command with control set. 0 makes it a plain control.
    void SetControlArgCount(uint8_t control, int count);
    // On: a lead-in while arguments are awaited is an argument, not a new command.
    void SetRawArguments(bool on) { rawArgs_ = on; }

    // The number of argument bytes that follow the command byte, at most kMaxArgs;
    // commands never declared take none.
    void SetArgCount(uint8_t command, int count);
    int ArgCount(uint8_t command) const { return argCounts_[command]; }

    // On: a lead-in after the lead-in or among the arguments is the command or argument
    // byte, as on terminals that read any byte of an address as a coordinate.
    void SetLeadInIsData(bool on) { leadInIsData_ = on; }

    TToken Feed(uint8_t byte);
    // Feed would give the byte back as a printable character.
    bool Printable(uint8_t byte) const {
        return state_ == kGround && byte >= 0x20 && !leadIns_[byte];
    }
    // Back to ground, dropping a command in progress.
    void Reset() { state_ = kGround; }
    // kGround, kAfterLeadIn, or kFirstArg + the index of the argument awaited.
    int16_t State() const { return state_; }

private:
    std::array<bool, 256> leadIns_{};
    bool rawArgs_ = false;
    int16_t state_ = kGround;
    bool leadInIsData_ = false;
    std::array<uint8_t, 256> argCounts_{};
    std::array<uint8_t, 0x20> controlArgCounts_{};
    TToken pending_;
};
