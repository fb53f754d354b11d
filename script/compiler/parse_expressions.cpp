// Names, declarations, variable references and expressions.
#include "script/compiler/script_compiler.h"

namespace zvscript {

using namespace scriptimage;

namespace {

int OperatorOf(const TToken& t) {
    if (t.kind == TK_PUNCT) {
        switch (t.value) {
        case '^':
            return OPR_POW;
        case '*':
            return OPR_MUL;
        case '/':
            return OPR_DIV;
        case '\\':
            return OPR_IDIV;
        case '+':
            return OPR_ADD;
        case '-':
            return OPR_SUB;
        case '=':
            return OPR_EQ;
        case PC_NE:
            return OPR_NE;
        case '<':
            return OPR_LT;
        case PC_LE:
            return OPR_LE;
        case '>':
            return OPR_GT;
        case PC_GE:
            return OPR_GE;
        default:
            return 0;
        }
    }
    if (t.kind == TK_KEYWORD) {
        switch (t.value) {
        case KW_MOD:
            return OPR_MOD;
        case KW_AND:
            return OPR_AND;
        case KW_OR:
            return OPR_OR;
        case KW_XOR:
            return OPR_XOR;
        case KW_EQV:
            return OPR_EQV;
        case KW_IMP:
            return OPR_IMP;
        default:
            return 0;
        }
    }
    return 0;
}

int Precedence(int op) {
    static const int prec[21] = {9, 0, 0, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 5, 6, 7, 7, 8};
    return prec[op];
}

} // namespace

bool TScriptCompiler::Acceptable(const TExpressionNode& e, const TType* type) {
    return e.type && type && e.type->IsCompatible(type);
}

void TScriptCompiler::DeclareName(const std::string& name, const TType* type, bool local,
                                  bool checkRoutines) {
    if (local && locals_) {
        if (locals_->Contains(name) || (checkRoutines && routines_.Contains(name)))
            Raise(42);
        locals_->Add(name, const_cast<TType*>(type));
        return;
    }
    if (globals_.Contains(name))
        Raise(42);
    globals_.Add(name, const_cast<TType*>(type));
}

const TType* TScriptCompiler::SuffixType(const TToken& t) const {
    const TType* type = TypeOfCharacter(t.typeChar);
    return type ? type : &Basic().integerT;
}

const TVariable* TScriptCompiler::FindVariable(const TToken& t) {
    const TVariable* v = current_->variables.Find(t.text);
    if (v && current_ != main_ && whenDepth > 0)
        Raise(100);
    if (!v)
        v = main_->variables.Find(t.text);
    if (v && t.typeChar) {
        const TType* vt = v->type;
        if (vt->kind == TYK_ARRAY)
            vt = static_cast<const TTypeArray*>(vt)->element;
        if (vt != TypeOfCharacter(t.typeChar))
            Raise(12);
    }
    return v;
}

const TVariable* TScriptCompiler::SimpleVariableRef(const TToken& t) {
    const TVariable* v = FindVariable(t);
    if (!v)
        Raise(67);
    return v;
}

const TVariable* TScriptCompiler::DeclareVariable(const std::string& name, const TType* type,
                                                  bool local, bool isStatic) {
    DeclareName(name, type, local, true);
    TSimpleVariable* v;
    if (isStatic) {
        if (staticSize_ + type->size > kMaxStorage)
            Raise(101);
        v = new TSimpleVariable(type, staticSize_);
        staticSize_ += type->size;
        staticVars_.push_back(v);
    } else {
        v = new TSimpleVariable(type, current_->AllocLocal(type));
    }
    (local ? current_ : main_)->variables.Add(name, v);
    return v;
}

const TType* TScriptCompiler::ParseTypeName() {
    if (token.kind != TK_IDENT)
        Raise(33);
    const TType* t = types.Find(token.text);
    if (!t)
        Raise(33);
    NextToken();
    if (t == &Basic().stringT && token.IsPunct('*')) {
        NextToken();
        if (token.kind != TK_INTEGER)
            Raise(45);
        if (token.value > kMaxStorage)
            Raise(46);
        typePool_.push_back(std::make_unique<TTypeStringFixed>(token.value));
        t = typePool_.back().get();
        NextToken();
    }
    return t;
}

int32_t TScriptCompiler::ConstantInteger(const TExpressionNode& e, int notConstantError) {
    if (!e.constant)
        Raise(notConstantError);
    const auto v = e.ConstValue();
    // Constant REAL values and calls of built-ins have no exact integer value here.
    if (!v)
        Raise(43);
    return *v;
}

void TScriptCompiler::ParseBounds(int32_t& lower, int32_t& upper) {
    lower = 0;
    upper = -1;
    if (!token.IsPunct('('))
        return;
    NextToken();
    const auto bound = [this]() {
        auto e = ParseExpression();
        if (!e->constant)
            Raise(43);
        if (e->type != &Basic().integerT && e->type != &Basic().longT)
            Raise(45);
        return ConstantInteger(*e, 43);
    };
    upper = bound();
    if (token.IsKeyword(KW_TO)) {
        NextToken();
        lower = upper;
        upper = bound();
    }
    Expect(')', 10);
    if (upper < lower)
        Raise(46);
}

void TScriptCompiler::ParseDimList(bool local, bool isStatic) {
    for (;;) {
        if (token.kind != TK_IDENT)
            Raise(30);
        if (FindVariable(token))
            Raise(41);
        const TToken name = token;
        NextToken();
        const TType* element = SuffixType(name);
        int32_t lower, upper;
        ParseBounds(lower, upper);
        if (token.IsKeyword(KW_AS)) {
            if (name.typeChar)
                Raise(40);
            NextToken();
            element = ParseTypeName();
        }
        const TType* type = upper >= lower ? MakeArrayType(element, lower, upper) : element;
        DeclareVariable(name.text, type, local, isStatic);
        if (AtStatementEnd())
            return;
        Expect(',', 11);
    }
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParseVariableReference(const TToken& name) {
    std::unique_ptr<TVariableReference> ref =
        std::make_unique<TActualVariableReference>(SimpleVariableRef(name));
    while (token.kind == TK_PUNCT) {
        if (token.IsPunct('(')) {
            if (ref->type->kind != TYK_ARRAY)
                Raise(44);
            NextToken();
            auto index = ParseExpressionOf(&Basic().integerT);
            Expect(')', 10);
            ref = std::make_unique<TArrayVariableReference>(std::move(ref), std::move(index));
        } else if (token.IsPunct('.')) {
            if (!ref->type->IsRecord())
                Raise(71);
            NextToken();
            if (token.kind != TK_IDENT && (token.kind != TK_KEYWORD || token.value == KW_END))
                Raise(72);
            const TFieldEntry* f =
                static_cast<const TTypeStruct*>(ref->type)->FindField(token.text);
            if (!f)
                Raise(72);
            NextToken();
            ref = std::make_unique<TStructVariableReference>(std::move(ref), f);
        } else {
            break;
        }
    }
    return std::make_unique<TVariableExpressionNode>(std::move(ref));
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParseDialogVariable() {
    if (token.kind != TK_IDENT)
        Raise(81);
    const TToken name = token;
    NextToken();
    auto v = ParseVariableReference(name);
    if (v->type->kind != TYK_DIALOG)
        Raise(81);
    return v;
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParseExpression() {
    auto e = ParseOperatorChain();
    if (!e->type)
        Raise(27);
    // Deep or large only through the constants named in it.
    if (e->tree.height > kMaxNesting || e->tree.nodes > kMaxExpressionNodes)
        Raise(101);
    return e;
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParseExpressionOf(const TType* type) {
    auto e = ParseExpression();
    if (!Acceptable(*e, type))
        Raise(12);
    return e;
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParseCondition() {
    auto e = ParseExpression();
    if (!e->type->IsNumeric())
        Raise(12);
    return e;
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParseOperatorChain() {
    struct Pending {
        std::unique_ptr<TExpressionNode> operand;
        int op;
    };
    Pending stack[10];
    int count = 0;
    auto operand = ParsePrimary();
    int op = OperatorOf(token);
    while (op != 0) {
        if (count + 1 >= 10)
            Raise(101);
        stack[count++] = {std::move(operand), op};
        NextToken();
        operand = ParsePrimary();
        op = OperatorOf(token);
        while (count > 0 && Precedence(stack[count - 1].op) <= Precedence(op)) {
            Pending top = std::move(stack[--count]);
            if (!top.operand->type || !top.operand->type->AllowsOperator(top.op, operand->type) ||
                !top.operand->type->ResultType(top.op, operand->type))
                Raise(12);
            operand = std::make_unique<TBinaryOpExpressionNode>(
                static_cast<uint8_t>(top.op), std::move(top.operand), std::move(operand));
        }
    }
    return operand;
}

std::unique_ptr<TExpressionNode> TScriptCompiler::ParsePrimary() {
    switch (token.kind) {
    case TK_PUNCT: {
        int op = -1;
        if (token.IsPunct('('))
            op = OPR_NOP;
        else if (token.IsPunct('+'))
            op = OPR_NOP;
        else if (token.IsPunct('-'))
            op = OPR_NEG;
        if (op < 0)
            Raise(3);
        const bool paren = token.IsPunct('(');
        NextToken();
        std::unique_ptr<TExpressionNode> e;
        if (paren) {
            e = ParseExpression();
            Expect(')', 10);
        } else {
            e = ParsePrimary();
        }
        if (!e->type || !e->type->AllowsOperator(op, nullptr) || !e->type->ResultType(op, nullptr))
            Raise(12);
        return std::make_unique<TUnaryOpExpressionNode>(static_cast<uint8_t>(op), std::move(e));
    }
    case TK_INTEGER: {
        auto e = std::make_unique<TConstIntExpressionNode>(token.value);
        NextToken();
        return e;
    }
    case TK_REAL: {
        auto e = std::make_unique<TConstRealExpressionNode>(token.real);
        NextToken();
        return e;
    }
    case TK_STRING: {
        auto e = std::make_unique<TConstStringExpressionNode>(InternString(token.text));
        NextToken();
        return e;
    }
    case TK_IDENT: {
        const TToken name = token;
        NextToken();
        if (TFunction* chain = routines_.Find(name.text)) {
            TArgList args;
            TFunction* f = ParseArguments(chain, args, true);
            return std::make_unique<TFunctionExpressionNode>(f, std::move(args));
        }
        TExpressionNode* c = current_->constants.Find(name.text);
        if (!c)
            c = main_->constants.Find(name.text);
        if (c)
            return std::make_unique<TAnotherExpressionNode>(c);
        return ParseVariableReference(name);
    }
    case TK_KEYWORD:
        break;
    default:
        Raise(3);
    }
    switch (token.value) {
    case KW_NOT: {
        NextToken();
        auto e = ParsePrimary();
        if (!e->type || !e->type->AllowsOperator(OPR_NOT, nullptr) ||
            !e->type->ResultType(OPR_NOT, nullptr))
            Raise(12);
        return std::make_unique<TUnaryOpExpressionNode>(OPR_NOT, std::move(e));
    }
    case KW_DIALOGBOX: {
        NextToken();
        if (!token.IsPunct('('))
            Raise(9);
        NextToken();
        auto v = ParseDialogVariable();
        Expect(')', 10);
        return std::make_unique<TDialogBoxExpressionNode>(std::move(v));
    }
    case KW_LEN: {
        NextToken();
        if (!token.IsPunct('('))
            Raise(9);
        NextToken();
        if (token.kind == TK_IDENT && !token.typeChar) {
            if (const TType* t = types.Find(token.text)) {
                NextToken();
                Expect(')', 10);
                return std::make_unique<TConstIntExpressionNode>(t->size);
            }
        }
        auto e = ParseExpressionOf(&Basic().stringT);
        Expect(')', 10);
        TArgList args;
        args.push_back(std::move(e));
        return std::make_unique<TFunctionExpressionNode>(Builtin(BI_LEN), std::move(args));
    }
    case KW_MID:
    case KW_MIDS: {
        NextToken();
        TArgList args;
        TFunction* f = ParseArguments(routines_.Find("MID"), args, true);
        return std::make_unique<TFunctionExpressionNode>(f, std::move(args));
    }
    default:
        // A keyword that also names a built-in (SEEK) calls it.
        if (TFunction* chain = routines_.Find(token.text)) {
            NextToken();
            TArgList args;
            TFunction* f = ParseArguments(chain, args, true);
            return std::make_unique<TFunctionExpressionNode>(f, std::move(args));
        }
        Raise(3);
    }
}

TFunction* TScriptCompiler::ParseArguments(TFunction* chain, TArgList& args, bool parenthesized) {
    TFunction* cand = chain;
    const auto closing = [&]() { return parenthesized ? token.IsPunct(')') : AtStatementEnd(); };
    // The first later routine whose parameters accept the arguments so far and which has
    // at least minParams parameters.
    const auto switchOverload = [&](size_t minParams) -> TFunction* {
        for (TFunction* f = cand->nextOverload.get(); f; f = f->nextOverload.get()) {
            if (f->params.size() < minParams || f->params.size() < args.size())
                continue;
            bool ok = true;
            for (size_t i = 0; i < args.size() && ok; ++i)
                ok =
                    f->params[i].type ? Acceptable(*args[i], f->params[i].type) : args[i]->variable;
            if (ok)
                return f;
        }
        return nullptr;
    };
    const auto accepts = [&](const TFunctionArgNode& p, const TExpressionNode& a) {
        // A parameter of any type takes a variable: the built-in reads its data offset.
        return p.type ? Acceptable(a, p.type) : a.variable;
    };
    if (parenthesized && !token.IsPunct('(')) {
        for (auto& p : cand->params) {
            if (!p.defaultValue)
                Raise(9);
            args.push_back(std::make_unique<TAnotherExpressionNode>(p.defaultValue.get()));
        }
        return cand;
    }
    if (parenthesized)
        NextToken();
    if (cand->params.empty() && !closing()) {
        cand = cand->nextOverload.get();
        if (!cand)
            Raise(10);
    }
    while (args.size() < cand->params.size()) {
        const TFunctionArgNode& p = cand->params[args.size()];
        if (token.IsPunct(',') || closing()) {
            if (!p.defaultValue)
                Raise(74);
            args.push_back(std::make_unique<TAnotherExpressionNode>(p.defaultValue.get()));
        } else {
            args.push_back(ParseExpression());
        }
        if (!accepts(cand->params[args.size() - 1], *args.back())) {
            TFunction* f = switchOverload(args.size());
            if (!f)
                Raise(12);
            cand = f;
        }
        if (!token.IsPunct(','))
            break;
        if (args.size() >= cand->params.size()) {
            TFunction* f = switchOverload(args.size() + 1);
            if (!f)
                Raise(10);
            cand = f;
        }
        NextToken();
    }
    while (args.size() < cand->params.size()) {
        const TFunctionArgNode& p = cand->params[args.size()];
        if (!p.defaultValue)
            Raise(11);
        args.push_back(std::make_unique<TAnotherExpressionNode>(p.defaultValue.get()));
        if (!accepts(p, *args.back()))
            Raise(12);
    }
    if (parenthesized)
        Expect(')', 10);
    else if (!AtStatementEnd())
        Raise(4);
    const auto sameTypes = [&](const TFunction* f) {
        int same = 0;
        for (size_t i = 0; i < args.size() && i < f->params.size(); ++i)
            if (args[i]->type == f->params[i].type)
                ++same;
        return same;
    };
    int best = sameTypes(cand);
    TFunction* choice = cand;
    for (TFunction* f = cand->nextOverload.get(); f; f = f->nextOverload.get()) {
        const int same = sameTypes(f);
        if (same > best) {
            best = same;
            choice = f;
        }
    }
    // The exact-match choice must still take every argument.
    if (choice != cand) {
        bool ok = choice->params.size() == args.size();
        for (size_t i = 0; ok && i < args.size(); ++i)
            ok = accepts(choice->params[i], *args[i]);
        if (!ok)
            choice = cand;
    }
    return choice;
}

int32_t TScriptCompiler::ParseIntConstant() {
    auto e = ParseExpressionOf(&Basic().integerT);
    return ConstantInteger(*e, 43);
}

int16_t TScriptCompiler::Int16Value(int32_t value) {
    // The image holds the value in 16 bits: what does not fit is refused, never cut.
    if (value < INT16_MIN || value > INT16_MAX)
        Raise(5);
    return static_cast<int16_t>(value);
}

int16_t TScriptCompiler::ParseInt16Constant() {
    return Int16Value(ParseIntConstant());
}

} // namespace zvscript
