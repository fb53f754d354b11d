/*
 * Turns the statement tree of a script into stack code and into text debug records. A
 * TStatementBlock generates the main program or one routine: it emits the entry, walks its body
 * and its CATCH list through GenerateStatementList, then cleans up the locals and emits the leave.
 * Control statements open a label group, jump to numbered labels in it and recurse into their own
 * statement lists. The generator's doStack, forStack, whenDepth and blockGroup carry the
 * surrounding context down to nested statements. Generate stores the code addresses that the debug
 * records print, so it has to run before WriteBlockDebugInfo.
 */
#include "script/compiler/statement_nodes.h"

#include "script/compiler/code_generator.h"
#include "script/compiler/routines.h"
#include "script/compiler/script_error.h"
#include "script/compiler/script_types.h"

namespace zvscript {

using namespace scriptimage;

// Walks the list in a loop, so a long script does not recurse once per statement. The successor is
// read before the delete, and a node's destructor frees only the lists nested in it, not its next.
void DeleteStatementList(TStatementNode* head) {
    while (head) {
        TStatementNode* n = head->next;
        delete head;
        head = n;
    }
}

void GenerateStatementList(TCodeGenerator& gen, TStatementBlock* block, TStatementNode* head) {
    for (TStatementNode* s = head; s; s = s->next) {
        // The address is taken before any code of the statement is emitted, because the L record
        // has to name its first position.
        s->address = gen.CurrentPosition();
        s->Generate(gen, block);
        gen.Op(OP_CHECKJUMP);
    }
}

void TStatementNode::WriteLineRecord(std::string& out) const {
    if (sourceLine == 0)
        return;
    out += "L " + std::to_string(address) + " " + std::to_string(sourceIndex) + " " +
           std::to_string(sourceLine) + "\n";
}

void WriteLineRecords(std::string& out, const TStatementNode* head) {
    for (const TStatementNode* s = head; s; s = s->next)
        s->WriteLineRecord(out);
}

namespace {
// A variable node over a temporary of the final pass.
std::unique_ptr<TExpressionNode> TempNode(const TSimpleVariable* v) {
    return std::make_unique<TVariableExpressionNode>(std::make_unique<TActualVariableReference>(v));
}
// The alias gets a bare pointer to a node that the statement still holds in a unique_ptr and uses
// again, so it must not take ownership.
std::unique_ptr<TExpressionNode> Alias(TExpressionNode* e) {
    return std::make_unique<TAnotherExpressionNode>(e);
}
std::unique_ptr<TExpressionNode> Binary(uint8_t op, std::unique_ptr<TExpressionNode> l,
                                        std::unique_ptr<TExpressionNode> r) {
    return std::make_unique<TBinaryOpExpressionNode>(op, std::move(l), std::move(r));
}
int Max(int a, int b) {
    return a > b ? a : b;
}
} // namespace

void TStatementEnd::Generate(TCodeGenerator& gen, TStatementBlock*) {
    gen.Op(OP_ENDSCRIPT);
}
void TStatementReturn::Generate(TCodeGenerator& gen, TStatementBlock*) {
    gen.Op(OP_GOSUBRET);
}
void TStatementExitDo::Generate(TCodeGenerator& gen, TStatementBlock*) {
    // Label 1 of a loop's group stands just behind the loop. The innermost DO loop is on top of
    // doStack, so this statement is valid only while the body of a DO loop is being generated.
    gen.EmitJump(JK_GOTO, 1, gen.doStack.back());
}
void TStatementExitFor::Generate(TCodeGenerator& gen, TStatementBlock*) {
    gen.EmitJump(JK_GOTO, 1, gen.forStack.back());
}
void TStatementExitFunction::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    // exitLabel belongs to the routine's group and not to blockGroup, since the block's group is
    // already closed when the exit label is placed.
    gen.EmitJump(JK_GOTO, block->exitLabel, gen.routineGroup);
}
void TStatementGoto::Generate(TCodeGenerator& gen, TStatementBlock*) {
    gen.EmitJump(kind, label->number, gen.blockGroup);
}
void TStatementWhenGoto::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    // From handler 2 to a label in handler 2 a plain jump is enough. From handler 2 to a label in
    // the block's main code (handler 0) the jump leaves the handler, so it carries the routine
    // number and is followed by OP_ENDWHEN.
    if (label->handler == handler && handler != 0) {
        // A jump within the same handler stays a plain jump.
        gen.EmitJump(JK_GOTO, label->number, gen.blockGroup);
        return;
    }
    gen.EmitJump(JK_WHENGOTO, label->number, gen.blockGroup, block->routineNumber);
    gen.Op(OP_ENDWHEN);
}
void TStatementLabel::Generate(TCodeGenerator& gen, TStatementBlock*) {
    gen.PlaceLabel(label->number, gen.blockGroup);
}

