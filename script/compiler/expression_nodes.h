// Expression nodes: typed trees that emit their value code in the final pass.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "script/compiler/variables.h"

namespace zvscript {

class TFunction;
class TTypeDialog;

class TExpressionNode {
public:
    TExpressionNode(const TType* type, bool constant) : type(type), constant(constant) {}
    virtual ~TExpressionNode() = default;
    TExpressionNode(const TExpressionNode&) = delete;
    TExpressionNode& operator=(const TExpressionNode&) = delete;

    // Value code, converted to wanted (none: no conversion).
    virtual void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) = 0;
    virtual void GenerateAddress(TCodeGenerator&, TStatementBlock*) {}
    // The integer value at compile time, when it can be computed exactly: integer
    // constants and operators over them; nothing for REAL values, calls, or a division by 0.
    virtual std::optional<int32_t> ConstValue() const { return std::nullopt; }
    // Value-stack cells needed at the peak of the evaluation (the result included).
    virtual int Depth() const { return 1; }

    const TType* type;
    bool variable = false;
    bool constant;
    TTreeSize tree;
};
using TArgList = std::vector<std::unique_ptr<TExpressionNode>>;

class TConstIntExpressionNode : public TExpressionNode {
public:
    explicit TConstIntExpressionNode(int32_t value);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    std::optional<int32_t> ConstValue() const override { return value; }
    int32_t value;
};

class TConstRealExpressionNode : public TExpressionNode {
public:
    explicit TConstRealExpressionNode(float value);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    float value;
};

class TConstStringExpressionNode : public TExpressionNode {
public:
    explicit TConstStringExpressionNode(int32_t textIndex);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    int32_t textIndex;
};

class TVariableExpressionNode : public TExpressionNode {
public:
    explicit TVariableExpressionNode(std::unique_ptr<TVariableReference> ref);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    void GenerateAddress(TCodeGenerator& gen, TStatementBlock* block) override;
    int Depth() const override { return ref->AddressDepth(); }
    std::unique_ptr<TVariableReference> ref;
};

class TFunctionExpressionNode : public TExpressionNode {
public:
    TFunctionExpressionNode(TFunction* routine, TArgList args);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    int Depth() const override;
    TFunction* routine;
    TArgList args;
};

class TAnotherExpressionNode : public TExpressionNode {
public:
    explicit TAnotherExpressionNode(TExpressionNode* other);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    std::optional<int32_t> ConstValue() const override { return other->ConstValue(); }
    int Depth() const override { return other->Depth(); }
    TExpressionNode* other;
};

class TDialogBoxExpressionNode : public TExpressionNode {
public:
    explicit TDialogBoxExpressionNode(std::unique_ptr<TExpressionNode> dialog);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    int Depth() const override { return dialog->Depth(); }
    std::unique_ptr<TExpressionNode> dialog;
};

class TUnaryOpExpressionNode : public TExpressionNode {
public:
    TUnaryOpExpressionNode(uint8_t op, std::unique_ptr<TExpressionNode> operand);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    std::optional<int32_t> ConstValue() const override;
    int Depth() const override { return operand->Depth(); }
    uint8_t op;
    std::unique_ptr<TExpressionNode> operand;
};

class TBinaryOpExpressionNode : public TExpressionNode {
public:
    TBinaryOpExpressionNode(uint8_t op, std::unique_ptr<TExpressionNode> left,
                            std::unique_ptr<TExpressionNode> right);
    void Generate(TCodeGenerator& gen, const TType* wanted, TStatementBlock* block) override;
    std::optional<int32_t> ConstValue() const override;
    int Depth() const override;
    uint8_t op;
    std::unique_ptr<TExpressionNode> left, right;
};

// Compile-time integer arithmetic of the operators, wrapping and free of traps.
std::optional<int32_t> FoldIntOperator(int op, int32_t l, int32_t r);

} // namespace zvscript
