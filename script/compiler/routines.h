// Everything a script can call: built-ins, its SUBs and FUNCTIONs, dialog routines and
// functions of outside libraries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/expression_nodes.h"

namespace zvscript {

class TScriptCompiler;
class TTypeDialog;

// One formal parameter. Its position in params is the position of the argument it receives.
struct TFunctionArgNode {
    int32_t name = -1;           // identifier pool index; -1 for built-ins
    const TType* type = nullptr; // none: any variable
    std::unique_ptr<TExpressionNode> defaultValue;
};

// Common base of all callable things. The compiler works through this interface, and the defaults
// suit functions without a script body: no locals to declare, no block and no address to record.
// Objects cannot be copied, as each owns the rest of its overload chain.
class TFunction {
public:
    explicit TFunction(const TType* resultType) : resultType(resultType) {}
    // Virtual because nextOverload deletes derived objects through a base pointer.
    virtual ~TFunction() = default;
    TFunction(const TFunction&) = delete;
    TFunction& operator=(const TFunction&) = delete;

    virtual std::string Name() const = 0;
    virtual void DeclareParameters(TScriptCompiler&, TStatementBlock*, const std::string&) {}
    virtual void GenerateCall(TCodeGenerator& gen, TArgList& args, TStatementBlock* block) = 0;
    // Returns a new block for the body, or nullptr when there is none to compile.
    virtual TStatementBlock* CreateBlock(int16_t, bool) { return nullptr; }
    virtual void SetAddress(TCodeGenerator&, int32_t) {}
    // Value-stack cells of a call with these arguments.
    virtual int CallDepth(const TArgList& args) const;

    TFunctionArgNode& AddParameter(const TType* type);

    // Null for a routine without a result, such as a SUB.
    const TType* resultType;
    std::vector<TFunctionArgNode> params;
    bool defined = false;
    bool scriptRoutine = false;
    bool pure = false;
    // Functions sharing a name form a list; destroying the first destroys the others.
    std::unique_ptr<TFunction> nextOverload;
};

// A function built into the runtime, called by its number in the table of built-ins.
class TPredefinedFunction : public TFunction {
public:
    TPredefinedFunction(int16_t number, const TType* resultType, bool pure);
    std::string Name() const override;
    void GenerateCall(TCodeGenerator& gen, TArgList& args, TStatementBlock* block) override;
    int16_t number;
};

// A SUB or FUNCTION written in the script. Calls jump to entryLabel, and exitLabel is handed to
// the block of the body.
class TUserDefinedFunction : public TFunction {
public:
    TUserDefinedFunction(const std::string& name, const TType* resultType, int entryLabel);
    std::string Name() const override { return name; }
    void DeclareParameters(TScriptCompiler& compiler, TStatementBlock* block,
                           const std::string& resultName) override;
    void GenerateCall(TCodeGenerator& gen, TArgList& args, TStatementBlock* block) override;
    TStatementBlock* CreateBlock(int16_t number, bool isStatic) override;
    int CallDepth(const TArgList& args) const override;
    std::string name;
    int entryLabel, exitLabel;
};

// Handler routine of a dialog. It is compiled like a script routine, but its locals give access to
// the dialog fields.
class TDialogFunction : public TUserDefinedFunction {
public:
    TDialogFunction(const std::string& name, const TType* resultType, int entryLabel,
                    const TTypeDialog* dialog, int handlerIndex);
    void DeclareParameters(TScriptCompiler& compiler, TStatementBlock* block,
                           const std::string& resultName) override;
    // Emits nothing, because a handler is not called by script code. It is reached through the
    // address that SetAddress stores in the dialog.
    void GenerateCall(TCodeGenerator&, TArgList&, TStatementBlock*) override {}
    TStatementBlock* CreateBlock(int16_t number, bool isStatic) override;
    void SetAddress(TCodeGenerator& gen, int32_t address) override;
    const TTypeDialog* dialog;
    // Selects which handler entry of the dialog receives the address.
    int handlerIndex;
};

// A function in an outside library, found by library name and entry name. The name used in the
// script is kept apart from entry, so the two may differ.
class TLibraryFunction : public TFunction {
public:
    TLibraryFunction(const std::string& name, const TType* resultType, const std::string& library,
                     const std::string& entry);
    std::string Name() const override { return name; }
    void GenerateCall(TCodeGenerator& gen, TArgList& args, TStatementBlock* block) override;
    int CallDepth(const TArgList& args) const override;
    std::string name, library, entry;
};

} // namespace zvscript
