#include "tests/script/image_reader.h"

#include <cstring>

namespace {

const char* const kNames[51] = {
    "CALLLIB",     "CALLBUILTIN", "TESTERR",    "ABSADDR",   "CSTRTOSTR", "INTTOREAL", "REALTOINT",
    "STRTOCSTR",   "COPYBLOCK",   "RUNDIALOG",  "POP",       "POPSTR",    "DUP2",      "DUP",
    "ENDSCRIPT",   "ENTER",       "LOADFIXSTR", "LOADINT",   "LOADSTR",   "INPUTBYTE", "INPUTINT",
    "INPUTLONG",   "INPUTREAL",   "INPUTSTR",   "JUMP",      "LEAVE",     "INTOP",     "REALOP",
    "STROP",       "PRINTINT",    "PRINTEOL",   "PRINTREAL", "PRINTSTR",  "PUSHADDR",  "PUSH0",
    "PUSHBYTE",    "PUSHSHORT",   "PUSHLONG",   "PUSHREAL",  "PUSHSTR",   "GOSUBRET",  "CHECKJUMP",
    "STOREFIXSTR", "STOREINT",    "STORESTR",   "CLEAR",     "SWAP",      "CHECK",     "WHENEVENT",
    "ENDWHEN",     "FREESTR"};

// Operand widths per opcode: 'b' uint8, 'w' int16, 'd' int32, 'f' REAL bits.
const char* Operands(uint8_t op) {
    switch (op) {
    case 1:
    case 2:
    case 8:
    case 16:
    case 25:
    case 33:
    case 36:
    case 42:
        return "w";
    case 9:
    case 37:
    case 39:
        return "d";
    case 38:
        return "f";
    case 15:
        return "wdww";
    case 17:
    case 26:
    case 27:
    case 28:
    case 35:
    case 43:
    case 47:
    case 48:
        return "b";
    case 45:
        return "ww";
    default:
        return "";
    }
}

int64_t Read(const std::string& b, size_t at, int width, bool isSigned) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at + static_cast<size_t>(i)])) << (8 * i);
    if (!isSigned)
        return static_cast<int64_t>(v);
    if (width == 2)
        return static_cast<int16_t>(v);
    if (width == 4)
        return static_cast<int32_t>(v);
    return static_cast<int64_t>(v);
}

} // namespace

const TDecodedOp* TDecodedImage::At(int32_t address) const {
    for (const auto& op : code)
        if (op.address == address)
            return &op;
    return nullptr;
}

std::string TDecodedImage::BlockAt(int32_t offset) const {
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blockOffsets[i] == offset)
            return blocks[i];
    return "<none>";
}

std::string TDecodedImage::Listing() const {
    std::string out;
    for (const auto& op : code) {
        if (!out.empty())
            out += ' ';
        out += kNames[op.op];
        if (!op.operands.empty()) {
            out += '(';
            for (size_t i = 0; i < op.operands.size(); ++i)
                out += (i ? "," : "") + std::to_string(op.operands[i]);
            out += ')';
        }
    }
    return out;
}

TDecodedImage DecodeImage(const std::string& b) {
    TDecodedImage img;
    if (b.size() < 13 || std::memcmp(b.data(), "KBWT", 4) != 0 || b[4] != '3') {
        img.problem = "bad header";
        return img;
    }
    img.builtinCount = static_cast<int16_t>(Read(b, 5, 2, true));
    img.staticSize = static_cast<int16_t>(Read(b, 7, 2, true));
    img.dataOffset = static_cast<int32_t>(Read(b, 9, 4, true));
    if (img.dataOffset < 13 || static_cast<size_t>(img.dataOffset) > b.size()) {
        img.problem = "bad data offset";
        return img;
    }
    size_t p = 13;
    while (p < static_cast<size_t>(img.dataOffset)) {
        TDecodedOp op;
        op.address = static_cast<int32_t>(p);
        op.op = static_cast<uint8_t>(b[p++]);
        if (op.op > 50) {
            img.problem = "opcode above 50 at " + std::to_string(op.address);
            return img;
        }
        std::string widths = Operands(op.op);
        if (op.op == 24) {
            widths = "bd";
            if (static_cast<uint8_t>(b[p]) == 5)
                widths = "bdw";
        }
        for (char w : widths) {
            const int n = w == 'b' ? 1 : w == 'w' ? 2 : 4;
            if (p + static_cast<size_t>(n) > static_cast<size_t>(img.dataOffset)) {
                img.problem = "operand runs into the data table";
                return img;
            }
            op.operands.push_back(Read(b, p, n, w != 'b' && w != 'f'));
            p += static_cast<size_t>(n);
        }
        op.size = static_cast<int>(p) - op.address;
        img.code.push_back(op);
    }
    size_t q = static_cast<size_t>(img.dataOffset);
    while (q < b.size()) {
        if (q + 2 > b.size()) {
            img.problem = "truncated data block";
            return img;
        }
        const size_t len = static_cast<size_t>(Read(b, q, 2, false));
        if (q + 2 + len > b.size()) {
            img.problem = "data block runs past the end";
            return img;
        }
        img.blockOffsets.push_back(static_cast<int32_t>(q - static_cast<size_t>(img.dataOffset)));
        img.blocks.push_back(b.substr(q + 2, len));
        q += 2 + len;
    }
    img.valid = true;
    return img;
}
