// The ADDS Viewpoint 60 (emulation number 0), the ADM-3A (1), the Hazeltine 1500 (9) and
// the Data General 100, 200 and 210 (6, 7, 8): teletypes with their own control bytes,
// lead-in commands and cursor addresses, each a table of what a control does and one of
// what a command after the lead-in does.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/esc_letter_emulation.h"

// A terminal that is its two tables, E::Controls() and E::Commands() (after the lead-in),
// in front of the teletype; reset is the teletype's with the parser and printer cleared.
template <class E> class TTableTerminal : public TEscLetterEmulation {
public:
    using TEscLetterEmulation::TEscLetterEmulation;

    void Reset() override {
        TTTYEmulation::Reset();
        ResetParser();
    }
    void Interpret(uint8_t byte) override {
        if (ControllerTakes(byte))
            return;
        E& e = static_cast<E&>(*this);
        Dispatch(e, E::Controls(), byte,
                 [&e](uint8_t, uint8_t command, std::span<const uint8_t> a) {
                     RunCommand(E::Commands(), e, command, a);
                 });
    }
};

class TAddsEmulation : public TTableTerminal<TAddsEmulation> {
public:
    explicit TAddsEmulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                            int scrollbackLines = 1000);

private:
    friend class TTableTerminal;
    using TAddsCommand = TCommand<TAddsEmulation>;
    static std::span<const TAddsCommand> Controls();
    static std::span<const TAddsCommand> Commands();
    // Left; from column 0 to the last column of the row above, from row 0 to the last row.
    void CursorLeftWrapping();
    // The row when it lies on the screen; the column (less its offset) only while the
    // cursor is left of column 122.
    void Address(int row, uint8_t col);
};

class TADM3AEmulation : public TTableTerminal<TADM3AEmulation> {
public:
    explicit TADM3AEmulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                             int scrollbackLines = 1000);

private:
    friend class TTableTerminal;
    using TAdmCommand = TCommand<TADM3AEmulation>;
    static std::span<const TAdmCommand> Controls();
    static std::span<const TAdmCommand> Commands();
};

class TH1500Emulation : public TTableTerminal<TH1500Emulation> {
public:
    explicit TH1500Emulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                             int scrollbackLines = 1000);

private:
    friend class TTableTerminal;
    using THzCommand = TCommand<TH1500Emulation>;
    static std::span<const THzCommand> Controls();
    static std::span<const THzCommand> Commands();
};

class TDGEmulation : public TTableTerminal<TDGEmulation> {
public:
    // model 100, 200 or 210.
    explicit TDGEmulation(TEmulationView* view = nullptr, int model = 200, int columns = 80,
                          int rows = 24, int scrollbackLines = 1000);

    int Model() const { return model_; }

private:
    friend class TTableTerminal;
    using TDgCommand = TCommand<TDGEmulation>;
    static std::span<const TDgCommand> Controls();
    static std::span<const TDgCommand> Commands();

    int16_t model_;
};
