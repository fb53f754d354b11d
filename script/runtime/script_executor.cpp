/*
 * Runs a compiled script image one opcode at a time, in slices the session asks for. Loading
 * checks the header and then sets the program counter behind it; a refused image leaves nothing to
 * run. Each step either looks at the pending wait or fetches and carries out an opcode, which
 * works on the value stack, the variable segment and the reference-counted strings. Catchable
 * errors move the program counter to the innermost handler, while fatal ones record a code that
 * makes IsRunning false. Both leave an opcode by exceptions that must not escape the step.
 */
#include "script/runtime/script_executor.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "platform/sys/clock.h"
#include "platform/sys/host_files.h"
#include "terminal/key_names.h"

using namespace scriptimage;

namespace {

std::string DisplayName(const std::string& path) {
    std::string name = hostfs::FileNamePart(path);
    // toupper is undefined for negative values, so a char above 127 has to go through unsigned
    // char first.
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name.substr(0, 79);
}

// Builds the number from the highest byte down, so the result does not depend on the machine's
// byte order: the bytes 10 02 00 00 (hex) give 0x210, which is 528. The caller makes sure that
// four bytes are there.
int32_t ReadLe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + size_t(i)]);
    return int32_t(v);
}

// The result is signed: the bytes FF FF give -1. A static area size above 32767 therefore arrives
// negative, and Load's range check stops it.
int16_t ReadLe16(const std::string& s, size_t at) {
    return int16_t(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

} // namespace

TScriptExecutor::TScriptExecutor(TScriptHost& host, const std::string& path,
                                 std::unique_ptr<TScriptDebugger> debugger)
    : host_(host), displayName_(DisplayName(path)), debugger_(std::move(debugger)) {
    std::string image;
    // A failed read may leave part of the file in the string; clearing it makes Load take the same
    // way out as for an empty image.
    if (!hostfs::ReadWholeFile(path, image))
        image.clear();
    Load(std::move(image), path);
}

TScriptExecutor::TScriptExecutor(TScriptHost& host, std::string image, const std::string& name,
                                 std::unique_ptr<TScriptDebugger> debugger)
    : host_(host), displayName_(DisplayName(name)), debugger_(std::move(debugger)) {
    Load(std::move(image), name);
}

void TScriptExecutor::Load(std::string image, const std::string& path) {
    for (int16_t bi : {int16_t(138), int16_t(109)}) // TIMEOUT, HOSTECHO
        if (int16_t* s = host_.Switch(bi))
            *s = 0;
    if (debugger_)
        debugger_->SetExecutor(this);
    // The channels are made before the image is looked at, so they exist even when it is refused.
    // The host receives an executor that has no code and no segment yet.
    channels_[0] = host_.MakeConsoleChannel(*this);
    channels_[9] = host_.MakeCommChannel(*this);
    savedDirectory_ = hostfs::CurrentDirectory();
    segment_.assign(kSegmentSize, 0);
    stringSlots_.assign(kSegmentSize, false);
    // image_ is still empty on this return and the next, and that alone keeps IsRunning false. The
    // size check also has to come before the header fields are read.
    if (image.size() <= kHeaderSize)
        return;
    if (std::memcmp(image.data(), kMagicBytes, 4) != 0 ||
        static_cast<uint8_t>(image[kOffVersion]) != kVersion ||
        ReadLe16(image, kOffBuiltinCount) != kBuiltinCount) {
        host_.ReportNeedsRecompile(path);
        return;
    }
    image_ = std::move(image);
    globalSize_ = ReadLe16(image_, kOffStaticSize);
    dataTable_ = ReadLe32(image_, kOffDataTable);
    // The code ends where the data table begins; Fetch and the jump checks use this bound.
    codeEnd_ = dataTable_;
    pc_ = kHeaderSize;
    try {
        if (globalSize_ < 0 || globalSize_ > kSegmentSize - kReservedBytes)
            Violation("static area size in the header", globalSize_);
        if (dataTable_ < int32_t(kHeaderSize) || size_t(dataTable_) > image_.size())
            Violation("data table offset in the header", dataTable_);
    } catch (const TStop&) {
    }
}

TScriptExecutor::~TScriptExecutor() {
    if (int16_t* s = host_.Switch(109))
        *s = 0;
    // The channels were made with a reference to this executor, so they go while its queues and
    // strings still exist.
    for (auto& c : channels_)
        c.reset();
    if (debugger_) {
        debugger_->SetExecutor(nullptr);
        debugger_.reset();
    }
    if (!savedDirectory_.empty() && hostfs::CurrentDirectory() != savedDirectory_)
        hostfs::ChangeDirectory(savedDirectory_);
}

// ---- stepping ----

int16_t TScriptExecutor::ExecuteStep() {
    // A nonzero count means an opcode is still being carried out further up the call stack, so a
    // nested call does nothing. FireWhenEvent sets the count to 0 to let the handler's steps run.
    if (busy_ != 0 || !IsRunning())
        return 0;
    if (waitKind_ != kWaitNone)
        return StepWait() ? 1 : 0;
    if (debugger_ && !debugger_->CheckBreakpoint(pc_))
        return 0;
    ++busy_;
    yield_ = false;
    try {
        // When an exception arrives here the work is done: for TUnwind, Unwind has set pc_ to the
        // handler or recorded a fatal error, and for TStop error_ is set.
        ExecuteOpcode();
    } catch (const TUnwind&) {
    } catch (const TStop&) {
    }
    // If an event fired during the opcode the count is already 0, and the limit keeps it from
    // becoming -1, which would block further steps.
    busy_ = int16_t(std::max(0, busy_ - 1));
    return yield_ || !IsRunning() ? 0 : 1;
}

void TScriptExecutor::ExecuteOpcode() {
    // Kept before Fetch moves pc_, so that error texts name the start of the opcode and not a
    // place among its operands.
    opPc_ = pc_;
    uint8_t op = 0;
    Fetch(&op, 1);
    if (op > OP_LAST) {
        SetFatalError(kErrInvalidOpcode);
        return;
    }
    RunOpcode(op);
}

int TScriptExecutor::RunSlice(uint32_t budgetMs) {
    PollWhenEvents();
    const uint32_t start = GetTickCount();
    int steps = 0;
    while (IsRunning() && steps < kSliceOpcodes) {
        if (steps % kStepsPerClockRead == 0) {
            const uint32_t now = GetTickCount();
            // A tick count below the start means the 32-bit counter has wrapped; the slice then
            // just ends early.
            if (now < start || now - start > budgetMs)
                break;
        }
        ++steps;
        if (ExecuteStep() == 0)
            break;
    }
    return steps;
}

bool TScriptExecutor::StepWait() {
    const bool endNow = debugger_ && debugger_->WaitEndRequested();
    const bool timeoutNow = debugger_ && debugger_->WaitTimeoutRequested();
    switch (waitKind_) {
    case kWaitInput: {
        TAbsFile* ch = Channel(inputChannel_);
        // A line that is complete wins over a timeout found in the same look.
        if ((ch && ch->ContinueLine()) || endNow) {
            waitKind_ = kWaitNone;
            FinishInput();
            return true;
        }
        if (!ch || inputTimer_.Expired() || timeoutNow) {
            // Calls Unwind and not RaiseScriptError, because ExecuteStep runs StepWait outside its
            // try block. A channel closed meanwhile gives error 9, a real timeout error 13.
            Unwind(ch ? kErrTimeout : kErrFileNumber);
            return true;
        }
        return false;
    }
    case kWaitFor: {
        std::string keys;
        for (char c; typed_.Take(c);)
            keys.push_back(c);
        if (!keys.empty())
            host_.SendToRemote(keys);
        // Taking stops at the character that completes the match, so what follows it stays queued
        // for the script's next read.
        for (char c; received_.Take(c);)
            if (waitForMatcher_.Match(c)) {
                waitKind_ = kWaitNone;
                return true;
            }
        if (endNow) {
            waitKind_ = kWaitNone;
            return true;
        }
        if (waitForTimer_.Expired() || timeoutNow) {
            Unwind(kErrTimeout);
            return true;
        }
        return false;
    }
    case kWaitDelay:
        // The signed difference stays right when the tick counter wraps: with the deadline at 0x10
        // and the clock at 0xFFFFFFF0 it is -32, so the wait goes on.
        if (int32_t(GetTickCount() - delayDeadline_) >= 0 || endNow) {
            waitKind_ = kWaitNone;
            return true;
        }
        return false;
    case kWaitTransfer:
        waitKind_ = kWaitNone;
        try {
            PushInteger(host_.TransferResult());
        } catch (const TStop&) {
        }
        return IsRunning();
    default:
        return false;
    }
}

// Does the conversion that the input opcode put off until the line was complete. It runs outside
// ExecuteStep's try block and so catches both exceptions itself.
void TScriptExecutor::FinishInput() {
    try {
        Convert(inputConversion_);
    } catch (const TUnwind&) {
    } catch (const TStop&) {
    }
}

void TScriptExecutor::StartWaitFor(const std::string& pattern, int32_t ticks) {
    waitForMatcher_.SetPattern(pattern.c_str());
    // A limit of -1 (none given) waits a day.
    waitForTimer_.Set(ticks);
    waitKind_ = kWaitFor;
}

void TScriptExecutor::StartDelay(uint32_t milliseconds) {
    delayDeadline_ = GetTickCount() + milliseconds;
    waitKind_ = kWaitDelay;
}

void TScriptExecutor::StartTransferWait() {
    waitKind_ = kWaitTransfer;
    // Ends the slice, because the next look at this wait already takes the host's result and
    // pushes it.
    yield_ = true;
}

// ---- WHEN events and input ----

void TScriptExecutor::PollWhenEvents() {
    if (!IsRunning())
        return;
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i]->enabled && events_[i]->Idle())
            events_[i]->Check();
}

