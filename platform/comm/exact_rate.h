// Line rates that the termios speed table lacks (7200, 14400, 28800 ...), set and read
// exactly through the kernel's termios2 with BOTHER. Kept apart from <termios.h>, whose
// structure of the same name the kernel's header would clash with.
#pragma once
#include <cstdint>

// Sets the input and output rate of the open terminal fd to rate bits per second, the other
// line settings as they are; true when the kernel took it.
bool SetExactRate(int fd, uint32_t rate);
// The output rate of the open terminal fd in bits per second; 0 when it cannot be read.
uint32_t GetExactRate(int fd);
