// One compilation of a script source into a compiled image and, on request, a debug file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/compound_control.h"
#include "script/compiler/routines.h"
#include "script/compiler/scanner.h"
#include "script/compiler/script_error.h"
#include "script/compiler/script_types.h"
#include "script/compiler/statement_nodes.h"
#include "script/compiler/symbol_table.h"
#include "script/script_image.h"

namespace zvscript {

struct TDialogControlType {
    int kind;
};

class TScriptCompiler {
public:
    TScriptCompiler();
    virtual ~TScriptCompiler();
    TScriptCompiler(const TScriptCompiler&) = delete;
    TScriptCompiler& operator=(const TScriptCompiler&) = delete;

    void InitCompiler(TCompilerProgress* progress, const char* sourcePath, const char* imagePath,
                      const char* debugPath);
    int CompileNextLine(TCompilerProgress* progress);
    int GetError(TCompilerError* out) const;

    // Services of the statement parsers.
    void NextToken();
    [[noreturn]] void Raise(int number, const std::string& argument = std::string());
    void AppendStatement(TStatementNode* statement);
    void PushControl(TCompoundControl* control);
    void PopControl();
    // One more level inside an open construct (ELSEIF, CASE); error 101 past the limit.
    void NestDeeper(TCompoundControl& control);
    void StampStatement(TStatementNode* statement) const;
    bool AtStatementEnd() const;
    void Expect(int32_t punct, int error);

    // Names, declarations and expressions.
    void DeclareName(const std::string& name, const TType* type, bool local, bool checkRoutines);
    const TType* SuffixType(const TToken& t) const;
    const TVariable* FindVariable(const TToken& t);
    const TVariable* SimpleVariableRef(const TToken& t);
    const TVariable* DeclareVariable(const std::string& name, const TType* type, bool local,
                                     bool isStatic);
    const TType* ParseTypeName();
    void ParseDimList(bool local, bool isStatic);
    std::unique_ptr<TExpressionNode> ParseVariableReference(const TToken& name);
    std::unique_ptr<TExpressionNode> ParseDialogVariable();
    std::unique_ptr<TExpressionNode> ParseExpression();
    // An expression acceptable as the type (else 12).
    std::unique_ptr<TExpressionNode> ParseExpressionOf(const TType* type);
    std::unique_ptr<TExpressionNode> ParseOperatorChain();
    std::unique_ptr<TExpressionNode> ParsePrimary();
    TFunction* ParseArguments(TFunction* chain, TArgList& args, bool parenthesized);
    int32_t ParseIntConstant();
    int16_t ParseInt16Constant();
    int16_t Int16Value(int32_t value);
    int32_t ConstantInteger(const TExpressionNode& e, int notConstantError);
    static bool Acceptable(const TExpressionNode& e, const TType* type);
    bool InRoutine() const { return current_ != main_; }
    TFunction* FindRoutine(const std::string& name) const { return routines_.Find(name); }
    TFunction* Builtin(int number) const;
    const TType* MakeArrayType(const TType* element, int32_t lower, int32_t upper);
    void ParseBounds(int32_t& lower, int32_t& upper);
    std::unique_ptr<TExpressionNode> ParseCondition();

    // Routine and declaration statements.
    void CompileSubOrFunction(bool isFunction);
    TFunction* ParseRoutineHeader(bool isFunction, bool declareForm);
    void CompileDeclare();
    void CompileEnd();
    void CompileExit();
    void CompileCall();
    void CompileConst();
    void CompileType();
    void CompileDialog();
    void ParseTypeField(TTypeStruct* type);
    void ParseDialogLine(TTypeDialog* type);
    void ParseDialogControl(TTypeDialog* type, int kind, const std::string& field);
    bool SkipListSeparator();
    void DeclareLabel(const std::string& name);
    TGotoLabel* ParseLabelRef();

    // Control flow.
    void CompileIf();
    void CompileDo();
    void CompileLoop();
    void CompileWhile();
    void CompileFor();
    void CompileNext();
    void CompileSelect();
    void CompileGoto();
    void CompileGosub();

