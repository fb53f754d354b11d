// The opcodes of a compiled script: one handler each, reached from RunOpcode.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "script/runtime/number_text.h"
#include "script/runtime/script_executor.h"

using namespace scriptimage;

// Operands sit in the code at the exact width of T, one after another, so a handler must fetch
// them in their stored order and with the right types; one wrong width shifts everything read
// after it.
template <class T> T TScriptExecutor::FetchValue() {
    T v;
    Fetch(&v, sizeof v);
    return v;
}

// Violation and RaiseScriptError do not come back, which is why handlers use a checked value right
// after them. SetFatalError does return, so a handler that calls it must leave by itself.
void TScriptExecutor::RunOpcode(uint8_t op) {
    switch (op) {
    case OP_CALLLIB:
        OpCallLib();
        break;
    case OP_CALLBUILTIN:
        CallBuiltin(FetchValue<uint16_t>());
        break;
    case OP_TESTERR: {
        const int16_t n = FetchValue<int16_t>();
        // An operand of 0 matches whatever err_ holds, another number only itself. A match also
        // clears err_, so the error counts as handled; with err_ 5 and operand 7 the error stays
        // and 0 is pushed.
        if (n == 0 || err_ == n) {
            err_ = 0;
            PushInteger(1);
        } else {
            PushInteger(0);
        }
        break;
    }
    case OP_ABSADDR:
        OpAbsAddr();
        break;
    case OP_CSTRTOSTR:
        OpCStrToStr();
        break;
    case OP_INTTOREAL:
        PushReal(float(PopValue()));
        break;
    case OP_REALTOINT:
        // Halves round toward positive infinity: 2.5 becomes 3 and -2.5 becomes -2. The sum is
        // made in double because a large float would lose the added 0.5.
        PushInteger(SaturateToInt32(std::floor(double(PopReal()) + 0.5)));
        break;
    case OP_STRTOCSTR:
        OpStrToCStr();
        break;
    case OP_COPYBLOCK:
        OpCopyBlock();
        break;
    case OP_RUNDIALOG:
        OpRunDialog();
        break;
    case OP_POP:
        PopValue();
        break;
    case OP_POPSTR:
        PopString();
        break;
    case OP_DUP2: {
        if (depth_ < 2)
            Violation("value stack underflow", depth_);
        const int32_t a = stack_[size_t(depth_ - 2)].value, b = stack_[size_t(depth_ - 1)].value;
        PushInteger(b);
        PushInteger(a);
        break;
    }
    case OP_DUP:
        if (depth_ < 1)
            Violation("value stack underflow", depth_);
        PushInteger(stack_[size_t(depth_ - 1)].value);
        break;
    case OP_ENDSCRIPT:
        ended_ = true;
        break;
    case OP_ENTER:
        OpEnter();
        break;
    case OP_LOADFIXSTR:
        OpLoadFixStr();
        break;
    case OP_LOADINT:
        OpLoadInt();
        break;
    case OP_LOADSTR:
        OpLoadStr();
        break;
    case OP_INPUTBYTE:
    case OP_INPUTINT:
    case OP_INPUTLONG:
    case OP_INPUTREAL:
    case OP_INPUTSTR:
        // This relies on the five input opcodes being numbered consecutively in the order above:
        // OP_INPUTBYTE gives 51, OP_INPUTLONG 53, and Convert picks the conversion by that number.
        OpInput(51 + (op - OP_INPUTBYTE));
        break;
    case OP_JUMP:
        OpJump();
        break;
    case OP_LEAVE:
        OpLeave();
        break;
    case OP_INTOP:
        OpIntOp();
        break;
    case OP_REALOP:
        OpRealOp();
        break;
    case OP_STROP:
        OpStrOp();
        break;
    case OP_PRINTINT:
    case OP_PRINTEOL:
    case OP_PRINTREAL:
    case OP_PRINTSTR:
        OpPrint(op);
        break;
    case OP_PUSHADDR: {
        const int16_t v = FetchValue<int16_t>();
        // Zero and up is already an absolute offset, a negative number counts back from the
        // current frame top. Resolving it now yields an address that stays right after a call has
        // moved frameTop_.
        PushInteger(v >= 0 ? v : LocalOffset(v));
        break;
    }
    case OP_PUSH0:
        PushInteger(0);
        break;
    case OP_PUSHBYTE:
        PushInteger(FetchValue<uint8_t>());
        break;
    case OP_PUSHSHORT:
        PushInteger(FetchValue<int16_t>());
        break;
    case OP_PUSHLONG:
        PushInteger(FetchValue<int32_t>());
        break;
    case OP_PUSHREAL:
        // The cell takes the four bytes of the float unchanged. Passing them to PushReal as an
        // integer would convert the bit pattern into a different number.
        PushInteger(FetchValue<int32_t>());
        break;
    case OP_PUSHSTR:
        OpPushStr();
        break;
    case OP_GOSUBRET:
        if (gosubs_.empty())
            RaiseScriptError(kErrReturnWithoutGosub);
        CheckJumpTarget(gosubs_.back());
        pc_ = gosubs_.back();
        gosubs_.pop_back();
        break;
    case OP_CHECKJUMP:
        // JK_WHENGOTO only stores its target, and the jump is made here. Zero can stand for "none
        // waiting" because OpJump refuses a target of 0.
        if (pendingWhenGoto_ != 0) {
            pc_ = pendingWhenGoto_;
            pendingWhenGoto_ = 0;
        }
        break;
    case OP_STOREFIXSTR:
        OpStoreFixStr();
        break;
    case OP_STOREINT:
        OpStoreInt();
        break;
    case OP_STORESTR:
        OpStoreStr();
        break;
    case OP_CLEAR:
        OpClear();
        break;
    case OP_SWAP:
        if (depth_ < 2)
            Violation("value stack underflow", depth_);
        std::swap(stack_[size_t(depth_ - 1)], stack_[size_t(depth_ - 2)]);
        break;
    case OP_CHECK: {
        const uint8_t code = FetchValue<uint8_t>();
        if (PopValue() == 0)
            RaiseScriptError(code);
        break;
    }
    case OP_WHENEVENT:
        OpWhenEvent();
        break;
    case OP_ENDWHEN:
        OpEndWhen();
        break;
    case OP_FREESTR:
        OpFreeStr();
        break;
    default:
        SetFatalError(kErrInvalidOpcode);
        break;
    }
}

