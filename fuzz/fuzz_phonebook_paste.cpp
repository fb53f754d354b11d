// Clipboard text pasted into the phonebook: any text gives whole entries only, each in its
// field limits and ranges, and an entry copied back out reads in again the same.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "phonebook/phone_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPasteResult r =
        ParseClipboardText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const TPhoneEntry& e : r.entries) {
        FuzzCheck(CheckPhoneEntry(e) == 0);
        FuzzCheck(e.EMULATION >= 0 && e.EMULATION < kEmulationCount);
        FuzzCheck(e.PROTOCOL >= 0 && e.PROTOCOL < kProtocolCount);
        FuzzCheck(e.FAXRECORD == 0 && e.ICONRECORD == 0);
        const TPasteResult again = ParseClipboardText(EntriesToClipboardText({&e}));
        FuzzCheck(!again.stopped && again.entries.size() == 1);
        char a[kFieldTextSize], b[kFieldTextSize];
        for (int f = 0; f < kClipboardFields; ++f)
            if (f != kClipboardPasswordField)
                FuzzCheck(GetFieldText(e, f, a) == GetFieldText(again.entries[0], f, b) &&
                          std::string_view(a) == std::string_view(b));
    }
    return 0;
}
