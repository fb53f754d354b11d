// The two live channels of a script: the console (0: typed keys in, the screen out) and the
// line (9: received bytes in, the remote out). Output goes to whatever emulation is current
// when it is written; with the host-echo switch on they prompt, echo and edit a line for a
// remote caller.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "script/runtime/input_queue.h"
#include "script/runtime/script_host.h"

class TEmulation;

class TInteractiveFile : public TAbsFile {
public:
    using TEmulationCell = std::function<TEmulation*()>;
    TInteractiveFile(TInputQueue<char>& input, TEmulationCell emulation, const int16_t& hostEcho)
        : input_(input), emulation_(std::move(emulation)), hostEcho_(hostEcho) {}

    bool IsEof() override { return false; }
    int32_t Loc() override { return 0; }
    int32_t Lof() override { return 0; }
    void Seek(int32_t) override {}
    void ReadRecord(uint8_t*) override {}
    bool HasInput() override { return !input_.Empty(); }
    char ReadChar() override;
    bool ReadLine(char* buffer, int16_t size) override;
    bool ContinueLine() override;
    void WriteString(std::string_view text) override {
        Write(text.data(), int16_t(std::min<size_t>(text.size(), 32767)));
    }

protected:
    TEmulation* Emulation() const { return emulation_ ? emulation_() : nullptr; }
    bool Echo() const { return hostEcho_ != 0; }

private:
    TInputQueue<char>& input_;
    TEmulationCell emulation_;
    const int16_t& hostEcho_;
    char* line_ = nullptr;
    int size_ = 0;
    int count_ = 0;
};

// Channel 0: typed characters in (key names first), the terminal's screen out.
class TConsoleFile : public TInteractiveFile {
public:
    TConsoleFile(TInputQueue<char>& typed, TInputQueue<std::string>& keyNames,
                 TEmulationCell emulation, const int16_t& hostEcho)
        : TInteractiveFile(typed, std::move(emulation), hostEcho), keyNames_(keyNames) {}
    bool HasInput() override { return !keyNames_.Empty() || TInteractiveFile::HasInput(); }
    std::string ReadCharString() override;
    void Write(const char* data, int16_t count) override;
    void WriteNewline() override { Write("\r\n", 2); }

private:
    TInputQueue<std::string>& keyNames_;
};

// Channel 9: received bytes in, the remote out through the emulation's outgoing ring.
class TCommFile : public TInteractiveFile {
public:
    using TInteractiveFile::TInteractiveFile;
    void Write(const char* data, int16_t count) override;
    void WriteNewline() override;
};