void TStatementLet::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    value->Generate(gen, target->type, block);
    target->GenerateAddress(gen, block);
    target->type->EmitStore(gen);
}
int TStatementLet::Depth() const {
    // The value already occupies a cell while the target's address is computed, hence the 1. With
    // a value depth of 2 and a target depth of 3 the statement needs at least 4 cells.
    return Max(Max(value->Depth(), 1 + target->Depth()), target->type->StoreDepth());
}

void TStatementInput::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    channel->Generate(gen, &Basic().integerT, block);
    target->type->EmitInput(gen);
    target->GenerateAddress(gen, block);
    target->type->EmitStore(gen);
}
int TStatementInput::Depth() const {
    return Max(channel->Depth(), 1 + target->Depth());
}

void TStatementPrint::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    channel->Generate(gen, &Basic().integerT, block);
    for (auto& item : items) {
        // Each item is printed with its own copy of the channel number, so that the original is
        // still there for the next item and for the final OP_PRINTEOL or OP_POP.
        gen.Op(OP_DUP);
        item->Generate(gen, item->type, block);
        item->type->EmitPrint(gen);
    }
    gen.Op(endsLine ? OP_PRINTEOL : OP_POP);
}
int TStatementPrint::Depth() const {
    // The channel and its copy make 2 cells, and an item is computed on top of both: an item of
    // depth 3 needs 5.
    int d = Max(channel->Depth(), 2);
    for (const auto& item : items)
        d = Max(d, 2 + item->Depth());
    return d;
}

void TStatementCall::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    routine->GenerateCall(gen, args, block);
    // A function called as a statement leaves a result that nobody reads; it is dropped here to
    // keep the stack level.
    if (routine->resultType)
        routine->resultType->EmitDiscard(gen);
}
int TStatementCall::Depth() const {
    return routine->CallDepth(args);
}

void TStatementDialogBox::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    dialog->GenerateAddress(gen, block);
    // The cast relies on the expression having a dialog type. The OP_POP after it drops a cell
    // that the statement has no use for.
    gen.Op32(OP_RUNDIALOG, static_cast<const TTypeDialog*>(dialog->type)->templateOffset);
    gen.Op(OP_POP);
}

TStatementIf::~TStatementIf() {
    DeleteStatementList(thenList);
    DeleteStatementList(elseList);
}
void TStatementIf::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    condition->Generate(gen, &Basic().integerT, block);
    // Label 0 is the start of the ELSE part and label 1 the end. Without an ELSE part both fall on
    // the same position and the jump over it is left out.
    TLabelGroup* g = gen.PushLabelGroup(2);
    gen.EmitJump(JK_IFFALSE, 0, g);
    GenerateStatementList(gen, block, thenList);
    if (elseList) {
        gen.EmitJump(JK_GOTO, 1, g);
        gen.PlaceLabel(0, g);
        GenerateStatementList(gen, block, elseList);
    } else {
        gen.PlaceLabel(0, g);
    }
    gen.PlaceLabel(1, g);
    gen.PopLabelGroup();
}
void TStatementIf::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, thenList);
    WriteLineRecords(out, elseList);
}

