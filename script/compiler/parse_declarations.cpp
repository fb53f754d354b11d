// Routine and declaration statements: SUB, FUNCTION, DECLARE, END, EXIT, CALL, CONST,
// TYPE, DIALOG and labels.
#include "script/compiler/script_compiler.h"

namespace zvscript {

using namespace scriptimage;

TFunction* TScriptCompiler::ParseRoutineHeader(bool isFunction, bool declareForm) {
    if (token.kind != TK_IDENT)
        Raise(30);
    if (!isFunction && token.typeChar)
        Raise(31);
    const TType* result = TypeOfCharacter(token.typeChar);
    const TToken name = token;
    NextToken();
    std::string library, entry;
    bool isLibrary = false;
    if (token.IsKeyword(KW_LIB)) {
        if (!declareForm)
            Raise(90);
        NextToken();
        if (token.kind != TK_STRING)
            Raise(89);
        library = token.text;
        isLibrary = true;
        NextToken();
        if (token.IsKeyword(KW_ALIAS)) {
            NextToken();
            if (token.kind != TK_STRING)
                Raise(88);
            entry = token.text;
            NextToken();
        }
    } else if (token.IsPunct('.')) {
        const TType* t = types.Find(name.text);
        if (!t || t->kind != TYK_DIALOG)
            Raise(84);
        const auto* dialog = static_cast<const TTypeDialog*>(t);
        NextToken();
        int event = -1;
        if (token.kind == TK_IDENT && token.text == "INIT") {
            if (isFunction)
                Raise(87);
            NextToken();
            event = 0;
        } else if (token.kind == TK_IDENT && token.text == "ID") {
            NextToken();
            if (!token.IsPunct('('))
                Raise(9);
            NextToken();
            auto e = ParseExpressionOf(&Basic().integerT);
            const int32_t id = ConstantInteger(*e, 43);
            Expect(')', 10);
            for (size_t i = 0; i < dialog->controls.size() && event < 0; ++i)
                if (dialog->controls[i].info.id == id)
                    event = static_cast<int>(i) + 1;
        } else if (token.kind == TK_IDENT || token.kind == TK_KEYWORD) {
            for (size_t i = 0; i < dialog->controls.size() && event < 0; ++i)
                if (dialog->controls[i].name == token.text)
                    event = static_cast<int>(i) + 1;
            if (event > 0)
                NextToken();
        }
        if (event < 0)
            Raise(85);
        if (event > 0) {
            if (!isFunction)
                Raise(86);
        }
        if (isFunction) {
            if (!token.IsKeyword(KW_AS))
                Raise(86);
            NextToken();
            if (token.kind != TK_IDENT || token.text != "INTEGER" || token.typeChar)
                Raise(86);
            NextToken();
        }
        const std::string routineName = name.text + "." + std::to_string(event);
        const int label = NewLabelNumber();
        NewLabelNumber();
        return new TDialogFunction(routineName, isFunction ? &Basic().integerT : nullptr, label,
                                   dialog, event);
    }
    std::vector<TFunctionArgNode> params;
    if (token.IsPunct('(')) {
        do {
            NextToken();
            if (token.kind != TK_IDENT)
                Raise(30);
            const TToken pname = token;
            const TType* pt = SuffixType(pname);
            NextToken();
            if (token.IsKeyword(KW_AS)) {
                if (pname.typeChar)
                    Raise(40);
                NextToken();
                pt = ParseTypeName();
                if (pt->IsString() && pt != &Basic().stringT)
                    Raise(92);
            }
            TFunctionArgNode p;
            p.name = InternString(pname.text);
            p.type = pt;
            if (token.IsPunct('=')) {
                if (!declareForm)
                    Raise(75);
                NextToken();
                p.defaultValue = ParseExpressionOf(pt);
            }
            params.push_back(std::move(p));
        } while (token.IsPunct(','));
        Expect(')', 10);
    }
    if (token.IsKeyword(KW_AS)) {
        if (!isFunction || name.typeChar)
            Raise(34);
        NextToken();
        result = ParseTypeName();
    }
    if (isFunction && !result)
        result = &Basic().integerT;
    if (result && !result->IsNumeric() && result != &Basic().stringT)
        Raise(91);
    TFunction* f;
    if (isLibrary) {
        f = new TLibraryFunction(name.text, result, library, entry.empty() ? name.text : entry);
    } else {
        const int label = NewLabelNumber();
        NewLabelNumber();
        f = new TUserDefinedFunction(name.text, result, label);
    }
    f->params = std::move(params);
    return f;
}

void TScriptCompiler::CompileSubOrFunction(bool isFunction) {
    // Only at main level, with no construct of the main program still open.
    if (InRoutine() || controlTop != outermost_)
        Raise(38);
    if (token.kind != TK_IDENT)
        Raise(isFunction ? 27 : 28);
    std::unique_ptr<TFunction> header(ParseRoutineHeader(isFunction, false));
    const std::string name = header->Name();
    TFunction* routine;
    if (TFunction* existing = routines_.Find(name)) {
        if (existing->defined)
            Raise(93);
        existing->defined = true;
        const size_t n = std::min(existing->params.size(), header->params.size());
        for (size_t i = 0; i < n; ++i)
            if (existing->params[i].type != header->params[i].type)
                Raise(35);
        if (header->params.size() > existing->params.size())
            Raise(37);
        if (header->params.size() < existing->params.size())
            Raise(36);
        routine = existing;
    } else {
        DeclareName(name, header->resultType, false, false);
        routine = header.release();
        routines_.Add(name, routine);
        routine->defined = true;
    }
    bool isStatic = false;
    if (token.IsKeyword(KW_STATIC)) {
        NextToken();
        isStatic = true;
    }
    TStatementBlock* block =
        routine->CreateBlock(static_cast<int16_t>(NewRoutineNumber()), isStatic);
    AddBlock(block);
    current_ = block;
    locals_ = std::make_unique<TSymbolTable<TType>>(101, false);
    savedDo_ = doCount;
    savedFor_ = forCount;
    savedWhen_ = whenDepth;
    doCount = forCount = whenDepth = 0;
    routine->DeclareParameters(*this, block, std::string());
    PushControl(new TCompoundControlBlock(*this, block));
}

void TScriptCompiler::FinishRoutine() {
    if (controlTop->closingError)
        Raise(controlTop->closingError);
    CheckLabels(current_);
    NextToken();
    PopControl();
    current_ = main_;
    locals_.reset();
    doCount = savedDo_;
    forCount = savedFor_;
    whenDepth = savedWhen_;
}

void TScriptCompiler::CompileDeclare() {
    const bool isFunction = token.IsKeyword(KW_FUNCTION);
    if (!isFunction && !token.IsKeyword(KW_SUB))
        Raise(29);
    NextToken();
    std::unique_ptr<TFunction> f(ParseRoutineHeader(isFunction, true));
    const std::string name = f->Name();
    DeclareName(name, f->resultType, false, true);
    routines_.Add(name, f.release());
}

void TScriptCompiler::CompileEnd() {
    if (AtStatementEnd()) {
        AppendStatement(new TStatementEnd);
        return;
    }
    if (InRoutine() && (token.IsKeyword(KW_SUB) || token.IsKeyword(KW_FUNCTION))) {
        const bool isFunction = current_->routine->resultType != nullptr;
        if (token.IsKeyword(KW_FUNCTION) == isFunction) {
            FinishRoutine();
            return;
        }
    }
    controlTop->OnEnd();
}

void TScriptCompiler::CompileExit() {
    if (token.IsKeyword(KW_DO)) {
        NextToken();
        if (doCount <= 0)
            Raise(18);
        AppendStatement(new TStatementExitDo);
    } else if (token.IsKeyword(KW_FOR)) {
        NextToken();
        if (forCount <= 0)
            Raise(19);
        AppendStatement(new TStatementExitFor);
    } else if (token.IsKeyword(KW_FUNCTION) || token.IsKeyword(KW_SUB)) {
        const bool wantFunction = token.IsKeyword(KW_FUNCTION);
        // A WHEN handler runs as an event, outside its routine's activation: it cannot
        // leave the routine.
        if (whenDepth > 0)
            Raise(60);
        if (!InRoutine())
            Raise(39);
        const bool isFunction = current_->routine->resultType != nullptr;
        if (wantFunction != isFunction)
            Raise(isFunction ? 63 : 64);
        NextToken();
        AppendStatement(new TStatementExitFunction);
    } else {
        Raise(20);
    }
}

void TScriptCompiler::CompileCall() {
    if (token.kind != TK_IDENT)
        Raise(28);
    TFunction* chain = routines_.Find(token.text);
    if (!chain)
        Raise(28);
    NextToken();
    TArgList args;
    TFunction* f = ParseArguments(chain, args, true);
    AppendStatement(new TStatementCall(f, std::move(args)));
}

void TScriptCompiler::CompileConst() {
    for (;;) {
        if (token.kind != TK_IDENT)
            Raise(30);
        const TToken name = token;
        NextToken();
        Expect('=', 8);
        auto e = ParseExpression();
        if (!e->constant)
            Raise(43);
        DeclareName(name.text, e->type, InRoutine(), true);
        if (e->type == &Basic().integerT || e->type == &Basic().longT) {
            const int32_t v = ConstantInteger(*e, 43);
            current_->constants.Add(name.text, new TConstIntExpressionNode(v));
        } else {
            current_->constants.Add(name.text, e.release());
        }
        if (AtStatementEnd())
            return;
        Expect(',', 11);
    }
}

void TScriptCompiler::CompileType() {
    if (token.kind != TK_IDENT)
        Raise(30);
    if (types.Contains(token.text))
        Raise(69);
    auto* type = new TTypeStruct;
    types.Add(token.text, type);
    NextToken();
    PushControl(new TCompoundControlType(*this, type));
}

void TScriptCompiler::ParseTypeField(TTypeStruct* type) {
    if (token.kind != TK_IDENT && token.kind != TK_KEYWORD)
        Raise(30);
    if (type->FindField(token.text))
        Raise(41);
    if (token.typeChar)
        Raise(70);
    const std::string name = token.text;
    NextToken();
    int32_t lower, upper;
    ParseBounds(lower, upper);
    if (!token.IsKeyword(KW_AS))
        Raise(32);
    NextToken();
    const TType* t = ParseTypeName();
    if (t == &Basic().stringT)
        Raise(73);
    if (upper >= lower)
        t = MakeArrayType(t, lower, upper);
    if (type->size + t->size > kMaxStorage)
        Raise(46);
    // Clearing, copying and describing a record recurse through its fields.
    if (t->nesting >= kMaxNesting)
        Raise(101);
    type->AddField(name, t);
}

bool TScriptCompiler::SkipListSeparator() {
    if (token.IsPunct(',')) {
        NextToken();
        return true;
    }
    return token.kind == TK_END;
}

void TScriptCompiler::CompileDialog() {
    if (token.kind != TK_IDENT)
        Raise(30);
    if (types.Contains(token.text))
        Raise(69);
    const std::string name = token.text;
    NextToken();
    int16_t r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        r[i] = ParseInt16Constant();
        if (i < 3 && !SkipListSeparator())
            break;
    }
    auto* type = new TTypeDialog(r[0], r[1], r[2], r[3]);
    types.Add(name, type);
    PushControl(new TCompoundControlDialog(*this, type));
}

