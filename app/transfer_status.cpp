#include "app/transfer_status.h"

#include "platform/sys/resources.h"

namespace {

uint16_t gStatusCode = kStatusOk;

// The codes with a text, in string order: each range holds last - first + 1 strings.
struct TCodeRange {
    uint16_t first;
    uint16_t last;
};

constexpr TCodeRange kCodes[] = {
    {0, 0},       {2, 6},       {8, 8},       {15, 15},     {18, 18},
    {150, 162},   {2920, 2925}, {8102, 8102}, {8904, 8904}, {8909, 8909},
    {9900, 9920}, {9950, 9950}, {9925, 9938}, {9985, 9993},
};

// Codes added after the table was fixed, with the strings that follow its last one.
constexpr struct {
    uint16_t code;
    uint16_t string;
} kLaterCodes[] = {
    {9940, 1077}, // Kermit: packets missing at the end of a file
};

} // namespace

uint16_t SetStatusCode(uint16_t code) {
    return gStatusCode = code;
}

uint16_t StatusCode() {
    return gStatusCode;
}

uint16_t StatusStringId(uint16_t code) {
    uint16_t index = 0;
    for (const TCodeRange& r : kCodes) {
        if (code >= r.first && code <= r.last)
            return uint16_t(1000 + index + (code - r.first));
        index = uint16_t(index + (r.last - r.first + 1));
    }
    for (const auto& later : kLaterCodes)
        if (code == later.code)
            return later.string;
    return kUnknownStatusString;
}

std::string StatusText(uint16_t code) {
    uint16_t id = StatusStringId(code);
    char text[256];
    LoadString(id, text, sizeof text);
    if (id != kUnknownStatusString)
        return text;
    // The unknown-code text takes the code for its one %u.
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == 'u') {
            out += std::to_string(code);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
