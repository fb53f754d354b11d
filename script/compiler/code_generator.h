// Writes one compiled script image: opcodes, labels with back-patching, the data table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_image.h"

namespace zvscript {

// The labels of one nesting level, linked to the level below. Label numbers index both vectors,
// which therefore always have the same size.
class TLabelGroup {
public:
    explicit TLabelGroup(int capacity, TLabelGroup* below);
    TLabelGroup* below;
    // A jump waiting for its label; position is that of its opcode, not of the address operand.
    struct Fixup {
        uint8_t kind;
        int32_t position;
    };
    std::vector<int32_t> address;            // -1 = not yet placed
    std::vector<std::vector<Fixup>> pending; // newest last
    void EnsureCapacity(int label);
};

// Owns the chain of label groups and deletes it, which is why copying is disabled.
class TCodeGenerator {
public:
    explicit TCodeGenerator(int32_t staticSize);
    ~TCodeGenerator();
    TCodeGenerator(const TCodeGenerator&) = delete;
    TCodeGenerator& operator=(const TCodeGenerator&) = delete;

    // Counts the header too, so the value can be stored in the image as an address.
    int32_t CurrentPosition() const { return static_cast<int32_t>(code_.size()); }
    void WriteBytes(const void* bytes, size_t count);
    void Op(uint8_t opcode) { code_.push_back(opcode); }
    void Op8(uint8_t opcode, uint8_t operand);
    void Op16(uint8_t opcode, int16_t operand);
    void Op32(uint8_t opcode, int32_t operand);
    void EmitEnter(int16_t routineNumber, int16_t parameterCount);
    void EmitLeave(int16_t frameSize, int32_t handlerAddress);
    void EmitIntConst(int32_t value);
    void EmitRealConst(float value);
    void EmitPushString(const std::string& text);
    void EmitClear(int16_t offset, int16_t count);
    void EmitWhen(uint8_t kind, int label);
    // The routine number is written only for JK_WHENGOTO.
    void EmitJump(uint8_t kind, int label, TLabelGroup* group = nullptr, int16_t routine = 0);
    void PlaceLabel(int label, TLabelGroup* group = nullptr);

    TLabelGroup* PushLabelGroup(int capacity);
    void PopLabelGroup();
    TLabelGroup* CurrentGroup() const { return current_; }

    int32_t AddDataBlock(std::vector<uint8_t> bytes);
    int32_t AddString(const std::string& text);
    // Patches bytes of a data block that was added earlier (dialog handler tables).
    void PatchDataBlock(int32_t dataOffset, size_t at, int32_t value);

    // Temporaries of WHEN handlers live in the static area above the declared variables.
    int32_t AllocStaticTemp(int32_t size);
    // Temporaries must be released in reverse order with the same sizes, or offsets still in use
    // would be given out again. The high mark is not lowered.
    void ReleaseStaticTemp(int32_t size) { staticTop_ -= size; }
    int32_t StaticSize() const { return staticHigh_; }

    // The finished image: header, code and data table.
    std::vector<uint8_t> Finish();

    // The generator's own methods neither set nor clear these pointers. One that refers to a
    // popped group is dangling.
    TLabelGroup* routineGroup = nullptr;
    TLabelGroup* blockGroup = nullptr;
    std::vector<TLabelGroup*> doStack;
    std::vector<TLabelGroup*> forStack;
    int whenDepth = 0;

private:
    void Put16(int16_t v);
    void Put32(int32_t v);
    void Patch32(size_t at, int32_t v);
    void Patch16(size_t at, int16_t v);

    std::vector<uint8_t> code_;
    TLabelGroup* current_ = nullptr;
    struct DataBlock {
        // Points at the length word, counted from the start of the data table.
        int32_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<DataBlock> data_;
    // Offset of the next block, length words included.
    int32_t dataOffset_ = 0;
    // Position of the unfinished routine entry. 0 means none, as that position belongs to the
    // header.
    int32_t pendingEntry_ = 0;
    int32_t staticTop_;
    // Highest value staticTop_ has reached; this goes into the header.
    int32_t staticHigh_;
};

} // namespace zvscript
