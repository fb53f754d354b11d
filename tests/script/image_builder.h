// Hand-made compiled images for the runtime tests: little-endian operands, a header and the
// opcodes a test needs, without the compiler.
#pragma once
#include <cstdint>
#include <string>

#include "script/script_image.h"

namespace imagebuilder {

inline std::string I16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline std::string I32(int64_t v) {
    return I16(int(v & 0xFFFF)) + I16(int((v >> 16) & 0xFFFF));
}
inline std::string Op(uint8_t op) {
    return std::string(1, char(op));
}

inline std::string Header(int16_t staticSize, int64_t dataOffset,
                          int16_t builtins = scriptimage::kBuiltinCount, char version = '3') {
    return std::string("KBWT") + version + I16(builtins) + I16(staticSize) + I32(dataOffset);
}

// The code right behind the header, then the data table.
inline std::string Image(const std::string& code, const std::string& data = "",
                         int16_t staticSize = 0) {
    return Header(staticSize, int64_t(scriptimage::kHeaderSize + code.size())) + code + data;
}

// The main program's routine entry: 11 bytes, so the next opcode is at 24.
inline std::string Enter(int32_t handler = 13, int16_t frame = 0, int16_t params = 0) {
    return Op(scriptimage::OP_ENTER) + I16(0) + I32(handler) + I16(frame) + I16(params);
}

inline std::string Jump(uint8_t kind, int64_t target) {
    return Op(scriptimage::OP_JUMP) + char(kind) + I32(target);
}

} // namespace imagebuilder
