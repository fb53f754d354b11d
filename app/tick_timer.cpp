/*
 * Measures time-outs against a tick count that restarts at midnight. Starting a timer stores its
 * start and end; a current count below the start is taken to mean that midnight has passed, and
 * the queries then shift by one day.
 */
#include "app/tick_timer.h"

#include <limits>

namespace {

constexpr int32_t kDay = int32_t(kDayTicks);

int32_t Now() {
    return int32_t(ReadBiosTicks());
}

} // namespace

uint32_t ReadBiosTicks() {
    return ReadDayTicks();
}

int32_t TicksToSeconds(int32_t ticks) {
    // One second is 1675/92 ticks: 9 ticks give 1656 / 1675 = 0, 10 ticks give 1748 / 1675 = 1.
    return int32_t((int64_t(ticks) * 92 + 828) / 1675);
}

int32_t SecondsToTicks(int32_t seconds) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max() / 1675;
    if (seconds > kMax)
        seconds = kMax;
    if (seconds < -kMax)
        seconds = -kMax;
    return seconds * 1675 / 92;
}

void TTickTimer::Start(int32_t duration) {
    if (duration > kDay)
        duration = kDay;
    start_ = Now();
    end_ = start_ + duration; // start is below one day: no overflow either way
}

void TTickTimer::Set(int32_t duration) {
    if (duration < 0 || duration > kDay)
        duration = kDay;
    start_ = Now();
    end_ = start_ + duration;
}

bool TTickTimer::Expired() const {
    int32_t now = Now();
    if (end_ < now)
        return true;
    if (start_ <= now)
        return false;
    // Started 100 ticks before midnight for 300, end_ is kDay + 200: at count 200 the timer still
    // runs, at 201 it has expired.
    return int64_t(now) + kDay > end_; // midnight has passed since the start
}

int32_t TTickTimer::ElapsedTicks() const {
    int32_t now = Now();
    if (start_ > now)
        return (kDay - start_) + now;
    return now - start_;
}

int32_t TTickTimer::RemainingTicks() const {
    int64_t now = Now();
    int64_t r = start_ > now ? (int64_t(end_) - kDay) - now : int64_t(end_) - now;
    return r < 0 ? 0 : int32_t(r);
}
