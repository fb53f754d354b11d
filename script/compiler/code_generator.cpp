/*
 * Builds a script image byte by byte: code is appended to one buffer that already starts with room
 * for the header, so every position is an offset from the start of the image. Jumps to labels not
 * yet placed get a zero operand and an entry in their label group; placing the label writes the
 * real address into them. Routine entries work the same way, completed by the matching leave. Data
 * blocks are collected apart from the code, and Finish appends them behind it and fills in the
 * header.
 */
#include "script/compiler/code_generator.h"

#include <cstring>

namespace zvscript {

using namespace scriptimage;

// All labels start at -1, which EmitJump takes as not yet placed.
TLabelGroup::TLabelGroup(int capacity, TLabelGroup* below_)
    : below(below_), address(static_cast<size_t>(capacity), -1),
      pending(static_cast<size_t>(capacity)) {}

// Doubles the size until the label fits: with 4 entries, label 9 gives 8, then 16. An empty group
// starts from 1, because doubling 0 would never end. When the label already fits, both resizes
// change nothing. The label must not be negative, since it is used as an unsigned index.
void TLabelGroup::EnsureCapacity(int label) {
    size_t cap = address.size() ? address.size() : 1;
    while (static_cast<size_t>(label) >= cap)
        cap *= 2;
    address.resize(cap, -1);
    pending.resize(cap);
}

// The zero bytes hold the place of the header until Finish writes it.
TCodeGenerator::TCodeGenerator(int32_t staticSize)
    : code_(kHeaderSize, 0), staticTop_(staticSize), staticHigh_(staticSize) {}

// Frees the groups that are still open, as happens when compilation stops inside a block.
TCodeGenerator::~TCodeGenerator() {
    while (current_)
        PopLabelGroup();
}

void TCodeGenerator::WriteBytes(const void* bytes, size_t count) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    code_.insert(code_.end(), b, b + count);
}

