#include "script/compiler/variables.h"

#include "script/compiler/code_generator.h"
#include "script/compiler/expression_nodes.h"
#include "script/compiler/script_types.h"

namespace zvscript {

using namespace scriptimage;

void TSimpleVariable::EmitAddress(TCodeGenerator& gen) const {
    gen.Op16(OP_PUSHADDR, static_cast<int16_t>(offset));
}
void TSimpleVariable::WriteDebugLocation(std::string& out) const {
    out += "D " + std::to_string(offset) + " ";
}

void TVariableParameter::EmitAddress(TCodeGenerator& gen) const {
    gen.Op16(OP_PUSHADDR, static_cast<int16_t>(slot));
    gen.Op8(OP_LOADINT, 2);
}
void TVariableParameter::WriteDebugLocation(std::string& out) const {
    out += "I " + std::to_string(slot) + " ";
}

void TFieldVariable::EmitAddress(TCodeGenerator& gen) const {
    TVariableParameter::EmitAddress(gen);
    if (fieldOffset > 0) {
        gen.EmitIntConst(fieldOffset);
        gen.Op8(OP_INTOP, OPR_ADD);
    }
}

TActualVariableReference::TActualVariableReference(const TVariable* var)
    : TVariableReference(var->type), var(var) {}
void TActualVariableReference::EmitAddress(TCodeGenerator& gen, TStatementBlock*) const {
    var->EmitAddress(gen);
}
int TActualVariableReference::AddressDepth() const {
    return var->AddressDepth();
}

TArrayVariableReference::TArrayVariableReference(std::unique_ptr<TVariableReference> array_,
                                                 std::unique_ptr<TExpressionNode> index_)
    : TVariableReference(static_cast<const TTypeArray*>(array_->type)->element),
      array(std::move(array_)), index(std::move(index_)) {
    tree.Above(array->tree);
    tree.Above(index->tree);
}
TArrayVariableReference::~TArrayVariableReference() = default;

void TArrayVariableReference::EmitAddress(TCodeGenerator& gen, TStatementBlock* block) const {
    const auto* at = static_cast<const TTypeArray*>(array->type);
    index->Generate(gen, &Basic().integerT, block);
    gen.Op(OP_DUP);
    gen.EmitIntConst(at->lower);
    gen.Op8(OP_INTOP, OPR_GE);
    gen.Op8(OP_CHECK, 6);
    gen.Op(OP_DUP);
    gen.EmitIntConst(at->upper);
    gen.Op8(OP_INTOP, OPR_LE);
    gen.Op8(OP_CHECK, 6);
    if (at->lower != 0) {
        gen.EmitIntConst(at->lower);
        gen.Op8(OP_INTOP, OPR_SUB);
    }
    if (at->element->size != 1) {
        gen.EmitIntConst(at->element->size);
        gen.Op8(OP_INTOP, OPR_MUL);
    }
    array->EmitAddress(gen, block);
    gen.Op8(OP_INTOP, OPR_ADD);
}

int TArrayVariableReference::AddressDepth() const {
    int d = index->Depth();
    if (d < 3)
        d = 3;
    const int base = 1 + array->AddressDepth();
    return d > base ? d : base;
}

TStructVariableReference::TStructVariableReference(std::unique_ptr<TVariableReference> record_,
                                                   const TFieldEntry* field_)
    : TVariableReference(field_->type), record(std::move(record_)), field(field_) {
    tree.Above(record->tree);
}

void TStructVariableReference::EmitAddress(TCodeGenerator& gen, TStatementBlock* block) const {
    record->EmitAddress(gen, block);
    if (field->offset > 0) {
        gen.EmitIntConst(field->offset);
        gen.Op8(OP_INTOP, OPR_ADD);
    }
}

int TStructVariableReference::AddressDepth() const {
    const int d = record->AddressDepth();
    return field->offset > 0 && d < 2 ? 2 : d;
}

} // namespace zvscript
