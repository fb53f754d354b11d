// Modem command strings on the port: TPutString sends one in caret notation a byte per
// step (a caret and a tilde pause about half a second), SendModemString runs one to the
// end, and TPortLineReader collects one CR-ended response line. All are polled: their
// steps never wait for input.
#pragma once
#include <cstdint>
#include <string>

#include "app/tick_timer.h"

class TAbstractPort;

// Step results of the modem-string senders.
enum : int { kPutDone = 0, kPutWaiting = 2, kPutAgain = 3 };

class TPutString {
public:
    // The owner sets the port before stepping.
    explicit TPutString(uint16_t capacity) : TPutString(nullptr, capacity) {}
    TPutString(TAbstractPort* port, uint16_t capacity) : port_(port), capacity_(capacity) {}

    void SetPort(TAbstractPort* port) { port_ = port; }
    // A text longer than the capacity is refused (false, nothing to send).
    bool SetString(const char* text);
    // One step: kPutAgain while there is more, kPutWaiting while pausing, kPutDone at the end.
    int Step();

private:
    enum : int16_t { kFetch = 0, kPausing = 1, kByteReady = 2, kFinished = 3 };
    TAbstractPort* port_;
    uint16_t capacity_;
    std::string text_;
    uint8_t current_ = 0;
    uint16_t index_ = 0;
    bool caretPending_ = false;
    int16_t state_ = kFinished;
    TTickTimer pause_;
};

// Sends the whole text, pauses included; returns when it is written.
void SendModemString(TAbstractPort* port, const char* text);

class TPortLineReader {
public:
    explicit TPortLineReader(TAbstractPort* port = nullptr) : port_(port) {}
    void SetPort(TAbstractPort* port) { port_ = port; }
    // Empties the caller's buffer of size bytes (with the NUL).
    void Start(char* buffer, uint16_t size);
    // Reads what the port has: kPutDone when a CR ended the line (the buffer then holds it,
    // LFs dropped, cut to size - 1), kPutWaiting when the port ran empty first.
    int Poll();

private:
    TAbstractPort* port_;
    char* buffer_ = nullptr;
    uint16_t size_ = 0;
    uint16_t count_ = 0;
};
