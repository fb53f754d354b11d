// Time-outs, retry intervals and connect-time counters in BIOS day ticks (about 18.2 a
// second, 0 at midnight, kDayTicks a day).
#pragma once
#include <cstdint>

#include "platform/sys/clock.h"

// The day tick count now.
uint32_t ReadBiosTicks();

// Seconds of a tick count, rounded to the nearest second for positive counts.
int32_t TicksToSeconds(int32_t ticks);
// Ticks of a number of seconds, truncated; counts too large for 32 bits saturate.
int32_t SecondsToTicks(int32_t seconds);

// A timer on the day tick count. One midnight is handled: it is read within a day of its
// start, and durations are at most one day.
class TTickTimer {
public:
    // Starts the timer with Set(duration).
    explicit TTickTimer(int32_t duration = 0) { Set(duration); }

    // Durations above one day become one day; a negative one is used as it is (the timer
    // is expired at once).
    void Start(int32_t duration);
    void StartSeconds(int32_t seconds) { Start(SecondsToTicks(seconds)); }
    // Durations below 0 or above one day become one day.
    void Set(int32_t duration);

    bool Expired() const;
    int32_t ElapsedTicks() const;
    int32_t ElapsedSeconds() const { return TicksToSeconds(ElapsedTicks()); }
    // Never below 0.
    int32_t RemainingTicks() const;
    int32_t RemainingSeconds() const { return TicksToSeconds(RemainingTicks()); }

private:
    int32_t start_ = 0; // day ticks at the start
    int32_t end_ = 0;   // start plus the duration; past kDayTicks when it runs over midnight
};
static_assert(sizeof(TTickTimer) == 8);
