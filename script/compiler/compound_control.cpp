/*
 * Decides, for each open construct, where the next statement is linked and which words it accepts.
 * The base class answers each continuing or closing word with an error, and a construct overrides
 * those it understands. A slot points at the link that receives the next statement: constructors
 * aim it at the body, words such as ELSE, CASE and CATCH move it to another list, and closing
 * words pop the control. Code behind a Raise counts on it not returning, and PopControl comes last
 * in each handler that calls it, so the object is not touched afterwards.
 */
#include "script/compiler/compound_control.h"

#include "script/compiler/script_compiler.h"

namespace zvscript {

// Takes ownership of the statement, also when it is refused. The slot is null inside TYPE and
// DIALOG and in a SELECT before its first CASE.
void TCompoundControl::AddStatement(TStatementNode* statement) {
    if (!slot) {
        delete statement;
        compiler.Raise(60);
    }
    // The slot stays on the last link between calls, so appending does not walk the whole list
    // again.
    while (*slot)
        slot = &(*slot)->next;
    *slot = statement;
}

// From here on, the answers to a word that the innermost construct has no use for.
void TCompoundControl::OnCatch() {
    compiler.Raise(94);
}
void TCompoundControl::OnCase() {
    compiler.Raise(58);
}
void TCompoundControl::OnElse() {
    compiler.Raise(14);
}
void TCompoundControl::OnElseIf() {
    compiler.Raise(15);
}
void TCompoundControl::OnEnd() {
    compiler.Raise(4);
}
void TCompoundControl::OnLoop() {
    compiler.Raise(17);
}
void TCompoundControl::OnNext(const TVariable*) {
    compiler.Raise(54);
}
void TCompoundControl::OnWend() {
    compiler.Raise(26);
}

// Handlers hang in a list of their own, apart from the body.
TCompoundControlBlock::TCompoundControlBlock(TScriptCompiler& c, TStatementBlock* block)
    : TCompoundControl(c, 0), block(block), catchSlot(&block->catches) {
    slot = &block->body;
}

void TCompoundControlBlock::OnCatch() {
    // Nothing may follow CATCH ALL.
    if (catchAllSeen)
        compiler.Raise(94);
    auto* statement = new TStatementCatch;
    // Frees the node if an error leaves this method before it is linked.
    std::unique_ptr<TStatementCatch> guard(statement);
    if (compiler.token.IsKeyword(KW_ALL)) {
        compiler.NextToken();
        // Code 0 stands for CATCH ALL in the list.
        statement->codes.push_back(0);
        catchAllSeen = true;
    } else {
        // Reads a list of constants separated by commas: CATCH 5, 7 stores the codes 5 and 7.
        for (;;) {
            auto e = compiler.ParseExpression();
            if (!e->constant)
                compiler.Raise(43);
            if (!TScriptCompiler::Acceptable(*e, &Basic().integerT))
                compiler.Raise(12);
            // A code must be an exact integer: 2.5 is refused, never taken for CATCH ALL.
            statement->codes.push_back(compiler.Int16Value(compiler.ConstantInteger(*e, 43)));
            if (compiler.AtStatementEnd())
                break;
            compiler.Expect(',', 11);
        }
    }
    compiler.StampStatement(statement);
    while (*catchSlot)
        catchSlot = &(*catchSlot)->next;
    *catchSlot = guard.release();
    // Statements now go to this handler. Nothing leads back to the routine's body, so handlers
    // come after it.
    slot = &statement->body;
}

// An END that arrives here is an error in every case; the kind of block only selects the number.
void TCompoundControlBlock::OnEnd() {
    if (block->kind == BK_FUNCTION)
        compiler.Raise(65);
    if (block->kind == BK_SUB)
        compiler.Raise(66);
    compiler.Raise(4);
}

TCompoundControlLoop::TCompoundControlLoop(TScriptCompiler& c, TStatementLoop* loop)
    : TCompoundControl(c, 22), loop(loop) {
    slot = &loop->body;
}

// A condition is read here only for a loop of kind LK_BOTTOM. For other kinds, whatever follows
// LOOP is left unread.
void TCompoundControlLoop::OnLoop() {
    if (loop->kind == LK_BOTTOM) {
        if (compiler.token.IsKeyword(KW_UNTIL) || compiler.token.IsKeyword(KW_WHILE)) {
            // Has to be noted before NextToken replaces the keyword: 1 for UNTIL, 0 for WHILE.
            loop->bottomCondition = compiler.token.IsKeyword(KW_UNTIL) ? 1 : 0;
            compiler.NextToken();
            loop->condition = compiler.ParseCondition();
            // Conditions that would need more cells than the value stack has are refused at
            // compile time.
            if (loop->condition->Depth() > scriptimage::kValueStackCells)
                compiler.Raise(101);
        } else if (!compiler.AtStatementEnd()) {
            compiler.Raise(16);
        }
    }
    compiler.PopControl();
}

TCompoundControlWhile::TCompoundControlWhile(TScriptCompiler& c, TStatementLoop* loop)
    : TCompoundControl(c, 24) {
    slot = &loop->body;
}

void TCompoundControlWhile::OnWend() {
    compiler.PopControl();
}

TCompoundControlFor::TCompoundControlFor(TScriptCompiler& c, TStatementFor* statement,
                                         const TVariable* var)
    : TCompoundControl(c, 53), variable(var) {
    slot = &statement->body;
}

// A NEXT without a variable arrives as null and closes the innermost FOR. A named one must be the
// very same variable object.
void TCompoundControlFor::OnNext(const TVariable* v) {
    if (v && v != variable)
        compiler.Raise(55);
    compiler.PopControl();
}

TCompoundControlIf::TCompoundControlIf(TScriptCompiler& c, TStatementIf* statement)
    : TCompoundControl(c, 23), current(statement) {
    slot = &statement->thenList;
}

void TCompoundControlIf::OnElse() {
    if (elseSeen)
        compiler.Raise(14);
    // After an ELSEIF, current is the newest nested IF, so the ELSE belongs to that one.
    slot = &current->elseList;
    elseSeen = true;
    compiler.checkEnd = false;
}

// The single-line form has no closing word; the end of the line closes it.
void TCompoundControlSingleIf::OnEndOfLine() {
    compiler.PopControl();
}

// Turns ELSEIF into an IF inside the else list of the one before: IF a, ELSEIF b, ELSE becomes IF
// a ELSE (IF b ELSE). No new control is pushed, so one END IF closes the whole chain.
void TCompoundControlMultiIf::OnElseIf() {
    if (elseSeen)
        compiler.Raise(15);
    auto condition = compiler.ParseCondition();
    if (!compiler.token.IsKeyword(KW_THEN))
        compiler.Raise(13);
    compiler.NextToken();
    auto* nested = new TStatementIf(std::move(condition));
    compiler.StampStatement(nested);
    current->elseList = nested;
    current = nested;
    slot = &nested->thenList;
    compiler.NestDeeper(*this); // each ELSEIF lies inside the IF before it
    if (nested->Depth() > scriptimage::kValueStackCells)
        compiler.Raise(101);
}

void TCompoundControlMultiIf::OnEnd() {
    if (!compiler.token.IsKeyword(KW_IF))
        compiler.Raise(23);
    compiler.NextToken();
    compiler.PopControl();
}

// The slot is left null, so a statement before the first CASE raises error 60.
TCompoundControlSelect::TCompoundControlSelect(TScriptCompiler& c, TStatementSelect* statement)
    : TCompoundControl(c, 57), select(statement), caseSlot(&statement->chain) {}

// Adds a TStatementCase with its conditions to the chain, or opens the CASE ELSE part.
void TCompoundControlSelect::OnCase() {
    using namespace scriptimage;
    if (caseElseSeen)
        compiler.Raise(58);
    if (compiler.token.IsKeyword(KW_ELSE)) {
        compiler.NextToken();
        caseElseSeen = true;
        // CASE ELSE gets no node of its own. Its statements are linked straight behind the last
        // CASE in the chain, which works only because no further CASE is accepted after it.
        slot = caseSlot;
        while (*slot)
            slot = &(*slot)->next;
        compiler.checkEnd = true;
        return;
    }
    const TType* st = select->selector->type;
    auto* statement = new TStatementCase;
    std::unique_ptr<TStatementCase> guard(statement);
    // CASE 1, 5 TO 9, IS > 20 yields three conditions: a SINGLE, a RANGE and a RELATION.
    for (;;) {
        TCaseCondition c;
        if (compiler.token.IsKeyword(KW_IS)) {
            compiler.NextToken();
            static const struct {
                int32_t punct;
                uint8_t op;
            } ops[] = {{'<', OPR_LT},   {'=', OPR_EQ},   {'>', OPR_GT},
                       {PC_NE, OPR_NE}, {PC_LE, OPR_LE}, {PC_GE, OPR_GE}};
            int found = -1;
            for (const auto& o : ops)
                if (compiler.token.IsPunct(o.punct))
                    found = o.op;
            if (found < 0)
                compiler.Raise(61);
            compiler.NextToken();
            c.kind = TCaseCondition::RELATION;
            c.op = static_cast<uint8_t>(found);
            c.value = compiler.ParseExpression();
            // The selector is the left operand, so its type decides whether the comparison is
            // allowed.
            if (!st->AllowsOperator(c.op, c.value->type))
                compiler.Raise(12);
        } else {
            c.value = compiler.ParseExpression();
            if (compiler.token.IsKeyword(KW_TO)) {
                compiler.NextToken();
                c.kind = TCaseCondition::RANGE;
                c.high = compiler.ParseExpression();
                // A range is checked as two comparisons: selector >= low and selector <= high.
                if (!st->AllowsOperator(OPR_GE, c.value->type) ||
                    !st->AllowsOperator(OPR_LE, c.high->type))
                    compiler.Raise(12);
            } else {
                c.kind = TCaseCondition::SINGLE;
                c.op = OPR_EQ;
                if (!st->AllowsOperator(OPR_EQ, c.value->type))
                    compiler.Raise(12);
            }
        }
        // Leaves room for one cell beneath the value and for two beneath the upper bound.
        if (1 + c.value->Depth() > kValueStackCells ||
            (c.high && 2 + c.high->Depth() > kValueStackCells))
            compiler.Raise(101);
        statement->conditions.push_back(std::move(c));
        if (compiler.AtStatementEnd())
            break;
        compiler.Expect(',', 11);
    }
    compiler.StampStatement(statement);
    while (*caseSlot)
        caseSlot = &(*caseSlot)->next;
    *caseSlot = guard.release();
    slot = &statement->body;
    compiler.NestDeeper(*this); // each CASE's code is made inside the one before it
}

void TCompoundControlSelect::OnEnd() {
    if (!compiler.token.IsKeyword(KW_SELECT))
        compiler.Raise(57);
    compiler.NextToken();
    compiler.PopControl();
}

// The outer counts are saved by the initializers before the body sets them to 0. Handler numbers
// only go up, so a closed handler's number is not given out again.
TCompoundControlWhen::TCompoundControlWhen(TScriptCompiler& c, TStatementWhen* statement)
    : TCompoundControl(c, 78), savedDo_(c.doCount), savedFor_(c.forCount) {
    slot = &statement->body;
    ++c.whenDepth;
    c.doCount = 0;
    c.forCount = 0;
    c.handlers.push_back(++c.handlerCounter);
}

// Restoring here serves both the single-line and the block form, however the control is closed.
// Handlers must be destroyed innermost first, because pop_back removes the newest number.
TCompoundControlWhen::~TCompoundControlWhen() {
    --compiler.whenDepth;
    compiler.doCount = savedDo_;
    compiler.forCount = savedFor_;
    compiler.handlers.pop_back();
}

void TCompoundControlSingleWhen::OnEndOfLine() {
    compiler.PopControl();
}

void TCompoundControlMultiWhen::OnEnd() {
    if (!compiler.token.IsKeyword(KW_WHEN))
        compiler.Raise(78);
    compiler.NextToken();
    compiler.PopControl();
}

TCompoundControlType::TCompoundControlType(TScriptCompiler& c, TTypeStruct* type)
    : TCompoundControl(c, 68, true), type(type) {}

// Takes whole lines instead of statements, so END has to be recognized here; any other line is
// read as a field.
void TCompoundControlType::OnLine() {
    if (compiler.token.IsKeyword(KW_END)) {
        compiler.NextToken();
        OnEnd();
        return;
    }
    compiler.ParseTypeField(type);
}

void TCompoundControlType::OnEnd() {
    if (!compiler.token.IsKeyword(KW_TYPE))
        compiler.Raise(68);
    compiler.NextToken();
    compiler.PopControl();
}

TCompoundControlDialog::TCompoundControlDialog(TScriptCompiler& c, TTypeDialog* type)
    : TCompoundControl(c, 79, true), type(type) {}

// Same scheme as in a TYPE block, with the lines read as parts of the dialog.
void TCompoundControlDialog::OnLine() {
    if (compiler.token.IsKeyword(KW_END)) {
        compiler.NextToken();
        OnEnd();
        return;
    }
    compiler.ParseDialogLine(type);
}

void TCompoundControlDialog::OnEnd() {
    if (!compiler.token.IsKeyword(KW_DIALOG))
        compiler.Raise(79);
    compiler.NextToken();
    compiler.PopControl();
}

} // namespace zvscript
