// Packets from the far side of a modem-line channel: each input is a run of packets, a
// length byte (0 to 15) before each; only carrier and ring may change, and only on a whole
// report.
#include "fuzz/fuzz_check.h"
#include "platform/comm/comm_driver.h"
#include "platform/comm/modem_line_channel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t lines = size ? data[0] : 0;
    for (size_t at = 1; at < size;) {
        const size_t length = data[at++] & 0x0F;
        const size_t n = length < size - at ? length : size - at;
        const uint8_t before = lines;
        lines = ApplyModemLineReports(lines, data + at, n);
        FuzzCheck(((lines ^ before) & ~(MS_DCD | MS_RI)) == 0);
        FuzzCheck(n == 2 || lines == before);
        at += n;
    }
    return 0;
}
