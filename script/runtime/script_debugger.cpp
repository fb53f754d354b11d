/*
 * Turns the text of a debug file into tables of sources and routines, then uses them to decide at
 * each opcode whether the script may go on. EnterFunction and LeaveFunction keep current_ on the
 * running routine, and CheckBreakpoint looks the program counter up in that routine's lines and
 * weighs stepping, depth and breakpoints. A watch goes from WatchStorage, which finds the offset,
 * through WatchAddress, which checks the span, to WatchText. current_ and callStack_ point into
 * functions_, so that vector must not change between loads.
 */
#include "script/runtime/script_debugger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/sys/host_files.h"
#include "script/runtime/script_executor.h"

namespace {

// Sources a debug file may name: the main source and its included files.
constexpr long kMaxSources = 1024;
// The largest int16_t, since line counts and line numbers are stored in 16 bits.
constexpr long kMaxLines = 32767;

// The tokens are views into the line, not copies; LoadText relies on this when it works out where
// a file name begins and ends.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token must be the number, so "12x" fails. On failure out keeps its old value.
bool Number(std::string_view t, long low, long high, long& out) {
    long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool Letter(std::string_view t, char& out) {
    if (t.size() != 1)
        return false;
    out = t[0];
    return true;
}

// The type part of a 'V' record from token i on; false when it is not one.
bool ReadType(const std::vector<std::string_view>& t, size_t i, TScriptDebugger::TVariableRec& v) {
    char letter = 0;
    if (i >= t.size() || !Letter(t[i++], letter))
        return false;
    // An array puts its bounds before the element type: "A 0 9 I" gives bounds 0 and 9, then reads
    // 'I', so size is 2, the size of one element and not of the array.
    if (letter == 'A') {
        long first = 0, last = 0;
        if (i + 2 >= t.size() || !Number(t[i], -32768, 32767, first) ||
            !Number(t[i + 1], -32768, 32767, last) || !Letter(t[i + 2], letter))
            return false;
        v.firstBound = int16_t(first);
        v.lastBound = int16_t(last);
        i += 3;
    }
    using K = TScriptDebugger;
    // The numeric and dynamic string types: a letter, a size and a value kind.
    static constexpr struct {
        char letter;
        int16_t size;
        int16_t kind;
    } kSimple[] = {{'B', 1, K::kByte},
                   {'I', 2, K::kInteger},
                   {'L', 4, K::kLong},
                   {'R', 4, K::kReal},
                   {'S', 4, K::kString}};
    for (const auto& s : kSimple)
        if (s.letter == letter) {
            v.size = s.size;
            v.kind = s.kind;
            return true;
        }
    switch (letter) {
    case 'F': {
        long n = 0;
        if (i >= t.size() || !Number(t[i], 1, 32767, n))
            return false;
        v.size = int16_t(n);
        // Outside an array firstBound is free and takes the text length; an array keeps its bounds
        // there and has the length in size alone. WatchText chooses between the two by the same
        // test.
        if (v.lastBound == -1)
            v.firstBound = int16_t(n);
        v.kind = K::kFixed;
        return true;
    }
    case 'T': {
        // A record: its field types up to the closing 't' are not shown.
        int depth = 1;
        // The opening 'T' is already read, so depth starts at 1. For "T I T B t t" it goes 1, 2,
        // 1, 0; a record that is not closed is refused.
        for (; i < t.size() && depth > 0; ++i)
            depth += t[i] == "T" ? 1 : t[i] == "t" ? -1 : 0;
        if (depth != 0)
            return false;
        // With size 0 the watch list shows a record as empty text.
        v.size = 0;
        v.kind = K::kFixed;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The comparison is exact, case included, and the first match in file order wins. The result
// points into the variables vector, so it is good until the model is loaded again.
const TScriptDebugger::TVariableRec*
TScriptDebugger::TFunctionRec::FindVariable(std::string_view name) const {
    for (const TVariableRec& v : variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

TScriptDebugger::TScriptDebugger(const std::string& debugPath) {
    std::string text;
    if (hostfs::ReadWholeFile(debugPath, text))
        LoadText(text);
}

TScriptDebugger::~TScriptDebugger() {
    // executor_ is null when the debugger was already detached, as when the user closed the
    // window, and then nothing is left to tell.
    if (executor_)
        executor_->DetachDebugger();
}

void TScriptDebugger::LoadText(std::string_view text) {
    sources_.clear();
    functions_.clear();
    // The saved callers point into functions_, which was just emptied. current_ is set anew at the
    // end.
    callStack_.clear();
    // The routine being read is collected here and moved to functions_ by its 'E' record or by the
    // next 'F' or 'M'.
    TFunctionRec open;
    bool inFunction = false;
    bool lastWasLine = false; // the record just before was a line record of this routine
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> t = Tokens(line);
        char kind = 0;
        if (t.empty() || !Letter(t[0], kind))
            continue;
        // The flag is cleared for each record and set again by an accepted 'L', so wasLine is true
        // just when two line records follow each other. Blank lines are skipped before this and do
        // not part them.
        const bool wasLine = std::exchange(lastWasLine, false);
        long a = 0, b = 0, c = 0;
        switch (kind) {
        case 'N':
            // Several 'N' records add up, and the upper limit shrinks with each: after 1000
            // sources at most 24 more are accepted.
            if (t.size() == 2 && Number(t[1], 0, kMaxSources - long(sources_.size()), a))
                sources_.resize(sources_.size() + size_t(a));
            break;
        case 'S': {
            // The name is everything between the number and the line count: paths may hold
            // blanks.
            if (t.size() < 4 || !Number(t[1], 0, long(sources_.size()) - 1, a) ||
                !Number(t.back(), 0, kMaxLines, c))
                break;
            // In "S 0 C:\My Files\a 120" the name spans the tokens "C:\My" and "Files\a". Cutting
            // it from the line by their positions keeps the blanks between them as they were.
            const size_t from = size_t(t[2].data() - line.data());
            const size_t to = size_t(t[t.size() - 2].data() + t[t.size() - 2].size() - line.data());
            TSourceRec& s = sources_[size_t(a)];
            // A source is named once: line records already read rely on its line count.
            if (s.named)
                break;
            s.named = true;
            s.fileName = std::string(line.substr(from, to - from));
            s.lineCount = int16_t(c);
            // The bits are sized by the line count, and ToggleBreakpoint checks its index against
            // that size.
            s.breakpoints.assign(size_t(c), false);
            break;
        }
        case 'F':
        case 'M': {
            // 'F' carries a name and an address, 'M' the address alone, so the address is the last
            // token in both.
            const size_t need = kind == 'F' ? 3 : 2;
            if (t.size() != need || !Number(t[need - 1], 0, INT32_MAX, a))
                break;
            if (inFunction)
                functions_.push_back(std::move(open));
            open = TFunctionRec{};
            open.name = kind == 'F' ? std::string(t[1]) : std::string("MAIN");
            open.codeAddress = int32_t(a);
            inFunction = true;
            break;
        }
        case 'L': {
            // The checks depend on their order: b must be proven a valid index before sources_[b]
            // is read. A source not yet named has line count 0, which leaves the range 1 to 0
            // empty, so a line record counts only after its source's 'S' record.
            if (!inFunction || t.size() != 4 || !Number(t[1], 0, INT32_MAX, a) ||
                !Number(t[2], 0, long(sources_.size()) - 1, b) ||
                !Number(t[3], 1, sources_[size_t(b)].lineCount, c))
                break;
            // The last line record of an address wins.
            if (wasLine && !open.lines.empty() && open.lines.back().codeAddress == int32_t(a)) {
                open.lines.back().source = int16_t(b);
                open.lines.back().line = int16_t(c - 1);
            } else {
                // Lines count from 1 in the file and from 0 in the model.
                open.lines.push_back({int32_t(a), int16_t(b), int16_t(c - 1), 0});
            }
            lastWasLine = true;
            break;
        }
        case 'V': {
            TVariableRec v;
            char where = 0;
            if (!inFunction || t.size() < 5 || !Letter(t[2], where) ||
                !Number(t[3], -32768, 32767, a))
                break;
            v.name = std::string(t[1]);
            v.indirect = where == 'I' ? 1 : 0;
            v.location = int16_t(a);
            // ReadType may have filled part of v before it fails; v is then dropped, and the
            // routine's other variables stay.
            if (ReadType(t, 4, v))
                open.variables.push_back(std::move(v));
            break;
        }
        case 'E':
            if (inFunction)
                functions_.push_back(std::move(open));
            open = TFunctionRec{};
            inFunction = false;
            break;
        default:
            break;
        }
        // The break inside the switch leaves just the switch, so the end record is tested again
        // here to leave the loop.
        if (kind == 'Q')
            break;
    }
    // The searches rely on ascending code addresses, which the compiler writes; a file
    // that does not keep them is put in order here.
    for (TFunctionRec& f : functions_)
        std::stable_sort(f.lines.begin(), f.lines.end(),
                         [](const TLineNumRec& x, const TLineNumRec& y) {
                             return x.codeAddress < y.codeAddress;
                         });
    // functions_ has its final size from here on, so pointers into it stay good until the next
    // load. The first routine stands for the main program.
    current_ = functions_.empty() ? nullptr : &functions_[0];
    loaded_ = !functions_.empty();
    paused_ = resumeOnce_ = false;
    // The script stops at its first statement, before any breakpoint could be set.
    step_ = true;
    callDepth_ = targetDepth_ = 0;
    endWait_ = timeoutWait_ = false;
}

void TScriptDebugger::EnterFunction(int32_t codeAddress, int32_t frameTop) {
    (void)frameTop;
    // The caller is saved before the search. If no routine has this address, current_ stays on the
    // caller, and LeaveFunction still finds a matching entry to take off.
    callStack_.push_back(current_);
    ++callDepth_;
    // Routines come in ascending address order after the main program; the main program's
    // own address is looked at first.
    if (!functions_.empty() && functions_[0].codeAddress == codeAddress) {
        current_ = &functions_[0];
        return;
    }
    // The search leaves out the first routine, whose address need not fit the ascending order.
    // With no routines the start stays at begin(), since one step further would be past the end.
    const auto it = std::lower_bound(
        functions_.begin() + (functions_.empty() ? 0 : 1), functions_.end(), codeAddress,
        [](const TFunctionRec& f, int32_t address) { return f.codeAddress < address; });
    if (it != functions_.end() && it->codeAddress == codeAddress)
        current_ = &*it;
}

void TScriptDebugger::LeaveFunction(int32_t frameTop) {
    (void)frameTop;
    // A leave without an enter changes nothing: the depth stays at 0 and current_ as it is.
    if (callDepth_ > 0)
        --callDepth_;
    if (!callStack_.empty()) {
        current_ = callStack_.back();
        callStack_.pop_back();
    }
}

void TScriptDebugger::Resume() {
    paused_ = false;
    // The program counter still stands on the statement that stopped. Without this flag a
    // breakpoint there would stop the script again before it had moved.
    resumeOnce_ = true;
}

bool TScriptDebugger::CheckBreakpoint(int32_t programCounter) {
    endWait_ = timeoutWait_ = false;
    if (!current_)
        return true;
    const auto& lines = current_->lines;
    // A stop is possible just where a statement begins, so the address must match exactly; opcodes
    // inside a statement pass.
    const auto it = std::lower_bound(
        lines.begin(), lines.end(), programCounter,
        [](const TLineNumRec& r, int32_t address) { return r.codeAddress < address; });
    if (it == lines.end() || it->codeAddress != programCounter)
        return true;
    // This comes before the test of step_, so a step set before Resume survives the statement now
    // released and takes effect at the next one.
    if (resumeOnce_) {
        resumeOnce_ = false;
        return true;
    }
    // While paused the answer stays false at this address without showing the place again.
    if (paused_)
        return false;
    bool stop = false;
    if (step_) {
        step_ = false;
        // The order of the three causes matters: a step is used up first, then the depth target,
        // and a breakpoint is looked at last.
        stop = true;
    } else if (callDepth_ != 0 && callDepth_ <= targetDepth_) {
        // With target 2 the statements of a routine called at depth 3 run through, and the first
        // one back at depth 2 or less stops. Target 0 means no target, since the depth must be
        // above 0 here.
        targetDepth_ = 0;
        stop = true;
    } else if (it->breakpoint) {
        stop = true;
    }
    if (!stop)
        return true;
    // Set before the virtual ShowLocation, so that an override already finds the script paused.
    paused_ = true;
    ShowLocation(it->source, it->line);
    return false;
}

bool TScriptDebugger::ToggleBreakpoint(int16_t source, int16_t line) {
    if (source < 0 || size_t(source) >= sources_.size() || line < 0)
        return false;
    std::vector<bool>& bits = sources_[size_t(source)].breakpoints;
    for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) {
        // Only the lines of this source count: a routine may hold an included file's lines.
        TLineNumRec* first = nullptr;
        TLineNumRec* hit = nullptr;
        for (TLineNumRec& r : f->lines) {
            if (r.source != source)
                continue;
            if (!first)
                first = &r;
            if (r.line >= line) {
                hit = &r;
                break;
            }
        }
        if (!first || first->line > line || !hit)
            continue;
        if (size_t(hit->line) >= bits.size())
            return false;
        // CheckBreakpoint reads the mark in the line record, the margin draws the bit in the
        // source; both must be flipped together.
        hit->breakpoint = hit->breakpoint ? 0 : 1;
        bits[size_t(hit->line)] = !bits[size_t(hit->line)];
        return true;
    }
    return false;
}

int16_t TScriptDebugger::GetWaitKind() const {
    return executor_ ? executor_->WaitKind() : 0;
}

int32_t TScriptDebugger::WatchOffset(int32_t location) const {
    // Without an executor a negative location comes back unchanged, and WatchAddress then refuses
    // it.
    return location < 0 && executor_ ? executor_->LocalOffset(location) : location;
}

const uint8_t* TScriptDebugger::WatchAddress(int32_t offset, int32_t length) const {
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass. The reserved
    // bytes count towards the segment size.
    if (!executor_ || offset < 0 || length < 0 ||
        int64_t(offset) + TScriptExecutor::kReservedBytes + length > TScriptExecutor::kSegmentSize)
        return nullptr;
    return executor_->ReadVariable(offset, length, true);
}

int32_t TScriptDebugger::WatchStorage(const TVariableRec& v) const {
    int32_t offset = WatchOffset(v.location);
    if (v.indirect) {
        // The slot holds an unsigned 16-bit offset. If the slot cannot be read, the result is
        // offset 0.
        uint16_t held = 0;
        if (const uint8_t* p = WatchAddress(offset, 2))
            std::memcpy(&held, p, 2);
        offset = held;
    }
    return offset;
}

// A local variable hides one of the same name in the main program. When the main program is
// current, it is searched once.
const TScriptDebugger::TVariableRec* TScriptDebugger::FindVariable(std::string_view name) const {
    if (current_)
        if (const TVariableRec* v = current_->FindVariable(name))
            return v;
    const TFunctionRec* main = MainFunction();
    return main && main != current_ ? main->FindVariable(name) : nullptr;
}

// The text is empty when the variable's bytes cannot be read.
std::string TScriptDebugger::WatchText(const TVariableRec& v, int32_t offset) const {
    char text[64] = "";
    switch (v.kind) {
    case kFixed: {
        const int32_t n = v.lastBound == -1 ? v.firstBound : v.size;
        const uint8_t* p = WatchAddress(offset, n);
        if (!p)
            return "";
        // A fixed string that fills its whole length has no terminator, so the search is bounded
        // by n.
        const void* nul = std::memchr(p, 0, size_t(n));
        const size_t len = nul ? size_t(static_cast<const uint8_t*>(nul) - p) : size_t(n);
        return std::string(reinterpret_cast<const char*>(p), len);
    }
    case kByte:
        if (const uint8_t* p = WatchAddress(offset, 1))
            std::snprintf(text, sizeof text, "%u (&H%x)", unsigned(*p), unsigned(*p));
        break;
    case kInteger:
        if (const uint8_t* p = WatchAddress(offset, 2)) {
            int16_t x;
            std::memcpy(&x, p, 2);
            // The cast to uint16_t keeps the sign from spreading: -1 shows as "-1 (&Hffff)". The
            // long case below does the same with uint32_t.
            std::snprintf(text, sizeof text, "%d (&H%x)", int(x), unsigned(uint16_t(x)));
        }
        break;
    case kLong:
        if (const uint8_t* p = WatchAddress(offset, 4)) {
            int32_t x;
            std::memcpy(&x, p, 4);
            std::snprintf(text, sizeof text, "%ld (&H%lx)", long(x), (unsigned long)uint32_t(x));
        }
        break;
    case kReal:
        if (const uint8_t* p = WatchAddress(offset, 4)) {
            float x;
            std::memcpy(&x, p, 4);
            std::snprintf(text, sizeof text, "%f", double(x));
        }
        break;
    case kString:
        // The check covers the variable's own 4 bytes, and its success also proves that executor_
        // is not null.
        if (WatchAddress(offset, 4))
            return std::string("\"").append(executor_->StringVariableText(offset)).append("\"");
        break;
    default:
        break;
    }
    return text;
}