void TScriptCompiler::ParseDialogLine(TTypeDialog* type) {
    if (token.IsKeyword(KW_CAPTION)) {
        NextToken();
        if (token.kind != TK_STRING)
            Raise(12);
        type->caption = token.text;
        NextToken();
        if (type->TemplateSize() > kMaxStorage)
            Raise(101);
        return;
    }
    if (token.IsKeyword(KW_FONT)) {
        NextToken();
        if (token.kind != TK_INTEGER)
            Raise(12);
        type->fontSize = Int16Value(token.value);
        NextToken();
        Expect(',', 11);
        if (token.kind != TK_STRING)
            Raise(12);
        type->fontName = token.text;
        NextToken();
        if (type->TemplateSize() > kMaxStorage)
            Raise(101);
        return;
    }
    if (token.kind != TK_IDENT && token.kind != TK_KEYWORD)
        Raise(30);
    if (token.kind == TK_IDENT && !token.typeChar) {
        if (const TDialogControlType* kind = controlKinds.Find(token.text)) {
            if (ControlFieldSize(kind->kind) != 0)
                Raise(82);
            NextToken();
            ParseDialogControl(type, kind->kind, std::string());
            return;
        }
    }
    if (type->FindField(token.text))
        Raise(41);
    if (token.typeChar)
        Raise(70);
    const std::string field = token.text;
    NextToken();
    if (!token.IsKeyword(KW_AS))
        Raise(32);
    NextToken();
    const TDialogControlType* kind =
        token.kind == TK_IDENT ? controlKinds.Find(token.text) : nullptr;
    if (!kind)
        Raise(80);
    if (ControlFieldSize(kind->kind) == 0)
        Raise(83);
    NextToken();
    ParseDialogControl(type, kind->kind, field);
}

