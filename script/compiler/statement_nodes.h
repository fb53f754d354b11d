// Statement nodes and the statement blocks of the main program and the routines.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/expression_nodes.h"
#include "script/compiler/symbol_table.h"

namespace zvscript {

class TFunction;

// Base of the statements: a node of a singly linked list that emits its own code. Nodes with
// nested lists delete them in their destructors and pass WriteLineRecord on to them, while Depth
// leaves the nested bodies out.
class TStatementNode {
public:
    virtual ~TStatementNode() = default;
    TStatementNode() = default;
    // Nodes hold their nested lists by bare pointer and free them, so a copy would delete the same
    // list twice.
    TStatementNode(const TStatementNode&) = delete;
    TStatementNode& operator=(const TStatementNode&) = delete;
    virtual void Generate(TCodeGenerator& gen, TStatementBlock* block) = 0;
    // The statement's L record and those of the statements it contains.
    virtual void WriteLineRecord(std::string& out) const;
    // Value-stack cells of the statement's own expressions.
    virtual int Depth() const { return 0; }

    // The destructor leaves the successor alone; DeleteStatementList on the head frees the whole
    // list.
    TStatementNode* next = nullptr;
    int16_t sourceIndex = 0;
    int16_t sourceLine = 0;
    // Set just before the node's code is emitted, by the list walk or, for a CASE, by the SELECT
    // code. It is 0 until then.
    int32_t address = 0;
};

void DeleteStatementList(TStatementNode* head);
void GenerateStatementList(TCodeGenerator& gen, TStatementBlock* block, TStatementNode* head);
void WriteLineRecords(std::string& out, const TStatementNode* head);

// Statements only point at a label, so it has to live until their code has been generated.
struct TGotoLabel {
    // Counts within the block's label group; jump and label meet because both pass this number
    // with gen.blockGroup.
    int number;
    bool placed;
    int handler;                // WHEN handler the label lies in (0: none)
    std::vector<int> referrers; // handlers of the jumps that name it before it is placed
};

class TStatementEnd : public TStatementNode {
public:
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
};
class TStatementReturn : public TStatementNode {
public:
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
};
class TStatementExitDo : public TStatementNode {
public:
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
};
class TStatementExitFor : public TStatementNode {
public:
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
};
class TStatementExitFunction : public TStatementNode {
public:
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
};
class TStatementGoto : public TStatementNode {
public:
    TStatementGoto(TGotoLabel* label, uint8_t kind) : label(label), kind(kind) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    TGotoLabel* label;
    uint8_t kind; // goto or gosub
};
// A jump out of or within a WHEN handler. Which of the two it is gets decided in Generate and not
// in the constructor, since a label may be named before it is placed.
class TStatementWhenGoto : public TStatementNode {
public:
    TStatementWhenGoto(TGotoLabel* label, int handler) : label(label), handler(handler) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    TGotoLabel* label;
    // Handler the jump stands in, numbered like TGotoLabel::handler because the two are compared.
    // Two zeros do not count as the same handler.
    int handler;
};
class TStatementLabel : public TStatementNode {
public:
    explicit TStatementLabel(TGotoLabel* label) : label(label) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    TGotoLabel* label;
};
// The target must be an expression that can yield an address, since Generate asks it for one after
// computing the value.
class TStatementLet : public TStatementNode {
public:
    TStatementLet(std::unique_ptr<TExpressionNode> target, std::unique_ptr<TExpressionNode> value)
        : target(std::move(target)), value(std::move(value)) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    int Depth() const override;
    std::unique_ptr<TExpressionNode> target, value;
};
class TStatementInput : public TStatementNode {
public:
    TStatementInput(std::unique_ptr<TExpressionNode> channel,
                    std::unique_ptr<TExpressionNode> target)
        : channel(std::move(channel)), target(std::move(target)) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    int Depth() const override;
    std::unique_ptr<TExpressionNode> channel, target;
};
// The channel is generated even for an empty item list, so a PRINT without items can still end the
// line.
class TStatementPrint : public TStatementNode {
public:
    TStatementPrint(std::unique_ptr<TExpressionNode> channel, TArgList items, bool endsLine)
        : channel(std::move(channel)), items(std::move(items)), endsLine(endsLine) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    int Depth() const override;
    std::unique_ptr<TExpressionNode> channel;
    TArgList items;
    bool endsLine;
};
class TStatementCall : public TStatementNode {
public:
    TStatementCall(TFunction* routine, TArgList args) : routine(routine), args(std::move(args)) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    int Depth() const override;
    // Not owned, unlike the arguments. Its resultType, null for a routine without a result,
    // decides whether a value is dropped after the call.
    TFunction* routine;
    TArgList args;
};
class TStatementDialogBox : public TStatementNode {
public:
    explicit TStatementDialogBox(std::unique_ptr<TExpressionNode> dialog)
        : dialog(std::move(dialog)) {}
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    int Depth() const override { return dialog->Depth(); }
    std::unique_ptr<TExpressionNode> dialog;
};
class TStatementIf : public TStatementNode {
public:
    explicit TStatementIf(std::unique_ptr<TExpressionNode> condition)
        : condition(std::move(condition)) {}
    ~TStatementIf() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    void WriteLineRecord(std::string& out) const override;
    int Depth() const override { return condition->Depth(); }
    std::unique_ptr<TExpressionNode> condition;
    // Both lists are owned by the node. A null list is an empty branch.
    TStatementNode* thenList = nullptr;
    TStatementNode* elseList = nullptr;
};
// LK_BOTTOM tests after the body, the others before it. LK_TOP_WHILE and LK_WHILE_WEND give the
// same loop code; they differ only in whether EXIT DO can leave them.
enum LoopKind { LK_TOP_WHILE, LK_TOP_UNTIL, LK_WHILE_WEND, LK_BOTTOM };
class TStatementLoop : public TStatementNode {
public:
    TStatementLoop(LoopKind kind, std::unique_ptr<TExpressionNode> condition)
        : kind(kind), condition(std::move(condition)) {}
    ~TStatementLoop() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    void WriteLineRecord(std::string& out) const override;
    int Depth() const override { return condition ? condition->Depth() : 0; }
    LoopKind kind;
    // May be null only for LK_BOTTOM; the loops tested at the top need it.
    std::unique_ptr<TExpressionNode> condition;
    int16_t bottomCondition = -1; // LOOP: -1 none, 1 UNTIL, 0 WHILE
    TStatementNode* body = nullptr;
};
class TStatementFor : public TStatementNode {
public:
    ~TStatementFor() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    void WriteLineRecord(std::string& out) const override;
    int Depth() const override;
    // All four must be set, as Generate and Depth use them without a null test: a loop written
    // without STEP still needs a step expression. var must be numeric, because its type is cast to
    // TTypeNumeric.
    std::unique_ptr<TExpressionNode> var, start, limit, step;
    TStatementNode* body = nullptr;
};
// RANGE uses value and high and ignores op. SINGLE and RELATION are generated alike, comparing the
// selector with value through op, so op must be right for both.
struct TCaseCondition {
    enum Kind { SINGLE, RANGE, RELATION } kind;
    uint8_t op = 10;
    // high must be set for a RANGE; Depth counts it whenever it is not null.
    std::unique_ptr<TExpressionNode> value, high;
};
// One link of a SELECT chain. The following CASE or the CASE ELSE statements hang on the ordinary
// next pointer, so the SELECT frees the chain like any other list.
class TStatementCase : public TStatementNode {
public:
    ~TStatementCase() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    // Emits this CASE and everything behind it in the chain, so the SELECT calls it on the first
    // CASE only.
    void GenerateChain(TCodeGenerator& gen, TStatementBlock* block, const TVariable* selector);
    void WriteLineRecord(std::string& out) const override;
    std::vector<TCaseCondition> conditions;
    TStatementNode* body = nullptr;
    bool chainOwner = false;
};
class TStatementSelect : public TStatementNode {
public:
    explicit TStatementSelect(std::unique_ptr<TExpressionNode> selector)
        : selector(std::move(selector)) {}
    ~TStatementSelect() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    void WriteLineRecord(std::string& out) const override;
    int Depth() const override;
    std::unique_ptr<TExpressionNode> selector;
    TStatementNode* chain = nullptr; // CASEs, then the CASE ELSE statements
};
class TStatementWhen : public TStatementNode {
public:
    ~TStatementWhen() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    void WriteLineRecord(std::string& out) const override;
    int Depth() const override;
    // Passed on to EmitWhen; WK_QUIET also changes the type in which the condition is generated.
    uint8_t kind = 1;
    std::unique_ptr<TExpressionNode> name, condition;
    TStatementNode* body = nullptr;
};
// Generated from the block's catches list, behind the normal flow. One without codes matches any
// error, so a CATCH after it is not reached.
class TStatementCatch : public TStatementNode {
public:
    ~TStatementCatch() override;
    void Generate(TCodeGenerator& gen, TStatementBlock* block) override;
    void WriteLineRecord(std::string& out) const override;
    std::vector<int32_t> codes; // in order of writing
    TStatementNode* body = nullptr;
};

enum BlockKind { BK_MAIN, BK_SUB, BK_FUNCTION };

// The main program or one routine, with its statements, names and frame layout. For BK_SUB and
// BK_FUNCTION, routine must be a TUserDefinedFunction, since Generate casts to it, and a function
// also needs a resultType. For BK_MAIN it may be null.
class TStatementBlock {
public:
    TStatementBlock(BlockKind kind, TFunction* routine, int16_t number, int16_t parameterCount,
                    bool isStatic, int exitLabel);
    ~TStatementBlock();
    TStatementBlock(const TStatementBlock&) = delete;
    TStatementBlock& operator=(const TStatementBlock&) = delete;

