#include "terminal/vt52_emulation.h"

#include <algorithm>
#include <array>
#include <string>

TVT52Emulation::TVT52Emulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TTTYEmulation(view, columns, rows, scrollbackLines) {
    for (const TCommand& c : Commands())
        tokenizer_.SetArgCount(uint8_t(c.letter), c.argCount);
}

std::span<const TVT52Emulation::TCommand> TVT52Emulation::Commands() {
    using T = TVT52Emulation;
    static const std::array<TCommand, 20> table = {{
        {'A', 0, &T::CursorUp},         {'B', 0, &T::CursorDown},
        {'C', 0, &T::CursorRight},      {'D', 0, &T::CursorLeft},
        {'F', 0, &T::NoEffect}, // graphics mode: there is no graphics character set
        {'G', 0, &T::NoEffect},         {'H', 0, &T::CursorHome},
        {'I', 0, &T::ReverseLineFeed},  {'J', 0, &T::EraseToEndOfScreen},
        {'K', 0, &T::EraseToEndOfLine}, {'V', 0, &T::PrintCursorRow},
        {'W', 0, &T::ControllerOn},     {'X', 0, &T::ControllerOff},
        {'Y', 2, &T::DirectAddress},    {'Z', 0, &T::Identify},
        {']', 0, &T::PrintScreen},      {'^', 0, &T::AutoPrintOn},
        {'_', 0, &T::AutoPrintOff},     {'=', 0, &T::KeypadOn},
        {'>', 0, &T::KeypadOff},
    }};
    return table;
}

void TVT52Emulation::Reset() {
    TTTYEmulation::Reset();
    wrapMode_ = kWrapDeferred;
    tokenizer_.Reset();
    autoPrint_ = printerController_ = keypadMode_ = false;
    controllerEsc_ = false;
}

void TVT52Emulation::Interpret(uint8_t byte) {
    if (printerController_) {
        PrintByte(byte);
        if (controllerEsc_ && byte == 'X')
            printerController_ = false;
        controllerEsc_ = byte == 0x1B;
        return;
    }
    TEscLetterTokenizer::TToken t = tokenizer_.Feed(byte);
    switch (t.kind) {
    case TEscLetterTokenizer::TKind::None:
        return;
    case TEscLetterTokenizer::TKind::Command:
        EscapeCommand(t.byte, t.Args());
        return;
    case TEscLetterTokenizer::TKind::Control:
        if (byte == 0x0B || byte == 0x0C) {
            TTTYEmulation::Interpret(10);
            return;
        }
        if (byte == 0x0E || byte == 0x0F)
            return;
        break;
    case TEscLetterTokenizer::TKind::Printable:
        break;
    }
    TTTYEmulation::Interpret(byte);
}

void TVT52Emulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    for (const TCommand& c : Commands())
        if (uint8_t(c.letter) == command) {
            if (args.size() == c.argCount)
                (this->*c.handler)(args);
            return;
        }
}

void TVT52Emulation::LineFeed() {
    if (autoPrint_)
        PrintRow(row_);
    TTTYEmulation::LineFeed();
}

void TVT52Emulation::AddressCursor(uint8_t row, uint8_t col) {
    int r = row - 32;
    if (r >= 0 && r < Buffer().Rows())
        row_ = int16_t(r);
    col_ = int16_t(std::clamp(col - 32, 0, Buffer().Columns() - 1));
}

void TVT52Emulation::CursorUp(std::span<const uint8_t>) {
    if (row_ > 0)
        --row_;
}

void TVT52Emulation::CursorDown(std::span<const uint8_t>) {
    if (row_ < Buffer().Rows() - 1)
        ++row_;
}

void TVT52Emulation::CursorRight(std::span<const uint8_t>) {
    if (col_ < Buffer().Columns() - 1)
        ++col_;
}

void TVT52Emulation::CursorLeft(std::span<const uint8_t>) {
    if (col_ > 0)
        --col_;
}

void TVT52Emulation::CursorHome(std::span<const uint8_t>) {
    col_ = row_ = 0;
}

void TVT52Emulation::ReverseLineFeed(std::span<const uint8_t>) {
    if (row_ == 0)
        screen_.ScrollDown(0, Buffer().Rows(), attr_);
    else
        --row_;
}

void TVT52Emulation::EraseToEndOfScreen(std::span<const uint8_t> args) {
    EraseToEndOfLine(args);
    for (int r = row_ + 1; r < Buffer().Rows(); ++r) {
        Buffer().SaveLine(r);
        screen_.FillChars(0, r, ' ', attr_, Buffer().Columns());
    }
}

void TVT52Emulation::EraseToEndOfLine(std::span<const uint8_t>) {
    screen_.FillChars(col_, row_, ' ', attr_, Buffer().Columns() - col_);
}

void TVT52Emulation::PrintCursorRow(std::span<const uint8_t>) {
    PrintRow(row_);
}

void TVT52Emulation::DirectAddress(std::span<const uint8_t> args) {
    AddressCursor(args[0], args[1]);
}

void TVT52Emulation::Identify(std::span<const uint8_t>) {
    SendString("\x1b/Z", false);
}

void TVT52Emulation::PrintScreen(std::span<const uint8_t>) {
    for (int r = 0; r < Buffer().Rows(); ++r)
        PrintRow(r);
}