TStatementLoop::~TStatementLoop() {
    DeleteStatementList(body);
}
void TStatementLoop::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    TLabelGroup* g = gen.PushLabelGroup(2);
    // EXIT DO leaves DO loops only, so a WHILE loop does not join the DO stack.
    const bool onDoStack = kind != LK_WHILE_WEND;
    if (onDoStack)
        gen.doStack.push_back(g);
    gen.PlaceLabel(0, g);
    // A bottom-tested loop enters its body at once, so the body runs at least once. Without a
    // condition it repeats until something jumps out of it.
    if (kind == LK_BOTTOM) {
        gen.Op(OP_CHECKJUMP);
        GenerateStatementList(gen, block, body);
        if (condition) {
            condition->Generate(gen, &Basic().integerT, block);
            // LOOP WHILE (0) goes back when the condition is true, LOOP UNTIL (1) when it is
            // false.
            gen.EmitJump(bottomCondition == 0 ? JK_IFTRUE : JK_IFFALSE, 0, g);
        } else {
            gen.EmitJump(JK_GOTO, 0, g);
        }
    } else {
        condition->Generate(gen, &Basic().integerT, block);
        // Here the jump leaves the loop, so the sense is reversed: UNTIL leaves on true, both
        // WHILE forms on false.
        gen.EmitJump(kind == LK_TOP_UNTIL ? JK_IFTRUE : JK_IFFALSE, 1, g);
        gen.Op(OP_CHECKJUMP);
        GenerateStatementList(gen, block, body);
        gen.EmitJump(JK_GOTO, 0, g);
    }
    gen.PlaceLabel(1, g);
    if (onDoStack)
        gen.doStack.pop_back();
    gen.PopLabelGroup();
}
void TStatementLoop::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, body);
}

TStatementFor::~TStatementFor() {
    DeleteStatementList(body);
}
void TStatementFor::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    const TType* vt = var->type;
    // A BYTE loop keeps its step signed, so that it can count down.
    const TType* st =
        static_cast<const TTypeNumeric*>(vt)->width == NW_BYTE ? &Basic().integerT : vt;
    // The temporaries hold limit and step, which are therefore evaluated once and not on each
    // pass.
    const TSimpleVariable lv(vt, block->AllocLocal(vt, &gen));
    const TSimpleVariable tv(st, block->AllocLocal(st, &gen));

    // The start value is stored before the limit is evaluated, so a limit that reads the loop
    // variable sees the new value: FOR i = 5 TO i + 2 runs up to 7.
    start->Generate(gen, vt, block);
    var->GenerateAddress(gen, block);
    vt->EmitStore(gen);
    limit->Generate(gen, vt, block);
    lv.EmitAddress(gen);
    vt->EmitStore(gen);
    step->Generate(gen, st, block);
    tv.EmitAddress(gen);
    st->EmitStore(gen);

    // Label 0 is the test, 1 the end, 2 the test for counting up, 3 the common exit decision. The
    // step's sign is tested at run time: with a step of 0 or more the loop ends when var > limit,
    // otherwise when var < limit. So 1 TO 3 runs for 1, 2 and 3 and ends at 4, and 3 TO 1 with
    // step 1 never enters the body.
    TLabelGroup* g = gen.PushLabelGroup(4);
    gen.forStack.push_back(g);
    gen.PlaceLabel(0, g);
    Binary(OPR_GE, TempNode(&tv), std::make_unique<TConstIntExpressionNode>(0))
        ->Generate(gen, &Basic().integerT, block);
    gen.EmitJump(JK_IFTRUE, 2, g);
    Binary(OPR_LT, Alias(var.get()), TempNode(&lv))->Generate(gen, &Basic().integerT, block);
    gen.EmitJump(JK_GOTO, 3, g);
    gen.PlaceLabel(2, g);
    Binary(OPR_GT, Alias(var.get()), TempNode(&lv))->Generate(gen, &Basic().integerT, block);
    gen.PlaceLabel(3, g);
    gen.EmitJump(JK_IFTRUE, 1, g);
    gen.Op(OP_CHECKJUMP);
    GenerateStatementList(gen, block, body);
    Binary(OPR_ADD, Alias(var.get()), TempNode(&tv))->Generate(gen, vt, block);
    var->GenerateAddress(gen, block);
    vt->EmitStore(gen);
    gen.EmitJump(JK_GOTO, 0, g);
    gen.PlaceLabel(1, g);
    gen.forStack.pop_back();
    gen.PopLabelGroup();
    // The releases stand behind label 1, so EXIT FOR passes through them as well. The step
    // temporary was allocated last and goes first.
    block->ReleaseLocal(gen);
    block->ReleaseLocal(gen);
}
int TStatementFor::Depth() const {
    int d = Max(start->Depth(), 1 + var->Depth());
    // The 2 covers storing into a temporary, where the value and the address are on the stack
    // together.
    d = Max(d, Max(limit->Depth(), 2));
    d = Max(d, Max(step->Depth(), 2));
    return Max(d, 1 + var->Depth());
}
void TStatementFor::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, body);
}

