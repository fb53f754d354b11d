// The interpreter of one compiled script image. It never runs by itself: the session
// gives it slices (RunSlice, or PollWhenEvents and ExecuteStep), the received-data path
// feeds it every block, the keyboard every typed character and key while it runs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tick_timer.h"
#include "platform/sys/library_call.h"
#include "script/runtime/file_search.h"
#include "script/runtime/input_queue.h"
#include "script/runtime/script_host.h"
#include "script/runtime/script_string.h"
#include "script/runtime/when_events.h"
#include "script/script_image.h"
#include "terminal/string_matcher.h"

// Run-time error codes (message string 600 + code).
enum EScriptError : int32_t {
    kErrInvalidOpcode = 1,
    kErrEndOfFile = 2,
    kErrStop = 3,
    kErrReturnWithoutGosub = 4,
    kErrMath = 5,
    kErrSubscript = 6,
    kErrLibraryNotFound = 7,
    kErrFunctionNotFound = 8,
    kErrFileNumber = 9,
    kErrOpenFile = 10,
    kErrPathNotFound = 11,
    kErrRename = 12,
    kErrTimeout = 13,
    kErrWhenScope = 14,
};

enum EWaitKind : int16_t {
    kWaitNone = 0,
    kWaitInput = 1,
    kWaitFor = 2,
    kWaitDelay = 3,
    kWaitTransfer = 4,
    kWaitModal = 5,
};

struct TValueCell {
    // 'I' number (integer or real bits), 'S' string handle, 'H' a library argument's
    // address (ABSADDR, STRTOCSTR): only the library call that takes it resolves it.
    uint8_t type = 0;
    int32_t value = 0;
};

class TScriptExecutor {
public:
    static constexpr int32_t kSegmentSize = 32768;
    static constexpr int32_t kReservedBytes = 16;
    static constexpr size_t kReceiveCap = 64 * 1024;
    static constexpr size_t kTypedCap = 4 * 1024;
    static constexpr size_t kKeyNameCap = 256;
    static constexpr size_t kMaxActivations = 4096; // catch records and GOSUB returns each
    static constexpr size_t kMaxWhenEvents = 1024;
    static constexpr size_t kMaxString = 65535;
    static constexpr uint32_t kSliceMs = 100;
    // Opcodes of one slice at most, whatever the clock does.
    static constexpr int kSliceOpcodes = 200000;
    // The clock costs more than a step: a slice reads it every that many steps.
    static constexpr int kStepsPerClockRead = 64;
    static constexpr int kLineSize = 256;

    // Loads the image file; a missing or short file leaves nothing to run.
    TScriptExecutor(TScriptHost& host, const std::string& path,
                    std::unique_ptr<TScriptDebugger> debugger = nullptr);
    // An image already in memory; name is the display name's source.
    TScriptExecutor(TScriptHost& host, std::string image, const std::string& name,
                    std::unique_ptr<TScriptDebugger> debugger);
    virtual ~TScriptExecutor();
    TScriptExecutor(const TScriptExecutor&) = delete;
    TScriptExecutor& operator=(const TScriptExecutor&) = delete;

    const char* GetScriptName() const { return displayName_.c_str(); }
    bool IsRunning() const { return !image_.empty() && !ended_ && error_ == 0; }
    // One opcode, or one look at the wait; 0: do not call again in this slice.
    int16_t ExecuteStep();
    void PollWhenEvents();
    // The pump's slice: PollWhenEvents, then steps for at most budgetMs milliseconds and
    // kSliceOpcodes opcodes. Returns the steps run.
    int RunSlice(uint32_t budgetMs = kSliceMs);
    int FeedReceivedData(const char* bytes, int count);
    void FeedTypedChar(char c);
    int16_t FeedKeyDown(uint16_t virtualKey, uint16_t keyFlags);

    // How it stopped: the fatal code (0 none), and for a failed check the text naming it.
    int32_t FatalError() const { return error_; }
    const std::string& FatalDetail() const { return fatalDetail_; }
    bool Ended() const { return ended_; }
    const std::string& ChainName() const { return chainName_; }
    void SetChainName(std::string name) { chainName_ = std::move(name); }