void TScriptCompiler::ParseDialogControl(TTypeDialog* type, int kind, const std::string& field) {
    static const int32_t styles[12] = {0,          0x00010003, 0x00010003, 0x00020001,
                                       0x00010001, 0x00810080, 0x00008000, 0x00800001,
                                       0x00020000, 0x00010000, 0x00010009, 0x00020002};
    TDialogControlInfo info;
    info.kind = static_cast<int16_t>(kind);
    const bool textFirst = kind != CK_COMBOBOX && kind != CK_EDITTEXT && kind != CK_LISTBOX;
    if (textFirst) {
        if (token.kind != TK_STRING)
            Raise(12);
        info.text = token.text;
        NextToken();
        if (!SkipListSeparator())
            return;
    }
    info.id = ParseInt16Constant();
    if (!SkipListSeparator())
        return;
    int16_t* rect[4] = {&info.x, &info.y, &info.cx, &info.cy};
    for (int16_t* v : rect) {
        *v = ParseInt16Constant();
        if (!SkipListSeparator())
            return;
    }
    if (ControlFieldSize(kind) != 0 && info.id < 1)
        Raise(98);
    info.style = token.kind == TK_END ? styles[kind] : ParseIntConstant();
    if (!type->AddControl(field, info))
        Raise(101);
}