// Saves where the script was, and drops the current wait so that the next step runs the handler
// instead of looking at it. The saved catch depth tells Unwind whether an error leaves this
// handler. fired_ only points to the event and does not own it.
void TScriptExecutor::FireWhenEvent(TWhenEvent& e) {
    e.savedPc = pc_;
    e.savedWaitKind = waitKind_;
    e.savedBusy = busy_;
    e.savedCatchDepth = catches_.size();
    fired_.push_back(&e);
    pc_ = e.handlerAddress;
    waitKind_ = kWaitNone;
    busy_ = 0;
}

int TScriptExecutor::FeedReceivedData(const char* bytes, int count) {
    if (count <= 0)
        return 0;
    // Feeding never fires an event, so each one takes the whole block in turn.
    for (size_t k = 0; k < events_.size(); ++k)
        if (events_[k]->enabled && events_[k]->Idle())
            events_[k]->Feed(std::string_view(bytes, size_t(count)));
    // When the queue is full the oldest bytes give way and are counted, so the whole block is
    // always reported as taken.
    droppedReceived_ += received_.PutAllDroppingOldest(bytes, size_t(count));
    return count;
}

void TScriptExecutor::FeedTypedChar(char c) {
    if (!typed_.Put(c))
        host_.Beep();
}

int16_t TScriptExecutor::FeedKeyDown(uint16_t virtualKey, uint16_t keyFlags) {
    if (virtualKey == 8 || virtualKey == 9 || virtualKey == 13)
        return 0;
    const char* name = GetKeyNameByCode(virtualKey, (keyFlags >> 8) & 1);
    if (!name)
        return 0;
    if (!keyNames_.Put(name))
        host_.Beep();
    return 1;
}

