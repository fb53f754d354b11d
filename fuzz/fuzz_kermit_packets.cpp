// Kermit data and Send-Init parsing: arbitrary packet data decoded under the prefixes the
// first bytes choose, arbitrary Send-Init data read, and arbitrary bytes encoded into
// packets of any capacity that must decode back to what was taken.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "transfer/kermit_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    TKermitQuoting q;
    q.qctl = data[0] & 0x80 ? '#' : uint8_t(0x21 + data[0] % 30);
    q.qbin = data[1] & 1 ? '&' : 0;
    q.rept = data[1] & 2 ? '~' : 0;
    size_t capacity = 5 + data[2] % 1020;
    data += 3;
    size -= 3;

    std::vector<uint8_t> out(size * 94 + 1);
    int64_t n = DecodeData(q, data, size, out.data(), out.size());
    int64_t counted = DecodeData(q, data, size, nullptr, 0);
    if (n != counted)
        __builtin_trap();

    TKermitParameters p = DecodeSendInit(data, size);
    if (p.chkt < '1' || p.chkt > '3' || p.maxl > kKermitMaxNormal)
        __builtin_trap();

    // Everything encoded decodes back, packet by packet.
    if (q.qctl == q.qbin || q.qctl == q.rept)
        return 0;
    std::vector<uint8_t> packet(capacity);
    std::vector<uint8_t> back(capacity * 94 + 1);
    size_t at = 0;
    while (at < size) {
        size_t consumed = 0;
        size_t m = EncodeData(q, data + at, size - at, consumed, packet.data(), capacity);
        if (m > capacity || consumed == 0)
            __builtin_trap();
        int64_t k = DecodeData(q, packet.data(), m, back.data(), back.size());
        if (k != int64_t(consumed))
            __builtin_trap();
        for (size_t i = 0; i < consumed; ++i)
            if (back[i] != data[at + i])
                __builtin_trap();
        at += consumed;
    }
    return 0;
}
