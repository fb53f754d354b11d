/*
 * Emits the code that calls each kind of routine and works out how much value stack such a call
 * needs. Arguments are pushed from left to right, after which a kind-specific instruction
 * transfers control. Script routines receive addresses, so values that are not matching variables
 * are first stored in temporary locals of the calling block. CallDepth has to follow the pushes of
 * GenerateCall for the same kind, and a change to one calls for a change to the other. For script
 * routines, DeclareParameters lays out the locals that the callee finds its arguments in.
 */
#include "script/compiler/routines.h"

#include "script/compiler/code_generator.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/script_types.h"
#include "script/compiler/statement_nodes.h"

namespace zvscript {

using namespace scriptimage;

namespace {
int Max(int a, int b) {
    return a > b ? a : b;
}
} // namespace

// The reference points into a vector, so it is good only until the next parameter is added.
TFunctionArgNode& TFunction::AddParameter(const TType* type) {
    params.emplace_back();
    params.back().type = type;
    return params.back();
}

// While argument i is evaluated, the i arguments before it already occupy a cell each. With depths
// 1 and 3 the result is the larger of 0 + 1 and 1 + 3, that is 4. A result needs at least one cell
// even without arguments.
int TFunction::CallDepth(const TArgList& args) const {
    int d = resultType ? 1 : 0;
    for (size_t i = 0; i < args.size(); ++i)
        d = Max(d, static_cast<int>(i) + args[i]->Depth());
    return d;
}

TPredefinedFunction::TPredefinedFunction(int16_t number, const TType* resultType, bool pure_)
    : TFunction(resultType), number(number) {
    // There is no script body to wait for, so the function counts as defined at once.
    defined = true;
    pure = pure_;
}

std::string TPredefinedFunction::Name() const {
    // The function number doubles as the index into the table of built-ins and must lie within it.
    return kBuiltins[number].name;
}

// Typed parameters are passed as values converted to the parameter type, unlike those of script
// routines.
void TPredefinedFunction::GenerateCall(TCodeGenerator& gen, TArgList& args,
                                       TStatementBlock* block) {
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        TExpressionNode* a = args[i].get();
        const TType* pt = params[i].type;
        if (!pt) {
            // Any variable: its data offset, as its load leaves it for a compound.
            if (a->type->IsCompound())
                a->Generate(gen, a->type, block);
            else
                a->GenerateAddress(gen, block);
        } else {
            a->Generate(gen, pt, block);
        }
    }
    gen.Op16(OP_CALLBUILTIN, number);
}

TUserDefinedFunction::TUserDefinedFunction(const std::string& name, const TType* resultType,
                                           int entryLabel)
    : TFunction(resultType), name(name), entryLabel(entryLabel), exitLabel(entryLabel + 1) {
    scriptRoutine = true;
}

// Each parameter takes one integer-sized local that holds the address of the argument, whatever
// its type. The result follows as an ordinary variable, named after the function unless resultName
// is given, so assigning to that name sets the result.
void TUserDefinedFunction::DeclareParameters(TScriptCompiler& compiler, TStatementBlock* block,
                                             const std::string& resultName) {
    for (auto& p : params) {
        const std::string& pname = PoolText(p.name);
        compiler.DeclareName(pname, p.type, true, true);
        block->variables.Add(pname,
                             new TVariableParameter(p.type, block->AllocLocal(&Basic().integerT)));
    }
    if (resultType) {
        const std::string rname = resultName.empty() ? Name() : resultName;
        compiler.DeclareName(rname, resultType, true, false);
        auto* v = new TSimpleVariable(resultType, block->AllocLocal(resultType));
        // The block needs to know where the result variable lies, because it is otherwise an
        // ordinary local.
        block->resultOffset = v->offset;
        block->variables.Add(rname, v);
    }
}

TStatementBlock* TUserDefinedFunction::CreateBlock(int16_t number, bool isStatic) {
    return new TStatementBlock(resultType ? BK_FUNCTION : BK_SUB, this, number,
                               static_cast<int16_t>(params.size()), isStatic, exitLabel);
}

// Passes every argument by address. For F(X, 1 + 2), with X of the exact parameter type, the
// address of X is pushed directly, while the sum goes into a temporary whose address is pushed;
// one local is released after the call.
void TUserDefinedFunction::GenerateCall(TCodeGenerator& gen, TArgList& args,
                                        TStatementBlock* block) {
    int temps = 0;
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        TExpressionNode* a = args[i].get();
        const TType* pt = params[i].type;
        // Types are compared by identity. A variable of another type is converted into a
        // temporary, so changes made by the callee do not reach it.
        if (a->variable && a->type == pt) {
            a->GenerateAddress(gen, block);
            continue;
        }
        a->Generate(gen, pt, block);
        const int32_t t = block->AllocLocal(pt, &gen);
        // The local may hold leftovers from earlier use, so it is cleared before the store.
        pt->EmitClear(gen, t);
        ++temps;
        gen.Op16(OP_PUSHADDR, static_cast<int16_t>(t));
        pt->EmitStore(gen);
        gen.Op16(OP_PUSHADDR, static_cast<int16_t>(t));
    }
    gen.EmitJump(JK_CALL, entryLabel, gen.routineGroup);
    // Temporaries must outlive the call, since the callee works on their addresses. ReleaseLocal
    // takes no slot, so the number of releases has to equal the number of allocations.
    while (temps-- > 0)
        block->ReleaseLocal(gen);
}