    void Generate(TCodeGenerator& gen);
    void WriteBlockDebugInfo(std::string& out) const;
    // Frame allocation; strictly last-in first-out. With a generator inside a WHEN handler
    // the temporary lives in the static area, since the handler runs outside this frame.
    int32_t AllocLocal(const TType* type, TCodeGenerator* gen = nullptr);
    void ReleaseLocal(TCodeGenerator& gen);

    BlockKind kind;
    // Links the blocks together; the destructor does not follow it.
    TStatementBlock* nextBlock = nullptr;
    TStatementNode* body = nullptr;
    TStatementNode* catches = nullptr;
    // The three tables own their entries unless an Add says otherwise.
    TSymbolTable<TVariable> variables{53, true};
    TSymbolTable<TExpressionNode> constants{53, true};
    TSymbolTable<TGotoLabel> labels{11, true};
    TFunction* routine;
    int exitLabel;
    int16_t routineNumber;
    // Besides going to EmitEnter, it locates a function's result, so it must match the parameters
    // really laid out in the frame.
    int16_t parameterCount;
    bool isStatic;
    int nextLabelNumber = 0;
    // Deepest frame offset reached, zero or negative. It never rises again, and its negative is
    // the frame size.
    int32_t lowest = 0;
    // Offset of the latest live frame allocation; it moves back up on release, so that later
    // temporaries reuse the space.
    int32_t current = 0;
    int32_t resultOffset = 0;
    int32_t entryAddress = 0;
    int32_t handlerAddress = 0;
    // Main program: static variables in declaration order, released at its end.
    const std::vector<const TSimpleVariable*>* staticVariables = nullptr;
    int32_t staticSize = 0;

private:
    // Remembers what a release needs: the type to clean up, where it lies, and whether the frame
    // or the static area gets the bytes back.
    struct Allocation {
        const TType* type;
        int32_t offset;
        bool isStatic;
    };
    std::vector<Allocation> allocations_;
    // Must run before FinishLocals, which uses the handlerAddress and the final value of lowest
    // that it leaves behind.
    void GenerateStatements(TCodeGenerator& gen);
    void FinishLocals(TCodeGenerator& gen);
};

} // namespace zvscript
