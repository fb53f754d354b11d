// Variables (where a declared variable lives) and references (what an expression names).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zvscript {

class TType;
class TCodeGenerator;
class TExpressionNode;
class TStatementBlock;
struct TFieldEntry;

// The extent of an expression tree, counted through the constants it names: later passes
// walk it recursively (height) and once per node (nodes), aliases included.
struct TTreeSize {
    int height = 1;
    int nodes = 1;
    void Above(const TTreeSize& child) {
        if (child.height >= height)
            height = child.height + 1;
        const int64_t sum = int64_t{nodes} + child.nodes;
        nodes = sum < kNodesCap ? static_cast<int>(sum) : kNodesCap;
    }
    static constexpr int kNodesCap = 1 << 30;
};

class TVariable {
public:
    explicit TVariable(const TType* type) : type(type) {}
    virtual ~TVariable() = default;
    virtual void EmitAddress(TCodeGenerator& gen) const = 0;
    virtual void WriteDebugLocation(std::string& out) const = 0;
    virtual int AddressDepth() const { return 1; }
    const TType* type;
};

class TSimpleVariable : public TVariable {
public:
    TSimpleVariable(const TType* type, int32_t offset) : TVariable(type), offset(offset) {}
    void EmitAddress(TCodeGenerator& gen) const override;
    void WriteDebugLocation(std::string& out) const override;
    int32_t offset;
};

class TVariableParameter : public TVariable {
public:
    TVariableParameter(const TType* type, int32_t slot) : TVariable(type), slot(slot) {}
    void EmitAddress(TCodeGenerator& gen) const override;
    void WriteDebugLocation(std::string& out) const override;
    int32_t slot;
};

class TFieldVariable : public TVariableParameter {
public:
    TFieldVariable(const TType* type, int32_t slot, int32_t fieldOffset)
        : TVariableParameter(type, slot), fieldOffset(fieldOffset) {}
    void EmitAddress(TCodeGenerator& gen) const override;
    int AddressDepth() const override { return 2; }
    int32_t fieldOffset;
};

class TVariableReference {
public:
    explicit TVariableReference(const TType* type) : type(type) {}
    virtual ~TVariableReference() = default;
    virtual void EmitAddress(TCodeGenerator& gen, TStatementBlock* block) const = 0;
    virtual int AddressDepth() const = 0;
    const TType* type;
    TTreeSize tree; // index expressions included
};

class TActualVariableReference : public TVariableReference {
public:
    explicit TActualVariableReference(const TVariable* var);
    void EmitAddress(TCodeGenerator& gen, TStatementBlock* block) const override;
    int AddressDepth() const override;
    const TVariable* var;
};

class TArrayVariableReference : public TVariableReference {
public:
    TArrayVariableReference(std::unique_ptr<TVariableReference> array,
                            std::unique_ptr<TExpressionNode> index);
    ~TArrayVariableReference() override;
    void EmitAddress(TCodeGenerator& gen, TStatementBlock* block) const override;
    int AddressDepth() const override;
    std::unique_ptr<TVariableReference> array;
    std::unique_ptr<TExpressionNode> index;
};

class TStructVariableReference : public TVariableReference {
public:
    TStructVariableReference(std::unique_ptr<TVariableReference> record, const TFieldEntry* field);
    void EmitAddress(TCodeGenerator& gen, TStatementBlock* block) const override;
    int AddressDepth() const override;
    std::unique_ptr<TVariableReference> record;
    const TFieldEntry* field;
};

} // namespace zvscript
