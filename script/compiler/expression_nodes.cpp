/*
 * Expression nodes that generate code for a stack machine: operands first, then the operator, then
 * a conversion to the type the caller wants. Constants skip that conversion and are written
 * directly in the wanted numeric form. ConstValue computes integer results at compile time and
 * returns nothing where it cannot, while Depth tells how many stack cells an expression needs, so
 * that the compiler can refuse one that is too deep. Types and the constant flag are settled in
 * the constructors, from the operands.
 */
#include "script/compiler/expression_nodes.h"

#include <cmath>
#include <limits>

#include "script/compiler/code_generator.h"
#include "script/compiler/routines.h"
#include "script/compiler/script_types.h"
#include "script/compiler/symbol_table.h"

namespace zvscript {

using namespace scriptimage;

namespace {
// Accepts null, which counts as neither integer nor real. The cast relies on IsNumeric being
// tested first.
bool IsIntegerType(const TType* t) {
    return t && t->IsNumeric() && static_cast<const TTypeNumeric*>(t)->IsInteger();
}
bool IsRealType(const TType* t) {
    return t && t->IsNumeric() && !IsIntegerType(t);
}
// A null on either side means that the value stays as it is.
void Convert(TCodeGenerator& gen, const TType* from, const TType* wanted) {
    if (wanted && from)
        from->EmitConvert(gen, wanted);
}
// The opcode follows the type of the operands, not of the result. For types other than numbers and
// strings nothing is emitted.
void EmitOperator(TCodeGenerator& gen, const TType* t, uint8_t op) {
    if (IsIntegerType(t))
        gen.Op8(OP_INTOP, op);
    else if (IsRealType(t))
        gen.Op8(OP_REALOP, op);
    else if (t && t->IsString())
        gen.Op8(OP_STROP, op);
}
} // namespace

// Returns no value for a zero divisor and for operators without an integer result. Sums,
// differences and products are computed unsigned so that overflow wraps: 2147483647 + 1 gives
// -2147483648. Division truncates toward zero: -7 by 2 gives -3, remainder -1.
std::optional<int32_t> FoldIntOperator(int op, int32_t l, int32_t r) {
    const uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
    switch (op) {
    case OPR_MUL:
        return static_cast<int32_t>(ul * ur);
    case OPR_IDIV:
        if (r == 0)
            return std::nullopt;
        // This one quotient does not fit into 32 bits, and dividing would be undefined behavior in
        // C++.
        if (l == std::numeric_limits<int32_t>::min() && r == -1)
            return l; // wraps, as the 32-bit result does
        return l / r;
    case OPR_MOD:
        if (r == 0)
            return std::nullopt;
        // The remainder is 0 for any left side; computing it would be undefined for the smallest
        // integer.
        if (r == -1)
            return 0;
        return l % r;
    case OPR_ADD:
        return static_cast<int32_t>(ul + ur);
    case OPR_SUB:
        return static_cast<int32_t>(ul - ur);
    case OPR_EQ:
        // True is -1, all bits set, so that the bitwise NOT turns it into 0 and back.
        return l == r ? -1 : 0;
    case OPR_NE:
        return l != r ? -1 : 0;
    case OPR_LT:
        return l < r ? -1 : 0;
    case OPR_LE:
        return l <= r ? -1 : 0;
    case OPR_GT:
        return l > r ? -1 : 0;
    case OPR_GE:
        return l >= r ? -1 : 0;
    case OPR_AND:
        return static_cast<int32_t>(ul & ur);
    case OPR_OR:
        return static_cast<int32_t>(ul | ur);
    case OPR_XOR:
        return static_cast<int32_t>(ul ^ ur);
    case OPR_EQV:
        return static_cast<int32_t>(~(ul ^ ur));
    case OPR_IMP:
        // Bitwise implication: 0 only where the left bit is set and the right one is not.
        return static_cast<int32_t>(~ul | ur);
    default:
        return std::nullopt; // ^ and / are REAL operations
    }
}

TConstIntExpressionNode::TConstIntExpressionNode(int32_t value)
    : TExpressionNode(&Basic().longT, true), value(value) {}

// As a real, a large value is rounded to float precision: 16777217 becomes 16777216. A wanted type
// that is not numeric yields no code.
void TConstIntExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock*) {
    if (IsIntegerType(wanted))
        gen.EmitIntConst(value);
    else if (IsRealType(wanted))
        gen.EmitRealConst(static_cast<float>(value));
}

TConstRealExpressionNode::TConstRealExpressionNode(float value)
    : TExpressionNode(&Basic().realT, true), value(value) {}

void TConstRealExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                        TStatementBlock*) {
    if (IsIntegerType(wanted)) {
        // Truncated toward zero at compile time; kept inside the 32-bit range.
        const double t = std::trunc(static_cast<double>(value));
        int32_t v;
        // Written as a negated test so that NaN, for which every comparison is false, also ends
        // here. The casts below would be undefined out of range; 3e9 becomes 2147483647 and -2.7
        // becomes -2.
        if (!(t >= -2147483648.0))
            v = std::numeric_limits<int32_t>::min();
        else if (t > 2147483647.0)
            v = std::numeric_limits<int32_t>::max();
        else
            v = static_cast<int32_t>(t);
        gen.EmitIntConst(v);
    } else if (IsRealType(wanted)) {
        gen.EmitRealConst(value);
    }
}

TConstStringExpressionNode::TConstStringExpressionNode(int32_t textIndex)
    : TExpressionNode(&Basic().stringT, true), textIndex(textIndex) {}

