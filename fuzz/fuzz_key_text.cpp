// Arbitrary texts typed into the translation-table and key-assignment dialogs: no crash,
// a value that reads shows as itself, a key text that reads fits its field and says the
// same bytes when it is shown again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/key_text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int format = data[0] % 3;
    const size_t capacity = 1 + data[0] / 3 % 80;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    uint8_t value = 0;
    if (ParseTableValue(text, format, value)) {
        uint8_t again = 0;
        if (!ParseTableValue(FormatTableValue(value, format), format, again) || again != value)
            std::abort();
    }

    std::string stored;
    TKeyTextError error;
    if (ParseKeyText(text, format, capacity, stored, &error)) {
        if (stored.size() >= capacity)
            std::abort();
        std::string back;
        if (!ParseKeyText(FormatKeyText(stored, format), format, capacity, back) ||
            KeyTextBytes(back) != KeyTextBytes(stored))
            std::abort();
    } else if (error.start > error.end || error.end > text.size()) {
        std::abort();
    }
    (void)KeyTextBytes(text);
    (void)BytesToKeyText(text, capacity);
    return 0;
}
