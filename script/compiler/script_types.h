// The script type system: storage, compatibility, operators and type-dependent code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/symbol_table.h"

namespace zvscript {

class TCodeGenerator;

enum TypeKind : int16_t {
    TYK_NUMERIC = 0,
    TYK_STRING = 1,
    TYK_ARRAY = 2,
    TYK_RECORD = 3,
    TYK_DIALOG = 4
};
enum NumericWidth : int16_t { NW_BYTE = 0, NW_INTEGER = 1, NW_LONG = 2, NW_REAL = 3 };

// Largest size of a type, a frame or the static area: the image holds them in 16 bits.
inline constexpr int32_t kMaxStorage = 32767;

class TType {
public:
    TType(int16_t kind, int32_t size) : kind(kind), size(size) {}
    virtual ~TType() = default;
    TType(const TType&) = delete;
    TType& operator=(const TType&) = delete;

    virtual bool IsCompatible(const TType* other) const;
    virtual bool AllowsOperator(int op, const TType* other) const;
    virtual const TType* OperandType(int op, const TType* other) const;
    virtual const TType* ResultType(int op, const TType* other) const;
    virtual void EmitConvert(TCodeGenerator& gen, const TType* target) const;
    virtual void EmitClear(TCodeGenerator& gen, int32_t offset) const;
    virtual void EmitCleanup(TCodeGenerator& gen, int32_t offset) const;
    virtual void EmitLoad(TCodeGenerator& gen) const;
    virtual void EmitStore(TCodeGenerator& gen) const;
    virtual void EmitInput(TCodeGenerator& gen) const;
    virtual void EmitPrint(TCodeGenerator& gen) const;
    virtual void EmitDiscard(TCodeGenerator& gen) const;
    virtual int EmitLibraryArgument(TCodeGenerator& gen) const;
    virtual void EmitLibraryResult(TCodeGenerator& gen) const;
    virtual void BuildDialogBlob(TCodeGenerator& gen);
    virtual void WriteDebugType(std::string& out) const = 0;
    // Cells a store of this type needs above the value and the address.
    virtual int StoreDepth() const { return 2; }

    bool IsNumeric() const { return kind == TYK_NUMERIC; }
    bool IsString() const { return kind == TYK_STRING; }
    bool IsCompound() const { return kind >= TYK_ARRAY; }
    bool IsRecord() const { return kind == TYK_RECORD || kind == TYK_DIALOG; }

