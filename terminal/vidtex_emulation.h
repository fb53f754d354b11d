// The Vidtex terminal (emulation number 21): the VT52's cursor, erase and ESC Y row col
// commands, with ESC I the identification reply, ESC j clear and home, and a graphics
// capability reply to ESC [ > 0 g. The VT52's other commands (printing, keypad, reverse
// line feed) are not the Vidtex's and do nothing; SO and SI reach the teletype.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/vt52_emulation.h"

class TVidtexEmulation : public TVT52Emulation {
public:
    static constexpr const char* kGraphicsReply = "#87a;1;0,1280,1024,8,8\r";

    // States: 0 ground, 1 after ESC, 2 and 3 the row and column of ESC Y, 4 to 6 the
    // graphics request after ESC [, ESC [ > and ESC [ > 0.
    enum : int16_t { kVidtexRequest = 4, kVidtexRequestMarker = 5, kVidtexRequestZero = 6 };

    explicit TVidtexEmulation(TEmulationView* view = nullptr);

    void Reset() override;
    void Interpret(uint8_t byte) override;
    void EscapeCommand(uint8_t command, std::span<const uint8_t> args) override;

    int16_t ParserState() const { return request_ ? request_ : TVT52Emulation::ParserState(); }

private:
    // The bytes of ESC [ > 0 g after the ESC [.
    void Request(uint8_t byte);
    void Identify();
    void ClearScreenHome();

    int16_t request_ = 0; // 0, or the graphics request state
};
