// An independent reader of compiled script images for the tests: header, decoded code
// stream and data table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TDecodedOp {
    int32_t address;
    uint8_t op;
    std::vector<int64_t> operands; // in the order of the image
    int size;
};

struct TDecodedImage {
    bool valid = false;
    std::string problem;
    int16_t builtinCount = 0;
    int16_t staticSize = 0;
    int32_t dataOffset = 0;
    std::vector<TDecodedOp> code;
    std::vector<std::string> blocks; // data blocks in order
    std::vector<int32_t> blockOffsets;
    const TDecodedOp* At(int32_t address) const;
    std::string BlockAt(int32_t dataOffset) const;
    // Opcode names of the code, one per opcode, joined by blanks (operands in brackets).
    std::string Listing() const;
};

TDecodedImage DecodeImage(const std::string& bytes);