TStatementCase::~TStatementCase() {
    DeleteStatementList(body);
}
// Empty because a CASE needs the selector variable, which only GenerateChain receives.
void TStatementCase::Generate(TCodeGenerator&, TStatementBlock*) {}
void TStatementCase::GenerateChain(TCodeGenerator& gen, TStatementBlock* block,
                                   const TVariable* selector) {
    const auto* sv = static_cast<const TSimpleVariable*>(selector);
    TLabelGroup* g = gen.PushLabelGroup(2);
    // Each condition but the last jumps to the body (label 0) when true; the last jumps to the
    // next CASE (label 1) when false and otherwise falls into the body. For CASE 1, 5 TO 9 and a
    // selector of 7, the first test fails and falls through, then 7 >= 5 AND 7 <= 9 holds and the
    // body runs. Both ends of a range are included.
    for (size_t i = 0; i < conditions.size(); ++i) {
        TCaseCondition& c = conditions[i];
        std::unique_ptr<TExpressionNode> test;
        if (c.kind == TCaseCondition::RANGE)
            test = Binary(OPR_AND, Binary(OPR_GE, TempNode(sv), Alias(c.value.get())),
                          Binary(OPR_LE, TempNode(sv), Alias(c.high.get())));
        else
            test = Binary(c.op, TempNode(sv), Alias(c.value.get()));
        test->Generate(gen, &Basic().integerT, block);
        if (i + 1 < conditions.size())
            gen.EmitJump(JK_IFTRUE, 0, g);
        else
            gen.EmitJump(JK_IFFALSE, 1, g);
    }
    gen.PlaceLabel(0, g);
    GenerateStatementList(gen, block, body);
    gen.EmitJump(JK_GOTO, 2, g);
    gen.PlaceLabel(1, g);
    // What follows is either another CASE, which generates the rest of the chain itself, hence the
    // break, or the CASE ELSE statements, emitted one by one. The label groups nest, so the end
    // labels of all CASEs land on the same position.
    for (TStatementNode* s = next; s; s = s->next) {
        if (auto* c = dynamic_cast<TStatementCase*>(s)) {
            c->address = gen.CurrentPosition();
            c->GenerateChain(gen, block, selector);
            break;
        }
        s->address = gen.CurrentPosition();
        s->Generate(gen, block);
        gen.Op(OP_CHECKJUMP);
    }
    gen.PlaceLabel(2, g);
    gen.PopLabelGroup();
}
void TStatementCase::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, body);
}

TStatementSelect::~TStatementSelect() {
    DeleteStatementList(chain);
}
void TStatementSelect::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    const TType* t = selector->type;
    // The selector is evaluated once into a temporary; every CASE compares against that copy, so a
    // function call in the selector is not repeated.
    const TSimpleVariable sv(t, block->AllocLocal(t, &gen));
    t->EmitClear(gen, sv.offset);
    selector->Generate(gen, t, block);
    sv.EmitAddress(gen);
    t->EmitStore(gen);
    // A chain that starts with something other than a CASE holds only CASE ELSE statements, which
    // run unconditionally.
    if (auto* c = dynamic_cast<TStatementCase*>(chain)) {
        c->address = gen.CurrentPosition();
        c->GenerateChain(gen, block, &sv);
    } else {
        GenerateStatementList(gen, block, chain);
    }
    block->ReleaseLocal(gen);
}
int TStatementSelect::Depth() const {
    // CASE nodes report no depth of their own, so their conditions are counted here. A value is
    // computed above the selector (1 cell); the upper end of a range also has the result of the
    // first comparison below it (2 cells).
    int d = Max(selector->Depth(), 2);
    for (const TStatementNode* s = chain; s; s = s->next)
        if (auto* c = dynamic_cast<const TStatementCase*>(s))
            for (const auto& cond : c->conditions) {
                d = Max(d, 1 + cond.value->Depth());
                if (cond.high)
                    d = Max(d, 2 + cond.high->Depth());
            }
    return d;
}
void TStatementSelect::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, chain);
}

