// Splits received bytes of the terminals that speak ECMA-48 control sequences into control
// characters, printable characters, escape sequences (ESC, intermediates 0x20-0x2F, a final
// character) and control sequences (ESC [, decimal parameters separated by ';', the private
// markers '?', '=' and '>', intermediates, a final character). String controls (ESC P,
// ESC ], ESC X, ESC ^, ESC _) are swallowed up to their terminator, ESC \ or, for the
// commands of ESC ], BEL. Fed one byte at a time, or a sequence's bytes at a time, so a
// sequence split across received blocks is still found. Everything is bounded: at most kMaxParams
// parameters, each saturating at kMaxParamValue, and at most kMaxText characters of sequence text;
// a longer sequence ends there. No allocation.
//
// The rules the BBS terminals keep: CAN, SUB and ESC abandon any sequence in progress (CAN
// and SUB are then controls); a control character inside a sequence is swallowed; '!'
// inside a control sequence abandons it; ESC followed by a byte that is neither an
// intermediate nor a final from '0' to 'z' drops that byte; the finals '{' to '~' of a
// control sequence end it without a token.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

class TControlSequenceTokenizer {
public:
    static constexpr int kMaxParams = 50;
    static constexpr int kMaxParamValue = 32767;
    static constexpr int kMaxText = 255;

    enum class TKind : uint8_t {
        None,            // the byte belongs to a sequence not complete yet, or is swallowed
        Control,         // a byte below 0x20 outside a sequence (not ESC)
        Printable,       // any other byte outside a sequence
        Escape,          // ESC, intermediates, byte = the final; Text() is what followed ESC
        ControlSequence, // byte = the final; Params(), Marker(), Text() ("[" first)
    };

    struct TToken {
        TKind kind = TKind::None;
        uint8_t byte = 0;
    };
    // One flag for each byte value.
    using TByteSet = std::array<bool, 256>;

    enum : int16_t { kGround = 0, kEscape = 1, kControl = 2, kString = 4, kStringEscape = 5 };

    TToken Feed(uint8_t byte);
    // Feed over the bytes from p toward end while a sequence is in progress: stops after
    // the byte that completes a token (returned), once the sequence ends without one, or
    // before a byte in stop, which is left untaken. p moves past the bytes taken.
    TToken FeedSequence(const uint8_t*& p, const uint8_t* end, const TByteSet& stop);
    // Back to ground, dropping a sequence in progress.
    void Reset() { state_ = kGround; }
    // As after ESC [ (a host's 8-bit CSI).
    void EnterControlSequence();
    // As after ESC, in any state.
    void EnterEscape() { StartEscape(); }
    int16_t State() const { return state_; }

    // The last sequence: the characters after ESC (NUL-terminated), its parameters (an
    // empty control sequence has one parameter 0) and its private marker.
    std::string_view Text() const { return {text_.data(), size_t(length_)}; }
    const char* TextData() const { return text_.data(); }
    int ParamCount() const { return paramCount_; }
    std::span<const int16_t> Params() const { return {params_.data(), size_t(paramCount_)}; }
    int Param(int index, int def) const {
        return index >= 0 && index < paramCount_ ? params_[size_t(index)] : def;
    }
    // The second character of the text when it is '?', '=' or '>', else 0.
    char Marker() const {
        char c = length_ > 1 ? text_[1] : 0;
        return (c == '?' || c == '=' || c == '>') ? c : 0;
    }
    // The character just before the final, 0 when there is none.
    char BeforeFinal() const { return length_ > 1 ? text_[size_t(length_ - 2)] : 0; }

private:
    TToken Step(uint8_t byte);
    bool Append(uint8_t byte);
    void StartEscape() {
        state_ = kEscape;
        length_ = 0;
        text_[0] = 0;
    }

    int16_t state_ = kGround;
    bool stringBel_ = false; // the string in progress also ends with BEL
    int16_t paramCount_ = 0;
    int16_t length_ = 0;
    std::array<int16_t, kMaxParams> params_{};
    std::array<char, kMaxText + 1> text_{};
};