// The wanted type is ignored: a string constant is always pushed as a string.
void TConstStringExpressionNode::Generate(TCodeGenerator& gen, const TType*, TStatementBlock*) {
    gen.EmitPushString(PoolText(textIndex));
}

// The base class is initialized before the members, so the type is read while ref_ still holds the
// reference.
TVariableExpressionNode::TVariableExpressionNode(std::unique_ptr<TVariableReference> ref_)
    : TExpressionNode(ref_->type, false), ref(std::move(ref_)) {
    variable = true;
    tree.Above(ref->tree);
}

void TVariableExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                       TStatementBlock* block) {
    ref->EmitAddress(gen, block);
    type->EmitLoad(gen);
    Convert(gen, type, wanted);
}

void TVariableExpressionNode::GenerateAddress(TCodeGenerator& gen, TStatementBlock* block) {
    ref->EmitAddress(gen, block);
}

// A call is constant only if the routine is pure and all its arguments are constant; a pure
// routine without arguments qualifies too.
TFunctionExpressionNode::TFunctionExpressionNode(TFunction* routine_, TArgList args_)
    : TExpressionNode(routine_->resultType, false), routine(routine_), args(std::move(args_)) {
    bool c = routine->pure;
    for (const auto& a : args) {
        c = c && a->constant;
        tree.Above(a->tree);
    }
    constant = c;
}

void TFunctionExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                       TStatementBlock* block) {
    routine->GenerateCall(gen, args, block);
    Convert(gen, type, wanted);
}

int TFunctionExpressionNode::Depth() const {
    return routine->CallDepth(args);
}

TAnotherExpressionNode::TAnotherExpressionNode(TExpressionNode* other_)
    : TExpressionNode(other_->type, other_->constant), other(other_) {
    tree.Above(other->tree);
}

// Passes the wanted type on, so the other node does the conversion and none is added here. Its
// code is generated anew for each use.
void TAnotherExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                      TStatementBlock* block) {
    other->Generate(gen, wanted, block);
}

TDialogBoxExpressionNode::TDialogBoxExpressionNode(std::unique_ptr<TExpressionNode> dialog_)
    : TExpressionNode(&Basic().integerT, false), dialog(std::move(dialog_)) {
    tree.Above(dialog->tree);
}

// The address of the dialog variable goes on the stack and the template's data offset into the
// instruction. The operand must be of a dialog type, as the cast does not check it.
void TDialogBoxExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                        TStatementBlock* block) {
    dialog->GenerateAddress(gen, block);
    gen.Op32(OP_RUNDIALOG, static_cast<const TTypeDialog*>(dialog->type)->templateOffset);
    Convert(gen, type, wanted);
}

TUnaryOpExpressionNode::TUnaryOpExpressionNode(uint8_t op_,
                                               std::unique_ptr<TExpressionNode> operand_)
    : TExpressionNode(operand_->type->ResultType(op_, nullptr), operand_->constant), op(op_),
      operand(std::move(operand_)) {
    tree.Above(operand->tree);
}

// The operand is first brought to the type the operator works in; the result is then converted to
// the wanted one. OPR_NOP adds no instruction of its own.
void TUnaryOpExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                      TStatementBlock* block) {
    const TType* t = operand->type->OperandType(op, nullptr);
    operand->Generate(gen, t, block);
    if (op != OPR_NOP) {
        if (IsIntegerType(t))
            gen.Op8(OP_INTOP, op);
        else if (IsRealType(t))
            gen.Op8(OP_REALOP, op);
    }
    Convert(gen, type, wanted);
}

std::optional<int32_t> TUnaryOpExpressionNode::ConstValue() const {
    auto v = operand->ConstValue();
    if (!v)
        return std::nullopt;
    const uint32_t u = static_cast<uint32_t>(*v);
    switch (op) {
    case OPR_NOP:
        return v;
    case OPR_NEG:
        // Subtracting unsigned makes the smallest integer negate to itself instead of overflowing.
        return static_cast<int32_t>(0u - u);
    case OPR_NOT:
        return static_cast<int32_t>(~u);
    default:
        return std::nullopt;
    }
}

TBinaryOpExpressionNode::TBinaryOpExpressionNode(uint8_t op_,
                                                 std::unique_ptr<TExpressionNode> left_,
                                                 std::unique_ptr<TExpressionNode> right_)
    : TExpressionNode(left_->type->ResultType(op_, right_->type),
                      left_->constant && right_->constant),
      op(op_), left(std::move(left_)), right(std::move(right_)) {
    tree.Above(left->tree);
    tree.Above(right->tree);
}

// Both sides are generated in one common type, because the operator instruction expects equal
// operands. With OPR_NOP only the left side is generated.
void TBinaryOpExpressionNode::Generate(TCodeGenerator& gen, const TType* wanted,
                                       TStatementBlock* block) {
    const TType* t = left->type->OperandType(op, right->type);
    left->Generate(gen, t, block);
    if (op != OPR_NOP) {
        right->Generate(gen, t, block);
        EmitOperator(gen, t, op);
    }
    Convert(gen, type, wanted);
}

std::optional<int32_t> TBinaryOpExpressionNode::ConstValue() const {
    auto l = left->ConstValue();
    auto r = right->ConstValue();
    if (!l || !r)
        return std::nullopt;
    return FoldIntOperator(op, *l, *r);
}

// The left result occupies one cell while the right side is computed: depths 3 and 3 need 4, but 3
// and 1 need only 3. With leaves of depth 1, a+b+c+d needs 2 cells and a+(b+(c+d)) needs 4.
int TBinaryOpExpressionNode::Depth() const {
    const int l = left->Depth();
    const int r = 1 + right->Depth();
    return l > r ? l : r;
}

} // namespace zvscript
