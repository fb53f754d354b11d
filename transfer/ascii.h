// The ASCII transfer: a text file sent line by line with optional pacing, or incoming text
// captured into a file until the line goes quiet or a Ctrl-Z arrives. Line ends are
// translated, tabs can be expanded and empty lines padded, the terminal's translation
// tables can be applied and the text can be shown in the terminal while it goes.
#pragma once
#include "transfer/abstract_protocol.h"

// What the ASCII transfer uses of the terminal: its translation tables (256 bytes each, or
// null for none) and the screen, which is given bytes as if they had been received.
class TAsciiTerminal {
public:
    virtual ~TAsciiTerminal() = default;
    virtual const uint8_t* OutgoingTable() = 0;
    virtual const uint8_t* IncomingTable() = 0;
    virtual void Show(const uint8_t* bytes, size_t count) = 0;
    // Empties the emulation's outgoing queue (key replies made while the text was shown).
    virtual void ClearOutgoing() = 0;
};
// The program's terminal (none until the main window installs it).
void SetAsciiTerminal(TAsciiTerminal* terminal);
TAsciiTerminal* AsciiTerminal();

// Line-end handling: pass, turn into CR LF, drop.
enum : int16_t { kLineEndPass = 0, kLineEndCrLf = 1, kLineEndDrop = 2 };

class TAscii : public TAbstractProtocol {
public:
    TAscii(TAbstractPort* port, uint16_t options);
    ~TAscii() override = default;

    void BeginSend() override;
    int16_t StepSend() override;
    void BeginReceive() override;
    int16_t StepReceive() override;

    // The settings, as the front end copies them.
    int16_t lfHandling = kLineEndPass;
    int16_t crHandling = kLineEndPass;
    uint16_t charDelay = 0; // ticks between characters; 0 sends a line at once
    uint16_t lineDelay = 0; // ticks after each line
    int16_t waitForPace = 0;
    uint8_t paceChar = 0;
    uint8_t eolChar = 10;
    int16_t expandBlanks = 1;
    int16_t expandTabs = 1;
    int16_t strip8thBit = 0;
    int16_t useTranslation = 0;
    int16_t displayText = 0;
    uint16_t timeout = 540; // ticks of silence that end a capture

    int16_t State() const { return state_; }
    static constexpr size_t kBufferSize = 1024;

private:
    // Builds the next line to send; true when it ended with the end-of-line character.
    bool AssembleLine();
    // Received bytes converted into the output and written.
    void ConvertAndWrite();
    bool WriteOutput();
    void Show(const uint8_t* bytes, size_t count);
    void Store(uint8_t byte) {
        if (lineLength_ < kBufferSize)
            line_[lineLength_++] = byte;
    }

    int16_t state_ = 0;
    TTickTimer waitTimer_;
    uint16_t savedStatus_ = 0;
    int16_t sourceDone_ = 0;
    int16_t lineEnded_ = 0;
    uint16_t lineLength_ = 0;
    std::vector<uint8_t> line_;
    uint16_t lineIndex_ = 0;
    std::vector<uint8_t> read_;
    uint16_t readCount_ = 0;
    uint16_t readIndex_ = 0;
    uint16_t outLength_ = 0; // receiving: converted bytes waiting in read_
    bool eventRaised_ = false;
};