// Builds the routine's frame above the return address written by JK_CALL or CallDialogRoutine.
// LocalOffset(0) is the first free byte, so the frame is zeroed from there before frameTop_ grows;
// afterwards the locals lie at negative offsets. The limits are tested first so that a refused
// entry changes neither the frame nor catches_.
void TScriptExecutor::OpEnter() {
    const int16_t number = FetchValue<int16_t>();
    const int32_t handler = FetchValue<int32_t>();
    const int16_t frame = FetchValue<int16_t>();
    const int16_t params = FetchValue<int16_t>();
    if (frame < 0)
        Violation("frame size", frame);
    if (params < 0 || params > depth_)
        Violation("parameter count", params);
    if (catches_.size() >= kMaxActivations)
        Violation("routine nesting too deep", int64_t(catches_.size()));
    if (int64_t(globalSize_) + frameTop_ + frame + kReservedBytes > kSegmentSize)
        Violation("routine frames beyond the variable segment (recursion too deep)",
                  frameTop_ + frame);
    std::memset(WriteVariable(LocalOffset(0), frame, true), 0, size_t(frame));
    frameTop_ += frame;
    // The last argument is on top of the stack and goes to the lowest address: with two parameters
    // the first pop fills LocalOffset(-4) and the second LocalOffset(-2). Only the low 16 bits are
    // kept, so 65535 arrives as -1.
    for (int i = params; i >= 1; --i) {
        const int16_t v = int16_t(PopValue());
        std::memcpy(WriteVariable(LocalOffset(-2 * i), 2, true), &v, 2);
    }
    // The depth is taken after the arguments are gone. The caller's routine number is saved in the
    // same entry, from which OpLeave restores it.
    catches_.push_back({routine_, int16_t(depth_), handler});
    routine_ = number;
    if (debugger_)
        debugger_->EnterFunction(opPc_, globalSize_ + frameTop_);
}