void TScriptExecutor::SetChannel(int n, std::unique_ptr<TAbsFile> file) {
    if (n >= 0 && n < 10)
        channels_[size_t(n)] = std::move(file);
}

// ---- errors ----

void TScriptExecutor::SetFatalError(int32_t code) {
    // The first error stays; a later one must not hide the cause.
    if (error_ == 0)
        error_ = code;
}

// Must run below something that catches TStop, such as ExecuteStep, FinishInput or Guarded.
void TScriptExecutor::Violation(const std::string& check, int64_t value) {
    if (error_ == 0) {
        error_ = kErrInvalidOpcode;
        fatalDetail_ = "Damaged script: " + check + " (" + std::to_string(value) + ") at offset " +
                       std::to_string(opPc_);
    }
    throw TStop{};
}

void TScriptExecutor::NotAvailable(const std::string& what) {
    if (error_ == 0) {
        error_ = kErrInvalidOpcode;
        fatalDetail_ =
            what + " is not available in this version (offset " + std::to_string(opPc_) + ")";
    }
    throw TStop{};
}

void TScriptExecutor::Refuse(int32_t code, const std::string& why) {
    if (error_ == 0) {
        error_ = code;
        fatalDetail_ = why;
    }
    throw TStop{};
}

void TScriptExecutor::RaiseScriptError(int32_t code) {
    Unwind(code);
    throw TUnwind{};
}

