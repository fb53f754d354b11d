// Private profile text: parse arbitrary bytes, then edit it and check that the text it
// writes reads back to the same sections, keys and values.
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "platform/sys/profile.h"

namespace {

// Parses the front of the input as a profile, then applies up to 16 edits picked by the remaining
// bytes: set a key, remove a key or remove a section. Each edit is checked by looking up its
// effect at once, and the whole profile is then written, parsed again and compared. A failed check
// aborts, which the fuzzer records as a crash.
void Check(bool ok) {
    if (!ok)
        abort();
}

// Every listed section and key can be found, and the written text reads back the same.
void CheckRoundTrip(const TProfileText& profile) {
    std::string text = profile.Text();
    TProfileText reread(text);
    // Writing must be stable: text parsed from the profile's own output has to come out byte for
    // byte the same.
    Check(reread.Text() == text);
    std::vector<std::string> sections = profile.Sections();
    // The lists are compared as vectors, so order and repeated names count too.
    Check(reread.Sections() == sections);
    for (const std::string& section : sections) {
        std::vector<std::string> keys = profile.Keys(section);
        Check(reread.Keys(section) == keys);
        for (const std::string& key : keys) {
            const std::string* value = profile.Find(section, key);
            const std::string* again = reread.Find(section, key);
            Check(value && again && *value == *again);
        }
    }
}

std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& known) {
    // Known names make edits hit existing items, free ones add or miss. The empty test also keeps
    // size() - 1 from wrapping.
    if (!known.empty() && in.ConsumeBool())
        return known[in.ConsumeIntegralInRange<size_t>(0, known.size() - 1)];
    return in.ConsumeRandomLengthString(16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    TProfileText profile(in.ConsumeRandomLengthString(4096));
    CheckRoundTrip(profile);

    // Once the input is used up the provider returns only minimum values and empty strings, so
    // further steps would just repeat one edit.
    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        std::string section = PickName(in, profile.Sections());
        std::string key = PickName(in, profile.Keys(section));
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            std::string value = in.ConsumeRandomLengthString(32);
            // A refused Set skips the lookup, but the round trip below still runs.
            if (profile.Set(section, key, value)) {
                const std::string* found = profile.Find(section, key);
                Check(found && *found == value);
            }
            break;
        }
        case 1:
            profile.RemoveKey(section, key);
            // Must hold as well when the key was never there.
            Check(profile.Find(section, key) == nullptr);
            break;
        default:
            profile.RemoveSection(section);
            Check(profile.Keys(section).empty());
            break;
        }
        CheckRoundTrip(profile);
    }
    return 0;
}