// All operands are fetched before the kind is acted on, so pc_ is then the address of the
// following instruction, which is what CALL and GOSUB save. JK_WHENGOTO alone has a third operand.
void TScriptExecutor::OpJump() {
    const uint8_t kind = FetchValue<uint8_t>();
    const int32_t target = FetchValue<int32_t>();
    if (kind > JK_WHENGOTO)
        Violation("jump kind", kind);
    const int16_t whenRoutine = kind == JK_WHENGOTO ? FetchValue<int16_t>() : 0;
    if (target == 0) {
        SetFatalError(kErrInvalidOpcode);
        return;
    }
    CheckJumpTarget(target);
    switch (kind) {
    case JK_GOTO:
        pc_ = target;
        break;
    case JK_CALL: {
        if (int64_t(globalSize_) + frameTop_ + 4 + kReservedBytes > kSegmentSize)
            Violation("routine frames beyond the variable segment (recursion too deep)", frameTop_);
        // The return address takes four bytes below the callee's frame. If frameTop_ is 100, it is
        // written there and the top becomes 104; a 10-byte frame makes that 114, and OpLeave takes
        // off 10 + 4 to find the address at 100 again.
        std::memcpy(WriteVariable(LocalOffset(0), 4, true), &pc_, 4);
        frameTop_ += 4;
        pc_ = target;
        break;
    }
    case JK_GOSUB:
        if (gosubs_.size() >= kMaxActivations)
            Violation("GOSUB nesting too deep", int64_t(gosubs_.size()));
        gosubs_.push_back(pc_);
        pc_ = target;
        break;
    case JK_IFFALSE:
        if (PopValue() == 0)
            pc_ = target;
        break;
    case JK_IFTRUE:
        if (PopValue() != 0)
            pc_ = target;
        break;
    case JK_WHENGOTO:
        // The target's code addresses the frame of the routine it belongs to, so the jump is
        // accepted only while that routine is the current one.
        if (whenRoutine != routine_) {
            SetFatalError(kErrWhenScope);
            return;
        }
        pendingWhenGoto_ = target;
        break;
    }
}

void TScriptExecutor::OpLeave() {
    const int16_t frame = FetchValue<int16_t>();
    if (frame < 0)
        Violation("frame size", frame);
    if (catches_.empty())
        Violation("routine exit without an entry", 0);
    routine_ = catches_.back().previousRoutine;
    catches_.pop_back();
    frameTop_ -= frame + 4;
    // Only a routine that was not called gets below zero, since no return address lies under it: a
    // 20-byte frame ends at 20 - 24 = -4. It has no caller to receive a pending error, so the
    // error becomes fatal.
    if (frameTop_ < 0) {
        if (err_ != 0)
            SetFatalError(err_);
    } else {
        int32_t ret;
        std::memcpy(&ret, ReadVariable(LocalOffset(0), 4, true), 4);
        // A positive value is a code address; -1 and -2 are the marks CallDialogRoutine writes in
        // its place. Only -1 has a result to pop.
        if (ret > 0) {
            if (err_ != 0) {
                // The raise skips the debugger call at the end, so the exit is reported here. By
                // now routine_ and catches_ are the caller's again, and the error is raised on
                // that level.
                if (debugger_)
                    debugger_->LeaveFunction(globalSize_ + frameTop_);
                RaiseScriptError(0);
            }
            CheckJumpTarget(ret);
            pc_ = ret;
        } else if (ret == -1 || ret == -2) {
            // A dialog's routine: its result goes to the dialog, and the executor is blocked
            // at RUNDIALOG again once this step ends.
            int32_t result = 0;
            if (err_ != 0)
                dialogRoutineError_ = err_;
            else if (ret == -1)
                result = PopValue();
            busy_ = 2;
            host_.DialogHandlerDone(dialogRoutineError_ != 0 ? 0 : result);
        }
    }
    if (debugger_)
        debugger_->LeaveFunction(globalSize_ + frameTop_);
}

