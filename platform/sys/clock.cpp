#include "platform/sys/clock.h"

#include <ctime>

namespace {

constexpr uint64_t kMsPerDay = 86400000;

// Milliseconds of a clock that never jumps. CLOCK_BOOTTIME also runs through suspend,
// so the day ticks stay in step with the wall clock after the machine sleeps.
uint64_t MonotonicMs() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

uint64_t LocalMsSinceMidnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    time_t secs = ts.tv_sec;
    if (!localtime_r(&secs, &tm))
        return 0;
    uint64_t ms = uint64_t(tm.tm_hour) * 3600000 + uint64_t(tm.tm_min) * 60000 +
                  uint64_t(tm.tm_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
    return ms < kMsPerDay ? ms : kMsPerDay - 1; // a leap second
}

class THostClock : public TClockSource {
public:
    uint32_t Milliseconds() override { return uint32_t(MonotonicMs()); }

    uint32_t DayTicks() override {
        // Anchored once: the count then moves on with the monotonic clock only.
        static const Anchor anchor{LocalMsSinceMidnight(), MonotonicMs()};
        uint64_t ms = (anchor.timeOfDay + (MonotonicMs() - anchor.monotonic)) % kMsPerDay;
        return uint32_t(ms * kDayTicks / kMsPerDay);
    }

private:
    struct Anchor {
        uint64_t timeOfDay;
        uint64_t monotonic;
    };
};

THostClock gHostClock;
TClockSource* gClock = &gHostClock;

} // namespace

TClockSource& Clock() {
    return *gClock;
}

void SetClockSource(TClockSource* source) {
    gClock = source ? source : &gHostClock;
}

uint32_t GetTickCount() {
    return Clock().Milliseconds();
}

uint32_t ReadDayTicks() {
    return Clock().DayTicks();
}
