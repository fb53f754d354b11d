// Arbitrary bytes loaded as a macro-key file: every text and label ends inside its cell,
// the texts expand from caret notation, and the repaired table loads again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "terminal/caret_notation.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMacroKeyTable table;
    LoadMacroImage(table, std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& key : table.Keys)
        for (const TMacroKeyCell& cell : key) {
            std::string_view text = FieldText(cell.Text), label = FieldText(cell.Label);
            Check(text.size() < sizeof cell.Text && label.size() < sizeof cell.Label);
            Check(ExpandCaretNotation(text).size() <= text.size());
        }
    std::string image(reinterpret_cast<const char*>(&table), sizeof table);
    TMacroKeyTable again;
    Check(LoadMacroImage(again, image).empty());
    Check(std::memcmp(&again, &table, sizeof table) == 0);
    return 0;
}