// Negation, sum, difference and product are computed unsigned, so overflow wraps instead of being
// undefined: 2147483647 + 1 gives -2147483648. Comparisons yield -1, all bits set, so that the
// bitwise operators also work as logical ones: NOT of -1 is 0.
void TScriptExecutor::OpIntOp() {
    const uint8_t opr = FetchValue<uint8_t>();
    if (opr == OPR_NEG || opr == OPR_NOT) {
        const uint32_t a = uint32_t(PopValue());
        PushInteger(int32_t(opr == OPR_NEG ? 0u - a : ~a));
        return;
    }
    const int32_t r = PopValue(), l = PopValue();
    const uint32_t ur = uint32_t(r), ul = uint32_t(l);
    int32_t v = 0;
    switch (opr) {
    case OPR_MUL:
        v = int32_t(ul * ur);
        break;
    case OPR_IDIV:
    case OPR_MOD:
        if (r == 0)
            RaiseScriptError(kErrMath);
        if (r == -1) // INT_MIN \ -1 wraps, like the rest of the arithmetic
            v = opr == OPR_IDIV ? int32_t(0u - ul) : 0;
        else
            v = opr == OPR_IDIV ? l / r : l % r;
        break;
    case OPR_ADD:
        v = int32_t(ul + ur);
        break;
    case OPR_SUB:
        v = int32_t(ul - ur);
        break;
    case OPR_EQ:
        v = l == r ? -1 : 0;
        break;
    case OPR_NE:
        v = l != r ? -1 : 0;
        break;
    case OPR_LT:
        v = l < r ? -1 : 0;
        break;
    case OPR_LE:
        v = l <= r ? -1 : 0;
        break;
    case OPR_GT:
        v = l > r ? -1 : 0;
        break;
    case OPR_GE:
        v = l >= r ? -1 : 0;
        break;
    case OPR_AND:
        v = l & r;
        break;
    case OPR_OR:
        v = l | r;
        break;
    case OPR_XOR:
        v = l ^ r;
        break;
    case OPR_EQV:
        // A bit is set where the operands agree: 5 EQV 3 is ~(5 ^ 3) = ~6 = -7, and -1 EQV 0 is 0.
        v = ~(l ^ r);
        break;
    case OPR_IMP:
        // A bit is clear only where l has it and r does not, so -1 IMP 0 is 0 while 0 IMP 0 is -1.
        v = ~l | r;
        break;
    default:
        Violation("integer operator", opr);
    }
    PushInteger(v);
}

// Arithmetic pushes a real, comparisons push an integer. If an operand is NaN, OPR_NE gives -1 and
// the other comparisons give 0.
void TScriptExecutor::OpRealOp() {
    const uint8_t opr = FetchValue<uint8_t>();
    if (opr == OPR_NEG) {
        PushReal(-PopReal());
        return;
    }
    const float r = PopReal(), l = PopReal();
    switch (opr) {
    case OPR_POW:
        PushReal(float(std::pow(double(l), double(r))));
        return;
    case OPR_MUL:
        PushReal(l * r);
        return;
    case OPR_DIV:
        // Negative zero compares equal to 0.0f, so it raises the error too.
        if (r == 0.0f)
            RaiseScriptError(kErrMath);
        PushReal(l / r);
        return;
    case OPR_ADD:
        PushReal(l + r);
        return;
    case OPR_SUB:
        PushReal(l - r);
        return;
    case OPR_EQ:
        PushInteger(l == r ? -1 : 0);
        return;
    case OPR_NE:
        PushInteger(l != r ? -1 : 0);
        return;
    case OPR_LT:
        PushInteger(l < r ? -1 : 0);
        return;
    case OPR_LE:
        PushInteger(l <= r ? -1 : 0);
        return;
    case OPR_GT:
        PushInteger(l > r ? -1 : 0);
        return;
    case OPR_GE:
        PushInteger(l >= r ? -1 : 0);
        return;
    default:
        Violation("real operator", opr);
    }
}