// Sets the script up to go on at the innermost catch record's handler without throwing. Code 0
// raises the error already in err_ again. The record itself stays on catches_.
void TScriptExecutor::Unwind(int32_t code) {
    if (code != 0)
        err_ = code;
    if (catches_.empty()) {
        SetFatalError(err_ != 0 ? err_ : kErrInvalidOpcode);
        return;
    }
    const TCatchRecord& top = catches_.back();
    while (depth_ > top.depth && depth_ > 0)
        DropValue();
    // WHEN handlers running in this activation are left for good.
    while (!fired_.empty() && fired_.back()->savedCatchDepth >= catches_.size()) {
        fired_.back()->savedPc = 0;
        fired_.pop_back();
    }
    waitKind_ = kWaitNone;
    if (top.handler < int32_t(kHeaderSize) || top.handler >= codeEnd_) {
        // Recorded by hand because Violation would throw, and StepWait calls this where nothing
        // catches it.
        if (error_ == 0) {
            error_ = kErrInvalidOpcode;
            fatalDetail_ = "Damaged script: error handler address (" + std::to_string(top.handler) +
                           ") at offset " + std::to_string(opPc_);
        }
        return;
    }
    pc_ = top.handler;
}

int16_t TScriptExecutor::SetSwitchIfGiven(int16_t& setting, int32_t value) {
    const int16_t old = setting;
    if (value != kOmittedArgument)
        setting = int16_t(value);
    return old;
}

// ---- code, stack and variables ----

void TScriptExecutor::Fetch(void* buffer, int32_t n) {
    // Subtracting n from the end avoids an overflow in pc_ + n. With codeEnd_ at 1000, a 4-byte
    // operand may start at 996 but not at 997.
    if (pc_ < int32_t(kHeaderSize) || pc_ > codeEnd_ - n)
        Violation("program counter outside the code", pc_);
    std::memcpy(buffer, image_.data() + pc_, size_t(n));
    pc_ += n;
}

void TScriptExecutor::CheckJumpTarget(int32_t target) {
    if (target < int32_t(kHeaderSize) || target >= codeEnd_)
        Violation("jump target outside the code", target);
}

void TScriptExecutor::PushInteger(int32_t v) {
    if (depth_ >= kValueStackCells)
        Violation("value stack overflow", depth_);
    stack_[size_t(depth_++)] = {'I', v};
}

// The bits go into an 'I' cell unchanged, 1.0 as 1065353216. The cell does not tell reals from
// integers, so the code that pops it has to know.
void TScriptExecutor::PushReal(float x) {
    PushInteger(std::bit_cast<int32_t>(x));
}

void TScriptExecutor::PushString(uint32_t handle) {
    if (depth_ >= kValueStackCells)
        Violation("value stack overflow", depth_);
    strings_.AddRef(handle);
    stack_[size_t(depth_++)] = {'S', int32_t(handle)};
}

void TScriptExecutor::PushNewString(std::string_view text) {
    if (text.size() > kMaxString)
        Violation("string longer than 65535 bytes", int64_t(text.size()));
    PushString(strings_.New(text));
}