TStatementWhen::~TStatementWhen() {
    DeleteStatementList(body);
}
void TStatementWhen::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    name->Generate(gen, &Basic().stringT, block);
    // QUIET counts whole seconds: its time is always passed as a LONG.
    condition->Generate(gen, kind == WK_QUIET ? &Basic().longT : condition->type, block);
    TLabelGroup* g = gen.PushLabelGroup(1);
    gen.EmitWhen(kind, 0);
    // Raised only after name and condition are generated, since these still run in the surrounding
    // code. While it is above 0, AllocLocal puts temporaries into the static area. A counter
    // rather than a flag restores the right state after nested handlers.
    ++gen.whenDepth;
    GenerateStatementList(gen, block, body);
    --gen.whenDepth;
    gen.Op(OP_ENDWHEN);
    gen.PlaceLabel(0, g);
    gen.PopLabelGroup();
}
int TStatementWhen::Depth() const {
    return Max(name->Depth(), 1 + condition->Depth());
}
void TStatementWhen::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, body);
}

TStatementCatch::~TStatementCatch() {
    DeleteStatementList(body);
}
void TStatementCatch::Generate(TCodeGenerator& gen, TStatementBlock* block) {
    TLabelGroup* g = gen.PushLabelGroup(1);
    // The codes are tested from last to first. For codes A, B, C, a match on C or B jumps to the
    // body, and a mismatch on A goes on to the next CATCH. With no codes there is no test and the
    // body takes every error.
    for (size_t i = codes.size(); i-- > 0;) {
        gen.Op16(OP_TESTERR, static_cast<int16_t>(codes[i]));
        gen.EmitJump(i > 0 ? JK_IFTRUE : JK_IFFALSE, i > 0 ? 0 : 1, g);
    }
    gen.PlaceLabel(0, g);
    GenerateStatementList(gen, block, body);
    gen.EmitJump(JK_GOTO, block->exitLabel, gen.routineGroup);
    gen.PlaceLabel(1, g);
    gen.PopLabelGroup();
}
void TStatementCatch::WriteLineRecord(std::string& out) const {
    TStatementNode::WriteLineRecord(out);
    WriteLineRecords(out, body);
}

TStatementBlock::TStatementBlock(BlockKind kind, TFunction* routine, int16_t number,
                                 int16_t parameterCount, bool isStatic, int exitLabel)
    : kind(kind), routine(routine), exitLabel(exitLabel), routineNumber(number),
      parameterCount(parameterCount), isStatic(isStatic) {}

TStatementBlock::~TStatementBlock() {
    // The statements go before the symbol tables, which are members and are destroyed after this
    // body, so labels outlive the nodes that point at them.
    DeleteStatementList(body);
    DeleteStatementList(catches);
}

int32_t TStatementBlock::AllocLocal(const TType* type, TCodeGenerator* gen) {
    if (gen && gen->whenDepth > 0) {
        const int32_t off = gen->AllocStaticTemp(type->size);
        if (gen->StaticSize() > kMaxStorage)
            throw TScriptError{101};
        allocations_.push_back({type, off, true});
        return off;
    }
    // The frame grows downwards from 0: types of 2 and 4 bytes get offsets -2 and -6. A frame of
    // exactly kMaxStorage bytes is still accepted.
    current -= type->size;
    if (current < lowest)
        lowest = current;
    if (lowest < -kMaxStorage)
        throw TScriptError{101};
    allocations_.push_back({type, current, false});
    return current;
}