int TUserDefinedFunction::CallDepth(const TArgList& args) const {
    int d = resultType ? 1 : 0;
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        const int base = static_cast<int>(i);
        const TExpressionNode* a = args[i].get();
        // The same test as in GenerateCall. An argument that goes through a temporary needs at
        // least two cells, for the value and the address it is stored to, or more if the store of
        // its type does.
        if (a->variable && a->type == params[i].type)
            d = Max(d, base + a->Depth());
        else
            d = Max(d, base + Max(a->Depth(), Max(2, params[i].type->StoreDepth())));
    }
    return d;
}

TDialogFunction::TDialogFunction(const std::string& name, const TType* resultType, int entryLabel,
                                 const TTypeDialog* dialog, int handlerIndex)
    : TUserDefinedFunction(name, resultType, entryLabel), dialog(dialog),
      handlerIndex(handlerIndex) {}

// The parameter count is fixed at 1, for the single slot that DeclareParameters allocates first.
TStatementBlock* TDialogFunction::CreateBlock(int16_t number, bool isStatic) {
    return new TStatementBlock(resultType ? BK_FUNCTION : BK_SUB, this, number, 1, isStatic,
                               exitLabel);
}

void TDialogFunction::DeclareParameters(TScriptCompiler& compiler, TStatementBlock* block,
                                        const std::string&) {
    // This slot must come before any other local, as it is the one parameter. All dialog fields
    // share it and differ only in their offset, so the handler can use field names like plain
    // variables.
    const int32_t slot = block->AllocLocal(&Basic().integerT);
    dialog->fields.ForEach([&](const std::string& name, TFieldEntry* f) {
        block->variables.Add(name, new TFieldVariable(f->type, slot, f->offset));
    });
    // The result variable is called DIALOGRESULT here, not after the routine.
    TUserDefinedFunction::DeclareParameters(compiler, block, "DIALOGRESULT");
}

void TDialogFunction::SetAddress(TCodeGenerator& gen, int32_t address) {
    dialog->SetHandler(gen, handlerIndex, address);
}

TLibraryFunction::TLibraryFunction(const std::string& name, const TType* resultType,
                                   const std::string& library, const std::string& entry)
    : TFunction(resultType), name(name), library(library), entry(entry) {
    defined = true;
}

// Pushes the converted arguments, then their total size, the argument count, the library name and
// the entry name, which the call instruction takes from the stack.
void TLibraryFunction::GenerateCall(TCodeGenerator& gen, TArgList& args, TStatementBlock* block) {
    int total = 0, temps = 0;
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        TExpressionNode* a = args[i].get();
        const TType* pt = params[i].type;
        a->Generate(gen, pt, block);
        // A string variable keeps its own text alive, but the text of a computed string has no
        // owner once it leaves the stack.
        if (!a->variable && pt == &Basic().stringT) {
            // The temporary holds a reference, so the text stays valid during the call.
            const int32_t t = block->AllocLocal(pt, &gen);
            ++temps;
            pt->EmitClear(gen, t);
            gen.Op16(OP_PUSHADDR, static_cast<int16_t>(t));
            gen.Op(OP_STORESTR);
            gen.Op16(OP_PUSHADDR, static_cast<int16_t>(t));
            gen.Op(OP_LOADSTR);
        }
        // Each type reports how much it adds to the argument area.
        total += pt->EmitLibraryArgument(gen);
    }
    gen.EmitIntConst(total);
    // The cast is valid because IsNumeric is tested first. A non-integer result is announced by
    // adding a flag to the argument count: two arguments give 2 + kLibraryRealResult.
    const bool realResult = resultType && resultType->IsNumeric() &&
                            !static_cast<const TTypeNumeric*>(resultType)->IsInteger();
    gen.EmitIntConst(static_cast<int32_t>(args.size()) + (realResult ? kLibraryRealResult : 0));
    gen.EmitPushString(library);
    gen.EmitPushString(entry);
    gen.Op(OP_CALLLIB);
    if (resultType)
        resultType->EmitLibraryResult(gen);
    else
        gen.Op(OP_POP);
    while (temps-- > 0)
        block->ReleaseLocal(gen);
}

// Allows two cells for each argument already passed, and at least two for the current one, as
// storing a temporary needs value and address. The final 4 covers the total, the count and the two
// names: three arguments need at least 2 * 3 + 4 = 10 cells.
int TLibraryFunction::CallDepth(const TArgList& args) const {
    int d = 1;
    for (size_t i = 0; i < args.size(); ++i)
        d = Max(d, 2 * static_cast<int>(i) + Max(args[i]->Depth(), 2));
    return Max(d, 2 * static_cast<int>(args.size()) + 4);
}

} // namespace zvscript