int32_t TScriptExecutor::PopValue() {
    if (depth_ <= 0)
        Violation("value stack underflow", 0);
    const TValueCell c = stack_[size_t(--depth_)];
    // The stack's reference is given up here, so the returned number must not be used as a string
    // handle; PopString keeps the reference.
    if (c.type == 'S')
        strings_.Release(uint32_t(c.value));
    return c.value;
}

float TScriptExecutor::PopReal() {
    return std::bit_cast<float>(PopValue());
}

TStringRef TScriptExecutor::PopString() {
    if (depth_ <= 0)
        Violation("value stack underflow", 0);
    const TValueCell c = stack_[size_t(depth_ - 1)];
    if (c.type != 'S' || !strings_.Valid(uint32_t(c.value)))
        Violation("string expected on the value stack", c.value);
    --depth_;
    // The cell's reference passes to the returned object, so the count is neither raised nor
    // lowered here.
    return TStringRef(&strings_, uint32_t(c.value));
}

void TScriptExecutor::DropValue() {
    if (depth_ <= 0)
        Violation("value stack underflow", 0);
    const TValueCell c = stack_[size_t(depth_ - 1)];
    if (c.type != 'I' && c.type != 'S' && c.type != 'H')
        return;
    --depth_;
    if (c.type == 'S')
        strings_.Release(uint32_t(c.value));
}

int TScriptExecutor::PopChannel() {
    const int32_t n = PopValue();
    return n == -1 ? defaultChannel_ : n;
}

void TScriptExecutor::CheckSpan(int32_t offset, int32_t length) {
    if (length < 0)
        Violation("variable length", length);
    // Offsets do not count the reserved 16 bytes. A 4-byte variable fits at 32748 at the latest,
    // as 32748 + 16 + 4 is 32768. The 64-bit sum cannot overflow.
    if (offset < 0 || int64_t(offset) + kReservedBytes + length > kSegmentSize)
        Violation("variable offset outside the segment", offset);
}

const uint8_t* TScriptExecutor::ReadVariable(int32_t offset, int32_t length, bool quiet) {
    CheckSpan(offset, length);
    if (!quiet && debugger_)
        debugger_->VariableChanged(offset);
    return segment_.data() + offset + kReservedBytes;
}

uint8_t* TScriptExecutor::WriteVariable(int32_t offset, int32_t length, bool quiet) {
    CheckSpan(offset, length);
    // Releasing comes before the caller stores anything, so a caller that copies a string onto its
    // own variable needs a reference of its own first.
    ReleaseStringsIn(offset + kReservedBytes, length);
    if (!quiet && debugger_)
        debugger_->VariableChanged(offset);
    return segment_.data() + offset + kReservedBytes;
}

void TScriptExecutor::ReleaseStringsIn(int32_t at, int32_t length) {
    if (length <= 0)
        return;
    // A handle takes four bytes, so one that starts up to three bytes before the span is
    // overwritten too. For a write of 2 bytes at 36 the starts 33 to 37 are checked.
    for (int32_t i = std::max(0, at - 3); i < at + length && i < kSegmentSize; ++i)
        if (stringSlots_[size_t(i)]) {
            stringSlots_[size_t(i)] = false;
            uint32_t h;
            std::memcpy(&h, segment_.data() + i, 4);
            strings_.Release(h);
        }
}

// Only a marked slot counts as a handle, since other bytes there may be plain numbers. No
// reference is added for the caller.
uint32_t TScriptExecutor::StringVariable(int32_t offset) {
    CheckSpan(offset, 4);
    const size_t at = size_t(offset + kReservedBytes);
    if (!stringSlots_[at])
        return 0;
    uint32_t h;
    std::memcpy(&h, segment_.data() + at, 4);
    return h;
}

int TScriptExecutor::Rand() {
    // The unsigned product wraps at 32 bits by design, and the result comes from the upper half,
    // whose bits vary better than the low ones. Seed 1 gives 1103527590 and so returns 16838; the
    // same seed repeats the same series.
    randState_ = randState_ * 1103515245u + 12345u;
    return int((randState_ >> 16) & 0x7FFF);
}
