#include "tools/zvrc/rc_names.h"

#include "platform/ui/win_defs.h"

#include <algorithm>
#include <iterator>

namespace {

struct TName {
    std::string_view name;
    uint32_t value;
};

// The names come from the header at build time (rc_names.inc, sorted); the compiler
// supplies the values, so no number is written down twice.
#define N(x) {#x, static_cast<uint32_t>(x)},
constexpr TName kNames[] = {
#include "rc_names.inc"
};
#undef N

static_assert(std::is_sorted(std::begin(kNames), std::end(kNames),
                             [](const TName& a, const TName& b) { return a.name < b.name; }));

} // namespace

std::optional<uint32_t> LookupRcName(std::string_view name) {
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), name,
                               [](const TName& n, std::string_view v) { return n.name < v; });
    if (it == std::end(kNames) || it->name != name)
        return std::nullopt;
    return it->value;
}