void TScriptExecutor::OpStrOp() {
    const uint8_t opr = FetchValue<uint8_t>();
    // The right operand is on top. These locals own both references, which are therefore released
    // on each way out, a Violation included.
    const TStringRef r = PopString(), l = PopString();
    if (opr == OPR_ADD) {
        if (l.Text().size() + r.Text().size() > kMaxString)
            Violation("string longer than 65535 bytes", int64_t(l.Text().size() + r.Text().size()));
        PushNewString(l.Text() + r.Text());
        return;
    }
    // Byte values, a proper prefix first.
    const int c = l.Text().compare(r.Text());
    bool v = false;
    switch (opr) {
    case OPR_EQ:
        v = c == 0;
        break;
    case OPR_NE:
        v = c != 0;
        break;
    case OPR_LT:
        v = c < 0;
        break;
    case OPR_LE:
        v = c <= 0;
        break;
    case OPR_GT:
        v = c > 0;
        break;
    case OPR_GE:
        v = c >= 0;
        break;
    default:
        Violation("string operator", opr);
    }
    PushInteger(v ? -1 : 0);
}

void TScriptExecutor::OpPushStr() {
    const int32_t entry = FetchValue<int32_t>();
    // The 64-bit sum keeps a large entry from wrapping past the bounds test. With dataTable_ 1000
    // and entry 20, the length is read at 1020 and the text starts at 1022.
    const int64_t at = int64_t(dataTable_) + entry;
    if (entry < 0 || at + 2 > int64_t(image_.size()))
        Violation("string constant offset", entry);
    uint16_t length;
    std::memcpy(&length, image_.data() + at, 2);
    // Read as signed, the length may be 32767 at most; 0x8000 and above count as negative and are
    // refused.
    if (int16_t(length) < 0 || at + 2 + length > int64_t(image_.size()))
        Violation("string constant length", int16_t(length));
    PushNewString(std::string_view(image_.data() + at + 2, length));
}

void TScriptExecutor::OpCopyBlock() {
    const int16_t n = FetchValue<int16_t>();
    const int32_t dst = PopValue(), src = PopValue();
    if (n < 0)
        Violation("block length", n);
    CheckSpan(src, n);
    CheckSpan(dst, n);
    if (n == 0)
        return;
    // Strings in the block are shared with the copy: each slot copied is one more holder.
    const size_t from = size_t(src + kReservedBytes), to = size_t(dst + kReservedBytes);
    // Bytes and slot marks are copied out first because source and destination may overlap. A mark
    // stands on the first byte of a four-byte handle.
    std::vector<uint8_t> bytes(segment_.begin() + long(from), segment_.begin() + long(from + n));
    std::vector<bool> slots(stringSlots_.begin() + long(from),
                            stringSlots_.begin() + long(from + n));
    // With n = 6, a handle at 2 ends exactly at the block's end and stays a string. One at 3 would
    // need byte 6, so it loses its mark and its three bytes are copied as plain data.
    for (int32_t i = 0; i < n; ++i)
        if (slots[size_t(i)] && i + 4 > n)
            slots[size_t(i)] = false; // a string cut by the block's end is not copied
    // The new references are counted before the destination is written, so a string that both
    // blocks hold cannot run out of holders in between.
    for (int32_t i = 0; i < n; ++i)
        if (slots[size_t(i)]) {
            uint32_t h;
            std::memcpy(&h, bytes.data() + i, 4);
            strings_.AddRef(h);
        }
    uint8_t* out = WriteVariable(dst, n);
    std::memcpy(out, bytes.data(), size_t(n));
    for (int32_t i = 0; i < n; ++i)
        stringSlots_[to + size_t(i)] = slots[size_t(i)];
}

