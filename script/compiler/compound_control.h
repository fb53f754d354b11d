// Block nesting control: the open constructs of the compiler's control stack, which
// decide where the next statement goes and which words may continue or close them.
#pragma once
#include "script/compiler/statement_nodes.h"

namespace zvscript {

class TScriptCompiler;
class TTypeStruct;
class TTypeDialog;

class TCompoundControl {
public:
    TCompoundControl(TScriptCompiler& compiler, int closingError, bool wholeLine = false)
        : closingError(closingError), wholeLine(wholeLine), compiler(compiler) {}
    virtual ~TCompoundControl() = default;
    TCompoundControl(const TCompoundControl&) = delete;
    TCompoundControl& operator=(const TCompoundControl&) = delete;

    // Hangs a statement into the open construct (error 60 when none is allowed here).
    void AddStatement(TStatementNode* statement);

    virtual void OnLine() {}
    virtual void OnCatch();
    virtual void OnCase();
    virtual void OnElse();
    virtual void OnElseIf();
    virtual void OnEnd();
    virtual void OnLoop();
    virtual void OnNext(const TVariable* variable);
    virtual void OnWend();
    virtual void OnEndOfLine() {}
    virtual bool IsRoutineBlock() const { return false; }

    TCompoundControl* enclosing = nullptr;
    int levels = 1; // of the compiler's nesting that this object holds
    int closingError;
    bool wholeLine;
    TScriptCompiler& compiler;
    TStatementNode** slot = nullptr;
};

class TCompoundControlBlock : public TCompoundControl {
public:
    TCompoundControlBlock(TScriptCompiler& compiler, TStatementBlock* block);
    void OnCatch() override;
    void OnEnd() override;
    bool IsRoutineBlock() const override { return true; }
    TStatementBlock* block;
    TStatementNode** catchSlot;
    bool catchAllSeen = false;
};

class TCompoundControlLoop : public TCompoundControl {
public:
    TCompoundControlLoop(TScriptCompiler& compiler, TStatementLoop* loop);
    void OnLoop() override;
    TStatementLoop* loop;
};

class TCompoundControlWhile : public TCompoundControl {
public:
    TCompoundControlWhile(TScriptCompiler& compiler, TStatementLoop* loop);
    void OnWend() override;
};

class TCompoundControlFor : public TCompoundControl {
public:
    TCompoundControlFor(TScriptCompiler& compiler, TStatementFor* statement, const TVariable* var);
    void OnNext(const TVariable* variable) override;
    const TVariable* variable;
};

class TCompoundControlIf : public TCompoundControl {
public:
    TCompoundControlIf(TScriptCompiler& compiler, TStatementIf* statement);
    void OnElse() override;
    TStatementIf* current;
    bool elseSeen = false;
};

class TCompoundControlSingleIf : public TCompoundControlIf {
public:
    using TCompoundControlIf::TCompoundControlIf;
    void OnEndOfLine() override;
};

class TCompoundControlMultiIf : public TCompoundControlIf {
public:
    using TCompoundControlIf::TCompoundControlIf;
    void OnElseIf() override;
    void OnEnd() override;
};

class TCompoundControlSelect : public TCompoundControl {
public:
    TCompoundControlSelect(TScriptCompiler& compiler, TStatementSelect* statement);
    void OnCase() override;
    void OnEnd() override;
    TStatementSelect* select;
    TStatementNode** caseSlot;
    bool caseElseSeen = false;
};

// While a WHEN handler is open the compiler's WHEN depth is raised, its DO and FOR
// counters start from 0 (EXIT cannot leave the handler) and a handler number is current.
class TCompoundControlWhen : public TCompoundControl {
public:
    TCompoundControlWhen(TScriptCompiler& compiler, TStatementWhen* statement);
    ~TCompoundControlWhen() override;

private:
    int savedDo_, savedFor_;
};

class TCompoundControlSingleWhen : public TCompoundControlWhen {
public:
    using TCompoundControlWhen::TCompoundControlWhen;
    void OnEndOfLine() override;
};

class TCompoundControlMultiWhen : public TCompoundControlWhen {
public:
    using TCompoundControlWhen::TCompoundControlWhen;
    void OnEnd() override;
};

class TCompoundControlType : public TCompoundControl {
public:
    TCompoundControlType(TScriptCompiler& compiler, TTypeStruct* type);
    void OnLine() override;
    void OnEnd() override;
    TTypeStruct* type;
};

class TCompoundControlDialog : public TCompoundControl {
public:
    TCompoundControlDialog(TScriptCompiler& compiler, TTypeDialog* type);
    void OnLine() override;
    void OnEnd() override;
    TTypeDialog* type;
};

} // namespace zvscript
