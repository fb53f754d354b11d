#include "terminal/vidtex_emulation.h"

#include <cstdio>

TVidtexEmulation::TVidtexEmulation(TEmulationView* view) : TVT52Emulation(view) {}

void TVidtexEmulation::Reset() {
    TVT52Emulation::Reset();
    request_ = 0;
}

void TVidtexEmulation::Interpret(uint8_t byte) {
    if (request_ && byte != 0x1B) {
        Request(byte);
        return;
    }
    request_ = 0;
    // The VT52 swallows SO and SI; here they are the teletype's.
    if ((byte == 0x0E || byte == 0x0F) && TVT52Emulation::ParserState() == 0) {
        TTTYEmulation::Interpret(byte);
        return;
    }
    TVT52Emulation::Interpret(byte);
}

void TVidtexEmulation::Request(uint8_t byte) {
    // A byte that does not continue the request ends it and is dropped.
    int16_t state = request_;
    request_ = 0;
    if (state == kVidtexRequest && byte == '>')
        request_ = kVidtexRequestMarker;
    else if (state == kVidtexRequestMarker && byte == '0')
        request_ = kVidtexRequestZero;
    else if (state == kVidtexRequestZero && byte == 'g')
        SendString(kGraphicsReply, false);
}

void TVidtexEmulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    switch (command) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'J':
    case 'K':
        TVT52Emulation::EscapeCommand(command, args);
        return;
    case 'Y':
        TVT52Emulation::EscapeCommand(command, args);
        // An address means the next character goes there, the last column included.
        pendingWrap_ = false;
        return;
    case 'I':
        Identify();
        return;
    case 'j':
        ClearScreenHome();
        return;
    case '[':
        request_ = kVidtexRequest;
        return;
    }
}

void TVidtexEmulation::Identify() {
    SendString(IdentificationReply(), false);
}

void TVidtexEmulation::ClearScreenHome() {
    for (int r = 0; r < Buffer().Rows(); ++r) {
        Buffer().SaveLine(r);
        screen_.FillChars(0, r, ' ', attr_, Buffer().Columns());
    }
    col_ = row_ = 0;
}