void TScriptExecutor::OpRunDialog() {
    const int32_t entry = FetchValue<int32_t>();
    const int32_t var = PopValue();
    const int64_t at = int64_t(dataTable_) + entry;
    if (entry < 0 || at + 2 > int64_t(image_.size()))
        Violation("dialog template offset", entry);
    uint16_t length;
    std::memcpy(&length, image_.data() + at, 2);
    if (int16_t(length) < 0 || at + 2 + length > int64_t(image_.size()))
        Violation("dialog template length", int16_t(length));
    CheckSpan(var, 2);
    // Whatever the dialog's routines did, the script goes on behind RUNDIALOG.
    const int32_t resume = pc_, frameTop = frameTop_, depth = depth_;
    const size_t activations = catches_.size();
    const int16_t routine = routine_;
    dialogRoutineError_ = 0;
    int32_t result = 0;
    const bool shown =
        host_.RunDialog(*this, std::string_view(image_.data() + at + 2, length), var, result);
    // CallDialogRoutine and the steps run during the dialog have moved the program counter, the
    // frame top and the wait state. All of it is put back before an error is raised or a result
    // pushed, so either one meets the script as it was at RUNDIALOG.
    pc_ = resume;
    opPc_ = resume;
    busy_ = 1;
    waitKind_ = kWaitNone;
    frameTop_ = frameTop;
    routine_ = routine;
    // The minimum lets the list only shrink; a plain resize could add blank activations if fewer
    // are left than before.
    catches_.resize(std::min(catches_.size(), activations));
    while (depth_ > depth)
        DropValue();
    if (!shown)
        NotAvailable("DIALOGBOX");
    if (!IsRunning())
        return;
    // OpLeave keeps a dialog routine's error here instead of raising it inside the dialog. It is
    // raised now, at the statement that opened the dialog, and no result is pushed.
    if (dialogRoutineError_ != 0) {
        dialogRoutineError_ = 0;
        RaiseScriptError(0);
    }
    PushInteger(result);
}

// Only prepares the call: later steps run the routine, and its OpLeave hands control back to the
// dialog. The record is pushed as the argument, and a negative number stands where JK_CALL would
// write a return address, -2 for a startup call without a result and -1 for one with it.
bool TScriptExecutor::CallDialogRoutine(int32_t address, int32_t record, bool startup) {
    return Guarded([&] {
        opPc_ = address;
        CheckJumpTarget(address);
        if (int64_t(globalSize_) + frameTop_ + 4 + kReservedBytes > kSegmentSize)
            Violation("routine frames beyond the variable segment (recursion too deep)", frameTop_);
        PushInteger(record);
        const int32_t ret = startup ? -2 : -1;
        std::memcpy(WriteVariable(LocalOffset(0), 4, true), &ret, 4);
        frameTop_ += 4;
        pc_ = address;
        waitKind_ = kWaitNone;
        busy_ = 0;
    });
}

// The text stays empty for handle 0 and for a handle that names no live record.
std::string TScriptExecutor::StringVariableText(int32_t offset) {
    std::string text;
    Guarded([&] {
        if (const uint32_t h = StringVariable(offset); h != 0 && strings_.Valid(h))
            text = strings_.Text(h);
    });
    return text;
}

void TScriptExecutor::StoreStringVariable(int32_t offset, std::string_view text) {
    Guarded([&] {
        // Getting the destination first means that a refused offset leaves no record behind
        // without a holder. A new record has no reference yet, so the variable's own is added by
        // hand.
        uint8_t* p = WriteVariable(offset, 4);
        const uint32_t h = strings_.New(text.substr(0, kMaxString));
        strings_.AddRef(h);
        std::memcpy(p, &h, 4);
        stringSlots_[size_t(offset + kReservedBytes)] = true;
    });
}

