// A host for the script runtime tests: channels 0 and 9 that record what the script
// writes and read lines from the executor's queues, switches, and built-ins on demand.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "script/runtime/interactive_files.h"
#include "script/runtime/script_executor.h"

class TFakeChannel : public TAbsFile {
public:
    TFakeChannel(std::string& out, TInputQueue<char>& in) : out_(out), in_(in) {}
    bool IsEof() override { return false; }
    int32_t Loc() override { return 0; }
    int32_t Lof() override { return 0; }
    void Seek(int32_t) override {}
    void ReadRecord(uint8_t*) override {}
    bool HasInput() override { return !in_.Empty(); }
    char ReadChar() override {
        char c = 0;
        in_.Take(c);
        return c;
    }
    bool ReadLine(char* buffer, int16_t size) override {
        line_ = buffer;
        size_ = size;
        count_ = 0;
        return ContinueLine();
    }
    bool ContinueLine() override {
        for (char c; in_.Take(c);) {
            if (c == '\r') {
                line_[count_] = 0;
                return true;
            }
            if (c != '\n' && count_ + 1 < size_)
                line_[count_++] = c;
        }
        return false;
    }
    void Write(const char* data, int16_t count) override { out_.append(data, size_t(count)); }
    void WriteString(std::string_view text) override { out_.append(text); }
    void WriteNewline() override { out_.push_back('\n'); }

private:
    std::string& out_;
    TInputQueue<char>& in_;
    char* line_ = nullptr;
    int size_ = 0;
    int count_ = 0;
};

class TFakeHost : public TScriptHost {
public:
    std::unique_ptr<TAbsFile> MakeConsoleChannel(TScriptExecutor& x) override {
        return std::make_unique<TFakeChannel>(console, x.TypedKeys());
    }
    std::unique_ptr<TAbsFile> MakeCommChannel(TScriptExecutor& x) override {
        return std::make_unique<TFakeChannel>(line, x.ReceiveQueue());
    }
    bool CallBuiltin(TScriptExecutor& x, int16_t n) override { return builtin && builtin(x, n); }
    int16_t* Switch(int16_t n) override { return &switches[n]; }
    int CursorColumn() override { return column; }
    void Beep() override { ++beeps; }
    void SendToRemote(std::string_view bytes) override { sent.append(bytes); }
    void ReportNeedsRecompile(const std::string& path) override { recompile = path; }

    std::string line, console, sent, recompile;
    int beeps = 0;
    int column = 1;
    int16_t switches[154] = {};
    std::function<bool(TScriptExecutor&, int16_t)> builtin;
};

// A host whose console is the real console channel (key names first), its screen nowhere.
class TConsoleHost : public TFakeHost {
public:
    std::unique_ptr<TAbsFile> MakeConsoleChannel(TScriptExecutor& x) override {
        return std::make_unique<TConsoleFile>(x.TypedKeys(), x.KeyNames(), nullptr, echo);
    }
    int16_t echo = 0;
};

// Compiles the source with the real compiler; fails the test on a compile error.
std::string CompileScript(const std::string& source);
// Runs slices until the script stops or maxSlices ran.
void RunToEnd(TScriptExecutor& x, int maxSlices = 1000);

constexpr int16_t kWaitForBuiltin = 144;
constexpr int16_t kDelayBuiltin = 15;
// WAITFOR and DELAY through the executor's waits, as the session's built-ins will do.
bool WaitBuiltins(TScriptExecutor& x, int16_t n);
