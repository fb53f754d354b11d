// The Avatar terminal (emulation number 3): the ANSI terminal with the Avatar level 0
// control codes in front of it. ^V starts a command (attribute, blink, cursor moves, erase
// to end of row, goto), ^Y repeats a character. The codes are taken even in the middle of
// an ANSI sequence, which then continues where it was: the Avatar commands keep their own
// state and never touch the ANSI parser's.
//
// Goto counts rows and columns from 1, as BBS hosts send them; 0 is the first. Every move
// stays on the screen; a repeat is at most 255 characters.
#pragma once
#include <cstdint>

#include "terminal/ansi_emulation.h"

class TAvatarEmulation : public TAnsiEmulation {
public:
    // Avatar states: ground, after ^V, attribute, goto row, goto column, repeat character,
    // repeat count.
    enum : int16_t {
        kAvatarGround = 0,
        kAvatarCommand = 1,
        kAvatarAttribute = 2,
        kAvatarRow = 3,
        kAvatarColumn = 4,
        kAvatarRepeatChar = 5,
        kAvatarRepeatCount = 6,
    };

    explicit TAvatarEmulation(TEmulationView* view = nullptr);

    void Reset() override;
    void Interpret(uint8_t byte) override;

    int16_t AvatarState() const { return avatarState_; }

protected:
    const TOwnBytes* OwnBytes() const override;

private:
    // The byte after ^V.
    void Command(uint8_t byte);

    int16_t avatarState_ = kAvatarGround;
    uint8_t repeatChar_ = 0;
};
