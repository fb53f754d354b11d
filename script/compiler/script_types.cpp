#include "script/compiler/script_types.h"

#include <algorithm>

#include "script/compiler/code_generator.h"

namespace zvscript {

using namespace scriptimage;

const TBasicTypes& Basic() {
    static const TBasicTypes types;
    return types;
}

const TType* TypeOfCharacter(char c) {
    switch (c) {
    case '!':
    case '#':
        return &Basic().realT;
    case '$':
        return &Basic().stringT;
    case '%':
        return &Basic().integerT;
    case '&':
        return &Basic().longT;
    default:
        return nullptr;
    }
}

int ControlFieldSize(int kind) {
    switch (kind) {
    case CK_CHECKBOX:
    case CK_COMBOBOX:
    case CK_LISTBOX:
    case CK_RADIOBUTTON:
        return 2;
    case CK_EDITTEXT:
        return 256;
    default:
        return 0;
    }
}

namespace {
bool IsComparison(int op) {
    return op >= OPR_EQ && op <= OPR_GE;
}
} // namespace

// Base: what a type without an implementation does.
bool TType::IsCompatible(const TType*) const {
    return false;
}
bool TType::AllowsOperator(int, const TType*) const {
    return false;
}
const TType* TType::OperandType(int, const TType*) const {
    return nullptr;
}
const TType* TType::ResultType(int, const TType*) const {
    return nullptr;
}
void TType::EmitConvert(TCodeGenerator&, const TType*) const {}
void TType::EmitClear(TCodeGenerator& gen, int32_t offset) const {
    gen.EmitClear(static_cast<int16_t>(offset), static_cast<int16_t>(size));
}
void TType::EmitCleanup(TCodeGenerator&, int32_t) const {}
void TType::EmitLoad(TCodeGenerator&) const {}
void TType::EmitStore(TCodeGenerator&) const {}
void TType::EmitInput(TCodeGenerator&) const {}
void TType::EmitPrint(TCodeGenerator&) const {}
void TType::EmitDiscard(TCodeGenerator&) const {}
int TType::EmitLibraryArgument(TCodeGenerator&) const {
    return 0;
}
void TType::EmitLibraryResult(TCodeGenerator&) const {}
void TType::BuildDialogBlob(TCodeGenerator&) {}

// Numeric types.
bool TTypeNumeric::IsCompatible(const TType* other) const {
    return other && other->IsNumeric();
}

bool TTypeNumeric::AllowsOperator(int op, const TType* other) const {
    if (op >= OPR_NOP && op <= OPR_NOT)
        return true;
    return other && other->IsNumeric();
}

const TType* TTypeNumeric::OperandType(int op, const TType* other) const {
    const auto* o = other && other->IsNumeric() ? static_cast<const TTypeNumeric*>(other) : nullptr;
    switch (op) {
    case OPR_NOP:
    case OPR_NEG:
        return this;
    case OPR_NOT:
        return IsInteger() ? static_cast<const TType*>(this) : &Basic().longT;
    case OPR_POW:
    case OPR_DIV:
        return &Basic().realT;
    case OPR_MUL:
    case OPR_ADD:
    case OPR_SUB:
        return o && o->width > width ? other : this;
    case OPR_IDIV:
    case OPR_MOD:
    case OPR_AND:
    case OPR_OR:
    case OPR_XOR:
    case OPR_EQV:
    case OPR_IMP:
        if (!IsInteger())
            return &Basic().longT;
        return other != this ? &Basic().longT : this;
    case OPR_EQ:
    case OPR_NE:
    case OPR_LT:
    case OPR_LE:
    case OPR_GT:
    case OPR_GE:
        // An integer compared with a REAL is compared as REAL, not rounded to INTEGER.
        if (!IsInteger() || (o && !o->IsInteger()))
            return &Basic().realT;
        return &Basic().integerT;
    default:
        return nullptr;
    }
}

const TType* TTypeNumeric::ResultType(int op, const TType* other) const {
    if (IsComparison(op))
        return &Basic().integerT;
    return OperandType(op, other);
}

void TTypeNumeric::EmitConvert(TCodeGenerator& gen, const TType* target) const {
    if (!target || !target->IsNumeric())
        return;
    const bool toReal = !static_cast<const TTypeNumeric*>(target)->IsInteger();
    if (IsInteger() && toReal)
        gen.Op(OP_INTTOREAL);
    else if (!IsInteger() && !toReal)
        gen.Op(OP_REALTOINT);
}

void TTypeNumeric::EmitLoad(TCodeGenerator& gen) const {
    gen.Op8(OP_LOADINT, static_cast<uint8_t>(size));
}
void TTypeNumeric::EmitStore(TCodeGenerator& gen) const {
    gen.Op8(OP_STOREINT, static_cast<uint8_t>(size));
}
void TTypeNumeric::EmitInput(TCodeGenerator& gen) const {
    static const uint8_t ops[] = {OP_INPUTBYTE, OP_INPUTINT, OP_INPUTLONG, OP_INPUTREAL};
    gen.Op(ops[width]);
}
void TTypeNumeric::EmitPrint(TCodeGenerator& gen) const {
    gen.Op(IsInteger() ? OP_PRINTINT : OP_PRINTREAL);
}
void TTypeNumeric::EmitDiscard(TCodeGenerator& gen) const {
    gen.Op(OP_POP);
}
int TTypeNumeric::EmitLibraryArgument(TCodeGenerator& gen) const {
    gen.EmitIntConst(IsInteger() ? size : kLibraryRealArgument);
    return size;
}
void TTypeNumeric::EmitLibraryResult(TCodeGenerator& gen) const {
    if (width == NW_BYTE || width == NW_INTEGER) {
        gen.EmitIntConst(width == NW_BYTE ? 255 : 65535);
        gen.Op8(OP_INTOP, OPR_AND);
    }
}
void TTypeNumeric::WriteDebugType(std::string& out) const {
    static const char* letters[] = {"B ", "I ", "L ", "R "};
    out += letters[width];
}

// Strings.
bool TTypeStringBoth::IsCompatible(const TType* other) const {
    return other && other->IsString();
}
bool TTypeStringBoth::AllowsOperator(int op, const TType* other) const {
    if (op == OPR_NOP)
        return true;
    if (op == OPR_ADD || IsComparison(op))
        return other && other->IsString();
    return false;
}
const TType* TTypeStringBoth::OperandType(int, const TType*) const {
    return &Basic().stringT;
}
const TType* TTypeStringBoth::ResultType(int op, const TType*) const {
    if (op == OPR_NOP || op == OPR_ADD)
        return &Basic().stringT;
    if (IsComparison(op))
        return &Basic().integerT;
    return nullptr;
}
void TTypeStringBoth::EmitInput(TCodeGenerator& gen) const {
    gen.Op(OP_INPUTSTR);
}
void TTypeStringBoth::EmitPrint(TCodeGenerator& gen) const {
    gen.Op(OP_PRINTSTR);
}
void TTypeStringBoth::EmitDiscard(TCodeGenerator& gen) const {
    gen.Op(OP_POPSTR);
}

void TTypeString::EmitCleanup(TCodeGenerator& gen, int32_t offset) const {
    gen.Op16(OP_PUSHADDR, static_cast<int16_t>(offset));
    gen.Op(OP_FREESTR);
}
void TTypeString::EmitLoad(TCodeGenerator& gen) const {
    gen.Op(OP_LOADSTR);
}
void TTypeString::EmitStore(TCodeGenerator& gen) const {
    gen.Op(OP_STORESTR);
}
int TTypeString::EmitLibraryArgument(TCodeGenerator& gen) const {
    gen.Op(OP_STRTOCSTR);
    gen.EmitIntConst(4);
    return 4;
}
void TTypeString::EmitLibraryResult(TCodeGenerator& gen) const {
    gen.Op(OP_CSTRTOSTR);
}
void TTypeString::WriteDebugType(std::string& out) const {
    out += "S ";
}

void TTypeStringFixed::EmitLoad(TCodeGenerator& gen) const {
    gen.Op16(OP_LOADFIXSTR, static_cast<int16_t>(size));
}
void TTypeStringFixed::EmitStore(TCodeGenerator& gen) const {
    gen.Op16(OP_STOREFIXSTR, static_cast<int16_t>(size));
}
void TTypeStringFixed::WriteDebugType(std::string& out) const {
    out += "F " + std::to_string(size) + " ";
}

// Compounds travel as their addresses.
void TTypeCompound::EmitStore(TCodeGenerator& gen) const {
    gen.Op16(OP_COPYBLOCK, static_cast<int16_t>(size));
}
int TTypeCompound::EmitLibraryArgument(TCodeGenerator& gen) const {
    gen.Op(OP_ABSADDR);
    gen.EmitIntConst(4);
    return 4;
}

TTypeArray::TTypeArray(const TType* element, int32_t lower, int32_t upper)
    : TTypeCompound(TYK_ARRAY, (upper - lower + 1) * element->size), element(element), lower(lower),
      upper(upper) {
    nesting = element->nesting + 1;
}

void TTypeArray::EmitCleanup(TCodeGenerator& gen, int32_t offset) const {
    const int32_t count = upper - lower + 1;
    if (element->IsNumeric() || dynamic_cast<const TTypeStringFixed*>(element))
        return; // nothing to release in any element
    for (int32_t i = 0; i < count; ++i)
        element->EmitCleanup(gen, offset + i * element->size);
}

void TTypeArray::WriteDebugType(std::string& out) const {
    out += "A " + std::to_string(lower) + " " + std::to_string(upper) + " ";
    element->WriteDebugType(out);
}

void TTypeStruct::AddField(const std::string& name, const TType* type) {
    auto* f = new TFieldEntry{size, type};
    fields.Add(name, f);
    order.push_back(f);
    size += type->size;
    nesting = std::max(nesting, type->nesting + 1);
}

void TTypeStruct::EmitCleanup(TCodeGenerator& gen, int32_t offset) const {
    fields.ForEach(
        [&](const std::string&, TFieldEntry* f) { f->type->EmitCleanup(gen, offset + f->offset); });
}

void TTypeStruct::WriteDebugType(std::string& out) const {
    out += "T ";
    for (const TFieldEntry* f : order)
        f->type->WriteDebugType(out);
    out += "t ";
}

TTypeDialog::TTypeDialog(int16_t x, int16_t y, int16_t cx, int16_t cy)
    : TTypeStruct(TYK_DIALOG), x(x), y(y), cx(cx), cy(cy) {
    AddField("HWINDOW", &Basic().integerT);
}

int32_t TTypeDialog::TemplateSize() const {
    int32_t n =
        static_cast<int32_t>(caption.size()) + 10 + static_cast<int32_t>(fontName.size()) + 3;
    for (const auto& c : controls)
        n += static_cast<int32_t>(c.info.text.size()) + 19;
    return n + 4 * controlCount;
}

bool TTypeDialog::AddControl(const std::string& name, const TDialogControlInfo& info) {
    if (controlCount > 255)
        return false;
    controls.push_back({name, size, info});
    ++controlCount;
    if (!name.empty()) {
        if (ControlFieldSize(info.kind) == 2)
            AddField(name, &Basic().integerT);
        else if (info.kind == CK_EDITTEXT)
            AddField(name, &Basic().stringT);
    }
    return TemplateSize() <= kMaxStorage && size <= kMaxStorage;
}

void TTypeDialog::EmitStore(TCodeGenerator& gen) const {
    // Every field's offset is added, HWINDOW's 0 too, unlike a plain field reference.
    fields.ForEach([&](const std::string&, TFieldEntry* f) {
        gen.Op(OP_DUP2);
        gen.EmitIntConst(f->offset);
        gen.Op8(OP_INTOP, OPR_ADD);
        f->type->EmitLoad(gen);
        gen.Op(OP_SWAP);
        gen.EmitIntConst(f->offset);
        gen.Op8(OP_INTOP, OPR_ADD);
        f->type->EmitStore(gen);
    });
    gen.Op(OP_POP);
    gen.Op(OP_POP);
}

namespace {
void Put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}
void PutText(std::vector<uint8_t>& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
} // namespace

void TTypeDialog::BuildDialogBlob(TCodeGenerator& gen) {
    std::vector<uint8_t> b;
    b.reserve(static_cast<size_t>(TemplateSize()));
    b.push_back(static_cast<uint8_t>(controlCount - 1));
    Put16(b, x);
    Put16(b, y);
    Put16(b, cx);
    Put16(b, cy);
    PutText(b, caption);
    Put16(b, fontSize);
    PutText(b, fontName);
    for (const auto& c : controls) {
        Put16(b, c.recordSize);
        Put16(b, c.info.x);
        Put16(b, c.info.y);
        Put16(b, c.info.cx);
        Put16(b, c.info.cy);
        Put16(b, c.info.id);
        Put32(b, c.info.style);
        Put16(b, c.info.kind);
        PutText(b, c.info.text);
    }
    handlerTableAt = b.size();
    b.resize(b.size() + 4 * static_cast<size_t>(controlCount), 0);
    templateOffset = gen.AddDataBlock(std::move(b));
}

void TTypeDialog::SetHandler(TCodeGenerator& gen, int index, int32_t address) const {
    if (templateOffset >= 0 && index >= 0 && index < controlCount)
        gen.PatchDataBlock(templateOffset, handlerTableAt + 4 * static_cast<size_t>(index),
                           address);
}

} // namespace zvscript