// Low byte first. The cast to unsigned comes before the shift so that negative values keep their
// bit pattern: -2 is written as FE FF.
void TCodeGenerator::Put16(int16_t v) {
    code_.push_back(static_cast<uint8_t>(v & 0xFF));
    code_.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

void TCodeGenerator::Put32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        code_.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

void TCodeGenerator::Patch32(size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        code_[at + static_cast<size_t>(i)] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

void TCodeGenerator::Patch16(size_t at, int16_t v) {
    code_[at] = static_cast<uint8_t>(v & 0xFF);
    code_[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

void TCodeGenerator::Op8(uint8_t opcode, uint8_t operand) {
    code_.push_back(opcode);
    code_.push_back(operand);
}

void TCodeGenerator::Op16(uint8_t opcode, int16_t operand) {
    code_.push_back(opcode);
    Put16(operand);
}

void TCodeGenerator::Op32(uint8_t opcode, int32_t operand) {
    code_.push_back(opcode);
    Put32(operand);
}

// Behind the routine number come a 32-bit handler address, a 16-bit frame size and the parameter
// count. The first two are known only after the body has been generated, so zeros are written and
// their position is kept for EmitLeave.
void TCodeGenerator::EmitEnter(int16_t routineNumber, int16_t parameterCount) {
    Op16(OP_ENTER, routineNumber);
    pendingEntry_ = CurrentPosition();
    Put32(0);
    Put16(0);
    Put16(parameterCount);
}

// Completes the entry left open by EmitEnter. With ENTER at 100 the handler address lies at 103
// and the frame size at 107, hence the 4.
void TCodeGenerator::EmitLeave(int16_t frameSize, int32_t handlerAddress) {
    Op16(OP_LEAVE, frameSize);
    if (pendingEntry_) {
        Patch32(static_cast<size_t>(pendingEntry_), handlerAddress);
        Patch16(static_cast<size_t>(pendingEntry_) + 4, frameSize);
    }
    // With the entry closed, a further leave writes only its instruction and patches nothing.
    pendingEntry_ = 0;
}

// Picks the shortest encoding: 0 takes one byte, 200 two, 300 and -1 three, 70000 five. The byte
// operand is unsigned, so negative values need at least the short form.
void TCodeGenerator::EmitIntConst(int32_t value) {
    if (value == 0)
        Op(OP_PUSH0);
    else if (value >= 1 && value <= 255)
        Op8(OP_PUSHBYTE, static_cast<uint8_t>(value));
    else if (value >= -32768 && value <= 32767)
        Op16(OP_PUSHSHORT, static_cast<int16_t>(value));
    else
        Op32(OP_PUSHLONG, value);
}

// Copies the bit pattern of the float; a cast would convert the number instead.
void TCodeGenerator::EmitRealConst(float value) {
    int32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    Op32(OP_PUSHREAL, bits);
}

// The operand is the string's offset in the data table. Equal texts are not merged: each call adds
// a block.
void TCodeGenerator::EmitPushString(const std::string& text) {
    Op32(OP_PUSHSTR, AddString(text));
}

void TCodeGenerator::EmitClear(int16_t offset, int16_t count) {
    Op16(OP_CLEAR, offset);
    Put16(count);
}

void TCodeGenerator::EmitWhen(uint8_t kind, int label) {
    Op8(OP_WHENEVENT, kind);
    EmitJump(JK_GOTO, label);
}

// Without a group the innermost open one is used, so one must be open. A backward jump gets its
// address at once.
void TCodeGenerator::EmitJump(uint8_t kind, int label, TLabelGroup* group, int16_t routine) {
    if (!group)
        group = current_;
    group->EnsureCapacity(label);
    const int32_t target = group->address[static_cast<size_t>(label)];
    // The position must be taken before the opcode is written, because PlaceLabel counts from the
    // opcode byte.
    if (target < 0)
        group->pending[static_cast<size_t>(label)].push_back({kind, CurrentPosition()});
    Op8(OP_JUMP, kind);
    Put32(target < 0 ? 0 : target);
    if (kind == JK_WHENGOTO)
        Put16(routine);
}

// Fills in the waiting jumps and makes later ones direct.
void TCodeGenerator::PlaceLabel(int label, TLabelGroup* group) {
    if (!group)
        group = current_;
    group->EnsureCapacity(label);
    const int32_t p = CurrentPosition();
    group->address[static_cast<size_t>(label)] = p;
    // The address follows the opcode and the kind byte, so a jump at 120 is patched at 122.
    for (const auto& f : group->pending[static_cast<size_t>(label)])
        Patch32(static_cast<size_t>(f.position) + 2, p);
    group->pending[static_cast<size_t>(label)].clear();
}

TLabelGroup* TCodeGenerator::PushLabelGroup(int capacity) {
    current_ = new TLabelGroup(capacity, current_);
    return current_;
}

// Waiting jumps vanish with the group, so its labels must be placed before this call.
void TCodeGenerator::PopLabelGroup() {
    TLabelGroup* g = current_;
    current_ = g->below;
    delete g;
}

// The 2 stands for the length word that Finish puts before each block. Blocks of 5 and 3 bytes get
// offsets 0 and 7, and the next one 12. Even an empty block has an offset of its own.
int32_t TCodeGenerator::AddDataBlock(std::vector<uint8_t> bytes) {
    const int32_t offset = dataOffset_;
    dataOffset_ += static_cast<int32_t>(bytes.size()) + 2;
    data_.push_back({offset, std::move(bytes)});
    return offset;
}

int32_t TCodeGenerator::AddString(const std::string& text) {
    return AddDataBlock(std::vector<uint8_t>(text.begin(), text.end()));
}

// The offset must be one returned by AddDataBlock; with another value nothing is changed. Bytes
// that would fall behind the end of the block are dropped.
void TCodeGenerator::PatchDataBlock(int32_t dataOffset, size_t at, int32_t value) {
    for (auto& b : data_) {
        if (b.offset == dataOffset) {
            const uint32_t u = static_cast<uint32_t>(value);
            for (size_t i = 0; i < 4 && at + i < b.bytes.size(); ++i)
                b.bytes[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
            return;
        }
    }
}

// Works like a stack with a high-water mark. From a top of 10, a temporary of 4 gets offset 10;
// after its release the next one gets 10 again, but the static size stays 14.
int32_t TCodeGenerator::AllocStaticTemp(int32_t size) {
    const int32_t offset = staticTop_;
    staticTop_ += size;
    if (staticTop_ > staticHigh_)
        staticHigh_ = staticTop_;
    return offset;
}

// Works on a copy, so the generator's own code buffer keeps its blank header.
std::vector<uint8_t> TCodeGenerator::Finish() {
    std::vector<uint8_t> image = code_;
    const int32_t end = CurrentPosition();
    std::memcpy(image.data(), kMagicBytes, 4);
    image[kOffVersion] = kVersion;
    image[kOffBuiltinCount] = static_cast<uint8_t>(kBuiltinCount & 0xFF);
    image[kOffBuiltinCount + 1] = static_cast<uint8_t>(kBuiltinCount >> 8);
    image[kOffStaticSize] = static_cast<uint8_t>(staticHigh_ & 0xFF);
    image[kOffStaticSize + 1] = static_cast<uint8_t>((staticHigh_ >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i)
        image[kOffDataTable + static_cast<size_t>(i)] =
            static_cast<uint8_t>((static_cast<uint32_t>(end) >> (8 * i)) & 0xFF);
    // The order of adding must be kept, as the offsets already handed out depend on it.
    for (const auto& b : data_) {
        const uint16_t len = static_cast<uint16_t>(b.bytes.size());
        image.push_back(static_cast<uint8_t>(len & 0xFF));
        image.push_back(static_cast<uint8_t>(len >> 8));
        image.insert(image.end(), b.bytes.begin(), b.bytes.end());
    }
    return image;
}

} // namespace zvscript
