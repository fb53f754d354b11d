// The script's live line channel reading lines from remote bytes (with and without host echo,
// small and full line buffers) over the teletype: the line stays inside its buffer and ends
// in a NUL, echoes go out, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/settings.h"
#include "script/runtime/interactive_files.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/tty_emulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int16_t echo = data[0] & 1;
    const int16_t lineSize = int16_t(1 + data[1] % 256);
    data += 2, size -= 2;
    ResetSettings();
    SetDefaultEmulationSettings(EmulationSettings(), kEmulationTty);
    TEmulationView view;
    TTTYEmulation tty(&view, 80, 24, 100);
    tty.Create();
    TInputQueue<char> received(64 * 1024);
    TCommFile line(
        received, [&tty] { return static_cast<TEmulation*>(&tty); }, echo);
    char buffer[257];
    std::memset(buffer, 0x55, sizeof buffer);
    bool complete = line.ReadLine(buffer, lineSize);
    for (size_t i = 0; i < size; ++i) {
        received.Put(char(data[i]));
        if (i % 7 == 6 || i + 1 == size) {
            complete = line.ContinueLine();
            if (complete) {
                if (std::memchr(buffer, 0, size_t(lineSize)) == nullptr || buffer[lineSize] != 0x55)
                    std::abort();
                complete = line.ReadLine(buffer, lineSize);
            }
        }
        uint8_t b;
        while (tty.TakeOutgoing(b)) {
        }
    }
    (void)complete;
    return 0;
}
