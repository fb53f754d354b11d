// Control-flow statements and the statements that do the script's work.
#include "script/compiler/script_compiler.h"

namespace zvscript {

using namespace scriptimage;

namespace {
std::unique_ptr<TExpressionNode> IntConst(int32_t v) {
    return std::make_unique<TConstIntExpressionNode>(v);
}
} // namespace

// Handles both IF forms. What follows THEN picks the control pushed on the stack: nothing gives
// the multi-line block, more text gives the single-line form. The statement is appended before the
// control is pushed, and the control keeps a plain pointer to it.
void TScriptCompiler::CompileIf() {
    auto condition = ParseCondition();
    if (!token.IsKeyword(KW_THEN))
        Raise(13);
    NextToken();
    auto* statement = new TStatementIf(std::move(condition));
    AppendStatement(statement);
    if (token.kind != TK_END) {
        // The rest of the line is itself a statement still to be compiled, so the usual check that
        // this statement has reached its end must not run.
        checkEnd = false;
        PushControl(new TCompoundControlSingleIf(*this, statement));
        // A bare number after THEN is an implied GOTO: IF A THEN 100 compiles like IF A THEN GOTO
        // 100. The control is pushed first, so the jump is compiled with the IF already open.
        if (token.kind == TK_INTEGER)
            CompileGoto();
    } else {
        PushControl(new TCompoundControlMultiIf(*this, statement));
    }
}

// A condition directly after DO gives a loop tested at the top. A bare DO gives an LK_BOTTOM loop
// that starts with no condition. Anything else is error 16, and the code below relies on Raise not
// returning, since loop would be unset.
void TScriptCompiler::CompileDo() {
    TStatementLoop* loop;
    if (token.IsKeyword(KW_WHILE) || token.IsKeyword(KW_UNTIL)) {
        // Saved before NextToken replaces the current token.
        const bool isWhile = token.IsKeyword(KW_WHILE);
        NextToken();
        loop = new TStatementLoop(isWhile ? LK_TOP_WHILE : LK_TOP_UNTIL, ParseCondition());
    } else if (AtStatementEnd()) {
        loop = new TStatementLoop(LK_BOTTOM, nullptr);
    } else {
        Raise(16);
    }
    AppendStatement(loop);
    PushControl(new TCompoundControlLoop(*this, loop));
    // Counts the open DO loops; CompileLoop takes one off again.
    ++doCount;
}

void TScriptCompiler::CompileLoop() {
    // The innermost open control decides whether LOOP is legal here and closes itself. The count
    // drops afterwards, so an exception thrown by OnLoop leaves it untouched.
    controlTop->OnLoop();
    --doCount;
}

// WHILE always carries its condition and does not touch doCount, which belongs to DO loops.
void TScriptCompiler::CompileWhile() {
    auto* loop = new TStatementLoop(LK_WHILE_WEND, ParseCondition());
    AppendStatement(loop);
    PushControl(new TCompoundControlWhile(*this, loop));
}

// Parses variable, start, limit and optional step in source order. Start, limit and a written step
// are each parsed against the type of the loop variable. The variable must be a plain numeric one,
// because SimpleVariableRef works from the single identifier token.
void TScriptCompiler::CompileFor() {
    if (token.kind != TK_IDENT)
        Raise(25);
    const TVariable* var = SimpleVariableRef(token);
    if (!var->type->IsNumeric())
        Raise(12);
    NextToken();
    Expect('=', 8);
    auto* statement = new TStatementFor;
    // Owns the node while the expressions are parsed, so an exception does not leak it. Ownership
    // passes on at AppendStatement, and the raw pointer is still used for the control after that.
    std::unique_ptr<TStatementFor> guard(statement);
    statement->var =
        std::make_unique<TVariableExpressionNode>(std::make_unique<TActualVariableReference>(var));
    statement->start = ParseExpressionOf(var->type);
    if (!token.IsKeyword(KW_TO))
        Raise(52);
    NextToken();
    statement->limit = ParseExpressionOf(var->type);
    if (token.IsKeyword(KW_STEP)) {
        NextToken();
        statement->step = ParseExpressionOf(var->type);
    } else {
        // Without STEP the step is the integer constant 1, whatever the type of the loop variable.
        statement->step = IntConst(1);
    }
    AppendStatement(guard.release());
    PushControl(new TCompoundControlFor(*this, statement, var));
    ++forCount;
}

void TScriptCompiler::CompileNext() {
    if (AtStatementEnd()) {
        controlTop->OnNext(nullptr);
        --forCount;
        return;
    }
    for (;;) {
        if (token.kind != TK_IDENT)
            Raise(25);
        const TVariable* var = SimpleVariableRef(token);
        NextToken();
        // controlTop is read anew on each pass, because the previous name may have closed a
        // control and exposed the one around it.
        controlTop->OnNext(var);
        --forCount;
        if (AtStatementEnd())
            return;
        Expect(',', 11);
    }
}

// The selector must be a number or a string; other types are refused with error 12 before a
// statement is built. The branches are left to the control pushed here.
void TScriptCompiler::CompileSelect() {
    if (!token.IsKeyword(KW_CASE))
        Raise(56);
    NextToken();
    auto selector = ParseExpression();
    if (!selector->type->IsNumeric() && !selector->type->IsString())
        Raise(12);
    auto* statement = new TStatementSelect(std::move(selector));
    AppendStatement(statement);
    PushControl(new TCompoundControlSelect(*this, statement));
}

// Also called by CompileIf for a bare label number, so it expects the current token to be the
// label and not the GOTO keyword.
void TScriptCompiler::CompileGoto() {
    TGotoLabel* label = ParseLabelRef();
    // Inside a WHEN handler the jump needs its own statement type, which is given the current
    // handler as well as the label.
    if (whenDepth > 0)
        AppendStatement(new TStatementWhenGoto(label, CurrentHandler()));
    else
        AppendStatement(new TStatementGoto(label, JK_GOTO));
}

// Shares the statement type of GOTO; the jump kind alone tells them apart.
void TScriptCompiler::CompileGosub() {
    AppendStatement(new TStatementGoto(ParseLabelRef(), JK_GOSUB));
}

// Handles a statement that begins with an identifier: a routine call, an assignment without LET,
// or a label. The order of the tests matters, since a routine name would otherwise be taken for a
// variable or a label.
void TScriptCompiler::ParseIdentifierStatement() {
    // Both are copied before NextToken, which moves on to what follows the name.
    const TToken name = token;
    const size_t nameStart = tokenStart;
    NextToken();
    // A variable of the same name hides the routine, so the statement then goes on to the
    // assignment test. ParseArguments is given the head of the overload chain and returns the
    // function to call.
    if (TFunction* chain = routines_.Find(name.text); chain && !FindVariable(name)) {
        TArgList args;
        TFunction* f = ParseArguments(chain, args, false);
        AppendStatement(new TStatementCall(f, std::move(args)));
        return;
    }
    // Punctuation covers the "=" of a simple assignment as well as whatever ParseVariableReference
    // accepts between the name and the "=".
    if (token.kind == TK_PUNCT) {
        auto target = ParseVariableReference(name);
        Expect('=', 8);
        auto value = ParseExpressionOf(target->type);
        AppendStatement(new TStatementLet(std::move(target), std::move(value)));
        return;
    }
    // The scanner found no more tokens, yet the position lies before the end of the statement.
    // That is how a label is told from a lone name, which falls through to error 8.
    if (token.kind == TK_END && tokenStart < stmtEnd_) {
        const size_t here = tokenStart;
        // DeclareLabel must see the position of the name, not of the token after it, so tokenStart
        // is moved back for the call and then restored.
        tokenStart = nameStart;
        DeclareLabel(name.text);
        tokenStart = here;
        return;
    }
    Raise(8);
}

// With LET written out the statement can only be an assignment, so routine names and labels are
// not considered.
void TScriptCompiler::CompileLet() {
    if (token.kind != TK_IDENT)
        Raise(25);
    const TToken name = token;
    NextToken();
    auto target = ParseVariableReference(name);
    Expect('=', 8);
    auto value = ParseExpressionOf(target->type);
    AppendStatement(new TStatementLet(std::move(target), std::move(value)));
}

// "#" and a numeric channel expression followed by ",", or the statement's default channel.
std::unique_ptr<TExpressionNode> TScriptCompiler::ParseChannel(int32_t defaultChannel) {
    if (!token.IsPunct('#'))
        return IntConst(defaultChannel);
    NextToken();
    auto channel = ParseExpression();
    if (!channel->type->IsNumeric())
        Raise(12);
    Expect(',', 11);
    return channel;
}

// Collects the items until the statement ends and prints them with one statement. Separators are
// optional between expressions. PRINT "A", "B"; gives the items "A", a tab stop and "B", and no
// newline, because the last thing read was a separator.
void TScriptCompiler::CompilePrint(int32_t defaultChannel) {
    auto channel = ParseChannel(defaultChannel);
    TArgList items;
    bool noNewline = false;
    for (;;) {
        if (token.IsPunct(',')) {
            NextToken();
            // A comma is itself an item: a call of the tab stop built-in with no arguments.
            items.push_back(
                std::make_unique<TFunctionExpressionNode>(Builtin(BI_TABSTOP), TArgList()));
            noNewline = true;
        } else if (token.IsPunct(';')) {
            NextToken();
            // Each separator sets the flag and each expression clears it, so its final value
            // depends on the last element alone. An empty PRINT leaves it false and so prints just
            // a newline.
            noNewline = true;
        } else if (token.kind == TK_END || token.kind == TK_INVALID || token.IsKeyword(KW_ELSE)) {
            // ELSE is left unread for the single-line IF around this statement. An invalid token
            // also ends the list and is left for the caller to deal with.
            break;
        } else {
            auto e = ParseExpression();
            if (!e->type->IsNumeric() && !Acceptable(*e, &Basic().stringT))
                Raise(12);
            items.push_back(std::move(e));
            noNewline = false;
        }
    }
    AppendStatement(new TStatementPrint(std::move(channel), std::move(items), !noNewline));
}

// Reads one value into one variable. An optional prompt becomes a separate print statement,
// without a newline, that runs before the input on the same channel.
void TScriptCompiler::CompileInput(int32_t defaultChannel) {
    auto channel = ParseChannel(defaultChannel);
    if (token.kind == TK_STRING) {
        TArgList items;
        items.push_back(std::make_unique<TConstStringExpressionNode>(InternString(token.text)));
        // Two statements now need the channel, but an expression node has one owner. Keep takes it
        // over, and each statement gets a small node that refers to the shared one.
        TExpressionNode* shared = Keep(std::move(channel));
        AppendStatement(new TStatementPrint(std::make_unique<TAnotherExpressionNode>(shared),
                                            std::move(items), false));
        channel = std::make_unique<TAnotherExpressionNode>(shared);
        NextToken();
        // One separator after the prompt is optional and has no effect on the output.
        if (token.IsPunct(';') || token.IsPunct(','))
            NextToken();
    }
    if (token.kind != TK_IDENT)
        Raise(25);
    const TToken name = token;
    NextToken();
    auto target = ParseVariableReference(name);
    // Only numbers and strings can be read from a line.
    if (!target->type->IsNumeric() && !target->type->IsString())
        Raise(12);
    AppendStatement(new TStatementInput(std::move(channel), std::move(target)));
}

// Turns the clauses into a call of the open built-in. They must come in the order FOR, ACCESS,
// SHARED or LOCK, AS, LEN, and all but AS may be left out. OPEN F$ FOR INPUT ACCESS READ LOCK
// WRITE AS #1 passes F$, 3, 1, 0, 0, 1, 1 and 128.
void TScriptCompiler::CompileOpen() {
    TArgList args;
    auto file = ParseExpressionOf(&Basic().stringT);
    // Defaults when clauses are missing: mode 0, reading and writing both allowed, nothing locked.
    int mode = 0, accessRead = 1, accessWrite = 1, lockRead = 0, lockWrite = 0;
    if (token.IsKeyword(KW_FOR)) {
        NextToken();
        // Other token kinds use value too, so a number could coincide with a keyword. Zero is no
        // keyword's number and leads to the error.
        switch (token.kind == TK_KEYWORD ? token.value : 0) {
        case KW_APPEND:
            mode = 1;
            break;
        case KW_BINARY:
            mode = 2;
            break;
        case KW_INPUT:
            mode = 3;
            break;
        case KW_OUTPUT:
            mode = 4;
            break;
        case KW_RANDOM:
            mode = 5;
            break;
        default:
            Raise(48);
        }
        NextToken();
    }
    // Reads READ and WRITE in either order, and repeats do no harm. Both flags are cleared first
    // so that the defaults do not survive an explicit clause; naming neither word raises the given
    // error.
    const auto readWrite = [this](int& r, int& w, int error) {
        r = w = 0;
        while (token.IsKeyword(KW_READ) || token.IsKeyword(KW_WRITE)) {
            (token.IsKeyword(KW_READ) ? r : w) = 1;
            NextToken();
        }
        if (!r && !w)
            Raise(error);
    };
    if (token.IsKeyword(KW_ACCESS)) {
        NextToken();
        readWrite(accessRead, accessWrite, 49);
    }
    // SHARED is accepted but changes nothing, as both lock flags are already 0.
    if (token.IsKeyword(KW_SHARED)) {
        NextToken();
    } else if (token.IsKeyword(KW_LOCK)) {
        NextToken();
        readWrite(lockRead, lockWrite, 50);
    }
    if (!token.IsKeyword(KW_AS))
        Raise(32);
    NextToken();
    if (token.IsPunct('#'))
        NextToken();
    auto number = ParseExpression();
    if (!number->type->IsNumeric())
        Raise(12);
    std::unique_ptr<TExpressionNode> length;
    if (token.IsKeyword(KW_LEN)) {
        NextToken();
        Expect('=', 8);
        length = ParseExpression();
        if (!length->type->IsNumeric())
            Raise(12);
    } else {
        // The record length is 128 when LEN is absent.
        length = IntConst(128);
    }
    // The argument order must match the parameters of the built-in: file, mode, two access flags,
    // two lock flags, number, length.
    args.push_back(std::move(file));
    for (int v : {mode, accessRead, accessWrite, lockRead, lockWrite})
        args.push_back(IntConst(v));
    args.push_back(std::move(number));
    args.push_back(std::move(length));
    AppendStatement(new TStatementCall(Builtin(BI_OPEN), std::move(args)));
}

// An optional "#" and a channel number acceptable as INTEGER.
std::unique_ptr<TExpressionNode> TScriptCompiler::ParseFileNumber() {
    if (token.IsPunct('#'))
        NextToken();
    return ParseExpressionOf(&Basic().integerT);
}

// CLOSE alone compiles to one reset call. With a list, each number gets a close call of its own,
// in source order.
void TScriptCompiler::CompileClose() {
    if (AtStatementEnd()) {
        AppendStatement(new TStatementCall(Builtin(BI_RESET), TArgList()));
        return;
    }
    for (;;) {
        TArgList args;
        args.push_back(ParseFileNumber());
        AppendStatement(new TStatementCall(Builtin(BI_CLOSE), std::move(args)));
        if (AtStatementEnd())
            return;
        Expect(',', 11);
    }
}

// GET and PUT share this syntax and differ just in the built-in number passed in. The last
// argument must be a variable reference, because data is moved to or from it.
void TScriptCompiler::CompileGetPut(int builtin) {
    TArgList args;
    args.push_back(ParseFileNumber());
    Expect(',', 11);
    // The record may be left out while its commas stay: GET #1, , X passes -1 as the record. This
    // comma is not consumed here, since the Expect below takes it in both cases.
    if (token.IsPunct(',')) {
        args.push_back(IntConst(-1));
    } else {
        auto record = ParseExpressionOf(&Basic().integerT);
        args.push_back(std::move(record));
    }
    Expect(',', 11);
    if (token.kind != TK_IDENT)
        Raise(25);
    const TToken name = token;
    NextToken();
    args.push_back(ParseVariableReference(name));
    AppendStatement(new TStatementCall(Builtin(builtin), std::move(args)));
}

void TScriptCompiler::CompileSeek() {
    TArgList args;
    args.push_back(ParseFileNumber());
    Expect(',', 11);
    auto position = ParseExpressionOf(&Basic().integerT);
    args.push_back(std::move(position));
    AppendStatement(new TStatementCall(Builtin(BI_SEEK_SET), std::move(args)));
}

// Both names are string expressions, and the old one comes first in the argument list.
void TScriptCompiler::CompileName() {
    TArgList args;
    auto from = ParseExpressionOf(&Basic().stringT);
    if (!token.IsKeyword(KW_AS))
        Raise(32);
    NextToken();
    auto to = ParseExpressionOf(&Basic().stringT);
    args.push_back(std::move(from));
    args.push_back(std::move(to));
    AppendStatement(new TStatementCall(Builtin(BI_NAME), std::move(args)));
}

// Each INPUT or OUTPUT word becomes a separate call in the order written, with no separator
// between them.
void TScriptCompiler::CompileFlush() {
    // ELSE is a keyword too, but it belongs to the enclosing single-line IF and has to end the
    // list.
    while (token.kind == TK_KEYWORD && !token.IsKeyword(KW_ELSE)) {
        if (token.IsKeyword(KW_INPUT))
            AppendStatement(new TStatementCall(Builtin(BI_FLUSHINPUT), TArgList()));
        else if (token.IsKeyword(KW_OUTPUT))
            AppendStatement(new TStatementCall(Builtin(BI_FLUSHOUTPUT), TArgList()));
        else
            Raise(97);
        NextToken();
    }
    if (!AtStatementEnd())
        Raise(97);
}

// The word after DIAL selects the built-in. These words are not keywords, so they remain usable as
// names elsewhere and arrive here as identifiers.
void TScriptCompiler::CompileDial() {
    static const struct {
        const char* word;
        int builtin;
    } kinds[] = {{"ENTRY", BI_DIALENTRY},
                 {"GROUP", BI_DIALGROUP},
                 {"MANUAL", BI_DIALMANUAL},
                 {"SEARCH", BI_DIALSEARCH}};
    int builtin = -1;
    // The scanner has upper-cased the text, so a plain comparison is enough. A type character, as
    // in GROUP$, rules the word out.
    if (token.kind == TK_IDENT && !token.typeChar)
        for (const auto& k : kinds)
            if (token.text == k.word)
                builtin = k.builtin;
    if (builtin < 0)
        Raise(99);
    NextToken();
    // ENTRY takes an integer, the other three a string. The cast gives both branches of the
    // conditional a common pointer type.
    auto e = ParseExpressionOf(
        builtin == BI_DIALENTRY ? static_cast<const TType*>(&Basic().integerT) : &Basic().stringT);
    TArgList args;
    args.push_back(std::move(e));
    AppendStatement(new TStatementCall(Builtin(builtin), std::move(args)));
}

void TScriptCompiler::CompileDialogBox() {
    AppendStatement(new TStatementDialogBox(ParseDialogVariable()));
}

// Compiles either a command on existing handlers (CLEAR, ENABLE, DISABLE) or the definition of a
// new one. A definition has an optional NAME, an event kind, its condition and DO, followed by one
// statement on the same line or by a block.
void TScriptCompiler::CompileWhen() {
    if (token.kind == TK_IDENT && !token.typeChar &&
        (token.text == "CLEAR" || token.text == "ENABLE" || token.text == "DISABLE")) {
        const int builtin = token.text == "CLEAR"    ? BI_WHENCLEAR
                            : token.text == "ENABLE" ? BI_WHENENABLE
                                                     : BI_WHENDISABLE;
        NextToken();
        std::unique_ptr<TExpressionNode> arg;
        // ALL is a keyword and could not be parsed as a string expression, so it is tested first.
        if (token.IsKeyword(KW_ALL)) {
            NextToken();
            arg = std::make_unique<TConstStringExpressionNode>(InternString(""));
        } else {
            arg = ParseExpressionOf(&Basic().stringT);
        }
        TArgList args;
        args.push_back(std::move(arg));
        AppendStatement(new TStatementCall(Builtin(builtin), std::move(args)));
        return;
    }
    auto* statement = new TStatementWhen;
    // Frees the node if parsing throws; AppendStatement takes it over once the header is complete.
    std::unique_ptr<TStatementWhen> guard(statement);
    if (token.IsKeyword(KW_NAME)) {
        NextToken();
        statement->name = ParseExpressionOf(&Basic().stringT);
    } else {
        // Handlers defined without NAME all share the name "WHEN", so a command naming "WHEN"
        // addresses them by that common name.
        statement->name = std::make_unique<TConstStringExpressionNode>(InternString("WHEN"));
    }
    if (token.kind != TK_IDENT || token.typeChar)
        Raise(76);
    if (token.text == "MATCH")
        statement->kind = WK_MATCH;
    else if (token.text == "QUIET")
        statement->kind = WK_QUIET;
    else if (token.text == "TIME")
        statement->kind = WK_TIME;
    else
        Raise(76);
    NextToken();
    // QUIET is followed by a number taken as LONG, MATCH and TIME by a string.
    statement->condition = ParseExpressionOf(
        statement->kind == WK_QUIET ? static_cast<const TType*>(&Basic().longT) : &Basic().stringT);
    if (!token.IsKeyword(KW_DO))
        Raise(77);
    NextToken();
    AppendStatement(guard.release());
    // The same choice as in CompileIf: text after DO makes a one-line handler and suspends the end
    // check, nothing after it opens a block.
    if (token.kind != TK_END) {
        checkEnd = false;
        PushControl(new TCompoundControlSingleWhen(*this, statement));
    } else {
        PushControl(new TCompoundControlMultiWhen(*this, statement));
    }
}

} // namespace zvscript
