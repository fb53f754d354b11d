/*
 * Converts the script's 32-bit integers and single reals to and from text with std::to_chars and
 * std::from_chars, which ignore the locale. The writers fill a stack buffer large enough for their
 * longest result; the scanners skip blanks, read as far as the number goes and give 0 when there
 * is none.
 */
#include "script/runtime/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view SkipBlanks(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    return t.substr(i);
}

} // namespace

std::string IntegerText(int32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string RealText(float x) {
    char buf[64];
    // The longest finite value takes a sign, 39 digits, the point and 6 decimals: 47 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, double(x), std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf");
    return std::string(buf, r.ptr);
}

std::string UnsignedText(uint32_t v, int radix) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, radix);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

int32_t ScanInteger(std::string_view text) {
    std::string_view t = SkipBlanks(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            break;
        // The cap of 2^40 keeps v from overflowing however many digits follow, yet lies beyond
        // int32, so the clamps below still see the excess.
        v = std::min<int64_t>(v * 10 + (c - '0'), int64_t(1) << 40);
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

float ScanReal(std::string_view text) {
    std::string_view t = SkipBlanks(text);
    // from_chars takes a minus sign but no plus.
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return 0.0f;
    return r.ec == std::errc() ? float(v) : 0.0f;
}

int32_t SaturateToInt32(double x) {
    if (std::isnan(x))
        return 0;
    // The range is tested before the cast, because casting a double outside int32 is undefined.
    // Inside it the cast drops the fraction: -2.7 gives -2.
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(x);
}