// Frees the most recent allocation, whichever it is, so callers must release in reverse order.
// lowest stays as it is, because the frame must still have room for the temporary.
void TStatementBlock::ReleaseLocal(TCodeGenerator& gen) {
    const Allocation a = allocations_.back();
    allocations_.pop_back();
    a.type->EmitCleanup(gen, a.offset);
    if (a.isStatic)
        gen.ReleaseStaticTemp(a.type->size);
    else
        current += a.type->size;
}

void TStatementBlock::GenerateStatements(TCodeGenerator& gen) {
    gen.blockGroup = gen.PushLabelGroup(10);
    GenerateStatementList(gen, this, body);
    // Without CATCH statements the handler address is the end of the body. With them, normal flow
    // first jumps past the CATCH code, and the address moves behind that jump.
    handlerAddress = gen.CurrentPosition();
    if (catches) {
        gen.EmitJump(JK_GOTO, exitLabel, gen.routineGroup);
        handlerAddress = gen.CurrentPosition();
        GenerateStatementList(gen, this, catches);
    }
    gen.PopLabelGroup();
    gen.blockGroup = nullptr;
}

void TStatementBlock::FinishLocals(TCodeGenerator& gen) {
    // FOR and SELECT have released their temporaries by now; what is left are the block's lasting
    // locals, cleaned up newest first.
    while (!allocations_.empty()) {
        const Allocation a = allocations_.back();
        allocations_.pop_back();
        a.type->EmitCleanup(gen, a.offset);
        current += a.type->size;
    }
    // The frame size is known only now, since temporaries of any statement may have lowered the
    // mark. A lowest of -6 gives 6 bytes.
    gen.EmitLeave(static_cast<int16_t>(-lowest), handlerAddress);
}

void TStatementBlock::Generate(TCodeGenerator& gen) {
    entryAddress = gen.CurrentPosition();
    if (routine)
        routine->SetAddress(gen, entryAddress);
    if (kind == BK_MAIN) {
        gen.EmitEnter(0, 0);
        GenerateStatements(gen);
        FinishLocals(gen);
        if (staticVariables)
            for (auto it = staticVariables->rbegin(); it != staticVariables->rend(); ++it)
                (*it)->type->EmitCleanup(gen, (*it)->offset);
        gen.PlaceLabel(exitLabel, gen.routineGroup);
        gen.Op(OP_ENDSCRIPT);
        return;
    }
    auto* ur = static_cast<TUserDefinedFunction*>(routine);
    gen.PlaceLabel(ur->entryLabel, gen.routineGroup);
    gen.EmitEnter(routineNumber, parameterCount);
    GenerateStatements(gen);
    // The exit label stands before the result is loaded, so EXIT FUNCTION and a finished CATCH
    // also return a value and clean up the locals.
    gen.PlaceLabel(exitLabel, gen.routineGroup);
    if (kind == BK_FUNCTION) {
        const TType* rt = routine->resultType;
        // The result is taken to lie directly below the parameters, at 2 bytes each: 3 parameters
        // and a 4-byte result give -10. It has to be loaded before FinishLocals cleans up the
        // variable.
        gen.Op16(OP_PUSHADDR, static_cast<int16_t>(-(2 * parameterCount) - rt->size));
        rt->EmitLoad(gen);
    }
    FinishLocals(gen);
}

void TStatementBlock::WriteBlockDebugInfo(std::string& out) const {
    if (kind == BK_MAIN)
        out += "M " + std::to_string(entryAddress) + "\n";
    else
        out += "F " + routine->Name() + " " + std::to_string(entryAddress) + "\n";
    // The V records follow the table's bucket order, not the order of declaration.
    variables.ForEach([&](const std::string& name, TVariable* v) {
        out += "V " + name + " ";
        v->WriteDebugLocation(out);
        v->type->WriteDebugType(out);
        out += "\n";
    });
    WriteLineRecords(out, body);
    WriteLineRecords(out, catches);
    out += "E\n";
}

} // namespace zvscript