void TScriptCompiler::DeclareLabel(const std::string& name) {
    TGotoLabel* label = current_->labels.Find(name);
    if (label) {
        if (label->placed)
            Raise(21);
        // A jump from outside a WHEN handler cannot land inside it.
        for (int r : label->referrers)
            if (CurrentHandler() != 0 && r != CurrentHandler())
                Raise(95, name);
        label->placed = true;
        label->handler = CurrentHandler();
    } else {
        DeclareName(name, nullptr, InRoutine(), true);
        label = new TGotoLabel{current_->nextLabelNumber++, true, CurrentHandler(), {}};
        current_->labels.Add(name, label);
    }
    AppendStatement(new TStatementLabel(label));
}

TGotoLabel* TScriptCompiler::ParseLabelRef() {
    std::string name;
    if (token.kind == TK_INTEGER)
        name = std::to_string(token.value);
    else if (token.kind == TK_IDENT)
        name = token.text;
    else
        Raise(3);
    NextToken();
    TGotoLabel* label = current_->labels.Find(name);
    if (!label) {
        DeclareName(name, nullptr, InRoutine(), true);
        label = new TGotoLabel{current_->nextLabelNumber++, false, 0, {}};
        current_->labels.Add(name, label);
    }
    if (label->placed) {
        if (label->handler != 0 && label->handler != CurrentHandler())
            Raise(95, name);
    } else {
        label->referrers.push_back(CurrentHandler());
    }
    return label;
}

} // namespace zvscript