void TScriptExecutor::OpLoadFixStr() {
    const int16_t n = FetchValue<int16_t>();
    const int32_t offset = PopValue();
    if (n < 0)
        Violation("fixed string length", n);
    const uint8_t* p = ReadVariable(offset, n);
    PushNewString(std::string_view(reinterpret_cast<const char*>(p), size_t(n)));
}

void TScriptExecutor::OpStoreFixStr() {
    const int16_t n = FetchValue<int16_t>();
    const int32_t offset = PopValue();
    const TStringRef s = PopString();
    if (n < 0)
        Violation("fixed string length", n);
    uint8_t* p = WriteVariable(offset, n);
    // Longer text is cut and shorter text padded with zeros: "ab" in a field of 5 becomes a, b and
    // three zero bytes, so nothing of the former content remains.
    const size_t k = std::min(size_t(n), s.Text().size());
    std::memcpy(p, s.Text().data(), k);
    std::memset(p + k, 0, size_t(n) - k);
}

// A byte is read as unsigned and a two-byte value with its sign: the byte 0xFF gives 255, the pair
// 0xFFFF gives -1.
void TScriptExecutor::OpLoadInt() {
    const uint8_t width = FetchValue<uint8_t>();
    const int32_t offset = PopValue();
    switch (width) {
    case 1:
        PushInteger(*ReadVariable(offset, 1));
        break;
    case 2: {
        int16_t v;
        std::memcpy(&v, ReadVariable(offset, 2), 2);
        PushInteger(v);
        break;
    }
    case 4: {
        int32_t v;
        std::memcpy(&v, ReadVariable(offset, 4), 4);
        PushInteger(v);
        break;
    }
    default:
        break;
    }
}

void TScriptExecutor::OpStoreInt() {
    const uint8_t width = FetchValue<uint8_t>();
    const int32_t offset = PopValue();
    const int32_t v = PopValue();
    // Copying from the start of v takes its low-order bytes on a little-endian machine, so 300
    // stored with width 1 becomes 44.
    if (width == 1 || width == 2 || width == 4)
        std::memcpy(WriteVariable(offset, width), &v, width);
}

void TScriptExecutor::OpLoadStr() {
    const int32_t offset = PopValue();
    ReadVariable(offset, 4);
    uint32_t h = StringVariable(offset);
    // A variable that was never set gets an empty record of its own, with one reference for the
    // variable, so the stack receives a real handle and not 0.
    if (h == 0) {
        h = strings_.New("");
        strings_.AddRef(h);
        std::memcpy(WriteVariable(offset, 4, true), &h, 4);
        stringSlots_[size_t(offset + kReservedBytes)] = true;
    }
    PushString(h);
}

void TScriptExecutor::OpStoreStr() {
    const int32_t offset = PopValue();
    TStringRef s = PopString();
    // s still owns the reference while the destination is checked, and would release it if that
    // failed. Detach then passes it to the variable, so the count does not change and no AddRef is
    // needed.
    uint8_t* p = WriteVariable(offset, 4);
    const uint32_t h = s.Detach();
    std::memcpy(p, &h, 4);
    stringSlots_[size_t(offset + kReservedBytes)] = true;
}

void TScriptExecutor::OpFreeStr() {
    const int32_t offset = PopValue();
    // Handle 0 means no string, so the next OpLoadStr gives the variable a fresh empty one.
    std::memset(WriteVariable(offset, 4), 0, 4);
}

void TScriptExecutor::OpClear() {
    const int16_t v = FetchValue<int16_t>();
    const int16_t n = FetchValue<int16_t>();
    if (n < 0)
        Violation("clear length", n);
    const int32_t offset = v >= 0 ? v : LocalOffset(v);
    std::memset(WriteVariable(offset, n), 0, size_t(n));
}

