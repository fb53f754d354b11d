// The source-level debugger's model: the routines, statement lines, variables and source
// files of the debug file the compiler wrote next to the image, and the decision before
// every opcode whether the script goes on. Headless; the debugger's windows derive from it
// and show what it decides.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TScriptExecutor;

class TScriptDebugger {
public:
    struct TLineNumRec {
        int32_t codeAddress = 0;
        int16_t source = 0;
        int16_t line = 0; // counted from 0
        int16_t breakpoint = 0;
    };
    // Value kinds of a variable.
    // BYTE has no kind in the file; it is shown as a number.
    enum EKind : int16_t { kFixed = 0, kInteger = 1, kLong = 2, kReal = 3, kString = 4, kByte = 5 };
    struct TVariableRec {
        std::string name;
        int16_t indirect = 0; // the slot holds the variable's offset
        int16_t location = 0; // negative: relative to the routine's frame
        int16_t size = 0;
        int16_t firstBound = 0; // or the text length of a fixed string
        int16_t lastBound = -1; // -1: not an array
        int16_t kind = kFixed;
    };
    struct TFunctionRec {
        std::string name;
        int32_t codeAddress = 0;
        std::vector<TLineNumRec> lines;      // ascending by code address
        std::vector<TVariableRec> variables; // in the file's order
        const TVariableRec* FindVariable(std::string_view name) const;
    };
    struct TSourceRec {
        std::string fileName;
        int16_t lineCount = 0;
        std::vector<bool> breakpoints; // one bit per line, counted from 0
        bool named = false;            // its 'S' record was read
        bool Breakpoint(int line) const {
            return line >= 0 && size_t(line) < breakpoints.size() && breakpoints[size_t(line)];
        }
    };

    // A model with nothing in it: it never stops the script.
    TScriptDebugger() = default;
    // Reads the debug file; one that does not open leaves the model empty.
    explicit TScriptDebugger(const std::string& debugPath);
    virtual ~TScriptDebugger();
    TScriptDebugger(const TScriptDebugger&) = delete;
    TScriptDebugger& operator=(const TScriptDebugger&) = delete;

    // Replaces the model by the records of a debug file's text; a faulty record is left out.
    void LoadText(std::string_view text);
    bool Loaded() const { return loaded_; }

    // codeAddress: the routine's ENTER opcode; frameTop: global size plus frame top.
    virtual void EnterFunction(int32_t codeAddress, int32_t frameTop);
    virtual void LeaveFunction(int32_t frameTop);
    virtual void VariableChanged(int32_t offset) = 0;
    // A stop: the place to show.
    virtual void ShowLocation(int16_t source, int16_t line) {
        (void)source;
        (void)line;
    }
    // The statement at the stop runs once, then the script goes on.
    virtual void Resume();
    // Called before every opcode; false pauses the script there. Clears both wait requests.
    virtual bool CheckBreakpoint(int32_t programCounter);
    // Requests of the user during a wait: end it as if satisfied, or time it out.
    virtual bool WaitEndRequested() { return endWait_; }
    virtual bool WaitTimeoutRequested() { return timeoutWait_; }

    // Marks or unmarks the first statement line at or after the line of the source; false
    // when no statement lies there.
    bool ToggleBreakpoint(int16_t source, int16_t line);

    // Stepping: what the commands set before Resume.
    void SetStep() { step_ = true; }
    void SetTargetDepth(int16_t depth) { targetDepth_ = depth; }
    void RequestWaitEnd() { endWait_ = true; }
    void RequestWaitTimeout() { timeoutWait_ = true; }
    int16_t CallDepth() const { return callDepth_; }
    int16_t TargetDepth() const { return targetDepth_; }
    bool Paused() const { return paused_; }

    // The executor's view of the script, for watches and the Stop command.
    void SetExecutor(TScriptExecutor* executor) { executor_ = executor; }
    TScriptExecutor* Executor() const { return executor_; }
    int16_t GetWaitKind() const;
    // A frame-relative location as a data offset; others as they are.
    int32_t WatchOffset(int32_t location) const;
    // The variable bytes at the offset, read without reporting a change; null when the span
    // lies outside the variable segment or no script is there.
    const uint8_t* WatchAddress(int32_t offset, int32_t length) const;
    // The offset a watch of the variable reads: an indirect slot gives the offset it holds.
    int32_t WatchStorage(const TVariableRec& v) const;
    // A watched value as the watch list shows it.
    std::string WatchText(const TVariableRec& v, int32_t offset) const;

    const std::vector<TSourceRec>& Sources() const { return sources_; }
    const std::vector<TFunctionRec>& Functions() const { return functions_; }
    const TFunctionRec* MainFunction() const {
        return functions_.empty() ? nullptr : &functions_[0];
    }
    const TFunctionRec* CurrentFunction() const { return current_; }
    // A name looked up in the current routine, then in the main program.
    const TVariableRec* FindVariable(std::string_view name) const;

protected:
    TScriptExecutor* executor_ = nullptr;

private:
    std::vector<TSourceRec> sources_;
    std::vector<TFunctionRec> functions_;
    const TFunctionRec* current_ = nullptr;
    std::vector<const TFunctionRec*> callStack_;
    bool loaded_ = false;
    bool paused_ = false;
    bool resumeOnce_ = false;
    bool step_ = true;
    int16_t callDepth_ = 0;
    int16_t targetDepth_ = 0;
    bool endWait_ = false;
    bool timeoutWait_ = false;
};
