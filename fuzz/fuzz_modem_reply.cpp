// Arbitrary bytes from the modem read as reply lines, as the dialer and the device
// commands read them: the first bytes pick the buffer size and where the port delivers in
// pieces. Every line ends inside its buffer and holds no CR or LF; each is matched against
// the reply texts of the default device as the dialer matches them, and the matcher finds
// as many occurrences as a plain search does. The dialer's reading of each line: its
// answer (an empty answer matches nothing) and its connect speed (never negative, never
// past 32 bits, the value of its first ten digits).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "phonebook/dialer.h"
#include "terminal/modem_strings.h"
#include "terminal/string_matcher.h"
#include "tests/support/fake_port.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Occurrences without overlap, ignoring case, counted afresh after each one.
int PlainCount(std::string_view text, std::string_view pattern) {
    if (pattern.empty())
        return 0;
    std::string t(text), p(pattern);
    for (char& ch : t)
        ch = char(std::toupper(uint8_t(ch)));
    for (char& ch : p)
        ch = char(std::toupper(uint8_t(ch)));
    int n = 0;
    for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + p.size()))
        ++n;
    return n;
}

template <size_t N> void Put(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// The dialer's view of one line.
void CheckDialerReading(std::string_view line) {
    static const TDevice device = [] {
        TDevice d{};
        Put(d.ConnectMessage, "CONNECT");
        Put(d.NoConnect1, "BUSY");
        Put(d.NoConnect2, "NO CARRIER");
        Put(d.NoConnect3, "NO DIAL");
        Put(d.NoConnect4, "VOICE");
        Put(d.RedialInterrupt, "RING");
        return d;
    }();
    static const TDevice empty{};
    const bool connect = line.find("CONNECT") != std::string_view::npos;
    Check((ClassifyModemAnswer(line, device, false) == TModemAnswer::kConnect) == connect);
    Check(ClassifyModemAnswer(line, empty, false) == TModemAnswer::kOther);
    if (ClassifyModemAnswer(line, device, false) == TModemAnswer::kRing)
        Check(line.size() == 4);

    size_t at = line.find_first_of("0123456789");
    int64_t want = 0;
    for (size_t n = 0; at != std::string_view::npos && n < 10 && at + n < line.size() &&
                       line[at + n] >= '0' && line[at + n] <= '9';
         ++n)
        want = want * 10 + (line[at + n] - '0');
    Check(ConnectSpeedOfLine(line) == int32_t(std::min<int64_t>(want, INT32_MAX)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint16_t bufferSize = in.ConsumeIntegralInRange<uint16_t>(1, 300);
    const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string reply = in.ConsumeRemainingBytesAsString();

    TFakePort port{uint16_t(piece)};
    TPortLineReader reader(&port);
    std::vector<char> buffer(size_t(bufferSize) + 1, '\x7f');
    reader.Start(buffer.data(), bufferSize);
    static const char* const kReplies[] = {"OK", "CONNECT", "BUSY", "NO CARRIER", "RING"};
    std::vector<TStringMatcher> matchers;
    for (const char* r : kReplies)
        matchers.emplace_back(r);
    std::vector<int> found(std::size(kReplies), 0);

    port.PeerSends(reply);
    std::string lines; // every line read, each followed by a CR
    for (int rounds = 0; rounds < int(reply.size()) + 2; ++rounds) {
        int r = reader.Poll();
        if (r == kPutDone) {
            size_t n = strnlen(buffer.data(), bufferSize);
            Check(n < bufferSize);
            Check(buffer[size_t(bufferSize)] == '\x7f'); // nothing past the caller's buffer
            std::string_view line(buffer.data(), n);
            Check(line.find_first_of("\r\n") == std::string_view::npos);
            for (size_t m = 0; m < matchers.size(); ++m) {
                for (char ch : line)
                    found[m] += matchers[m].Match(ch);
                found[m] += matchers[m].Match('\r');
            }
            CheckDialerReading(line);
            lines.append(line).push_back('\r');
            reader.Start(buffer.data(), bufferSize);
        } else {
            Check(r == kPutWaiting);
            if (port.PeerPending() == 0)
                break;
            port.PeerSends("");
        }
    }
    for (size_t m = 0; m < matchers.size(); ++m)
        Check(found[m] == PlainCount(lines, kReplies[m]));
    return 0;
}