// The value was pushed after the channel and comes off first; OP_PRINTEOL has only the channel.
// text and s live to the end of the call because WriteString gets a view into one of them.
void TScriptExecutor::OpPrint(uint8_t op) {
    std::string text;
    TStringRef s;
    if (op == OP_PRINTINT)
        text = IntegerText(PopValue());
    else if (op == OP_PRINTREAL)
        text = RealText(PopReal());
    else if (op == OP_PRINTSTR)
        s = PopString();
    TAbsFile* ch = Channel(PopChannel());
    if (!ch)
        RaiseScriptError(kErrFileNumber);
    if (op == OP_PRINTEOL)
        ch->WriteNewline();
    else
        ch->WriteString(op == OP_PRINTSTR ? std::string_view(s.Text()) : std::string_view(text));
}

void TScriptExecutor::OpInput(int conversion) {
    const int n = PopChannel();
    TAbsFile* ch = Channel(n);
    if (!ch)
        RaiseScriptError(kErrFileNumber);
    std::memset(inputLine_, 0, sizeof inputLine_);
    if (ch->ReadLine(inputLine_, kLineSize)) {
        Convert(conversion);
        return;
    }
    // No line is ready, so nothing is pushed yet. Channel and conversion are kept for the end of
    // the wait, when the line can be converted as above.
    inputChannel_ = n;
    inputConversion_ = conversion;
    // The host may give null for a switch it does not have, as TScriptWindowHost does for this
    // one. Then, or with a value below 1, the wait is limited by kDayTicks instead.
    const int16_t* timeout = host_.Switch(138);
    if (timeout && *timeout >= 1)
        inputTimer_.StartSeconds(*timeout);
    else
        inputTimer_.Start(int32_t(kDayTicks));
    waitKind_ = kWaitInput;
}

// Pushes the one value that an input opcode leaves. If ScanInteger gives 40000, conversion 51
// pushes 40000, 52 pushes 40000 - 65536 = -25536, and 53 keeps the full 32 bits.
void TScriptExecutor::Convert(int conversion) {
    inputLine_[kLineSize - 1] = 0;
    const std::string_view line(inputLine_);
    switch (conversion) {
    case 51:
        PushInteger(uint16_t(ScanInteger(line)));
        break;
    case 52:
        PushInteger(int16_t(ScanInteger(line)));
        break;
    case 53:
        PushInteger(ScanInteger(line));
        break;
    case 54:
        PushReal(ScanReal(line));
        break;
    default:
        PushNewString(line);
        break;
    }
}

void TScriptExecutor::OpWhenEvent() {
    const uint8_t kind = FetchValue<uint8_t>();
    // pc_ is already past the kind operand. The handler's code begins kJumpSize bytes further on,
    // behind room for one jump instruction.
    const int32_t handler = pc_ + int32_t(kJumpSize);
    if (kind < WK_MATCH || kind > WK_TIME) {
        DropValue();
        return;
    }
    CheckJumpTarget(handler);
    if (events_.size() >= kMaxWhenEvents)
        Violation("too many WHEN events", int64_t(events_.size()));
    // A quiet event has a number on top of its name, while the other two have a text there, so the
    // kind must be known before popping.
    if (kind == WK_QUIET) {
        const int32_t seconds = PopValue();
        const TStringRef name = PopString();
        events_.push_back(std::make_unique<TWhenEventQuiet>(*this, name.Text(), handler, seconds));
        return;
    }
    const TStringRef text = PopString();
    const TStringRef name = PopString();
    if (kind == WK_MATCH)
        events_.push_back(
            std::make_unique<TWhenEventMatch>(*this, name.Text(), handler, text.Text()));
    else
        events_.push_back(
            std::make_unique<TWhenEventTime>(*this, name.Text(), handler, text.Text()));
}

void TScriptExecutor::OpEndWhen() {
    if (fired_.empty())
        Violation("WHEN return without a running event", 0);
    // Events can interrupt each other, and the last one fired ends first. Restoring its saved wait
    // kind lets a wait that it broke into, such as that of OpInput, go on.
    TWhenEvent* e = fired_.back();
    fired_.pop_back();
    CheckJumpTarget(e->savedPc);
    pc_ = e->savedPc;
    e->savedPc = 0;
    waitKind_ = e->savedWaitKind;
    busy_ = int16_t(e->savedBusy + 1);
}