    // The script's state, for built-ins, the debugger and tests.
    int32_t ProgramCounter() const { return pc_; }
    int32_t OpcodeAddress() const { return opPc_; }
    int16_t WaitKind() const { return waitKind_; }
    int16_t Busy() const { return busy_; }
    int32_t ErrorCode() const { return err_; }
    int StackDepth() const { return depth_; }
    const TValueCell& Cell(int i) const { return stack_[size_t(i)]; }
    int32_t GlobalSize() const { return globalSize_; }
    int32_t FrameTop() const { return frameTop_; }
    int16_t RoutineNumber() const { return routine_; }
    size_t Activations() const { return catches_.size(); }
    size_t WhenEventCount() const { return events_.size(); }
    TWhenEvent* WhenEventAt(size_t i) { return events_[i].get(); }
    size_t FiredEvents() const { return fired_.size(); }
    TScriptStringPool& Strings() { return strings_; }
    TScriptHost& Host() { return host_; }
    TScriptDebugger* Debugger() { return debugger_.get(); }
    // The debugger goes first: the script runs on without stops.
    void DetachDebugger() { (void)debugger_.release(); }
    size_t DroppedReceived() const { return droppedReceived_; }
    TInputQueue<char>& ReceiveQueue() { return received_; }
    TInputQueue<char>& TypedKeys() { return typed_; }
    TInputQueue<std::string>& KeyNames() { return keyNames_; }
    float LastRandom() const { return lastRandom_; }

    // Value stack. Popping a string hands its reference to the caller.
    void PushInteger(int32_t v);
    void PushReal(float x);
    void PushString(uint32_t handle); // adds a reference
    void PushNewString(std::string_view text);
    int32_t PopValue();
    float PopReal();
    TStringRef PopString();
    void DropValue();
    int PopChannel();

    // Variable memory. Offsets are checked: the span lies inside the segment, else the
    // script stops naming the check. Writing releases the strings it overwrites.
    int32_t LocalOffset(int32_t n) const { return globalSize_ + frameTop_ + n; }
    const uint8_t* ReadVariable(int32_t offset, int32_t length, bool quiet = false);
    uint8_t* WriteVariable(int32_t offset, int32_t length, bool quiet = false);
    // The string a string variable holds (0 none).
    uint32_t StringVariable(int32_t offset);

    TAbsFile* Channel(int n) { return n >= 0 && n < 10 ? channels_[size_t(n)].get() : nullptr; }
    void SetChannel(int n, std::unique_ptr<TAbsFile> file);
    int16_t DefaultChannel() const { return defaultChannel_; }
    TFileSearches& Searches() { return searches_; }

    // A catchable error: unwinds to the innermost routine's handler. Called from an opcode
    // or built-in, it leaves that at once (by an exception the step catches).
    [[noreturn]] void RaiseScriptError(int32_t code);
    // A fatal error: the script stops at the end of the step.
    void SetFatalError(int32_t code);
    // A check of the image or the script's state failed: stops at once naming it.
    [[noreturn]] void Violation(const std::string& check, int64_t value);
    [[noreturn]] void NotAvailable(const std::string& what);
    // Stops the script with the error code and the text saying why.
    [[noreturn]] void Refuse(int32_t code, const std::string& why);
    // As END: the script ends after this opcode.
    void EndScript() {
        ended_ = true;
        yield_ = true;
    }
    int16_t SetSwitchIfGiven(int16_t& setting, int32_t value);
    void RequestYield() { yield_ = true; }

    // Waits that built-ins start.
    void StartWaitFor(const std::string& pattern, int32_t ticks);
    void StartDelay(uint32_t milliseconds);
    void StartTransferWait();
    void SetModal(bool on) { waitKind_ = on ? kWaitModal : kWaitNone; }

    // The 15-bit generator of RND (0 to 32767) and its seed.
    int Rand();
    void SeedRandom(uint32_t seed) { randState_ = seed; }
    void SetLastRandom(float x) { lastRandom_ = x; }

    // Script dialogs (RUNDIALOG's host): calls a dialog's routine with the record's offset as
    // its argument, so that the following steps run it; its LEAVE hands the result to the
    // host's DialogHandlerDone. False when the script stopped (an address outside the code).
    bool CallDialogRoutine(int32_t address, int32_t record, bool startup);
    // A dynamic string variable's text and a new text for it (the old one released).
    std::string StringVariableText(int32_t offset);
    void StoreStringVariable(int32_t offset, std::string_view text);
    // Runs f, which may stop the script or raise an error, from outside a step (a dialog's
    // window code): false when it did either.
    template <class F> bool Guarded(F&& f) {
        try {
            f();
            return true;
        } catch (const TStop&) {
        } catch (const TUnwind&) {
        }
        return false;
    }

    // _WHENENABLE and _WHENDISABLE: every event of the name, all for ""; _WHENCLEAR: the
    // first of the name, all (last first) for "". Names compare ignoring case. An event
    // whose handler runs is deleted once the handler has returned.
    void EnableWhenEvents(std::string_view name, bool on);
    void ClearWhenEvents(std::string_view name);

