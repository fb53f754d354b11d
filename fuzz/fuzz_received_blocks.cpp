// Received bytes in blocks of any size, as a script's WHEN MATCH events and its receive queue
// take them: counting a block's occurrences finds what feeding its bytes one by one finds and
// leaves the same state, and a block put into a capped queue keeps and drops what its bytes
// put one by one do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "script/runtime/input_queue.h"
#include "terminal/string_matcher.h"

// The first byte: the pattern's length (low four bits) and the block length step; the second:
// the queue's cap; then the pattern, then the received bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t patternLength = data[0] & 15, step = data[0] >> 4;
    const size_t cap = 1 + data[1] % 64;
    data += 2, size -= 2;
    if (patternLength > size)
        return 0;
    const std::string pattern(reinterpret_cast<const char*>(data), patternLength);
    const std::string text(reinterpret_cast<const char*>(data) + patternLength,
                           size - patternLength);
    // A NUL ends the pattern as the script's text hands it over.
    TStringMatcher counted(pattern.c_str()), fed(pattern.c_str());
    TInputQueue<char> whole(cap), single(cap);
    size_t at = 0;
    for (size_t k = 1; at < text.size(); ++k) {
        const size_t length = step == 0 ? text.size() : 1 + (k * step) % 41;
        const std::string block = text.substr(at, length);
        at += block.size();
        int matches = 0;
        size_t dropped = 0;
        for (char c : block) {
            matches += fed.Match(c);
            dropped += single.PutDroppingOldest(c);
        }
        FuzzCheck(counted.CountMatches(block) == matches);
        FuzzCheck(counted.State() == fed.State());
        FuzzCheck(whole.PutAllDroppingOldest(block.data(), block.size()) == dropped);
        FuzzCheck(whole.Size() == single.Size() && whole.Size() <= cap);
    }
    for (char a = 0, b = 0; whole.Take(a);)
        FuzzCheck(single.Take(b) && a == b);
    FuzzCheck(single.Empty());
    return 0;
}
