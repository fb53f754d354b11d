// The program's one clock: a millisecond count and the BIOS day tick count.
// Both come from the host's monotonic clock; the day ticks are anchored to the local
// time of day at first use so that they return to 0 at midnight as the BIOS count did.
// Tests install a clock of their own and move it by hand.
#pragma once
#include <cstdint>

// Ticks a day of the BIOS count (about 18.2 a second); the count runs 0 .. kDayTicks-1.
inline constexpr uint32_t kDayTicks = 0x1800B0;

class TClockSource {
public:
    virtual ~TClockSource() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
    virtual uint32_t Milliseconds() = 0;
    // The BIOS day tick count: 0 at midnight, below kDayTicks.
    virtual uint32_t DayTicks() = 0;
};

// The clock in use (the host clock unless a test installed another).
TClockSource& Clock();
// Installs a clock; nullptr puts the host clock back. The caller keeps ownership.
void SetClockSource(TClockSource* source);

// Windows' millisecond count.
uint32_t GetTickCount();
// The BIOS day tick count, read consistently.
uint32_t ReadDayTicks();
