// The Heath-19 (emulation number 10) and the IBM 3101 (number 11): the VT52 with tables of
// their own letters in front of the VT52's; a letter neither table has is consumed.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/vt52_emulation.h"

class THeathEmulation : public TVT52Emulation {
public:
    explicit THeathEmulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                             int scrollbackLines = 1000);

    void Reset() override;
    // In insert mode a blank is inserted at the cell first (the row's last cell is lost).
    void PutChar(int col, int row, uint8_t ch, uint16_t attr) override;
    void EscapeCommand(uint8_t command, std::span<const uint8_t> args) override;

    bool InsertMode() const { return insertMode_; }

private:
    using THeathCommand = TCommand<THeathEmulation>;
    static std::span<const THeathCommand> Commands();

    bool insertMode_ = false;
    int16_t savedCol_ = 0;
    int16_t savedRow_ = 0;
};

class TIBM3101Emulation : public TVT52Emulation {
public:
    explicit TIBM3101Emulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                               int scrollbackLines = 1000);

    // The VT52's, then the wrap at once after the last column.
    void Reset() override;
    void EscapeCommand(uint8_t command, std::span<const uint8_t> args) override;

private:
    using TIbmCommand = TCommand<TIBM3101Emulation>;
    static std::span<const TIbmCommand> Commands();
};