    // Work statements.
    void ParseIdentifierStatement();
    void CompileLet();
    std::unique_ptr<TExpressionNode> ParseChannel(int32_t defaultChannel);
    std::unique_ptr<TExpressionNode> ParseFileNumber();
    void CompilePrint(int32_t defaultChannel);
    void CompileInput(int32_t defaultChannel);
    void CompileOpen();
    void CompileClose();
    void CompileGetPut(int builtin);
    void CompileSeek();
    void CompileName();
    void CompileFlush();
    void CompileDial();
    void CompileDialogBox();
    void CompileWhen();

    // State the parsers and the block-nesting objects share.
    TToken token;
    size_t tokenStart = 0;
    bool checkEnd = false;
    int doCount = 0, forCount = 0, whenDepth = 0;
    int nesting = 0;           // levels held by the open block-nesting objects
    std::vector<int> handlers; // open WHEN handlers, innermost last
    int handlerCounter = 0;
    int CurrentHandler() const { return handlers.empty() ? 0 : handlers.back(); }
    TStatementBlock* current_ = nullptr;
    TStatementBlock* main_ = nullptr;
    TCompoundControl* controlTop = nullptr;
    TSymbolTable<TType> types{53, true};
    TSymbolTable<TDialogControlType> controlKinds{11, true};

private:
    struct TSourceFileRec {
        std::string path;
        std::string content;
        size_t readPos = 0;
        int16_t fileIndex = 0;
        int32_t lineCounter = 1;
    };

    void DefinePredefinedSymbols();
    void DefineConstant(const std::string& name, int32_t value);
    void FillError(int number, bool initError);
    void GenerateCode();
    void EndOfMainChecks();
    bool ReadLine(TSourceFileRec& rec, std::string& line);
    bool HandleInclude(const std::string& raw);
    void SplitStatements();
    void CompileStatement();
    void CheckLabels(TStatementBlock* block);
    void FinishRoutine();

    TCompilerProgress* progress_ = nullptr;
    std::string mainPath_, imagePath_, debugPath_;
    bool wantDebug_ = false;
    std::string folder_;
    std::vector<std::unique_ptr<TSourceFileRec>> sources_;
    std::vector<std::unique_ptr<TSourceFileRec>> finished_; // most recently finished last
    int16_t nextFileIndex_ = 0;
    std::string mainEndPath_;
    int32_t mainEndLine_ = 0;
    bool done_ = false;

    std::string raw_;  // the whole source line
    std::string line_; // the line buffer after the statement splitter
    size_t pos_ = 0;
    size_t stmtEnd_ = 0;
    std::string currentFileCopy_;

    TCompilerError error_{};
    std::string errorLine_;
    std::string errorArgument_;

    std::vector<std::unique_ptr<TStatementBlock>> blocks_;
    int routineCounter_ = 1;
    int labelCounter_ = 0;
    TSymbolTable<TType> globals_{1001, false};
    std::unique_ptr<TSymbolTable<TType>> locals_;
    TSymbolTable<TFunction> routines_{53, true};
    std::vector<std::unique_ptr<TType>> typePool_;
    int32_t staticSize_ = 0;
    std::vector<const TSimpleVariable*> staticVars_;
    TCompoundControl* outermost_ = nullptr;
    int savedDo_ = 0, savedFor_ = 0, savedWhen_ = 0;
    std::vector<std::unique_ptr<TExpressionNode>> keptNodes_;

public:
    int NewLabelNumber() { return labelCounter_++; }
    int NewRoutineNumber() { return routineCounter_++; }
    void AddBlock(TStatementBlock* block) { blocks_.emplace_back(block); }
    TExpressionNode* Keep(std::unique_ptr<TExpressionNode> node) {
        keptNodes_.push_back(std::move(node));
        return keptNodes_.back().get();
    }
    friend class TCompoundControlBlock;
};

} // namespace zvscript