    // A WHEN event fires (TWhenEvent::Fire).
    void FireWhenEvent(TWhenEvent& event);

private:
    struct TUnwind {};
    struct TStop {};
    struct TCatchRecord {
        int16_t previousRoutine;
        int16_t depth;
        int32_t handler;
    };

    void Load(std::string image, const std::string& path);
    void Fetch(void* buffer, int32_t n);
    template <class T> T FetchValue();
    void RunOpcode(uint8_t op);
    void ExecuteOpcode();
    void Unwind(int32_t code);
    void CheckJumpTarget(int32_t target);
    void CheckSpan(int32_t offset, int32_t length);
    void ReleaseStringsIn(int32_t offset, int32_t length);
    bool StepWait();
    void FinishInput();

    // Opcodes (script_opcodes.cpp).
    void OpCallLib();
    void OpAbsAddr();
    void OpStrToCStr();
    void OpCStrToStr();
    void PushLibraryHandle(int32_t offset, std::string text, bool isText);
    void* ResolveLibraryHandle(int32_t index, int32_t size);
    void OpCallBuiltin();
    void OpEnter();
    void OpJump();
    void OpLeave();
    void OpIntOp();
    void OpRealOp();
    void OpStrOp();
    void OpPushStr();
    void OpCopyBlock();
    void OpRunDialog();
    void OpLoadFixStr();
    void OpStoreFixStr();
    void OpLoadInt();
    void OpStoreInt();
    void OpLoadStr();
    void OpStoreStr();
    void OpFreeStr();
    void OpClear();
    void OpInput(int conversion);
    void OpPrint(uint8_t op);
    void OpWhenEvent();
    void OpEndWhen();
    void Convert(int conversion);
    void CallBuiltin(uint16_t number); // builtin_calls.cpp

    TScriptHost& host_;
    std::string displayName_;
    std::string image_;
    int32_t pc_ = scriptimage::kHeaderSize;
    int32_t opPc_ = 0;
    std::unique_ptr<TScriptDebugger> debugger_;
    int16_t busy_ = 0;
    bool ended_ = false;
    std::string chainName_;
    TInputQueue<char> received_{kReceiveCap};
    TInputQueue<char> typed_{kTypedCap};
    TInputQueue<std::string> keyNames_{kKeyNameCap};
    size_t droppedReceived_ = 0;
    int32_t error_ = 0;
    std::string fatalDetail_;
    std::string savedDirectory_;
    int16_t waitKind_ = kWaitNone;
    bool yield_ = false;
    int32_t globalSize_ = 0;
    int32_t dataTable_ = 0;
    int32_t codeEnd_ = 0;
    std::vector<uint8_t> segment_;
    std::vector<bool> stringSlots_; // a string variable starts at this segment byte
    int32_t frameTop_ = 0;
    std::array<TValueCell, scriptimage::kValueStackCells> stack_{};
    int depth_ = 0;
    int16_t routine_ = -1;
    std::vector<TCatchRecord> catches_;
    int32_t err_ = 0;
    std::array<std::unique_ptr<TAbsFile>, 10> channels_;
    char inputLine_[kLineSize] = {};
    TTickTimer inputTimer_;
    int inputChannel_ = -1;
    int inputConversion_ = 0;
    TTickTimer waitForTimer_;
    TStringMatcher waitForMatcher_;
    uint32_t delayDeadline_ = 0;
    std::vector<std::unique_ptr<TWhenEvent>> events_;
    std::vector<TWhenEvent*> fired_;
    std::vector<std::unique_ptr<TWhenEvent>> retired_; // cleared while their handler ran
    int32_t pendingWhenGoto_ = 0;
    // An error a dialog's routine left unhandled, raised again behind RUNDIALOG.
    int32_t dialogRoutineError_ = 0;
    std::vector<int32_t> gosubs_;
    int16_t defaultChannel_ = 9;
    TScriptStringPool strings_;
    TFileSearches searches_;
    uint32_t randState_ = 1;
    // Library calls: the loaded libraries, the addresses and texts their arguments point
    // at (alive until the call returns), and the last call's result for CSTRTOSTR.
    struct TLibraryHandle {
        bool used = false;
        bool isText = false;
        int32_t offset = 0;
        std::string text;
    };
    std::unique_ptr<TSharedLibraries> libraries_;
    std::array<TLibraryHandle, scriptimage::kValueStackCells> libraryHandles_{};
    uint64_t libraryResult_ = 0;
    int32_t libraryResultPc_ = -1; // the address behind the CALLLIB that left it
    float lastRandom_ = 0.0f;
};