    int16_t kind;
    int32_t size;
    int nesting = 1; // levels of array and record types down to a simple type
};

class TTypeNumeric : public TType {
public:
    TTypeNumeric(int32_t size, int16_t width) : TType(TYK_NUMERIC, size), width(width) {}
    bool IsCompatible(const TType* other) const override;
    bool AllowsOperator(int op, const TType* other) const override;
    const TType* OperandType(int op, const TType* other) const override;
    const TType* ResultType(int op, const TType* other) const override;
    void EmitConvert(TCodeGenerator& gen, const TType* target) const override;
    void EmitLoad(TCodeGenerator& gen) const override;
    void EmitStore(TCodeGenerator& gen) const override;
    void EmitInput(TCodeGenerator& gen) const override;
    void EmitPrint(TCodeGenerator& gen) const override;
    void EmitDiscard(TCodeGenerator& gen) const override;
    int EmitLibraryArgument(TCodeGenerator& gen) const override;
    void EmitLibraryResult(TCodeGenerator& gen) const override;
    void WriteDebugType(std::string& out) const override;
    bool IsInteger() const { return width != NW_REAL; }
    int16_t width;
};

class TTypeStringBoth : public TType {
public:
    using TType::TType;
    bool IsCompatible(const TType* other) const override;
    bool AllowsOperator(int op, const TType* other) const override;
    const TType* OperandType(int op, const TType* other) const override;
    const TType* ResultType(int op, const TType* other) const override;
    void EmitInput(TCodeGenerator& gen) const override;
    void EmitPrint(TCodeGenerator& gen) const override;
    void EmitDiscard(TCodeGenerator& gen) const override;
};

class TTypeString : public TTypeStringBoth {
public:
    TTypeString() : TTypeStringBoth(TYK_STRING, 4) {}
    void EmitCleanup(TCodeGenerator& gen, int32_t offset) const override;
    void EmitLoad(TCodeGenerator& gen) const override;
    void EmitStore(TCodeGenerator& gen) const override;
    int EmitLibraryArgument(TCodeGenerator& gen) const override;
    void EmitLibraryResult(TCodeGenerator& gen) const override;
    void WriteDebugType(std::string& out) const override;
};

class TTypeStringFixed : public TTypeStringBoth {
public:
    explicit TTypeStringFixed(int32_t n) : TTypeStringBoth(TYK_STRING, n) {}
    void EmitLoad(TCodeGenerator& gen) const override;
    void EmitStore(TCodeGenerator& gen) const override;
    int EmitLibraryArgument(TCodeGenerator&) const override { return 0; }
    void WriteDebugType(std::string& out) const override;
};

class TTypeCompound : public TType {
public:
    using TType::TType;
    bool IsCompatible(const TType* other) const override { return other == this; }
    bool AllowsOperator(int, const TType*) const override { return false; }
    void EmitClear(TCodeGenerator&, int32_t) const override {}
    void EmitLoad(TCodeGenerator&) const override {}
    void EmitStore(TCodeGenerator& gen) const override;
    void EmitInput(TCodeGenerator&) const override {}
    void EmitPrint(TCodeGenerator&) const override {}
    void EmitDiscard(TCodeGenerator&) const override {}
    int EmitLibraryArgument(TCodeGenerator& gen) const override;
};

class TTypeArray : public TTypeCompound {
public:
    TTypeArray(const TType* element, int32_t lower, int32_t upper);
    void EmitCleanup(TCodeGenerator& gen, int32_t offset) const override;
    void WriteDebugType(std::string& out) const override;
    const TType* element;
    int32_t lower, upper;
};

struct TFieldEntry {
    int32_t offset;
    const TType* type;
};

class TTypeStruct : public TTypeCompound {
public:
    TTypeStruct() : TTypeCompound(TYK_RECORD, 0) {}
    void AddField(const std::string& name, const TType* type);
    const TFieldEntry* FindField(const std::string& name) const { return fields.Find(name); }
    void EmitCleanup(TCodeGenerator& gen, int32_t offset) const override;
    void WriteDebugType(std::string& out) const override;
    TSymbolTable<TFieldEntry> fields{13, true};
    std::vector<const TFieldEntry*> order; // declaration order = ascending offsets

protected:
    explicit TTypeStruct(int16_t kind) : TTypeCompound(kind, 0) {}
};

struct TDialogControlInfo {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int16_t id = 0;
    int32_t style = 0;
    int16_t kind = 0;
    std::string text;
};

class TTypeDialog : public TTypeStruct {
public:
    TTypeDialog(int16_t x, int16_t y, int16_t cx, int16_t cy);
    // Adds a control, and a record field when it is named; false when the template or the
    // control count would no longer fit.
    bool AddControl(const std::string& name, const TDialogControlInfo& info);
    int32_t TemplateSize() const;
    void EmitStore(TCodeGenerator& gen) const override;
    int StoreDepth() const override { return 5; }
    void BuildDialogBlob(TCodeGenerator& gen) override;
    void SetHandler(TCodeGenerator& gen, int index, int32_t address) const;

    struct Control {
        std::string name;
        int32_t recordSize;
        TDialogControlInfo info;
    };
    int16_t x, y, cx, cy;
    std::string caption;
    int16_t fontSize = 8;
    std::string fontName = "MS Sans Serif";
    std::vector<Control> controls;
    int16_t controlCount = 1;
    int32_t templateOffset = -1;
    size_t handlerTableAt = 0;
};

// The five basic types that the type characters stand for.
struct TBasicTypes {
    TTypeNumeric byteT{1, NW_BYTE};
    TTypeNumeric integerT{2, NW_INTEGER};
    TTypeNumeric longT{4, NW_LONG};
    TTypeNumeric realT{4, NW_REAL};
    TTypeString stringT;
};
const TBasicTypes& Basic();
// '!' and '#' REAL, '$' STRING, '%' INTEGER, '&' LONG; other characters none.
const TType* TypeOfCharacter(char c);
// Field size of a control kind's field variable: 0 none, 2 integer, 256 text.
int ControlFieldSize(int kind);

} // namespace zvscript
