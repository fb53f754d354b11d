// Arbitrary bytes read as a send list file: every name is a whole line without its line
// end, the names hold no more than the bytes did, and the names written as a list read
// back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "transfer/file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = ParseFileList(text);
    size_t total = 0;
    std::string written;
    bool writable = true;
    for (const std::string& name : names) {
        FuzzCheck(!name.empty() && name.find('\n') == std::string::npos);
        FuzzCheck(text.find(name) != std::string_view::npos);
        total += name.size() + 1;
        writable = writable && name.back() != '\r';
        written += name + '\n';
    }
    FuzzCheck(total <= size + 1);
    if (writable)
        FuzzCheck(ParseFileList(written) == names);
    return 0;
}
